/*
 * Supplies timers driven by Qt's event loop and timers driven by hand. ManualClock counts
 * milliseconds in m_elapsed, and its timers keep their due times on that scale; advance() picks
 * the earliest due timer, moves the count there and emits its timeout, until none is due. The wall
 * time is m_wallAtZero plus that count, so setNow() leaves due times alone.
 */
#include "platform/Clock.h"

#include <QTimer>

namespace cofrix::platform {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }

    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    [[nodiscard]] bool isActive() const override { return m_timer.isActive(); }
    [[nodiscard]] std::chrono::milliseconds interval() const override {
        return m_timer.intervalAsDuration();
    }

private:
    QTimer m_timer;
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

ManualClock::ManualClock(QDateTime start) : m_wallAtZero(std::move(start)) {}

QDateTime ManualClock::now() const {
    return m_wallAtZero.addMSecs(m_elapsed);
}

std::unique_ptr<Timer> ManualClock::createTimer() {
    // The caller owns the timer; the clock keeps a guarded pointer that turns null when it is
    // deleted.
    std::unique_ptr<ManualTimer> timer(new ManualTimer(this));
    m_timers.removeIf([](const QPointer<ManualTimer>& gone) { return gone.isNull(); });
    m_timers.append(timer.get());
    return timer;
}

void ManualClock::advance(std::chrono::milliseconds span) {
    const qint64 end = m_elapsed + span.count();
    // Looked up afresh each round, since a slot may start, stop or delete timers. Intervals of 20
    // and 30 over a span of 60 elapse at 20, 30, 40, 60 and 60.
    while (ManualTimer* timer = nextDue(end)) {
        m_elapsed = timer->m_dueAt;
        // Set before the signal, so that a start() in a slot has the last word.
        timer->m_dueAt += std::max(qint64(timer->m_interval.count()), kShortestManualInterval);
        emit timer->timeout();
    }
    m_elapsed = std::max(m_elapsed, end);
}

void ManualClock::setNow(const QDateTime& time) {
    m_wallAtZero = time.addMSecs(-m_elapsed);
}

QList<ManualTimer*> ManualClock::timers() const {
    QList<ManualTimer*> alive;
    for (const QPointer<ManualTimer>& timer : m_timers) {
        if (timer) {
            alive.append(timer);
        }
    }
    return alive;
}

ManualTimer* ManualClock::nextDue(qint64 limit) const {
    ManualTimer* next = nullptr;
    for (ManualTimer* timer : timers()) {
        if (timer->m_active && timer->m_dueAt <= limit &&
            (!next || timer->m_dueAt < next->m_dueAt)) {
            next = timer;
        }
    }
    return next;
}

ManualTimer::ManualTimer(ManualClock* clock) : m_clock(clock) {}

void ManualTimer::start(std::chrono::milliseconds interval) {
    m_interval = interval;
    m_active = true;
    const qint64 now = m_clock ? m_clock->m_elapsed : 0;
    m_dueAt = now + std::max(qint64(interval.count()), kShortestManualInterval);
}

void ManualTimer::stop() {
    m_active = false;
}

void ManualTimer::fire() {
    emit timeout();
}

}  // namespace cofrix::platform
