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
    std::chrono::milliseconds Interval() const { return interval_; }

    void Start();
    void Stop();
    // A full interval begins anew; a stopped countdown stays stopped.
    void Restart();
    bool IsRunning() const;

signals:
    void LockDue();

private:
    void OnElapsed();

    Policy policy_;
    std::unique_ptr<platform::Timer> timer_;
    std::chrono::milliseconds interval_ = kDefaultInterval;
};

}  // namespace cofrix::desktop
