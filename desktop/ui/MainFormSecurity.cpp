// The main window's lock, password change, options and about commands.
#include <QApplication>
#include <QSplitter>
#include <QUrl>

#include "desktop/app/Configs.h"
#include "desktop/ui/AboutDlg.h"
#include "desktop/ui/DetailList.h"
#include "desktop/ui/InactivityCountdown.h"
#include "desktop/ui/LockCycle.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/OptionForm.h"
#include "desktop/ui/PasswordChange.h"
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
    if (state_ != State::Unlocked || closed_ || MainData == nullptr || !MainData->IsKeyed()) {
        return;
    }
    StopSecuTimer();
    // The search ends, and the text it kept is wiped with the rest.
    EndFind(false);
    state_ = State::Locked;
    clipboard_->Clear();
    // Decrypted values and the note leave the window, not only the screen; the selection
    // brings them back after the unlock.
    DetailListFiller::Clear(*MainList, *NoteBox);
    LockCycle lock(*this, *mainSplit_, services_.boxes);
    if (!lock.Run([this] { SaveVault(); }, MainData->GetPasswordHash())) {
        // The closing steps save once more and end the program.
        close();
        return;
    }
    state_ = State::Unlocked;
    RefreshDetails();
    StartSecuTimer();
    conflictCheck_ = true;
    RunPendingMerge();
}

void MainForm::ChangePassword() {
    if (state_ != State::Unlocked || MainData == nullptr || !MainData->IsKeyed()) {
        return;
    }
    PasswordChange(this, services_.boxes).Run(*MainData, *MainTree);
}

void MainForm::ShowOptions() {
    OptionForm options(services_.configs, this);
    if (options.exec() != QDialog::Accepted) {
        return;
    }
    // A changed hide setting shows at the next refill of the list.
    bHidePwd = services_.configs.IsHidePassword();
    secuTimer_->SetInterval(services_.configs.GetLockTime());
    clipboard_->SetClearDelay(services_.configs.GetClipboardTime());
    services_.configs.Save();
}

void MainForm::ShowAbout() {
    AboutDlg about(
        services_.configs.WebsiteAddress(),
        [this](const QUrl& address) { OpenWebPage(address.toString()); }, this);
    about.exec();
}

}  // namespace cofrix::desktop
