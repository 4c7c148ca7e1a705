/*
 * Measures idle time as the difference between clock readings, not by counting ticks, so a late
 * tick still adds the whole gap. Two switches must agree before Tick() counts: m_running, which
 * Reset() turns on, and m_paused, which only starting and SetLockTimerActive() change.
 */
#include "device/app/LockTimer.h"

#include "device/shell/DeviceSettings.h"
#include "platform/Clock.h"

namespace cofrix::device {

LockTimer::LockTimer(platform::Clock& clock, std::function<bool()> canLock,
                     std::function<void()> lock)
    : m_clock(clock),
      m_canLock(std::move(canLock)),
      m_lock(std::move(lock)),
      m_timer(clock.createTimer()) {
    connect(m_timer.get(), &platform::Timer::timeout, this, &LockTimer::Tick);
}

LockTimer::~LockTimer() = default;

void LockTimer::StartLockTimer(std::int32_t lockTime) {
    m_last = m_clock.now();
    m_lockTime = lockTime;
    m_running = true;
    m_paused = false;
    m_timer->start(kPeriod);
}

void LockTimer::SetLockTimerActive(bool active) {
    m_paused = !active;
    if (active) {
        Reset();
    }
}

void LockTimer::StopLockTimer() {
    m_running = false;
    m_timer->stop();
}

void LockTimer::Reset() {
    m_last = m_clock.now();
    m_running = true;
    m_idle = 0;
}

void LockTimer::EnterMenuLoop() {
    // The timer itself goes on; Tick() returns early until Reset() sets the flag again.
    m_running = false;
    m_idle = 0;
}

std::int32_t LockTimer::EffectiveLockTime() const {
    return (m_lockTime > 0 && m_lockTime <= kMaxLockTime) ? m_lockTime : kDefaultLockTime;
}

void LockTimer::Tick() {
    if (!m_running || m_paused) {
        return;
    }
    const QDateTime now = m_clock.now();
    // Whole seconds of wall-clock time, as the clock shows it.
    const std::int64_t seconds = m_last.msecsTo(now) / 1000;
    // A tick after 15.9 seconds adds 15000; the remaining 900 are not carried over, because m_last
    // moves to now.
    m_idle += seconds * 1000;
    // When locking is refused the idle time is kept, so the next tick tries again.
    if (m_idle >= EffectiveLockTime() && m_canLock()) {
        // Ticks that arrive while m_lock() runs its prompt must not start a second lock.
        m_running = false;
        m_idle = 0;
        m_lock();
        // The idle time after a lock is counted from the end of the lock.
        m_last = m_clock.now();
        m_idle = 0;
        m_running = true;
        return;
    }
    m_last = now;
}

}  // namespace cofrix::device
