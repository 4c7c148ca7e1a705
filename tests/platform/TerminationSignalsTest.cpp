#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include "platform/TerminationSignals.h"

namespace cofrix::platform {
namespace {

TEST(TerminationSignals, EachSignalArrivesThroughTheEventLoop) {
    TerminationSignals bridge;
    ASSERT_TRUE(bridge.isActive());
    QSignalSpy received(&bridge, &TerminationSignals::received);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        received.clear();
        ASSERT_EQ(std::raise(signal), 0);
        // Nothing runs inside the handler: the program is still where it was.
        EXPECT_TRUE(received.isEmpty());
        QTRY_COMPARE(received.size(), 1);
        EXPECT_EQ(received[0][0].toInt(), signal) << signal;
    }
    // Two at once are two requests.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    received.clear();
    QTRY_COMPARE(received.size(), 2);
}

TEST(TerminationSignals, OnlyOneHolderPerProcess) {
    TerminationSignals first;
    TerminationSignals second;
    EXPECT_TRUE(first.isActive());
    EXPECT_FALSE(second.isActive());
}

}  // namespace
}  // namespace cofrix::platform
