#pragma once

#include <QMessageBox>
#include <QString>

#include <deque>
#include <utility>
#include <vector>

class QWidget;

namespace cofrix::platform {

struct MessageBoxRequest {
    QString caption{};
    QString text{};
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Texts of their own for some of the buttons ("Protect it" on Yes).
    std::vector<std::pair<QMessageBox::StandardButton, QString>> buttonTexts{};
    // A check box under the text when not empty; its state comes back in the answer.
    QString checkBoxText{};

    bool operator==(const MessageBoxRequest&) const = default;
};

struct MessageBoxAnswer {
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    bool checked = false;
};

// The one way a window shows a message box. Windows are handed a presenter; the program
// gives them DialogMessageBoxes, a test gives them ScriptedMessageBoxes.
class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;

    // Shows the box modally over parent and returns the button that closed it.
    virtual QMessageBox::StandardButton present(QWidget* parent,
                                                const MessageBoxRequest& request) = 0;

    QMessageBox::StandardButton show(
        QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
        return present(parent, {caption, text, icon, buttons, defaultButton});
    }

    // Shows the box modally and returns the button and whether its check box was ticked.
    virtual MessageBoxAnswer ask(QWidget* parent, const MessageBoxRequest& request) {
        return {present(parent, request), false};
    }
};

// Real message boxes.
class DialogMessageBoxes final : public MessageBoxPresenter {
public:
    QMessageBox::StandardButton present(QWidget* parent, const MessageBoxRequest& request) override;
    MessageBoxAnswer ask(QWidget* parent, const MessageBoxRequest& request) override;
};

// Records every box and answers with the answers queued in advance; once they run out it
// shows the real box, which a test can then answer through the widget.
class ScriptedMessageBoxes final : public MessageBoxPresenter {
public:
    QMessageBox::StandardButton present(QWidget* parent, const MessageBoxRequest& request) override;
    MessageBoxAnswer ask(QWidget* parent, const MessageBoxRequest& request) override;

    // The next box is answered with button (and its check box ticked or not), without being
    // shown.
    void queueAnswer(QMessageBox::StandardButton button, bool checked = false) {
        m_answers.push_back({button, checked});
    }
    [[nodiscard]] std::size_t pendingAnswers() const { return m_answers.size(); }

    // Every box asked for so far, oldest first.
    [[nodiscard]] const std::vector<MessageBoxRequest>& shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); }

private:
    std::deque<MessageBoxAnswer> m_answers;
    std::vector<MessageBoxRequest> m_shown;
    DialogMessageBoxes m_real;
};

}  // namespace cofrix::platform
