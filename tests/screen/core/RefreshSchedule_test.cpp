/*
 * These tests drive two pure scheduling functions through plain state structs whose times are
 * 32-bit millisecond ticks. NextRefreshDelay turns a TRefreshState (pending render, blinking cells
 * and the owner's timers) into the milliseconds until the next refresh, or -1 when the timer can
 * stop. RenderDue decides from a TOutputState whether waiting output should be drawn now.
 * RenderCeiling turns a render's cost into how long unbroken output may wait. Setting the fields
 * by hand lets the tests reach counter wrap and extreme intervals without a real clock.
 */
#include "screen/core/RefreshSchedule.h"

#include <gtest/gtest.h>

#include <climits>

using screen::NextRefreshDelay;
using screen::RenderDue;
using screen::TOutputState;
using screen::TRefreshState;

// A pending render outranks the blink step and the timers, so the delay is RefreshBusyMs even with
// both set.
TEST(RefreshSchedule, NothingWaitingStopsTheTimerAndPendingOutputPollsFast) {
    TRefreshState s;
    s.Now = 5000;
    EXPECT_EQ(NextRefreshDelay(s), -1) << "rendered, nothing blinks, no timers";
    s.RenderPending = true;
    s.Blinking = true;
    s.TimerInterval[0] = 1000;
    EXPECT_EQ(NextRefreshDelay(s), screen::RefreshBusyMs) << "output first";
}

// The blink delay is LastBlink + interval + 1 - Now: 10000 + 700 + 1 - 10000 = 701, then 1 at
// 10700. At 12000 the step is overdue, and the delay is clamped to 0 rather than going negative.
TEST(RefreshSchedule, BlinkStepsOnlyWhileBlinkingCellsAreShown) {
    TRefreshState s;
    s.Now = 10000;
    s.LastBlink = 10000;
    s.BlinkInterval = 700;
    EXPECT_EQ(NextRefreshDelay(s), -1);
    s.Blinking = true;
    // A step needs more than the interval: 701 ms after the last one.
    EXPECT_EQ(NextRefreshDelay(s), 701);
    s.Now = 10700;
    EXPECT_EQ(NextRefreshDelay(s), 1);
    s.Now = 12000; // overdue: at once
    EXPECT_EQ(NextRefreshDelay(s), 0);
}

// Timer 0 is due in 17000 + 5000 - 20000 = 2000 and timer 2 in 500. Timer 1 has interval 0, so it
// is off. Timers take no extra millisecond, unlike the blink step, which here is due in 19900 +
// 300 + 1 - 20000 = 201 and so wins.
TEST(RefreshSchedule, TheNearestOfTheOwnersTimersWinsAndOffTimersDoNotCount) {
    TRefreshState s;
    s.Now = 20000;
    s.TimerInterval = {5000, 0, 1000};
    s.TimerLast = {17000, 0, 19500};
    EXPECT_EQ(NextRefreshDelay(s), 500);
    s.Blinking = true;
    s.LastBlink = 19900;
    s.BlinkInterval = 300;
    EXPECT_EQ(NextRefreshDelay(s), 201);
    s.TimerInterval = {0, 0, 0};
    s.Blinking = false;
    EXPECT_EQ(NextRefreshDelay(s), -1);
}

// The elapsed time is taken by unsigned subtraction, so the wrap gives 768 and the delay is 1000 -
// 768 = 232.
TEST(RefreshSchedule, TickCounterWrapAndHugeIntervals) {
    TRefreshState s;
    s.TimerInterval[1] = 1000;
    s.TimerLast[1] = 0xFFFFFE00u; // 512 ms before the counter wraps
    s.Now = 0x00000100u;          // 768 ms later
    EXPECT_EQ(NextRefreshDelay(s), 232);
    s.TimerInterval[1] = 0xFFFFFFFFu;
    s.TimerLast[1] = s.Now;
    EXPECT_EQ(NextRefreshDelay(s), INT_MAX) << "clamped, never negative";
}

// After a quiet spell, pending output is due at 0 instead of RefreshBusyMs.
TEST(RefreshSchedule, PendingOutputAfterAQuietSpellIsDueAtOnce) {
    TRefreshState s;
    s.Now = 5000;
    s.RenderPending = true;
    s.RenderAtOnce = true;
    EXPECT_EQ(NextRefreshDelay(s), 0);
}

TEST(RenderDue, WithoutQuietTimeOutputIsDrawnAtOncePausedOrAtTheCeiling) {
    TOutputState o;
    o.Now = 1000;
    o.LastWrite = 1000; // a write in this very millisecond
    o.OutputPending = true;
    o.PendingSince = 1000;
    o.QuietStart = true;
    EXPECT_TRUE(RenderDue(o)) << "the first output after a quiet spell";
    o.QuietStart = false;
    EXPECT_FALSE(RenderDue(o)) << "output that goes on waits";
    o.LastWrite = 999;
    EXPECT_TRUE(RenderDue(o)) << "no write since the last look: paused";
    // Writes at every look: due once the first waiting one is old enough.
    o.LastWrite = o.Now = 1000 + screen::RenderCeilingMs - 1;
    EXPECT_FALSE(RenderDue(o));
    o.LastWrite = o.Now = 1000 + screen::RenderCeilingMs;
    EXPECT_TRUE(RenderDue(o));
    // Redraws that are not output (NeedRender alone) wait for a pause.
    o.OutputPending = false;
    EXPECT_FALSE(RenderDue(o));
}

// With an Interval set, output is due only once Now - LastWrite exceeds it. That difference is
// computed unsigned, so LastWrite + 20 wrapping past zero still counts as 20. An old PendingSince
// does not hurry it.
TEST(RenderDue, AQuietTimeOfTheOwnersWaitsForItsPauseWhateverCame) {
    TOutputState o;
    o.Interval = 20;
    o.OutputPending = true;
    o.QuietStart = true;
    o.PendingSince = 0xFFFFFF00u; // long ago, across the counter's wrap
    o.LastWrite = 0xFFFFFFF0u;
    o.Now = o.LastWrite + 20;
    EXPECT_FALSE(RenderDue(o)) << "no quiet start, no ceiling with a quiet time";
    o.Now = o.LastWrite + 21;
    EXPECT_TRUE(RenderDue(o));
}

// The ceiling is clamped between RenderCeilingMs and RenderCeilingMaxMs. A 9 ms render gives 72
// ms, so output pending since 1000 is due at 1072, not at 1071.
TEST(RenderDue, SlowRendersSpaceOutTheRendersOfUnbrokenOutput) {
    EXPECT_EQ(screen::RenderCeiling(0.5), unsigned(screen::RenderCeilingMs));
    EXPECT_EQ(screen::RenderCeiling(9), 72u);
    EXPECT_EQ(screen::RenderCeiling(500), unsigned(screen::RenderCeilingMaxMs));
    TOutputState o;
    o.OutputPending = true;
    o.PendingSince = 1000;
    o.LastWrite = o.Now = 1000 + 71;
    o.Ceiling = screen::RenderCeiling(9);
    EXPECT_FALSE(RenderDue(o));
    o.LastWrite = o.Now = 1000 + 72;
    EXPECT_TRUE(RenderDue(o));
}
