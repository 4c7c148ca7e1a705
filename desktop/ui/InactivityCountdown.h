#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace cofrix::platform {
class Clock;
class Timer;
}  // namespace cofrix::platform

namespace cofrix::desktop {

// The main window's inactivity countdown (its SecuTimer). Activity restarts it; when it runs
// out it asks for the lock, unless timed locking is off (it then simply counts on) or another
// window of the program is in front (it then starts over).
class InactivityCountdown : public QObject {
    Q_OBJECT

public:
    struct Policy {
        std::function<bool()> timedLockOn;
        std::function<bool()> otherWindowInFront;
    };

    static constexpr std::chrono::milliseconds kDefaultInterval{60000};

    InactivityCountdown(platform::Clock& clock, Policy policy, QObject* parent = nullptr);
    ~InactivityCountdown() override;

    // Takes effect at the next start. A time of zero or less (a hand-edited setting) would
    // elapse without end; it counts as the default minute.
    void SetInterval(std::int32_t milliseconds);
    [[nodiscard]] std::chrono::milliseconds Interval() const { return m_interval; }

    void Start();
    void Stop();
    // A full interval begins anew; a stopped countdown stays stopped.
    void Restart();
    [[nodiscard]] bool IsRunning() const;

signals:
    void LockDue();

private:
    void OnElapsed();

    Policy m_policy;
    std::unique_ptr<platform::Timer> m_timer;
    std::chrono::milliseconds m_interval = kDefaultInterval;
};

}  // namespace cofrix::desktop
