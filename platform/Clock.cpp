#include "platform/Clock.h"

#include <QTimer>

namespace cofrix::platform {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer() {
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &Timer::timeout);
    }

    void start(std::chrono::milliseconds interval) override { timer_.start(interval); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    std::chrono::milliseconds interval() const override { return timer_.intervalAsDuration(); }

private:
    QTimer timer_;
};

// An interval of 0 would elapse endlessly within one advance().
constexpr qint64 kShortestManualInterval = 1;

}  // namespace

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

std::unique_ptr<Timer> SystemClock::createTimer() {
    return std::make_unique<QtTimer>();
}

ManualClock::ManualClock(QDateTime start) : wallAtZero_(std::move(start)) {}

QDateTime ManualClock::now() const {
    return wallAtZero_.addMSecs(elapsed_);
}

std::unique_ptr<Timer> ManualClock::createTimer() {
    std::unique_ptr<ManualTimer> timer(new ManualTimer(this));
    timers_.removeIf([](const QPointer<ManualTimer>& gone) { return gone.isNull(); });
    timers_.append(timer.get());
    return timer;
}

void ManualClock::advance(std::chrono::milliseconds span) {
    const qint64 end = elapsed_ + span.count();
    while (ManualTimer* timer = nextDue(end)) {
        elapsed_ = timer->dueAt_;
        timer->dueAt_ += std::max(qint64(timer->interval_.count()), kShortestManualInterval);
        emit timer->timeout();
    }
    elapsed_ = std::max(elapsed_, end);
}

void ManualClock::setNow(const QDateTime& time) {
    wallAtZero_ = time.addMSecs(-elapsed_);
}

QList<ManualTimer*> ManualClock::timers() const {
    QList<ManualTimer*> alive;
    for (const QPointer<ManualTimer>& timer : timers_) {
        if (timer) {
            alive.append(timer);
        }
    }
    return alive;
}

ManualTimer* ManualClock::nextDue(qint64 limit) const {
    ManualTimer* next = nullptr;
    for (ManualTimer* timer : timers()) {
        if (timer->active_ && timer->dueAt_ <= limit && (!next || timer->dueAt_ < next->dueAt_)) {
            next = timer;
        }
    }
    return next;
}

ManualTimer::ManualTimer(ManualClock* clock) : clock_(clock) {}

void ManualTimer::start(std::chrono::milliseconds interval) {
    interval_ = interval;
    active_ = true;
    const qint64 now = clock_ ? clock_->elapsed_ : 0;
    dueAt_ = now + std::max(qint64(interval.count()), kShortestManualInterval);
}

void ManualTimer::stop() {
    active_ = false;
}

void ManualTimer::fire() {
    emit timeout();
}

}  // namespace cofrix::platform
