// Session numbers: the lowest free one is taken and reused after a close.
#include "session/core/SessionNumbers.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionNumbers, LowestFreeNumberIsTakenAndReusedAfterClose) {
    session::TNumberUsed n{};
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(session::TakeSessionNumber(n), i);
    EXPECT_EQ(session::TakeSessionNumber(n), 0) << "an eleventh session has no number";
    session::FreeSessionNumber(n, 4);
    session::FreeSessionNumber(n, 7);
    EXPECT_FALSE(n[4]);
    EXPECT_EQ(session::TakeSessionNumber(n), 4);
    EXPECT_EQ(session::TakeSessionNumber(n), 7);
    session::FreeSessionNumber(n, 0);
    session::FreeSessionNumber(n, 11);
    EXPECT_EQ(session::TakeSessionNumber(n), 0);
}

} // namespace
