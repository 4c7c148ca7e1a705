#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace cofrix::desktop::test {

// Answers the modal dialogs of a sequence in turn: each new modal window that comes up is
// handed to the next step. Steps left over when the script ends mean a dialog never came.
class ModalScript {
public:
    using Step = std::function<void(QWidget* dialog)>;

    explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    std::size_t Remaining() const { return steps_.size(); }
    int Handled() const { return handled_; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == last_ || steps_.empty() || !modal->isVisible()) {
            return;
        }
        last_ = modal;
        Step step = std::move(steps_.front());
        steps_.pop_front();
        ++handled_;
        step(modal);
    }

    std::deque<Step> steps_;
    QPointer<QWidget> last_;
    int handled_ = 0;
    QTimer timer_;
};

}  // namespace cofrix::desktop::test
