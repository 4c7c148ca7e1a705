#include "platform/MessageBoxes.h"

namespace cofrix::platform {

QMessageBox::StandardButton DialogMessageBoxes::present(QWidget* parent,
                                                        const MessageBoxRequest& request) {
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
    // Texts may carry names the user typed; never let them be taken for markup.
    box.setTextFormat(Qt::PlainText);
    if (request.defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(request.defaultButton);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton ScriptedMessageBoxes::present(QWidget* parent,
                                                          const MessageBoxRequest& request) {
    m_shown.push_back(request);
    if (m_answers.empty()) {
        return m_real.present(parent, request);
    }
    const QMessageBox::StandardButton answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}  // namespace cofrix::platform
