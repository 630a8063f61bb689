#pragma once

namespace corvane::tav::mppi
{
/** A tempo and the conversion of beats to seconds. Unless it follows the
    tempo it is given, the tempo in effect stays at 120 BPM. */
class TimeUnit
{
public:
    /** Tempos that are not finite and positive are ignored. */
    void setTempo (double bpm) noexcept;
    void setFollowsTempo (bool shouldFollow) noexcept;

    double beatsToSeconds (double beats) const noexcept { return beats * 60.0 / tempo; }

    double getTempo() const noexcept          { return tempo; }
    double getRequestedTempo() const noexcept { return requestedTempo; }
    bool followsTempo() const noexcept        { return following; }

    static constexpr double fixedTempo = 120.0;

private:
    bool following = false;
    double tempo = fixedTempo;
    double requestedTempo = fixedTempo;
};
} // namespace corvane::tav::mppi
