#include "device/app/VaultLock.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <vector>

#include "device/app/CategoryTree.h"
#include "device/app/LockTimer.h"
#include "device/app/MainView.h"
#include "device/dialogs/UnlockDlg.h"
#include "device/shell/DeviceStrings.h"
#include "device/shell/ShellCalls.h"
#include "platform/MessageBoxes.h"

namespace cofrix::device {

namespace {

// Covers every other window of the program while the screen is locked, so that an editor
// left open over the main screen shows nothing until the password is given again.
class WindowCovers {
public:
    explicit WindowCovers(const QWidget* frame) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == frame || !window->isVisible()) {
                continue;
            }
            auto* cover = new QWidget(window);
            cover->setObjectName(QStringLiteral("lockCover"));
            cover->setAutoFillBackground(true);
            cover->setGeometry(window->rect());
            cover->raise();
            cover->show();
            covers_.emplace_back(cover);
        }
    }
    ~WindowCovers() {
        for (const QPointer<QWidget>& cover : covers_) {
            delete cover.data();
        }
    }
    WindowCovers(const WindowCovers&) = delete;
    WindowCovers& operator=(const WindowCovers&) = delete;

private:
    std::vector<QPointer<QWidget>> covers_;
};

}  // namespace

bool VaultLock::Run() {
    if (bLocked_) {
        return true;
    }
    bLocked_ = true;
    LockTimer& timer = view_.Timer();
    QWidget* frame = view_.window();
    timer.SetLockTimerActive(false);
    view_.hide();
    WindowCovers covers(frame);

    // The data file is current while the handheld is locked.
    if (!view_.SaveVault()) {
        view_.ShowError(view_.FailedSaveText());
    }

    UnlockDlg prompt;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (prompt.exec(frame) != QDialog::Accepted) {
            view_.PostClose();
            return false;
        }
        if (view_.Store().AcceptsPassword(prompt.Password())) {
            AfterUnlock(frame);
            view_.show();
            bLocked_ = false;
            view_.ResumeLockTimer();
            return true;
        }
        view_.ShowError(LoadDeviceString(ids::kWrongPassword));
    }
    view_.PostClose();
    return false;
}

}  // namespace cofrix::device
