#include "core/Lyrn2AudioProcessor.h"
#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
/** The roots sounding the phrase's notes (raised by an octave on their way in). */
bool isPlayed (int root) { return root == 60 || root == 64 || root == 67 || root == 72; }

/** Both layers playing tones through every effect (the second ensemble at 48 kHz, the first
    elsewhere), rendered in host blocks of one size; returns interleaved stereo. Events sit on
    multiples of 1600 samples, where every block size tried starts a 64-sample sub-block, so
    the callback hands each event to the layers at the same sample whatever the slicing. */
std::vector<float> renderPhrase (double rate, int blockSize)
{
    auto processor = std::make_unique<Lyrn2AudioProcessor>();
    auto set = [&] (const char* id, float value)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };

    for (int layer = 0; layer < 2; ++layer)
    {
        juce::OwnedArray<juce::MemoryBlock> images;

        for (int root = Lyrn2AudioProcessor::firstRootNote;
             root < Lyrn2AudioProcessor::firstRootNote + Lyrn2AudioProcessor::numRootNotes; ++root)
            images.add (new juce::MemoryBlock (isPlayed (root) ? lyrn::makeTone (root) : juce::MemoryBlock()));

        processor->getLayerSynthesiser (layer).loadLayerSamples (images);
    }

    for (const auto& [id, value] : { std::pair<const char*, float> { "LayerAFXState", 1.0f }, { "LayerBFXState", 1.0f },
                                     { "Width", 1.0f }, { "PhaserState", 1.0f }, { "PhaserMix", 0.5f },
                                     { "PhaserDepth", 1.0f }, { "ChorusState", 1.0f }, { "ChorusMix", 0.5f },
                                     { "ChorusMode", 4.0f }, { "EnsembleState", 1.0f }, { "EnsembleMix", 0.5f },
                                     { "EnsembleDetune", 0.5f }, { "ReverbState", 1.0f }, { "ReverbMix", 0.3f } })
        set (id, value);

    set ("EnsembleType", rate == 48000.0 ? 1.0f : 0.0f);
    processor->prepareToPlay (rate, blockSize);

    // Half a second of silence first: every parameter glide (one step per call) has ended by
    // then, however long the calls.
    constexpr int grid = 1600;
    const auto at = [rate] (double seconds) { return (int) ((seconds + 0.5) * rate) / grid * grid; };
    const std::vector<std::pair<int, juce::MidiMessage>> events {
        { at (0.04), juce::MidiMessage::noteOn (1, 48, 0.8f) },
        { at (0.20), juce::MidiMessage::noteOn (1, 52, 0.6f) },
        { at (0.35), juce::MidiMessage::noteOn (2, 55, 1.0f) },
        { at (0.50), juce::MidiMessage::pitchWheel (1, 12000) },
        { at (0.65), juce::MidiMessage::noteOff (1, 48) },
        { at (0.70), juce::MidiMessage::noteOff (1, 52) },
        { at (0.75), juce::MidiMessage::noteOn (1, 60, 0.9f) },
        { at (0.95), juce::MidiMessage::noteOff (2, 55) },
        { at (1.05), juce::MidiMessage::noteOff (1, 60) },
    };

    const int total = (int) (1.8 * rate);
    std::vector<float> out;
    out.reserve (2 * (size_t) total);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;

    for (int start = 0; start < total; start += blockSize)
    {
        midi.clear();

        for (; next < events.size() && events[next].first < start + blockSize; ++next)
            midi.addEvent (events[next].second, events[next].first - start);

        buffer.clear();
        processor->processBlock (buffer, midi);

        for (int i = 0; i < blockSize && start + i < total; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }

    return out;
}

constexpr double rates[] = { 44100.0, 48000.0, 96000.0 };
constexpr int blockSizes[] = { 1, 64, 100, 512, 4096 };
} // namespace

// A phrase through both layers and every effect is finite and audible at each rate, whatever
// the host's block size.
TEST (WholeInstrument, RendersAFiniteAudiblePhraseAtEveryRateAndBlockSize)
{
    for (double rate : rates)
    {
        for (int blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);
            float peak = 0.0f;

            for (auto x : renderPhrase (rate, blockSize))
            {
                ASSERT_TRUE (std::isfinite (x));
                peak = std::max (peak, std::abs (x));
            }

            EXPECT_GT (peak, 0.05f);
        }
    }
}

// The same phrase gives the same samples whatever the host's block size: the sub-blocks keep
// their fixed grid however the host slices the audio.
TEST (WholeInstrument, RendersTheSamePhraseWhateverTheHostBlockSize)
{
    for (double rate : rates)
    {
        const auto reference = renderPhrase (rate, 64);
        float peak = 0.0f;

        for (auto x : reference)
            peak = std::max (peak, std::abs (x));

        for (int blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);
            const auto out = renderPhrase (rate, blockSize);
            ASSERT_EQ (out.size(), reference.size());
            float worst = 0.0f;
            size_t where = 0;

            for (size_t i = 0; i < reference.size(); ++i)
            {
                if (std::abs (out[i] - reference[i]) > worst)
                {
                    worst = std::abs (out[i] - reference[i]);
                    where = i;
                }
            }

            // Within the layer equaliser's dither.
            EXPECT_LT (worst, 1.0e-4f * peak) << "at frame " << where / 2;
        }
    }
}
