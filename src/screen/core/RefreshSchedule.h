// When a screen's refresh timer has to look next. The timer renders output
// after a pause, steps the blink of blinking cells and raises the owner's
// interval timers; between those it has nothing to do and does not run.
#pragma once
#include <array>
#include <cstdint>

namespace screen {

// Period of the looks while rendered output waits for its pause.
constexpr int RefreshBusyMs = 3;
// Output that comes after this long without any, and this long after the
// last render ended, is the first of a burst
// (most often the echo of the user's own key): with no quiet time asked
// for, it is rendered at once instead of at the next look.
constexpr int QuietSpellMs = 8;
// While output keeps coming without a pause, it is still rendered at
// least this often, so that a steady stream is seen as it arrives; a screen
// whose renders take long waits longer between them (RenderCeiling).
constexpr int RenderCeilingMs = 25;
constexpr int RenderCeilingMaxMs = 100;

// How long unbroken output waits for its render, given how long the last
// render took: eight times that, so that drawing takes at most about a
// ninth of the time while a flood goes on, within RenderCeilingMs and
// RenderCeilingMaxMs.
unsigned RenderCeiling(double lastRenderMs);

// The output that waits to be rendered, as a look of the refresh timer sees
// it (ticks of the millisecond clock).
struct TOutputState {
    std::uint32_t Now = 0;
    // The latest write known (a look that finds writes it did not see
    // counts them as made at the look).
    std::uint32_t LastWrite = 0;
    // Written cells wait to be rendered, since the write at PendingSince,
    // which came after a quiet spell when QuietStart.
    bool OutputPending = false;
    std::uint32_t PendingSince = 0;
    bool QuietStart = false;
    // Quiet time in ms the owner asks for before a render (0 = none).
    unsigned Interval = 0;
    // How long output that never pauses waits (RenderCeiling).
    unsigned Ceiling = RenderCeilingMs;
};

// Whether what waits is rendered at this look. With a quiet time, only once
// the output has paused for longer than it. Without one: at once when the
// output started after a quiet spell, once no write came since the last
// look, and at the latest Ceiling ms after the first write waiting.
bool RenderDue(const TOutputState& s);

struct TRefreshState {
    std::uint32_t Now = 0;
    // Output waits to be rendered and the screen can show it; at once when
    // RenderAtOnce (see RenderDue), else at the next look.
    bool RenderPending = false;
    bool RenderAtOnce = false;
    // Blinking cells are shown: the blink steps every BlinkInterval ms
    // (a step is due once more than BlinkInterval ms have passed).
    bool Blinking = false;
    std::uint32_t LastBlink = 0;
    unsigned BlinkInterval = 700;
    // The owner's timers (0 = off); one is due once Interval ms have passed.
    std::array<unsigned, 3> TimerInterval{0, 0, 0};
    std::array<std::uint32_t, 3> TimerLast{0, 0, 0};
};

// Milliseconds until the next look (0 = at once), or -1 when nothing waits.
int NextRefreshDelay(const TRefreshState& s);

} // namespace screen
