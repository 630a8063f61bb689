#include "engine/Width.h"
#include "support/EffectParameterFixture.h"

#include <gtest/gtest.h>

namespace
{
/** Runs the unit over the whole buffer in sub-blocks of 64, as the callback does. */
void run (Width& width, juce::AudioBuffer<float>& bus)
{
    for (int start = 0; start < bus.getNumSamples(); start += 64)
        width.process (bus, start, juce::jmin (64, bus.getNumSamples() - start));
}

juce::AudioBuffer<float> impulses (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> bus (numChannels, numSamples);
    bus.clear();

    for (int c = 0; c < numChannels; ++c)
        bus.setSample (c, 0, 1.0f);

    return bus;
}

int firstNonZero (const juce::AudioBuffer<float>& bus, int channel)
{
    for (int i = 0; i < bus.getNumSamples(); ++i)
        if (bus.getSample (channel, i) != 0.0f)
            return i;

    return -1;
}
} // namespace

TEST (Width, DelaysChannelOneBy200SamplesAtEveryRate)
{
    lyrntest::EffectParameterProcessor fixture;
    Width width (200, fixture.tree, 44100.0f);
    fixture.set ("Width", 1.0f);

    for (const float rate : { 44100.0f, 96000.0f })
    {
        width.setSampleRate (rate);
        auto stereo = impulses (2, 500);
        run (width, stereo);
        EXPECT_EQ (firstNonZero (stereo, 0), 0) << rate;
        EXPECT_EQ (firstNonZero (stereo, 1), 200) << rate;
        EXPECT_EQ (stereo.getSample (1, 200), 1.0f);
    }

    // A one-channel bus has its only channel delayed.
    auto mono = impulses (1, 300);
    run (width, mono);
    EXPECT_EQ (firstNonZero (mono, 0), 200);
}

TEST (Width, OffPassesThroughAndOnStartsFromSilence)
{
    lyrntest::EffectParameterProcessor fixture;
    Width width (200, fixture.tree, 44100.0f);

    fixture.set ("Width", 1.0f);
    auto bus = impulses (2, 100); // the impulse enters the line and stays there
    run (width, bus);

    fixture.set ("Width", 0.0f);
    auto untouched = impulses (2, 300);
    run (width, untouched);
    EXPECT_EQ (firstNonZero (untouched, 1), 0);
    EXPECT_EQ (firstNonZero (untouched, 0), 0);

    // On again: nothing of what the line held when it was last on.
    fixture.set ("Width", 1.0f);
    juce::AudioBuffer<float> silence (2, 200);
    silence.clear();
    run (width, silence);
    EXPECT_EQ (firstNonZero (silence, 1), -1);

    // A new rate empties the line (this impulse would come out at sample 150).
    auto more = impulses (2, 50);
    run (width, more);
    width.setSampleRate (48000.0f);
    silence.clear();
    run (width, silence);
    EXPECT_EQ (firstNonZero (silence, 1), -1);
}
