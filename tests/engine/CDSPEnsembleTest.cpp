/*
 * Exercises CDSPEnsemble alone and inside Lyrn2AudioProcessor. Helpers build an instance by
 * writing parameters by index and then the sample rate, fill seeded stereo noise, run a buffer in
 * place in fixed-size calls, and take an RMS over a tail. The edge-case table runs each row next
 * to a twin at mix 0.5, so a check can compare output with the input or with the recovered wet
 * path. Further tests cover binding to an AudioProcessorBase unit, rate-independent coefficients
 * and levels, long calls, and routing by EnsembleType.
 */
#include "core/AudioProcessorBase.h"
#include "core/Lyrn2AudioProcessor.h"
#include "engine/CDSPEnsemble.h"
#include "support/EffectParameterFixture.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586477;

// Rows brace-initialise only the leading fields, so anything left out takes these values: tone 1,
// mix 0, detune 0, vintage on, bypass off.
struct Settings
{
    float tone = 1.0f, mix = 0.0f, detune = 0.0f;
    bool vintage = true, bypass = false;
};

/** An ensemble set up as the processor does (parameters, then vintage), then prepared. */
std::unique_ptr<CDSPEnsemble> makeEnsemble (const Settings& s, float rate)
{
    auto e = std::make_unique<CDSPEnsemble>();
    // Indices as used throughout: 1 tone, 4 mix, 6 detune, 0 vintage, 7 bypass; the rate is set
    // once all of them are in place.
    e->setParameter (1, s.tone);
    e->setParameter (4, s.mix);
    e->setParameter (6, s.detune);
    e->setParameter (0, s.vintage ? 1.0f : 0.0f);
    e->setParameter (7, s.bypass ? 1.0f : 0.0f);
    e->setSampleRate (rate);
    return e;
}

struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo (size_t n) : left (n), right (n) {}
};

Stereo noise (size_t n, int seed)
{
    Stereo s (n);
    // A fixed seed gives every run of the test the same noise, with values in -0.5 to 0.5.
    juce::Random random (seed);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = random.nextFloat() - 0.5f;
        s.right[i] = random.nextFloat() - 0.5f;
    }
    return s;
}

/** In place, in calls of blockSize samples. */
void run (CDSPEnsemble& e, Stereo& s, int blockSize = 64)
{
    for (size_t start = 0; start < s.left.size(); start += (size_t) blockSize)
    {
        // The final call is shortened to whatever remains, so the length need not be a multiple of
        // blockSize; the same pointers serve as input and output.
        const auto n = std::min ((size_t) blockSize, s.left.size() - start);
        float* ch[] = { s.left.data() + start, s.right.data() + start };
        e.process (ch, ch, (std::int32_t) n);
    }
}

double rms (const std::vector<float>& x, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    // The mean square runs from index from to the end, so callers can skip the settling start of a
    // render.
    return std::sqrt (sum / (double) (x.size() - from));
}
} // namespace

