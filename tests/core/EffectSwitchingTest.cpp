// Switching effect units in and out, and the chain stopping while nothing sounds.

#include "core/Lyrn2AudioProcessor.h"
#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

/** Plays a sine of the given amplitude whenever it is asked to render. */
struct SineVoice : juce::SynthesiserVoice
{
    explicit SineVoice (const float& amplitudeToUse) : amplitude (amplitudeToUse) {}

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    void stopNote (float, bool) override { clearCurrentNote(); }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    void renderNextBlock (juce::AudioBuffer<float>& buffer, int start, int n) override
    {
        for (int i = start; i < start + n; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / rate)
        {
            const auto x = amplitude * (float) std::sin (phase);
            buffer.addSample (0, i, x);
            buffer.addSample (1, i, x);
        }
    }

    const float& amplitude;
    double phase = 0.0;
};

/** An instrument whose layer A plays a 110 Hz sine through the effects, every unit
    off but the one a row switches. */
struct SwitchRig
{
    SwitchRig()
    {
        auto& synth = processor->getLayerSynthesiser (0);
        synth.clearVoices();
        synth.addVoice (new SineVoice (amplitude));
        processor->getLayerSynthesiser (1).clearVoices();

        for (const auto& [id, value] : { std::pair<const char*, float> { "Width", 0.0f }, { "PhaserState", 0.0f },
                                         { "ChorusState", 0.0f }, { "EnsembleState", 0.0f }, { "ReverbState", 0.0f },
                                         { "PhaserMix", 1.0f }, { "PhaserRes", 0.7f }, { "PhaserDepth", 1.0f },
                                         { "ChorusMix", 1.0f }, { "EnsembleMix", 1.0f }, { "ReverbMix", 1.0f },
                                         { "ReverbDecay", 0.8f }, { "MasterGain", 0.6f } })
            set (id, value);

        processor->prepareToPlay (rate, 512);
    }

    void set (const juce::String& id, float value)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** Renders in blocks of 512; returns both channels, one after the other. */
    std::vector<float> render (double seconds)
    {
        std::vector<float> left, right;
        juce::MidiBuffer none;

        for (int done = 0; done < (int) (seconds * rate); done += block.getNumSamples())
        {
            block.clear();
            processor->processBlock (block, none);
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
            right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + block.getNumSamples());
        }

        left.insert (left.end(), right.begin(), right.end());
        return left;
    }

    float amplitude = 0.5f;
    std::unique_ptr<Lyrn2AudioProcessor> processor = std::make_unique<Lyrn2AudioProcessor>();
    juce::AudioBuffer<float> block { 2, 512 };
};

struct Switch
{
    const char* unit;
    const char* id;
    float on, off;
    std::vector<std::pair<const char*, float>> setting;
};

const std::vector<Switch>& switches()
{
    static const std::vector<Switch> rows {
        { "width", "Width", 1.0f, 0.0f, {} },
        { "phaser", "PhaserState", 1.0f, 0.0f, {} },
        { "chorus", "ChorusState", 1.0f, 0.0f, { { "ChorusMode", 4.0f } } },
        { "ensemble 1", "EnsembleState", 1.0f, 0.0f, { { "EnsembleType", 0.0f } } },
        { "ensemble 2", "EnsembleState", 1.0f, 0.0f, { { "EnsembleType", 1.0f } } },
        { "ensemble 1 chosen", "EnsembleType", 0.0f, 1.0f, { { "EnsembleState", 1.0f } } },
        { "reverb", "ReverbState", 1.0f, 0.0f, { { "ReverbSize", 1.0f } } }, // its longest lines
    };
    return rows;
}

float largestStep (const std::vector<float>& x)
{
    // Both channels lie one after the other: the step across the seam is left out.
    float largest = 0.0f;
    const auto half = x.size() / 2;

    for (size_t i = 1; i < x.size(); ++i)
        if (i != half)
            largest = std::max (largest, std::abs (x[i] - x[i - 1]));

    return largest;
}

float largestMagnitude (const std::vector<float>& x)
{
    float largest = 0.0f;

    for (auto v : x)
        largest = std::max (largest, std::abs (v));

    return largest;
}
} // namespace

// A unit switched off, fed, then switched on starts from silence: with nothing
// coming in, nothing comes out, not what it held when it went off.
TEST (EffectSwitching, AUnitSwitchedOnPlaysNothingOlderThanTheSwitch)
{
    for (const auto& row : switches())
    {
        SCOPED_TRACE (row.unit);
        SwitchRig rig;

        for (const auto& [id, value] : row.setting)
            rig.set (id, value);

        rig.set (row.id, row.on);
        rig.render (0.5);
        rig.set (row.id, row.off);
        rig.render (0.2);
        rig.amplitude = 0.0f;
        rig.render (0.5); // what is on meanwhile rings out

        rig.set (row.id, row.on);
        EXPECT_LT (largestMagnitude (rig.render (0.5)), 1.0e-6f);
    }
}

