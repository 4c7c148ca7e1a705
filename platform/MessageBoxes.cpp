/*
 * Answers message box requests, either with a real QMessageBox or from a queue of prepared
 * answers. In both presenters present goes through ask and drops the check box state, so a box is
 * built, recorded or answered in one place only.
 */
#include "platform/MessageBoxes.h"

#include <QAbstractButton>
#include <QCheckBox>

namespace cofrix::platform {

QMessageBox::StandardButton DialogMessageBoxes::present(QWidget* parent,
                                                        const MessageBoxRequest& request) {
    return ask(parent, request).button;
}

MessageBoxAnswer DialogMessageBoxes::ask(QWidget* parent, const MessageBoxRequest& request) {
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
    // Texts may carry names the user typed; never let them be taken for markup.
    box.setTextFormat(Qt::PlainText);
    // With NoButton the choice of default is left to QMessageBox.
    if (request.defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(request.defaultButton);
    }
    for (const auto& [standard, text] : request.buttonTexts) {
        // A text for a button that the request does not offer finds no button and is skipped.
        if (QAbstractButton* button = box.button(standard)) {
            button->setText(text);
        }
    }
    QCheckBox* check = nullptr;
    if (!request.checkBoxText.isEmpty()) {
        check = new QCheckBox(request.checkBoxText, &box);
        box.setCheckBox(check);
    }
    const auto button = static_cast<QMessageBox::StandardButton>(box.exec());
    // The check box belongs to the box, so its state is read before the box goes out of scope.
    return {button, check != nullptr && check->isChecked()};
}

QMessageBox::StandardButton ScriptedMessageBoxes::present(QWidget* parent,
                                                          const MessageBoxRequest& request) {
    return ask(parent, request).button;
}

MessageBoxAnswer ScriptedMessageBoxes::ask(QWidget* parent, const MessageBoxRequest& request) {
    // Recorded before it is answered, so shown() already includes a real box while that is still
    // open.
    m_shown.push_back(request);
    if (m_answers.empty()) {
        return m_real.ask(parent, request);
    }
    // A queued answer is returned as it stands, without checking that the request offers that
    // button.
    const MessageBoxAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}  // namespace cofrix::platform
