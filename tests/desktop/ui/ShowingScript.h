#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace cofrix::desktop::test {

// Answers each showing of a modal window in turn, also when the same dialog object is shown
// again (as a dialog that reopens with what was typed). Steps left over when the script ends
// mean a showing never came; a showing after the last step is cancelled and counted, so a
// test that goes wrong fails instead of waiting for an answer forever. One script at a time.
class ShowingScript : public QObject {
public:
    using Step = std::function<void(QWidget* dialog)>;

    explicit ShowingScript(std::deque<Step> steps) : steps_(std::move(steps)) {
        qApp->installEventFilter(this);
        ScheduleNextPoll();
    }
    ~ShowingScript() override { qApp->removeEventFilter(this); }

    std::size_t Remaining() const { return steps_.size(); }
    int Unexpected() const { return unexpected_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->isWindow() && widget->isModal()) {
                shown_.emplace_back(widget);
            }
        }
        return false;
    }

private:
    // Each poll is a timer of its own, so a step that opens a nested dialog (a lock inside a
    // dialog, say) still gets that dialog answered.
    void ScheduleNextPoll() {
        QTimer::singleShot(5, this, [this] { Poll(); });
    }

    void Poll() {
        ScheduleNextPoll();
        while (!shown_.empty() && shown_.front().isNull()) {
            shown_.pop_front();
        }
        if (shown_.empty()) {
            return;
        }
        QWidget* modal = shown_.front();
        if (!modal->isVisible() || QApplication::activeModalWidget() != modal) {
            return;
        }
        shown_.pop_front();
        if (steps_.empty()) {
            ++unexpected_;
            auto* dialog = qobject_cast<QDialog*>(modal);
            dialog != nullptr ? dialog->reject() : void(modal->close());
            return;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step(modal);
    }

    std::deque<Step> steps_;
    std::deque<QPointer<QWidget>> shown_;
    int unexpected_ = 0;
};

}  // namespace cofrix::desktop::test
