/*
 * Checks timers under two clocks. With ManualClock, time passes only when a test calls advance,
 * which makes due timers elapse in order with now() at each one's own time; setNow changes the
 * date without that, and fire elapses a timer directly. SystemClock is checked once against a
 * running event loop, since its timers need real time.
 */
#include "platform/Clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace cofrix::platform {
namespace {

using std::chrono::milliseconds;

const QDateTime kStart(QDate(2024, 3, 1), QTime(12, 0));

// Collects the clock's time at every elapse of a timer.
struct Elapses {
    // The lambda keeps this and the clock, and nothing disconnects it when this object goes, so
    // the timer must not elapse after that.
    Elapses(Timer& timer, const Clock& clock) {
        QObject::connect(&timer, &Timer::timeout, [this, &clock] { times.append(clock.now()); });
    }
    QList<QDateTime> times;
};

TEST(ManualClockTest, TimersElapseAsOftenAsTheirIntervalFitsAtTheRightTime) {
    ManualClock clock(kStart);
    std::unique_ptr<Timer> timer = clock.createTimer();
    Elapses elapses(*timer, clock);
    timer->start(milliseconds(1000));

    clock.advance(milliseconds(999));
    EXPECT_TRUE(elapses.times.isEmpty());
    // Time goes from 999 to 3499 ms in one step. The timer still elapses three times, at 1000,
    // 2000 and 3000, and each slot sees that moment and not the end of the step.
    clock.advance(milliseconds(2500));
    EXPECT_EQ(elapses.times, (QList<QDateTime>{kStart.addMSecs(1000), kStart.addMSecs(2000),
                                               kStart.addMSecs(3000)}));
    EXPECT_EQ(clock.now(), kStart.addMSecs(3499));
    EXPECT_EQ(timer->interval(), milliseconds(1000));
}

TEST(ManualClockTest, RestartBeginsAFullIntervalAndStopEndsElapsing) {
    ManualClock clock(kStart);
    std::unique_ptr<Timer> timer = clock.createTimer();
    Elapses elapses(*timer, clock);
    timer->start(milliseconds(60000));

    clock.advance(milliseconds(59000));
    // Restarting at 59000 ms moves the due time from 60000 to 119000, so nothing has happened at
    // 118000 and one elapse follows at 119000.
    timer->start(milliseconds(60000));  // activity
    clock.advance(milliseconds(59000));
    EXPECT_TRUE(elapses.times.isEmpty());
    clock.advance(milliseconds(1000));
    EXPECT_EQ(elapses.times.size(), 1);

    timer->stop();
    EXPECT_FALSE(timer->isActive());
    clock.advance(milliseconds(600000));
    EXPECT_EQ(elapses.times.size(), 1);
}

TEST(ManualClockTest, SeveralTimersElapseInTimeOrderAndMayStopEachOther) {
    ManualClock clock(kStart);
    std::unique_ptr<Timer> slow = clock.createTimer();
    std::unique_ptr<Timer> fast = clock.createTimer();
    QStringList order;
    QObject::connect(slow.get(), &Timer::timeout, [&] {
        order.append(QStringLiteral("slow"));
        // Stops another timer from inside a slot, in the middle of advance. The fast one has
        // elapsed at 100 and 200 ms when the slow one stops it at 250; the slow one goes on at
        // 500, 750 and 1000, the end of the step included.
        fast->stop();
    });
    QObject::connect(fast.get(), &Timer::timeout, [&] { order.append(QStringLiteral("fast")); });
    slow->start(milliseconds(250));
    fast->start(milliseconds(100));

    clock.advance(milliseconds(1000));
    EXPECT_EQ(order, (QStringList{QStringLiteral("fast"), QStringLiteral("fast"),
                                  QStringLiteral("slow"), QStringLiteral("slow"),
                                  QStringLiteral("slow"), QStringLiteral("slow")}));
}

TEST(ManualClockTest, SetNowMovesTheWallClockWithoutElapsingAndFireElapsesAtOnce) {
    ManualClock clock(kStart);
    std::unique_ptr<Timer> timer = clock.createTimer();
    Elapses elapses(*timer, clock);
    timer->start(milliseconds(15000));

    clock.setNow(kStart.addSecs(3600));  // switched off for an hour
    EXPECT_TRUE(elapses.times.isEmpty());
    clock.advance(milliseconds(15000));
    // The 15 seconds are counted from the advance, not from the jump, so the elapse is stamped
    // 3600 + 15 seconds after the start.
    EXPECT_EQ(elapses.times, QList<QDateTime>{kStart.addSecs(3615)});

    auto* manual = qobject_cast<ManualTimer*>(timer.get());
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(clock.timers(), QList<ManualTimer*>{manual});
    manual->fire();
    EXPECT_EQ(elapses.times.size(), 2);

    // A destroyed timer has to leave the clock's list, or the advance below would reach a dangling
    // pointer.
    timer.reset();
    EXPECT_TRUE(clock.timers().isEmpty());
    clock.advance(milliseconds(15000));
}

TEST(SystemClockTest, TimersElapseOnTheEventLoop) {
    SystemClock clock;
    std::unique_ptr<Timer> timer = clock.createTimer();
    QSignalSpy elapses(timer.get(), &Timer::timeout);
    timer->start(milliseconds(1));
    EXPECT_TRUE(timer->isActive());
    // Returns at the first elapse; the ten seconds are just an upper limit for a slow machine.
    EXPECT_TRUE(elapses.wait(10000));
    timer->stop();
    EXPECT_FALSE(timer->isActive());
    EXPECT_LE(qAbs(clock.now().secsTo(QDateTime::currentDateTime())), 5);
}

}  // namespace
}  // namespace cofrix::platform
