#pragma once

#include <QMessageBox>
#include <QString>

#include <deque>
#include <vector>

class QWidget;

namespace cofrix::platform {

struct MessageBoxRequest {
    QString caption{};
    QString text{};
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    bool operator==(const MessageBoxRequest&) const = default;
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
};

// Real message boxes.
class DialogMessageBoxes final : public MessageBoxPresenter {
public:
    QMessageBox::StandardButton present(QWidget* parent, const MessageBoxRequest& request) override;
};

// Records every box and answers with the answers queued in advance; once they run out it
// shows the real box, which a test can then answer through the widget.
class ScriptedMessageBoxes final : public MessageBoxPresenter {
public:
    QMessageBox::StandardButton present(QWidget* parent, const MessageBoxRequest& request) override;

    // The next box is answered with button, without being shown.
    void queueAnswer(QMessageBox::StandardButton button) { m_answers.push_back(button); }
    [[nodiscard]] std::size_t pendingAnswers() const { return m_answers.size(); }

    // Every box asked for so far, oldest first.
    [[nodiscard]] const std::vector<MessageBoxRequest>& shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); }

private:
    std::deque<QMessageBox::StandardButton> m_answers;
    std::vector<MessageBoxRequest> m_shown;
    DialogMessageBoxes m_real;
};

}  // namespace cofrix::platform
