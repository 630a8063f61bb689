/*
 * Crossfades an effect in or out over fadeLength samples. beginFade saves the bus as the dry
 * signal and, when switching on, ramps the bus by the input gain; endFade treats the bus as the
 * wet signal, mixes it with the saved dry copy under the output ramp and advances both gains. Both
 * calls take the same range, with m no larger than fadeLength and at most two channels.
 */
#include "engine/EffectSwitch.h"

#include <cmath>

void EffectSwitch::prepare (double sampleRate)
{
    fadeLength = juce::jmax (1, (int) std::lround (sampleRate * fadeSeconds));
    step = 1.0f / (float) fadeLength;
    dry.setSize (2, fadeLength); // a fade never spans more samples than this
}

int EffectSwitch::remainingFade (bool on) const noexcept
{
    // Whole steps until both gains have landed.
    const float distance = on ? juce::jmax (1.0f - inputGain, 1.0f - outputGain) : outputGain;
    // Example: fadeLength 480, fading out from outputGain 0.5 gives ceil(240 - 0.001) = 240 steps;
    // the small tolerance keeps float error from adding a step.
    return juce::jmax (1, (int) std::ceil (distance * (float) fadeLength - 1.0e-3f));
}

void EffectSwitch::beginFade (bool on, juce::AudioBuffer<float>& bus, int start, int m, int channels) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        dry.copyFrom (c, 0, bus, c, start, m);

        if (on)
        {
            auto* x = bus.getWritePointer (c, start);

            for (int i = 0; i < m; ++i)
                x[i] *= juce::jmin (1.0f, inputGain + (float) (i + 1) * step);
        }
    }
}

void EffectSwitch::endFade (bool on, juce::AudioBuffer<float>& bus, int start, int m, int channels) noexcept
{
    // When this call reaches the end of the fade, the gains below snap exactly to 1 or 0 instead
    // of the sum of float steps.
    const bool lands = m >= remainingFade (on);

    for (int c = 0; c < channels; ++c)
    {
        auto* y = bus.getWritePointer (c, start);
        const auto* x = dry.getReadPointer (c);

        for (int i = 0; i < m; ++i)
        {
            const float k = on ? juce::jmin (1.0f, inputGain + (float) (i + 1) * step) : inputGain;
            const float h = on ? juce::jmin (1.0f, outputGain + (float) (i + 1) * step)
                               : juce::jmax (0.0f, outputGain - (float) (i + 1) * step);
            // The dry share 1 - h k fills what the wet path lacks: at h = k = 1 only wet remains,
            // at h = 0 only dry, and h = k = 0.5 gives 0.5 wet plus 0.75 dry.
            y[i] = h * y[i] + (1.0f - h * k) * x[i];
        }
    }

    const float moved = (float) m * step;

    if (on)
    {
        inputGain = lands ? 1.0f : juce::jmin (1.0f, inputGain + moved);
        outputGain = lands ? 1.0f : juce::jmin (1.0f, outputGain + moved);
    }
    else
    {
        outputGain = lands ? 0.0f : juce::jmax (0.0f, outputGain - moved);
    }
}
