#include <gtest/gtest.h>

#include "device/app/LockTimer.h"
#include "platform/Clock.h"

namespace cofrix::device {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// A timer on a manual clock that records the moments it locked.
class LockTimerTest : public ::testing::Test {
protected:
    LockTimerTest()
        : timer(
              clock, [this] { return canLock; },
              [this] {
                  locks.push_back(Elapsed());
                  // The person takes a while at the prompt.
                  clock.setNow(clock.now().addSecs(promptSeconds));
              }) {}

    qint64 Elapsed() const { return start.secsTo(clock.now()); }

    platform::ManualClock clock;
    QDateTime start = clock.now();
    bool canLock = true;
    int promptSeconds = 0;
    std::vector<qint64> locks;
    LockTimer timer;
};

TEST_F(LockTimerTest, LocksAtTheFirstTickThatReachesTheLockTime) {
    timer.StartLockTimer(60000);
    EXPECT_EQ(timer.SystemTimer().interval(), milliseconds(15000));
    clock.advance(seconds(59));
    EXPECT_TRUE(locks.empty());
    clock.advance(seconds(1));
    EXPECT_EQ(locks, std::vector<qint64>{60});

    // Activity ten seconds into a period: the lock comes 65 seconds after it.
    clock.advance(seconds(10));
    timer.Reset();
    clock.advance(seconds(80));
    EXPECT_EQ(locks, (std::vector<qint64>{60, 135}));
}

TEST_F(LockTimerTest, PausedMenusAndBlockedScreensCountNothing) {
    timer.StartLockTimer(60000);
    timer.SetLockTimerActive(false);
    clock.advance(minutes(10));
    EXPECT_TRUE(locks.empty());
    EXPECT_TRUE(timer.IsPaused());

    // Resuming counts from zero.
    timer.SetLockTimerActive(true);
    EXPECT_EQ(timer.Idle(), 0);
    clock.advance(seconds(45));
    EXPECT_TRUE(locks.empty());

    timer.EnterMenuLoop();
    clock.advance(minutes(5));
    EXPECT_TRUE(locks.empty());
    timer.ExitMenuLoop();

    canLock = false;
    clock.advance(seconds(75));
    EXPECT_TRUE(locks.empty());
    canLock = true;
    clock.advance(seconds(15));
    EXPECT_EQ(locks.size(), 1u);
}

TEST_F(LockTimerTest, CountsTheWallClockAndStartsAfreshAfterALongPrompt) {
    timer.StartLockTimer(120000);
    clock.advance(seconds(30));
    // Switched off for an hour: the first tick after it locks.
    clock.setNow(clock.now().addSecs(3600));
    promptSeconds = 600;
    clock.advance(seconds(15));
    ASSERT_EQ(locks.size(), 1u);
    // Ten minutes at the prompt do not count: the next lock is two minutes after it ended.
    clock.advance(seconds(105));
    EXPECT_EQ(locks.size(), 1u);
    clock.advance(seconds(15));
    EXPECT_EQ(locks.size(), 2u);
}

TEST_F(LockTimerTest, ALockTimeOfNoChoiceCountsAsTheDefault) {
    struct Case {
        std::int32_t lockTime;
        std::int32_t effective;
    };
    for (const Case& c : {Case{0, 120000}, Case{-5, 120000}, Case{60000, 60000},
                          Case{1200000, 1200000}, Case{1200001, 120000}}) {
        timer.SetLockTime(c.lockTime);
        EXPECT_EQ(timer.EffectiveLockTime(), c.effective) << c.lockTime;
    }
    timer.StartLockTimer(0);
    clock.advance(seconds(105));
    EXPECT_TRUE(locks.empty());
    clock.advance(seconds(15));
    EXPECT_EQ(locks.size(), 1u);
}

TEST_F(LockTimerTest, StoppedItNeverTicks) {
    timer.StartLockTimer(60000);
    timer.StopLockTimer();
    EXPECT_FALSE(timer.SystemTimer().isActive());
    clock.advance(minutes(5));
    EXPECT_TRUE(locks.empty());
}

}  // namespace
}  // namespace cofrix::device
