/*
 * Decides, from 32-bit tick counts, whether output renders now and how long to wait for the next
 * refresh. Unsigned subtraction gives the right elapsed time even after the counter wraps.
 */
#include "screen/core/RefreshSchedule.h"

#include <algorithm>
#include <climits>

namespace screen {
namespace {

// Time left until `since` + `ms` (+ 1 when the step needs strictly more than
// ms), with the tick counter wrapping as it does.
long long Remaining(std::uint32_t now, std::uint32_t since, unsigned ms, bool strictly) {
    // E.g. now 5 and since 0xFFFFFFFE give elapsed 7.
    const std::uint32_t elapsed = now - since;
    const long long due = static_cast<long long>(ms) + (strictly ? 1 : 0);
    return std::max(0LL, due - static_cast<long long>(elapsed));
}

} // namespace

bool RenderDue(const TOutputState& s) {
    const std::uint32_t quiet = s.Now - s.LastWrite;
    if (s.Interval > 0) return quiet > s.Interval;
    if (quiet > 0) return true;
    if (!s.OutputPending) return false;
    // For a write in this very tick, pending output renders at once with QuietStart; otherwise it
    // renders after waiting Ceiling ticks.
    return s.QuietStart || s.Now - s.PendingSince >= s.Ceiling;
}

unsigned RenderCeiling(double lastRenderMs) {
    // E.g. a 5 ms render gives 40, which is then clamped to RenderCeilingMs..RenderCeilingMaxMs.
    const double wait = 8 * std::max(0.0, lastRenderMs);
    return static_cast<unsigned>(
        std::clamp(wait, double(RenderCeilingMs), double(RenderCeilingMaxMs)));
}

int NextRefreshDelay(const TRefreshState& s) {
    if (s.RenderPending) return s.RenderAtOnce ? 0 : RefreshBusyMs;
    long long next = LLONG_MAX;
    if (s.Blinking) next = Remaining(s.Now, s.LastBlink, s.BlinkInterval, true);
    for (std::size_t n = 0; n < s.TimerInterval.size(); ++n)
        if (s.TimerInterval[n] != 0)
            next = std::min(next, Remaining(s.Now, s.TimerLast[n], s.TimerInterval[n], false));
    // -1 means neither blinking nor any non-zero timer needs a refresh.
    if (next == LLONG_MAX) return -1;
    return static_cast<int>(std::min<long long>(next, INT_MAX));
}

} // namespace screen