// The edge cases of the ensemble, one row each. The wet signal is recovered from a second
// instance at mix 0.5 (same input, same wet path): out = (wet x 0.5 x sqrt 0.5 + in x sqrt 0.5).
TEST (CDSPEnsemble, EdgeCases)
{
    // Everything a row's check may read: the ensemble, the untouched input, its processed output,
    // the mix-0.5 twin's output, and the rate.
    struct Rig
    {
        const CDSPEnsemble& ensemble;
        const Stereo& input;
        const Stereo& output;
        const Stereo& halfMix;
        float rate;
    };

    struct Row
    {
        const char* name;
        Settings settings;
        float rate;
        std::function<void (Rig&, CDSPEnsemble&)> check;
    };

    // Exact equality: mix 0 or bypass must hand back the input bit for bit.
    auto outputIs = [] (const Stereo& a, const Stereo& b) { return a.left == b.left && a.right == b.right; };

    auto voiceDepthIs = [] (float depth)
    {
        return [depth] (Rig&, CDSPEnsemble& e)
        {
            for (int v = 0; v < CDSPEnsemble::numVoices; ++v)
            {
                const auto& voice = e.getVoice (v);
                EXPECT_FLOAT_EQ (voice.getParameter (2), depth) << "voice " << v;
                // Depth in samples is the delay length scaled by the depth fraction and truncated;
                // for example, a 1000-sample delay at 0.3 gives 300.
                EXPECT_EQ (voice.getDepthSamples(), (std::uint32_t) ((float) voice.getDelaySamples() * depth)) << "voice " << v;
            }
        };
    };

    auto toneIs = [] (float hz)
    {
        return [hz] (Rig&, CDSPEnsemble& e)
        {
            for (int v = 0; v < CDSPEnsemble::numVoices; ++v)
                EXPECT_FLOAT_EQ (e.getVoice (v).getToneFrequency(), hz) << "voice " << v;
        };
    };

    // Vintage, detune 0 -> 1: every voice glides from 0.3 to 0.8 of its delay over a quarter
    // second, never overshooting, and lands exactly.
    auto glide = [] (Rig& rig, CDSPEnsemble& e)
    {
        // Detune jumps from 0 to 1 after the first render, which starts the glide; only voice 0 is
        // followed.
        e.setParameter (6, 1.0f);
        const auto& voice = e.getVoice (0);
        const auto from = voice.getDepthSamples();
        const auto to = (std::uint32_t) ((float) voice.getDelaySamples() * 0.8f);
        const int length = (int) (rig.rate * 0.25f);
        Stereo block (64);
        float* ch[] = { block.left.data(), block.right.data() };
        int processed = 0;
        auto previous = from;

        // The cap of ten lengths ends the loop if the glide never stops; inside it, depth must
        // never fall and never pass the target.
        while (voice.isGliding() && processed < 10 * length)
        {
            e.process (ch, ch, 64);
            processed += 64;
            EXPECT_GE (voice.getDepthSamples(), previous);
            EXPECT_LE (voice.getDepthSamples(), to);
            previous = voice.getDepthSamples();
        }

        // The glide ends in the first 64-sample call that reaches its length: at 44.1 kHz that is
        // 11025 samples, rounded up to 173 calls or 11072 samples; at 96 kHz, 24000 samples is
        // exactly 375 calls.
        EXPECT_EQ (processed, (length + 63) / 64 * 64);
        EXPECT_EQ (voice.getDepthSamples(), to);
    };

    const Row rows[] = {
        { "mix 0: the input, untouched", { 1.0f, 0.0f }, 48000.0f, [&] (Rig& r, CDSPEnsemble&)
            { EXPECT_TRUE (outputIs (r.output, r.input)); } },
        { "mix 1: half the wet signal only", { 1.0f, 1.0f }, 48000.0f, [] (Rig& r, CDSPEnsemble&)
            {
                double worst = 0.0;
                for (size_t i = 0; i < r.input.left.size(); ++i)
                {
                    // halfMix holds wet x 0.5 x sqrt 0.5 + in x sqrt 0.5, so multiplying by sqrt 2
                    // and removing the input leaves wet x 0.5, which is all that mix 1 should
                    // output.
                    const double halfWet = r.halfMix.left[i] * juce::MathConstants<double>::sqrt2 - r.input.left[i];
                    worst = std::max (worst, std::abs (r.output.left[i] - halfWet));
                }
                EXPECT_LT (worst, 1.0e-5);
                // The RMS over the second half stops the match from passing with a silent wet
                // path.
                EXPECT_GT (rms (r.output.left, r.output.left.size() / 2), 0.05);
            } },
        { "bypassed: the input, whatever the mix", { 1.0f, 1.0f, 0.5f, true, true }, 48000.0f, [&] (Rig& r, CDSPEnsemble&)
            { EXPECT_TRUE (outputIs (r.output, r.input)); } },
        { "tone 0: voices' tone filters at 750 Hz", { 0.0f, 0.5f }, 48000.0f, toneIs (750.0f) },
        { "tone 1: voices' tone filters at 15 kHz", { 1.0f, 0.5f }, 48000.0f, toneIs (15000.0f) },
        { "vintage, detune 0: depth 0.3 of the delay", { 1.0f, 0.5f, 0.0f }, 48000.0f, voiceDepthIs (0.3f) },
        { "vintage, detune 1: depth 0.8 of the delay", { 1.0f, 0.5f, 1.0f }, 48000.0f, voiceDepthIs (0.8f) },
        { "normal, detune 0: a fixed delay", { 1.0f, 0.5f, 0.0f, false }, 48000.0f, voiceDepthIs (0.0f) },
        { "depth glide at 44.1 kHz", { 1.0f, 0.5f, 0.0f }, 44100.0f, glide },
        { "depth glide at 96 kHz", { 1.0f, 0.5f, 0.0f }, 96000.0f, glide },
    };

    // 9600 samples, a fifth of a second at 48 kHz.
    const auto input = noise (9600, 7);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto ensemble = makeEnsemble (row.settings, row.rate);
        // The twin differs from the row only in mix, so both share one wet path.
        auto reference = row.settings;
        reference.mix = 0.5f;
        auto halfMixEnsemble = makeEnsemble (reference, row.rate);

        // Both start as copies of the input and are processed in place, which leaves input
        // unchanged for the checks.
        Stereo output = input, halfMix = input;
        run (*ensemble, output);
        run (*halfMixEnsemble, halfMix);

        for (size_t i = 0; i < output.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (output.left[i]) && std::isfinite (output.right[i])) << i;

        Rig rig { *ensemble, input, output, halfMix, row.rate };
        row.check (rig, *ensemble);
    }
}

