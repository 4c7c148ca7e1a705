#include "device/app/LockTimer.h"

#include "device/shell/DeviceSettings.h"
#include "platform/Clock.h"

namespace cofrix::device {

LockTimer::LockTimer(platform::Clock& clock, std::function<bool()> canLock,
                     std::function<void()> lock)
    : clock_(clock),
      canLock_(std::move(canLock)),
      lock_(std::move(lock)),
      timer_(clock.createTimer()) {
    connect(timer_.get(), &platform::Timer::timeout, this, &LockTimer::Tick);
}

LockTimer::~LockTimer() = default;

void LockTimer::StartLockTimer(std::int32_t lockTime) {
    last_ = clock_.now();
    lockTime_ = lockTime;
    bRunning_ = true;
    bPaused_ = false;
    timer_->start(kPeriod);
}

void LockTimer::SetLockTimerActive(bool active) {
    bPaused_ = !active;
    if (active) {
        Reset();
    }
}

void LockTimer::StopLockTimer() {
    bRunning_ = false;
    timer_->stop();
}

void LockTimer::Reset() {
    last_ = clock_.now();
    bRunning_ = true;
    idle_ = 0;
}

void LockTimer::EnterMenuLoop() {
    bRunning_ = false;
    idle_ = 0;
}

std::int32_t LockTimer::EffectiveLockTime() const {
    return (lockTime_ > 0 && lockTime_ <= kMaxLockTime) ? lockTime_ : kDefaultLockTime;
}

void LockTimer::Tick() {
    if (!bRunning_ || bPaused_) {
        return;
    }
    const QDateTime now = clock_.now();
    // Whole seconds of wall-clock time, as the clock shows it.
    const std::int64_t seconds = last_.msecsTo(now) / 1000;
    idle_ += seconds * 1000;
    if (idle_ >= EffectiveLockTime() && canLock_()) {
        bRunning_ = false;
        idle_ = 0;
        lock_();
        // The idle time after a lock is counted from the end of the lock.
        last_ = clock_.now();
        idle_ = 0;
        bRunning_ = true;
        return;
    }
    last_ = now;
}

}  // namespace cofrix::device
