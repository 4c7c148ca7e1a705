#include "desktop/ui/LockCycle.h"

#include <QWidget>

#include "desktop/ui/LoginForm.h"
#include "desktop/ui/WindowVeil.h"
#include "vault/DataStore.h"

namespace cofrix::desktop {

LockCycle::LockCycle(QWidget& window, QWidget& panes, platform::MessageBoxPresenter& boxes)
    : m_window(window), m_panes(panes), m_boxes(boxes) {}

bool LockCycle::Run(const std::function<void()>& save, const PasswordHash& hash) {
    // Changes made just before the lock are on disk whatever the user answers.
    save();
    m_panes.hide();
    WindowVeil veil(m_window);
    bool unlocked = false;
    {
        // The open vault is always of the current version: its hash is the check.
        LoginForm login(DataStore::iDataVersion, m_boxes, &m_window);
        login.CheckData.assign(hash.begin(), hash.end());
        unlocked = login.exec() == QDialog::Accepted;
        SecureWipe(login.Pwd);
    }
    if (!unlocked) {
        // The program is ending: a dialog left open underneath must not go on with a vault
        // that is being closed.
        veil.CloseWindows();
        return false;
    }
    veil.Lift();
    m_panes.show();
    return true;
}

}  // namespace cofrix::desktop
