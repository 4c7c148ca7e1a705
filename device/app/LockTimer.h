#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace cofrix::platform {
class Clock;
class Timer;
}  // namespace cofrix::platform

namespace cofrix::device {

// Counts the idle time of the main screen on the wall clock and locks the vault once it
// reaches the lock time. A tick every 15 seconds adds the whole seconds since the last tick
// or reset; the lock comes at the first tick at which they reach the lock time.
class LockTimer : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPeriod{15000};

    // canLock: whether the screen can lock now; lock: runs the whole lock, prompt included.
    LockTimer(platform::Clock& clock, std::function<bool()> canLock, std::function<void()> lock);
    ~LockTimer() override;

    void StartLockTimer(std::int32_t lockTime);
    // Paused or counting; becoming active starts the count from zero.
    void SetLockTimerActive(bool active);
    void StopLockTimer();

    // Activity: the count starts again from zero (the pause is left as it is).
    void Reset();
    // A menu of the main screen is open: nothing is counted until it closes.
    void EnterMenuLoop();
    void ExitMenuLoop() { Reset(); }
    void SetLockTime(std::int32_t lockTime) { m_lockTime = lockTime; }

    void Tick();

    // A lock time of none of the choices (0, from the options without a choice) is taken as
    // the default, as the next start would read it, rather than as "lock at every tick".
    [[nodiscard]] std::int32_t EffectiveLockTime() const;

    [[nodiscard]] std::int32_t LockTime() const { return m_lockTime; }
    [[nodiscard]] std::int64_t Idle() const { return m_idle; }
    [[nodiscard]] bool IsRunning() const { return m_running; }
    [[nodiscard]] bool IsPaused() const { return m_paused; }
    [[nodiscard]] const platform::Timer& SystemTimer() const { return *m_timer; }

private:
    platform::Clock& m_clock;
    std::function<bool()> m_canLock;
    std::function<void()> m_lock;
    std::unique_ptr<platform::Timer> m_timer;
    std::int32_t m_lockTime = 0;
    // Milliseconds; 64 bits, so that a very long sleep still counts as idle time.
    std::int64_t m_idle = 0;
    QDateTime m_last;
    bool m_running = false;
    bool m_paused = true;
};

}  // namespace cofrix::device
