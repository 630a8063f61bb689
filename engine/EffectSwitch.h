#pragma once

#include "core/ForkSafeAudioBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Switches one effect unit in and out of the bus without a click.

    While the unit is in, the bus carries its output; while out, the bus passes
    untouched and the unit does not run. A switch crosses over about 5 ms:

        output = (1 - h k) x + h F (k x)

    where x is the bus, F the unit, k the gain of the unit's input and h the gain
    of its output. Switched in from out, the unit is cleared first (it starts
    from silence, never from what it held when it went out), h is 1 and k rises
    from 0: delayed and recirculated parts of the unit fade in with the input
    that made them. Switched out, k holds and h falls to 0; the unit stops once h
    is 0. Only while a switch is under way does the bus get copied and mixed.

    Channels 0 and 1 of the bus; the owner's unit processes them in place. */
class EffectSwitch
{
public:
    static constexpr double fadeSeconds = 0.005;

    /** The fade length for the rate (prepareToPlay: allocates). */
    void prepare (double sampleRate);

    /** Runs the unit over bus [start, start + n) as the switch asks. process (s, m)
        runs the unit in place over [s, s + m); clear () empties it. */
    template <typename Process, typename Clear>
    void process (bool on, juce::AudioBuffer<float>& bus, int start, int n, Process&& processUnit, Clear&& clearUnit)
    {
        if (on && outputGain == 0.0f)
        {
            clearUnit();
            inputGain = 0.0f;
            outputGain = 1.0f;
        }

        if (on && inputGain == 1.0f && outputGain == 1.0f)
        {
            processUnit (start, n);
            return;
        }

        if (! on && outputGain == 0.0f)
            return;

        const int m = juce::jmin (n, remainingFade (on));
        const int channels = juce::jmin (2, bus.getNumChannels());
        beginFade (on, bus, start, m, channels);
        processUnit (start, on ? n : m);
        endFade (on, bus, start, m, channels);
    }

    /** Lands on the switch at once, without sound (while the owner's chain is stopped:
        the unit is cleared before it runs again). */
    void settle (bool on) noexcept
    {
        inputGain = on ? 1.0f : inputGain;
        outputGain = on ? 1.0f : 0.0f;
    }

    /** True while the unit runs: in, or on its way in or out. */
    bool isRunning() const noexcept { return outputGain > 0.0f; }

    int getFadeLength() const noexcept { return fadeLength; }

private:
    int remainingFade (bool on) const noexcept;
    void beginFade (bool on, juce::AudioBuffer<float>& bus, int start, int m, int channels) noexcept;
    void endFade (bool on, juce::AudioBuffer<float>& bus, int start, int m, int channels) noexcept;

    corvane::ForkSafeAudioBuffer dry;
    int fadeLength = 1;
    float step = 1.0f;
    float inputGain = 1.0f, outputGain = 0.0f;
};
