#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace cofrix::platform {

// A repeating timer: once started it elapses every interval until stopped. Starting it
// again begins a full interval anew.
class Timer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
    [[nodiscard]] virtual std::chrono::milliseconds interval() const = 0;

signals:
    void timeout();
};

// Where the lock timers take the time of day and their timers from, so tests can replace
// minutes by a call.
class Clock {
public:
    virtual ~Clock() = default;

    // The local wall-clock time.
    [[nodiscard]] virtual QDateTime now() const = 0;
    virtual std::unique_ptr<Timer> createTimer() = 0;
};

// The real clock and QTimer-based timers on the calling thread's event loop.
class SystemClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override;
    std::unique_ptr<Timer> createTimer() override;
};

class ManualTimer;

// A clock that moves only when a test says so. advance() lets time pass: the timers elapse
// in time order, each as often as its interval fits, with now() showing the time of each
// elapse. setNow() moves the wall clock alone, as a machine does that was switched off.
class ManualClock final : public QObject, public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(9, 0)));

    [[nodiscard]] QDateTime now() const override;
    std::unique_ptr<Timer> createTimer() override;

    void advance(std::chrono::milliseconds span);
    void setNow(const QDateTime& time);

    // The timers created here that are still alive, in creation order.
    [[nodiscard]] QList<ManualTimer*> timers() const;

private:
    friend class ManualTimer;
    [[nodiscard]] ManualTimer* nextDue(qint64 limit) const;

    QDateTime m_wallAtZero;  // wall-clock time when elapsed_ was 0
    qint64 m_elapsed = 0;    // milliseconds that passed through advance()
    QList<QPointer<ManualTimer>> m_timers;
};

// A timer of a ManualClock; fire() makes it elapse at once, as if its interval ran out.
class ManualTimer final : public Timer {
    Q_OBJECT

public:
    void start(std::chrono::milliseconds interval) override;
    void stop() override;
    [[nodiscard]] bool isActive() const override { return m_active; }
    [[nodiscard]] std::chrono::milliseconds interval() const override { return m_interval; }

    void fire();

private:
    friend class ManualClock;
    explicit ManualTimer(ManualClock* clock);

    QPointer<ManualClock> m_clock;
    bool m_active = false;
    std::chrono::milliseconds m_interval{0};
    qint64 m_dueAt = 0;  // in the clock's elapsed milliseconds
};

}  // namespace cofrix::platform
