// The network test the reconnect pass asks, and its replaceable probe.
#include "session/core/NetworkUp.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkUp, ProbeCanBeReplaced) {
    session::SetNetworkProbe([] { return false; });
    EXPECT_FALSE(session::NetworkUp());
    session::SetNetworkProbe([] { return true; });
    EXPECT_TRUE(session::NetworkUp());
    session::SetNetworkProbe({});
    EXPECT_EQ(session::NetworkUp(), session::HasNonLoopbackIPv4());
}

} // namespace
