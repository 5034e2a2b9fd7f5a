// The housekeeping timer of the connect road on a fake clock: when idle
// sessions are removed or started again, and which sessions each pass takes.
#include "session/core/Reconnect.h"

#include <gtest/gtest.h>

namespace {

// The housekeeping timer, driven as the form drives it, on a fake clock.
struct THousekeeping : ::testing::Test {
    // The handshake state that the timer reads and changes: the pending flags, the last reconnect
    // tick and the reconnect-all request.
    session::THandshake H;
    session::TDropSettings S;
    bool Network = true;
    int NetworkAsked = 0;
    bool All = false;
    // Each step passes the fixture's state to HousekeepingStep. The network callback counts its
    // calls, so tests can check when the probe is skipped. All receives whether the reconnect pass
    // takes every session.
    session::THousekeepingPass Step(win::DWORD now, bool haveSessions = true) {
        return session::HousekeepingStep(
            H, S, haveSessions, now,
            [this] {
                ++NetworkAsked;
                return Network;
            },
            All);
    }
};

using P = session::THousekeepingPass;

// Armed at 1000, the step at 1100 is exactly 100 ms later and too early. The step at 1101 removes
// idle sessions and clears the pending flag, so a later step finds nothing to do.
TEST_F(THousekeeping, RemoveWaitsMoreThan100MsAfterTheDrop) {
    S.Remove = true;
    session::ArmAfterDrop(H, S, false, 1000);
    EXPECT_EQ(Step(1100), P::None);
    EXPECT_EQ(Step(1101), P::RemoveIdle);
    EXPECT_FALSE(H.PendingRemove);
    EXPECT_EQ(Step(5000), P::None) << "one drop, one pass";
}

// At 10500 exactly 500 ms have passed, so the wait is not over and the network is not yet asked.
// At 11000 the probe runs and fails, and the reconnect stays pending.
TEST_F(THousekeeping, ReconnectWaitsMoreThan500MsAndForANetwork) {
    S.ReConnect = true;
    session::ArmAfterDrop(H, S, false, 10000);
    EXPECT_EQ(Step(10500), P::None);
    EXPECT_EQ(NetworkAsked, 0);
    Network = false;
    EXPECT_EQ(Step(11000), P::None);
    EXPECT_EQ(H.LastReconnectTick, 10000u) << "no network leaves the tick alone";
    EXPECT_TRUE(H.PendingReconnect);
    Network = true;
    EXPECT_EQ(Step(12000), P::ReconnectIdle);
    EXPECT_FALSE(All);
    EXPECT_EQ(H.LastReconnectTick, 12000u);
    // Nothing pending: only the tick moves, and the network is not probed.
    const int asked = NetworkAsked;
    for (win::DWORD t = 13000; t <= 20000; t += 1000)
        EXPECT_EQ(Step(t), P::None);
    EXPECT_EQ(H.LastReconnectTick, 20000u);
    EXPECT_EQ(NetworkAsked, asked);
}

// Armed at 0xFFFFFF00, the step at 0x10 is 0x110 (272) ms later in unsigned DWORD arithmetic,
// still under 500. The step at 0x200 is 0x300 (768) ms later, so the reconnect pass runs.
TEST_F(THousekeeping, TickDifferencesWrapAround) {
    S.ReConnect = true;
    session::ArmAfterDrop(H, S, false, 0xFFFFFF00u);
    EXPECT_EQ(Step(0x00000010u), P::None);
    EXPECT_EQ(Step(0x00000200u), P::ReconnectIdle);
}

// With no sessions the request survives, since the next step still acts on it. At 150, only 50 ms
// after the last tick and with no network, the pass runs anyway, takes every session and clears
// the request without a probe.
TEST_F(THousekeeping, ReconnectAllSkipsTheGatesAndTakesEverySession) {
    H.ReconnectAllRequested = true;
    H.LastReconnectTick = 100;
    Network = false;
    EXPECT_EQ(Step(100, false), P::None) << "no session, nothing to do";
    EXPECT_EQ(Step(150), P::ReconnectIdle);
    EXPECT_TRUE(All);
    EXPECT_FALSE(H.ReconnectAllRequested);
    EXPECT_EQ(NetworkAsked, 0);
}

// With both settings on, the remove pass wins and a single drop yields one pass: the step at 4000
// finds no pending reconnect.
TEST_F(THousekeeping, RemoveSettingTakesPrecedenceOverReconnect) {
    S.Remove = S.ReConnect = true;
    session::ArmAfterDrop(H, S, false, 0);
    EXPECT_EQ(Step(2000), P::RemoveIdle);
    EXPECT_EQ(Step(4000), P::None);
}

// A drop the user caused arms neither pass, even with both settings on.
TEST_F(THousekeeping, UserCloseArmsNothing) {
    S.Remove = S.ReConnect = true;
    session::ArmAfterDrop(H, S, true, 0);
    EXPECT_FALSE(H.PendingRemove);
    EXPECT_FALSE(H.PendingReconnect);
    S.Remove = false;
    EXPECT_EQ(Step(3000), P::None);
}

// The flags are given by position. A session with only the third flag set is taken by the remove
// pass, but by the reconnect pass only when it takes all. A set first or second flag keeps a
// session out of both passes.
TEST(ReconnectPasses, WhichSessionsEachPassTakes) {
    using F = session::TSessionFlags;
    EXPECT_TRUE(session::RemovePassTakes(F{false, false, true}));
    EXPECT_FALSE(session::RemovePassTakes(F{true, false, false}));
    EXPECT_FALSE(session::RemovePassTakes(F{false, true, false}));
    EXPECT_TRUE(session::ReconnectPassTakes(F{false, false, false}, false));
    EXPECT_FALSE(session::ReconnectPassTakes(F{false, false, true}, false));
    EXPECT_TRUE(session::ReconnectPassTakes(F{false, false, true}, true));
    EXPECT_FALSE(session::ReconnectPassTakes(F{true, false, false}, true));
    EXPECT_FALSE(session::ReconnectPassTakes(F{false, true, false}, true));
}

// The tag starts at 0. With 3000 the first switch is reported on step 4, and the loop records only
// that first one.
TEST(ReconnectPasses, BeepFlashEndsAfterTheIntervalInSeconds) {
    int tag = 0; // the bell just rang
    int offAt = -1;
    for (int step = 1; step <= 6; ++step)
        if (session::BeepFlashStep(tag, 3000) && offAt < 0) offAt = step;
    EXPECT_EQ(offAt, 4);
    // After that the flash stays off: no second switch.
    EXPECT_FALSE(session::BeepFlashStep(tag, 3000));
}

} // namespace
