#include "device/app/VaultLock.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <memory>
#include <vector>

#include "device/app/CategoryTree.h"
#include "device/app/KeyPrompt.h"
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
            m_covers.emplace_back(cover);
        }
    }
    ~WindowCovers() {
        for (const QPointer<QWidget>& cover : m_covers) {
            delete cover.data();
        }
    }
    WindowCovers(const WindowCovers&) = delete;
    WindowCovers& operator=(const WindowCovers&) = delete;

private:
    std::vector<QPointer<QWidget>> m_covers;
};

}  // namespace

bool VaultLock::Run() {
    if (m_locked) {
        return true;
    }
    m_locked = true;
    LockTimer& timer = m_view.Timer();
    QWidget* frame = m_view.window();
    timer.SetLockTimerActive(false);
    m_view.hide();
    WindowCovers covers(frame);

    // The data file is current while the handheld is locked; once it is, a protected vault
    // lets go of its keys. A failed save keeps them, so that nothing is lost.
    DeviceStore& store = m_view.Store();
    if (const std::error_code error = m_view.SaveVault()) {
        m_view.ShowError(m_view.FailureCause(error));
    } else {
        store.ReleaseKeys();
    }

    UnlockDlg prompt;
    std::unique_ptr<VaultKey> key = AskForKey(
        prompt, frame, kAttempts, [&store] { return store.UnlockRequest(); },
        [this](const QString& text) { m_view.ShowError(text); });
    prompt.WipePassword();
    if (!key || !store.Unlock(std::move(key))) {
        m_view.PostClose();
        return false;
    }
    AfterUnlock(frame);
    m_view.show();
    m_locked = false;
    m_view.ResumeLockTimer();
    return true;
}

}  // namespace cofrix::device
