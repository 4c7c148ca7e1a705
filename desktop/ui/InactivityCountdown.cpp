#include "desktop/ui/InactivityCountdown.h"

#include "platform/Clock.h"

namespace cofrix::desktop {

InactivityCountdown::InactivityCountdown(platform::Clock& clock, Policy policy, QObject* parent)
    : QObject(parent), policy_(std::move(policy)), timer_(clock.createTimer()) {
    connect(timer_.get(), &platform::Timer::timeout, this, &InactivityCountdown::OnElapsed);
}

InactivityCountdown::~InactivityCountdown() = default;

void InactivityCountdown::SetInterval(std::int32_t milliseconds) {
    interval_ = milliseconds > 0 ? std::chrono::milliseconds(milliseconds) : kDefaultInterval;
}

void InactivityCountdown::Start() {
    timer_->start(interval_);
}

void InactivityCountdown::Stop() {
    timer_->stop();
}

void InactivityCountdown::Restart() {
    if (timer_->isActive()) {
        timer_->start(interval_);
    }
}

bool InactivityCountdown::IsRunning() const {
    return timer_->isActive();
}

void InactivityCountdown::OnElapsed() {
    // With timed locking off the countdown keeps running, so turning it on later needs no
    // restart.
    if (policy_.timedLockOn && !policy_.timedLockOn()) {
        return;
    }
    Stop();
    if (policy_.otherWindowInFront && policy_.otherWindowInFront()) {
        Start();
        return;
    }
    emit LockDue();
}

}  // namespace cofrix::desktop