// Bound on a unit, the ensemble takes the parameters' present values at once (a fresh instance
// would otherwise play fully wet until a parameter moved), then follows their changes.
TEST (CDSPEnsemble, LearnsItsParametersAtBindingThenFollowsThem)
{
    lyrntest::EffectParameterProcessor fixture;
    fixture.set ("EnsembleMix", 0.25f);
    fixture.set ("EnsembleTone", 0.0f);
    fixture.set ("EnsembleDetune", 0.6f);
    corvane::AudioProcessorBase unit (fixture.tree, 44100.0f);
    CDSPEnsemble ensemble;
    // Before binding, the dry gain is 0.
    ASSERT_EQ (ensemble.getDryGain(), 0.0f);

    // Binding reads the fixture's present values: mix 0.25 gives dry sqrt 0.75 and wet sqrt 0.25 =
    // 0.5, and tone 0 gives 750 Hz.
    ensemble.initialiseParamameters (unit);
    // Vintage is switched on after binding, as the processor does, so detune 0.6 maps to a depth
    // of 0.6 x 0.5 + 0.3 = 0.6 of the delay.
    ensemble.setParameter (0, 1.0f);

    EXPECT_FLOAT_EQ (ensemble.getParameter (4), 0.25f);
    EXPECT_FLOAT_EQ (ensemble.getDryGain(), std::sqrt (0.75f));
    EXPECT_FLOAT_EQ (ensemble.getWetGain(), 0.5f);
    EXPECT_FLOAT_EQ (ensemble.getVoice (2).getToneFrequency(), 750.0f);
    EXPECT_FLOAT_EQ (ensemble.getVoice (2).getParameter (2), 0.6f * 0.5f + 0.3f);

    fixture.set ("EnsembleMix", 0.7f);
    // The new mix reaches the ensemble only through the unit's queued parameters, drained here
    // over three 64-sample calls.
    for (int call = 0; call < 3; ++call)
        unit.processQueuedParameters (64);

    EXPECT_FLOAT_EQ (ensemble.getParameter (4), 0.7f);
}

// Corners, delays and glide times stated in Hz, ms and seconds hold at every rate, the vintage
// boost included; so the ensemble sounds the same at each rate.
TEST (CDSPEnsemble, KeepsItsCornersAndTimesAtEveryRate)
{
    // One-pole coefficient for hz at the given rate; for example, 60 Hz at 48 kHz gives about
    // 0.99218.
    auto pole = [] (double hz, double rate) { return (float) std::exp (-twoPi * hz / rate); };
    std::vector<double> levels[2];

    for (float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        // Tone 0.5, fully wet, detune 0.5 and vintage on, so only the wet path sets the levels
        // measured below.
        auto e = makeEnsemble ({ 0.5f, 1.0f, 0.5f }, rate);

        EXPECT_FLOAT_EQ (e->getVoice (0).getHighPassCoefficient(), pole (60.0, rate));
        EXPECT_FLOAT_EQ (e->getVoice (3).getHighPassCoefficient(), pole (275.0, rate));
        // Tone 0.5 maps to 15000 - 14250 x sqrt 0.5, about 4924 Hz, between the 750 Hz and 15 kHz
        // ends.
        EXPECT_FLOAT_EQ (e->getVoice (1).getToneCoefficient(), pole (15000.0 - 14250.0 * std::sqrt (0.5), rate));
        EXPECT_FLOAT_EQ (e->getVintageFilter().getA(), pole (CDSPEnsemble::vintageCutoffHz, rate));
        // 27 ms in samples, for example 1296 at 48 kHz; the ring must hold at least two samples
        // more than that.
        EXPECT_EQ (e->getVoice (1).getDelaySamples(), (std::uint32_t) (27.0f * 0.001f * rate));
        EXPECT_GE (e->getVoice (1).getRingSize(), e->getVoice (1).getDelaySamples() + 2);
        EXPECT_FLOAT_EQ (e->getVoice (1).getGlideLength(), rate * 0.25f);

        // A low tone, and a spread of tones from 1 to 5 kHz (a single high tone would read the
        // comb of the moving delays), one second each, fully wet.
        for (int t = 0; t < 2; ++t)
        {
            Stereo s ((size_t) rate);
            juce::Random random (11);
            // Each of the 40 tones is scaled by 1/sqrt 40, so the spread carries the same total
            // power as the single tone.
            const int tones = t == 0 ? 1 : 40;

            for (int k = 0; k < tones; ++k)
            {
                const double hz = t == 0 ? 150.0 : 1000.0 + 100.0 * k, phase = random.nextDouble() * twoPi;
                for (size_t i = 0; i < s.left.size(); ++i)
                    s.left[i] += (float) (std::sin (twoPi * hz * (double) i / rate + phase) / std::sqrt ((double) tones));
            }

            s.right = s.left;
            run (*e, s);
            // Reset between the two signals so the spread also starts from cleared state.
            e->reset();
            // Level in dB over the last three quarters, after the delays have filled.
            levels[t].push_back (20.0 * std::log10 (rms (s.left, s.left.size() / 4)));
        }
    }

    // Each rate's level is compared with the 44.1 kHz level, which comes first in the list.
    for (int t = 0; t < 2; ++t)
        for (size_t r = 1; r < levels[t].size(); ++r)
            EXPECT_NEAR (levels[t][r], levels[t][0], 0.4) << (t == 0 ? "150 Hz" : "1 to 5 kHz") << ", rate " << r;
}

