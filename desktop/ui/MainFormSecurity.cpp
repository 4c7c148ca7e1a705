// The main window's lock, password change, options and about commands.
#include <QApplication>
#include <QSplitter>
#include <QUrl>

#include "desktop/app/Configs.h"
#include "desktop/ui/AboutDlg.h"
#include "desktop/ui/DetailList.h"
#include "desktop/ui/FindController.h"
#include "desktop/ui/InactivityCountdown.h"
#include "desktop/ui/LockCycle.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/OptionForm.h"
#include "desktop/ui/PasswordChange.h"
#include "desktop/ui/SharedFileSync.h"
#include "platform/SecretClipboard.h"

namespace cofrix::desktop {

bool MainForm::OtherWindowInFront() const {
    // Only what the user is in the middle of holds the lock back. The help window can stay
    // open for ever: it is covered at the lock like every other window.
    return QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr;
}

void MainForm::LockVault() {
    // A vault never unlocked (its file could not be read) has no password to lock with.
    if (m_state != State::Unlocked || m_closed || m_mainData == nullptr || !m_mainData->IsKeyed()) {
        return;
    }
    StopSecuTimer();
    // The search ends, and the text it kept is wiped with the rest.
    m_find->End(false);
    m_state = State::Locked;
    m_clipboard->Clear();
    // Decrypted values and the note leave the window, not only the screen; the selection
    // brings them back after the unlock.
    DetailListFiller::Clear(*m_mainList, *m_noteBox);
    platform::SecretClipboard::ClearSelection();
    LockCycle lock(*this, *m_mainSplit, m_services.boxes);
    if (!lock.Run([this] { return SaveVault(); }, *m_mainData)) {
        // The closing steps save once more and end the program.
        close();
        return;
    }
    // The program was ended while the password was checked: the keys go with the rest.
    if (m_closed) {
        m_mainData->Close();
        return;
    }
    m_state = State::Unlocked;
    RefreshDetails();
    StartSecuTimer();
    m_sync->LookForCopies();
}

void MainForm::ChangePassword() {
    if (m_state != State::Unlocked || m_mainData == nullptr || !m_mainData->IsKeyed()) {
        return;
    }
    PasswordChange(this, m_services.boxes, m_services.configs.GetKdf()).Run(*m_mainData, m_vault);
}

void MainForm::ShowOptions() {
    OptionForm options(m_services.configs, this);
    if (options.exec() != QDialog::Accepted) {
        return;
    }
    // A changed hide setting shows at the next refill of the list.
    m_hidePwd = m_services.configs.IsHidePassword();
    m_secuTimer->SetInterval(m_services.configs.GetLockTime());
    m_clipboard->SetClearDelay(m_services.configs.GetClipboardTime());
    // The options hold for this run whether or not they could be kept for the next.
    (void)m_services.configs.Save();
}

void MainForm::ShowAbout() {
    AboutDlg about(
        m_services.configs.WebsiteAddress(),
        [this](const QUrl& address) { OpenWebPage(address.toString()); }, this);
    about.exec();
}

}  // namespace cofrix::desktop
