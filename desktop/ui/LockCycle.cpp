#include "desktop/ui/LockCycle.h"

#include <QWidget>

#include "desktop/ui/LoginForm.h"
#include "desktop/ui/WindowVeil.h"
#include "vault/DataStore.h"

namespace cofrix::desktop {

LockCycle::LockCycle(QWidget& window, QWidget& panes, platform::MessageBoxPresenter& boxes)
    : m_window(window), m_panes(panes), m_boxes(boxes) {}

bool LockCycle::Run(const std::function<bool()>& save, DataStore& store) {
    // Changes made just before the lock are on disk whatever the user answers. Keys whose
    // changes could not be written stay, so that they are not lost.
    if (save()) {
        store.ReleaseKeys();
    }
    m_panes.hide();
    WindowVeil veil(m_window);
    bool unlocked = false;
    {
        LoginForm login(store.UnlockRequest(), m_boxes, &m_window);
        unlocked = login.exec() == QDialog::Accepted && store.Unlock(std::move(login.Key));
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
