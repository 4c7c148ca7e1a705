#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

namespace cofrix::test {

// Answers modal dialogs while the code under test runs them: each queued step runs on the
// modal dialog that is up, in order, and usually closes it by clicking its buttons. A dialog
// still up after its step (one that comes back with what was typed, say) goes to the next
// step; a dialog that a step opens in turn is answered by the next step as well. A dialog that
// comes up with no step left fails the test and is cancelled, so a test never hangs.
class ModalDriver : public QObject {
    Q_OBJECT

public:
    using Step = std::function<void(QWidget* dialog)>;

    ModalDriver();
    explicit ModalDriver(std::initializer_list<Step> steps);
    ~ModalDriver() override;

    ModalDriver& Then(Step step);
    std::size_t Pending() const { return steps_.size(); }
    // Object names of dialogs that came up with no step left.
    const QStringList& Unexpected() const { return unexpected_; }
    // Object names of the dialogs that steps ran on, in order.
    const QStringList& Seen() const { return seen_; }

private:
    // Each look is a timer of its own, so a step that runs a nested dialog has it answered.
    void ScheduleNextLook();
    void Look();

    std::deque<Step> steps_;
    // Dialogs whose step is running; a step that waits for events must not be overtaken.
    std::vector<QPointer<QWidget>> busy_;
    QStringList unexpected_;
    QStringList seen_;
};

// Clicks the widget's button of that object name ("ok", "cancel", "key3007"...).
void ClickButton(QWidget* dialog, const QString& name);
// Types text into the line edit of that object name, as a person at the keyboard.
void TypeInto(QWidget* dialog, const QString& boxName, const QString& text);

}  // namespace cofrix::test
