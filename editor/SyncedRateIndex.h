#pragma once

/** Which entry of a synced knob's table of rates a position picks. Message
    thread. */
struct SyncedRateIndex
{
    /** The position (0 to count - 1 along the table) truncated to an entry.
        Checked before any cast, since a knob may be handed anything (a
        damaged state, a NaN): a NaN or a position below the table picks the
        first entry, one past it the last. */
    static constexpr int of (double position, int count) noexcept
    {
        if (! (position >= 0.0))
            return 0;

        return position >= count - 1 ? count - 1 : (int) position;
    }
};
