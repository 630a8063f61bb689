/*
 * The requested tempo is kept even while the tempo is fixed, so switching following on restores
 * the last valid tempo, and switching it off returns to 120 BPM.
 */
#include "engine/TimeUnit.h"

#include <cmath>

namespace corvane::tav::mppi
{
void TimeUnit::setTempo (double bpm) noexcept
{
    if (! (std::isfinite (bpm) && bpm > 0.0))
        return;

    requestedTempo = bpm;
    tempo = following ? bpm : fixedTempo;
}

void TimeUnit::setFollowsTempo (bool shouldFollow) noexcept
{
    following = shouldFollow;
    tempo = following ? requestedTempo : fixedTempo;
}
} // namespace corvane::tav::mppi