// Every switch, in and out, over a steady tone: the output's largest step from one
// sample to the next stays within the largest step the tone makes steadily with
// the unit in or out (the units cross over 5 ms, and a unit switched in hears its
// input fade in, so its delayed parts fade in too).
TEST (EffectSwitching, SwitchesAreClickFree)
{
    for (const auto& row : switches())
    {
        SCOPED_TRACE (row.unit);
        SwitchRig rig;

        for (const auto& [id, value] : row.setting)
            rig.set (id, value);

        // In first, so that the unit's own parameter glides (one step per call) have ended.
        rig.set (row.id, row.on);
        rig.render (0.5);
        rig.set (row.id, row.off);
        rig.render (0.5);
        const auto steadyOut = largestStep (rig.render (0.25));

        rig.set (row.id, row.on);
        const auto switchingIn = largestStep (rig.render (0.3));
        rig.render (0.5);
        const auto steadyIn = largestStep (rig.render (0.25));

        rig.set (row.id, row.off);
        const auto switchingOut = largestStep (rig.render (0.3));

        // The margin covers the effect's own build-up from silence; a switch in one
        // sample steps by many times the tone's step.
        const auto own = std::max (steadyIn, steadyOut);
        EXPECT_LE (switchingIn, 1.25f * own) << steadyOut << " " << steadyIn;
        EXPECT_LE (switchingOut, 1.25f * own) << steadyOut << " " << steadyIn;
    }
}

namespace
{
/** Both layers' tones through every effect: a chord, four seconds and more of
    nothing, another note. Returns interleaved stereo; notes which block stopped. */
std::vector<float> renderWithSilence (bool idleStopping, int& firstStoppedBlock, bool& stoppedAtTheEnd)
{
    auto processor = std::make_unique<Lyrn2AudioProcessor>();
    processor->setIdleStopping (idleStopping);

    for (int layer = 0; layer < 2; ++layer)
    {
        juce::OwnedArray<juce::MemoryBlock> images;

        for (int root = 48; root <= 96; ++root)
            images.add (new juce::MemoryBlock (root == 72 || root == 76 || root == 79 ? lyrn::makeTone (root) : juce::MemoryBlock()));

        processor->getLayerSynthesiser (layer).loadLayerSamples (images);
    }

    for (const auto& [id, value] : { std::pair<const char*, float> { "Width", 1.0f }, { "PhaserState", 1.0f },
                                     { "PhaserMix", 0.5f }, { "PhaserDepth", 1.0f }, { "PhaserRes", 0.5f },
                                     { "ChorusState", 1.0f }, { "ChorusMix", 0.5f }, { "ChorusMode", 4.0f },
                                     { "EnsembleState", 1.0f }, { "EnsembleMix", 0.5f }, { "EnsembleDetune", 0.5f },
                                     { "ReverbState", 1.0f }, { "ReverbMix", 0.3f }, { "ReverbDecay", 0.2f } })
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    constexpr int blockSize = 512;
    processor->prepareToPlay (rate, blockSize);

    const auto at = [] (double seconds) { return (int) (seconds * rate); };
    const std::vector<std::pair<int, juce::MidiMessage>> events {
        { at (0.1), juce::MidiMessage::noteOn (1, 60, 0.8f) }, { at (0.1), juce::MidiMessage::noteOn (1, 64, 0.8f) },
        { at (0.4), juce::MidiMessage::noteOff (1, 60) },     { at (0.4), juce::MidiMessage::noteOff (1, 64) },
        { at (5.0) + 100, juce::MidiMessage::noteOn (1, 67, 0.9f) }, { at (5.4), juce::MidiMessage::noteOff (1, 67) },
    };

    const int total = at (6.0);
    std::vector<float> out;
    out.reserve (2 * (size_t) total);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;
    firstStoppedBlock = -1;

    for (int start = 0; start < total; start += blockSize)
    {
        midi.clear();

        for (; next < events.size() && events[next].first < start + blockSize; ++next)
            midi.addEvent (events[next].second, events[next].first - start);

        buffer.clear();
        processor->processBlock (buffer, midi);

        if (firstStoppedBlock < 0 && processor->isEffectChainStopped())
            firstStoppedBlock = start / blockSize;

        for (int i = 0; i < blockSize; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }

    stoppedAtTheEnd = processor->isEffectChainStopped();
    return out;
}
} // namespace

// The chain stops once the chord's tail has died away, outputs exact silence,
// and starts again with the next note: before the stop and after the restart the
// output is the continuous render's, to within -120 dBFS, and every sample of the
// tail is a finite number.
TEST (EffectSwitching, TheChainStopsAfterTheTailAndRestartsWithTheNextNote)
{
    int neverStopped = 0, stopped = 0;
    bool endedStoppedContinuous = false, endedStopped = true;
    const auto continuous = renderWithSilence (false, neverStopped, endedStoppedContinuous);
    const auto gated = renderWithSilence (true, stopped, endedStopped);

    EXPECT_EQ (neverStopped, -1);
    ASSERT_GT (stopped, 0);
    EXPECT_LT (stopped * 512, (int) (5.0 * rate)) << "stops before the next note";
    EXPECT_FALSE (endedStopped) << "the next note starts it again";

    ASSERT_EQ (gated.size(), continuous.size());
    float largestDifference = 0.0f, largestAfterRestart = 0.0f;

    for (size_t i = 0; i < gated.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (continuous[i]) && std::isfinite (gated[i])) << i;
        largestDifference = std::max (largestDifference, std::abs (gated[i] - continuous[i]));

        if (i >= 2 * (size_t) (5.0 * rate))
            largestAfterRestart = std::max (largestAfterRestart, std::abs (continuous[i]));
    }

    EXPECT_LT (largestDifference, 1.0e-6f);
    EXPECT_GT (largestAfterRestart, 1.0e-2f) << "the next note sounds";

    // Stopped, the output is exact silence.
    const auto stoppedAt = 2 * (size_t) (stopped + 1) * 512;

    for (size_t i = stoppedAt; i < stoppedAt + 1024; ++i)
        EXPECT_EQ (gated[i], 0.0f) << i;
}
