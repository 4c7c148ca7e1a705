/*
 * Runs one timer from the program's clock and turns its timeout into LockDue when the policy
 * allows it. Start, Restart and OnElapsed use the stored interval, so a new one does not alter a
 * run under way.
 */
#include "desktop/ui/InactivityCountdown.h"

#include "platform/Clock.h"

namespace cofrix::desktop {

InactivityCountdown::InactivityCountdown(platform::Clock& clock, Policy policy, QObject* parent)
    : QObject(parent), m_policy(std::move(policy)), m_timer(clock.createTimer()) {
    connect(m_timer.get(), &platform::Timer::timeout, this, &InactivityCountdown::OnElapsed);
}

InactivityCountdown::~InactivityCountdown() = default;

void InactivityCountdown::SetInterval(std::int32_t milliseconds) {
    m_interval = milliseconds > 0 ? std::chrono::milliseconds(milliseconds) : kDefaultInterval;
}

void InactivityCountdown::Start() {
    m_timer->start(m_interval);
}

void InactivityCountdown::Stop() {
    m_timer->stop();
}

void InactivityCountdown::Restart() {
    if (m_timer->isActive()) {
        m_timer->start(m_interval);
    }
}

bool InactivityCountdown::IsRunning() const {
    return m_timer->isActive();
}

void InactivityCountdown::OnElapsed() {
    // With timed locking off the countdown keeps running, so turning it on later needs no
    // restart.
    if (m_policy.timedLockOn && !m_policy.timedLockOn()) {
        return;
    }
    // Stopped before the signal, so LockDue comes once per run and counting resumes only after
    // another Start.
    Stop();
    if (m_policy.otherWindowInFront && m_policy.otherWindowInFront()) {
        Start();
        return;
    }
    emit LockDue();
}

}  // namespace cofrix::desktop
