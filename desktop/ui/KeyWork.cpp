/*
 * Run holds its caller until the background result is in, while the dialog goes on handling
 * events, so m_running and the disabled controls are what keep a second derivation from starting.
 */
#include "desktop/ui/KeyWork.h"

#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>

#include "platform/BackgroundWork.h"
#include "platform/WaitCursor.h"

namespace cofrix::desktop {

KeyWork::KeyWork(QLabel& status, std::vector<QWidget*> controls)
    : m_status(status), m_controls(std::move(controls)) {
    QSizePolicy policy = m_status.sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_status.setSizePolicy(policy);
}

std::unique_ptr<VaultKey> KeyWork::Run(const QString& text,
                                       const std::function<std::unique_ptr<VaultKey>()>& derive) {
    if (m_running) {
        return nullptr;
    }
    const QScopedValueRollback running(m_running, true);
    // Records just the controls that were enabled, so one already disabled before the run stays
    // disabled after it. A QPointer turns null if its control is destroyed during the wait, and
    // the restore loop skips it.
    std::vector<QPointer<QWidget>> disabled;
    for (QWidget* control : m_controls) {
        if (control->isEnabled()) {
            control->setEnabled(false);
            disabled.emplace_back(control);
        }
    }
    m_status.setText(text);
    m_status.show();
    std::unique_ptr<VaultKey> key;
    {
        const platform::WaitCursor wait;
        key = platform::RunInBackground<std::unique_ptr<VaultKey>>(derive);
    }
    m_status.hide();
    m_status.clear();
    for (const QPointer<QWidget>& control : disabled) {
        if (control) {
            control->setEnabled(true);
        }
    }
    return key;
}

}  // namespace cofrix::desktop