// Calls longer than the work buffers are sliced, with the result of short calls, and
// processing neither allocates nor locks.
TEST (CDSPEnsemble, LongCallsAreSlicedWithoutAllocating)
{
    // Two identical instances: one takes all 3000 samples in a single call, the other takes them
    // in 64-sample steps.
    auto sliced = makeEnsemble ({ 0.3f, 0.8f, 0.4f }, 44100.0f);
    auto stepped = makeEnsemble ({ 0.3f, 0.8f, 0.4f }, 44100.0f);
    auto a = noise (3000, 3), b = a;

    {
        // Allocations and locks are counted only inside this scope, so the stepped run below is
        // not checked.
        lyrntest::RealtimeCheck check;
        run (*sliced, a, 3000);
        EXPECT_EQ (check.allocations(), 0u);
        EXPECT_EQ (check.locks(), 0u);
    }

    run (*stepped, b, 64);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

namespace
{
/** A layer voice that always adds a fixed level to both channels. */
struct LevelVoice : juce::SynthesiserVoice
{
    // Plays any sound and ignores note starts, pitch and controllers; the level it adds does not
    // depend on MIDI, and the tests below send an empty buffer.
    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    void stopNote (float, bool) override { clearCurrentNote(); }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    void renderNextBlock (juce::AudioBuffer<float>& buffer, int start, int n) override
    {
        for (int c = 0; c < 2; ++c)
            for (int i = start; i < start + n; ++i)
                buffer.addSample (c, i, 0.25f);
    }
};

std::unique_ptr<Lyrn2AudioProcessor> levelInstrument (std::initializer_list<std::pair<const char*, float>> values)
{
    auto p = std::make_unique<Lyrn2AudioProcessor>();
    // The voice goes into layer 0 before parameters are set and the processor is prepared at 48
    // kHz with 256-sample blocks.
    p->getLayerSynthesiser (0).addVoice (new LevelVoice());

    for (const auto& [id, value] : values)
    {
        auto* parameter = p->getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    p->prepareToPlay (48000.0, 256);
    return p;
}
} // namespace

// In the instrument, EnsembleType 1 runs this ensemble on the effect bus, starting from the
// patch's mix (0 here: the signal passes as with the ensemble off), and EnsembleMix reaches it.
TEST (CDSPEnsemble, RunsInTheInstrumentWhenEnsembleTypeIsNotZero)
{
    auto off = levelInstrument ({ { "EnsembleState", 0.0f } });
    auto second = levelInstrument ({ { "EnsembleType", 1.0f } });
    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        off->processBlock (a, midi);
        second->processBlock (b, midi);
    }

    // Confirms the level voice is audible, so the comparison below is not between two silences.
    EXPECT_GT (std::abs (a.getSample (0, 255)), 0.1f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), 1.0e-4f) << c << " " << i; // the layer EQ's dither

    auto* mix = second->getValueTreeState().getParameter ("EnsembleMix");
    // Normalised 1 sets EnsembleMix to the top of its range.
    mix->setValueNotifyingHost (1.0f);
    double difference = 0.0;

    for (int block = 0; block < 4; ++block)
    {
        off->processBlock (a, midi);
        second->processBlock (b, midi);
        for (int i = 0; i < 256; ++i)
            difference = std::max (difference, (double) std::abs (a.getSample (0, i) - b.getSample (0, i)));
    }

    // Somewhere in the four blocks, the left channel must differ from the ensemble-off instance by
    // more than 0.05.
    EXPECT_GT (difference, 0.05);
}
