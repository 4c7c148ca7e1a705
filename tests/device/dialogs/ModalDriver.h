#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

namespace cofrix::test {

// Answers modal dialogs while the code under test runs them: each queued step runs on the
// modal dialog that is up, in order, and usually closes it by clicking its buttons. A dialog
// that comes up with no step left is cancelled and reported, so a test never hangs.
class ModalDriver : public QObject {
    Q_OBJECT

public:
    using Step = std::function<void(QWidget* dialog)>;

    ModalDriver();
    ~ModalDriver() override;

    ModalDriver& Then(Step step);
    std::size_t Pending() const { return steps_.size(); }
    // Object names of dialogs that came up with no step left.
    const QStringList& Unexpected() const { return unexpected_; }
    // Object names of the dialogs that steps ran on, in order.
    const QStringList& Seen() const { return seen_; }

private:
    void Poll();

    std::deque<Step> steps_;
    QStringList unexpected_;
    QStringList seen_;
    QTimer timer_;
};

// Clicks the widget's button of that object name ("ok", "cancel", "key3007"...).
void ClickButton(QWidget* dialog, const QString& name);
// Types text into the line edit of that object name, as a person at the keyboard.
void TypeInto(QWidget* dialog, const QString& boxName, const QString& text);

}  // namespace cofrix::test
