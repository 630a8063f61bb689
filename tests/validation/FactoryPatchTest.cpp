// Every factory patch as a player first meets it: one held note, in tune,
// answering velocity, finite and below full scale.

#include "core/DataFolders.h"
#include "core/Lyrn2AudioProcessor.h"
#include "tests/support/MessagePump.h"
#include "validation/ValidationSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace lyrn::validation;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr const char* startPatch = "Z Evizev Ivevid";

// MIDI 57 (A3) sounds as A4, 440 Hz: incoming notes are raised by an octave
// while KeyboardMIDIRange is at its default. Every bank has samples there and
// an octave either side.
constexpr int note = 57;
constexpr double noteHz = 440.0;

/** A fresh instrument playing one factory patch, its banks loaded, prepared. */
struct PatchPlayer
{
    explicit PatchPlayer (const juce::String& patch)
    {
        processor->getPatchManager().selectPatchByName (patch);
        loaded = processor->getPatchManager().getCurrentPatchName() == patch
                 && lyrntest::pumpUntil ([this] { return processor->getBankManager().getNumPendingJobs() == 0; }, 20000);
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);

        // Parameter glides and the patch load's reverb reset land before the note.
        render (*processor, {}, (int) (0.25 * rate), fixedBlocks (block));
    }

    /** The note held for seconds at velocity. */
    juce::AudioBuffer<float> hold (int velocity, double seconds)
    {
        auto out = render (*processor, { { 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity) } },
                           (int) (seconds * rate), fixedBlocks (block));
        check.add (out);
        return out;
    }

    std::unique_ptr<Lyrn2AudioProcessor> processor = std::make_unique<Lyrn2AudioProcessor>();
    bool loaded = false;
    SampleCheck check;
};

/** The RMS level of both channels together, as heard in stereo. */
double rmsDecibels (const juce::AudioBuffer<float>& x, double fromSeconds, double toSeconds)
{
    double sum = 0.0;
    const int from = (int) (fromSeconds * rate), to = (int) (toSeconds * rate);

    for (int c = 0; c < x.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            sum += (double) x.getSample (c, i) * x.getSample (c, i);

    return 10.0 * std::log10 (sum / (double) ((to - from) * x.getNumChannels()) + 1.0e-30);
}

std::vector<float> monoOf (const juce::AudioBuffer<float>& x)
{
    std::vector<float> mono ((size_t) x.getNumSamples());

    for (int i = 0; i < x.getNumSamples(); ++i)
        mono[(size_t) i] = 0.5f * (x.getSample (0, i) + x.getSample (1, i));

    return mono;
}

/** The window's pitch in cents from noteHz, folded into -600..600 so that a
    layer an octave away (or a period found an octave off) reads the same.
    The lag of least normalised difference between the window and itself,
    refined by a parabola through its neighbours. */
double centsFromNote (const float* x, int length)
{
    const double period = rate / noteHz;
    const int minLag = (int) (0.8 * period), maxLag = (int) (2.2 * period) + 1;
    const int n = length - maxLag - 1;
    std::vector<double> d ((size_t) maxLag + 2, 2.0);

    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double diff = 0.0, energy = 0.0;

        for (int i = 0; i < n; ++i)
        {
            const double a = x[i], b = x[i + lag];
            diff += (a - b) * (a - b);
            energy += a * a + b * b;
        }

        d[(size_t) lag] = energy > 0.0 ? diff / energy : 2.0;
    }

    int best = minLag;

    for (int lag = minLag; lag <= maxLag; ++lag)
        if (d[(size_t) lag] < d[(size_t) best])
            best = lag;

    const double l = d[(size_t) best - 1], c = d[(size_t) best], r = d[(size_t) best + 1];
    const double curve = l - 2.0 * c + r;
    const double lag = best + (curve > 0.0 ? 0.5 * (l - r) / curve : 0.0);
    const double cents = 1200.0 * std::log2 (period / lag);
    return cents - 1200.0 * std::round (cents / 1200.0);
}

juce::StringArray factoryPatchNames()
{
    juce::StringArray names;

    for (const auto& file : juce::File (corvane::getFactoryPatchesFolder()).findChildFiles (juce::File::findFiles, false, "*.xml"))
        names.add (file.getFileNameWithoutExtension());

    names.sort (true);
    return names;
}
} // namespace

// One table over every factory patch. Each holds A3 for 10 s at full velocity:
// every 0.1 s window plays within 15 cents of the note (no pitch modulation
// beyond a gentle vibrato), and nothing is NaN, infinite, denormal or at full
// scale. The same note held at velocities 20, 64 and 120 grows louder each
// time, the last at least 6 dB above the first. The start patch's pitch also
// averages within 5 cents of the note.
TEST (FactoryPatches, HeldNoteIsInTuneAnswersVelocityAndNeverClips)
{
    const auto names = factoryPatchNames();
    ASSERT_GE (names.size(), 8);
    ASSERT_TRUE (names.contains (startPatch));

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);

        {
            PatchPlayer player (name);
            ASSERT_TRUE (player.loaded);
            const auto out = monoOf (player.hold (127, 10.0));
            const int window = 4096, hop = (int) (0.1 * rate);
            double worst = 0.0, sum = 0.0;
            int windows = 0;

            // From the end of the longest attack on.
            for (int start = (int) (1.0 * rate); start + window <= (int) out.size(); start += hop, ++windows)
            {
                const auto cents = centsFromNote (out.data() + start, window);
                sum += cents;

                if (std::abs (cents) > std::abs (worst))
                    worst = cents;
            }

            EXPECT_LT (std::abs (worst), 15.0);
            EXPECT_TRUE (player.check.clean()) << player.check.nonFinite << " non-finite, " << player.check.denormal << " denormal";
            EXPECT_LT (player.check.peak, 1.0f);
            EXPECT_GT (player.check.peak, 0.01f);

            if (name == startPatch)
            {
                EXPECT_NEAR (sum / windows, 0.0, 5.0);
            }

            std::printf ("%-24s worst %+6.2f cents, mean %+6.2f cents, peak %6.2f dBFS\n", name.toRawUTF8(), worst,
                         sum / windows, decibels (player.check.peak));
        }

        std::vector<double> levels;

        for (int velocity : { 20, 64, 120 })
        {
            PatchPlayer player (name);
            ASSERT_TRUE (player.loaded);
            levels.push_back (rmsDecibels (player.hold (velocity, 3.0), 2.0, 3.0));
        }

        EXPECT_LT (levels[0], levels[1]);
        EXPECT_LT (levels[1], levels[2]);
        EXPECT_GE (levels[2] - levels[0], 6.0);
        std::printf ("%-24s velocity 20 / 64 / 120: %6.1f %6.1f %6.1f dB RMS\n", name.toRawUTF8(), levels[0], levels[1], levels[2]);
    }
}
