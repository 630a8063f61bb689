// The fast paths of the render loop against the straightforward code they replace.

#include "engine/CDSPFlush.h"
#include "engine/CentsToRatioTable.h"
#include "engine/CpuFeatures.h"
#include "engine/EQ.h"
#include "engine/OB_Filters.h"
#include "engine/OB_FiltersLanes.h"
#include "engine/TrwPhaser.h"
#include "engine/TrwVCF.h"
#include "engine/TrwVCFLanes.h"
#include "support/FilterParameterFixture.h"
#include "support/LayerParameterTree.h"
#include "support/LayerRig.h"
#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
bool sameBits (const float* a, const float* b, int n) { return std::memcmp (a, b, sizeof (float) * (size_t) n) == 0; }

/** A filter model with its own buffers, as a voice wires one. */
template <typename Model>
struct Wired
{
    Wired (juce::AudioProcessorValueTreeState& tree, float rate, float cutoff, float resonance, int mode, float keyTrack)
        : filter (tree, rate), keyTrackFactor (keyTrack)
    {
        filter.setSampleRate (rate);
        filter.setCutoff (cutoff);
        filter.setResonance (resonance);
        filter.setMode (mode);
        filter.setBuffer (FilterBase::inputBuffer, in);
        filter.setBuffer (FilterBase::outputBuffer, out);
        filter.setBuffer (FilterBase::modulationBuffer, mod);
        filter.setBuffer (FilterBase::keyTrackFactor, &keyTrackFactor);
    }

    Model filter;
    float keyTrackFactor;
    float in[64] {}, out[64] {}, mod[64] {};
};

/** Runs the same filters one at a time and all together through varied blocks and expects
    the same output to the bit: every mode (for Filter 1, 3 and an invalid one run alone),
    cutoffs and resonances across and beyond the range, cutoff jumps, calls that continue a
    grid step among calls that start one, modulation that moves
    every sample or holds (and strays out of range or to NaN), key tracking, states (and noise generators) out of step, loud
    input, a NaN, odd block lengths, and group sizes that leave padding lanes. With
    settleBlocks, each filter first runs that many blocks alone so that Filter 2's glide
    settles, before the cutoff jumps start it gliding again. With stereoPairs, filters come
    in twos as a stereo voice wires them (one modulation, the same settings and history,
    different signals), but every third pair differs in its resonance and every fifth in
    its glide's history. */
template <typename Model>
void expectManyAtOnceMatchesOneAtATime (int numModes, int settleBlocks = 0,
                                        std::function<void (Model* const*, int, int)> many = Model::processMany,
                                        bool stereoPairs = false)
{
    lyrntest::FilterParameterProcessor p;
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    for (int count : { 1, 3, 4, 5, 8, 13, 27, 130 })
    {
        std::vector<std::unique_ptr<Wired<Model>>> alone, together;

        for (int k = 0; k < count; ++k)
        {
            // a pair's second filter takes its first one's settings
            const int id = stereoPairs ? k & ~1 : k;
            const int r = stereoPairs ? id / 2 : k; // the pair's index
            const bool second = id != k;
            const float rate = id % 3 == 0 ? 48000.0f : id % 3 == 1 ? 44100.0f : 96000.0f;
            const float cutoff = 20.0f * std::pow (1000.0f, (float) ((id * 7) % 11) / 10.0f);
            const float resonance = (r % 4 == 3 ? 1.5f : 0.01f + 0.3f * (float) (r % 4)) + (second && k % 6 == 5 ? 0.01f : 0.0f);
            const float keyTrack = 0.5f + 0.25f * (float) (id % 5);

            for (auto* list : { &alone, &together })
            {
                list->push_back (std::make_unique<Wired<Model>> (p.filterTree, rate, cutoff, resonance, id % numModes, keyTrack));

                if (second)
                    list->back()->filter.setBuffer (FilterBase::modulationBuffer, (*list)[(size_t) id]->mod);
            }

            // out of step: filter k has already run k blocks of its own
            for (int b = 0; b < id + (second && k % 10 == 9 ? 1 : 0) + settleBlocks; ++b)
                for (auto* list : { &alone, &together })
                {
                    auto& f = *list->back();
                    std::fill (f.in, f.in + 64, 0.1f * (float) b);
                    f.filter.process (64);
                }
        }

        std::vector<Model*> batch;
        for (auto& f : together)
            batch.push_back (&f->filter);

        for (int block = 0; block < 40; ++block)
        {
            const int n = block % 5 == 4 ? 1 + block % 7 : block % 3 == 2 ? 37 : 64;

            for (int k = 0; k < count; ++k)
            {
                auto& a = *alone[(size_t) k];
                auto& b = *together[(size_t) k];
                const float level = k % 4 == 1 ? 40.0f : 1.0f;
                const bool moving = (block + k) % 4 == 0;
                const float held = 0.2f * (float) (k % 3) - 0.1f;

                for (int i = 0; i < n; ++i)
                {
                    a.in[i] = b.in[i] = level * uniform (rng);
                    a.mod[i] = b.mod[i] = moving ? uniform (rng) : held;
                }

                if (k == 2 && block == 30)
                    a.in[0] = b.in[0] = std::numeric_limits<float>::quiet_NaN();

                if (block % 10 == 7) // modulation out of range and NaN, which the filters hold in range
                    for (int i = 0; i < n; i += 3)
                        a.mod[i] = b.mod[i] = i % 9 == 0 ? std::numeric_limits<float>::quiet_NaN() : i % 2 == 0 ? 5.0f : -3.0f;

                const int id = stereoPairs ? k & ~1 : k;
                const int r = stereoPairs ? id / 2 : k;

                if (block == 12 + id % 5) // a cutoff jump: Filter 2 glides to it
                    for (auto* f : { &a, &b })
                        f->filter.setCutoff (r % 2 == 0 ? 15000.0f : 60.0f);

                // some filters continue a grid step, side by side with ones that start one
                const bool continues = block % 4 == 1 && id % 3 != 1;
                a.filter.setContinuesStep (continues);
                b.filter.setContinuesStep (continues);

                std::fill (a.out, a.out + 64, -3.0f);
                std::fill (b.out, b.out + 64, -3.0f);
            }

            for (auto& f : alone)
                f->filter.process (n);

            many (batch.data(), count, n);

            for (int k = 0; k < count; ++k)
                ASSERT_TRUE (sameBits (alone[(size_t) k]->out, together[(size_t) k]->out, 64))
                    << "count " << count << " filter " << k << " block " << block << " n " << n;
        }
    }
}
/** Filter 1 written plainly from its definition: coefficients from scratch every call. */
struct PlainFilter1
{
    float low = 0.0f, band = 0.0f, high = 0.0f;
    std::uint32_t noise = 1;

    void process (const float* in, float* out, int n, float cutoff, float keyTrack, float modulation,
                  float resonance, int mode, float rate)
    {
        const float* cents = CentsToRatioTable::centre();
        float c = std::clamp (cutoff * keyTrack, 20.0f, 20000.0f);
        c *= cents[(int) (std::min (1.0f, std::max (-1.0f, modulation)) * 8400.0f)];
        c = std::clamp (c, 20.0f, 19000.0f);
        const double w = std::min ((double) c / (2.0 * (double) rate), 0.25);
        const float f = std::clamp ((float) (2.0 * std::sin (3.141592653589793238462643383279502884 * w)), 0.0f, 1.0f);
        const float q = std::min ({ 2.0f, 2.0f / f - 0.5f * f, 2.0f * (1.0f - std::pow (std::clamp (resonance, 0.0f, 1.0f), 0.25f)) });

        for (int i = 0; i < n; ++i)
        {
            float y = 0.0f;

            for (int pass = 0; pass < 2; ++pass)
            {
                noise = noise * 1234567u + 890123u;
                const std::uint32_t bits = (noise & 0x9E7F0000u) | 0x1E000000u;
                float tiny;
                std::memcpy (&tiny, &bits, sizeof tiny);
                low = low + f * band + tiny;
                high = in[i] - q * band - low;
                band = std::clamp (band + f * high - 0.05f * band * band * band, -4.0f, 4.0f);
                y += 0.5f * (mode == 0 ? low : mode == 1 ? high : band);
            }

            out[i] = y;
        }

        low = cdsp::flush (low);
        band = cdsp::flush (band);
        high = cdsp::flush (high);
    }
};
} // namespace

// Filter 1 as the instrument runs it (coefficients kept while their inputs hold) gives, to
// the bit, what the plain definition gives through changes of cutoff, resonance, mode,
// modulation and sample rate.
TEST (RenderEquivalence, Filter1MatchesItsPlainDefinition)
{
    lyrntest::FilterParameterProcessor p;
    Wired<TrwVCF> filter (p.filterTree, 48000.0f, 1000.0f, 0.3f, 0, 1.5f);
    PlainFilter1 plain;
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    float expected[64];
    float cutoff = 1000.0f, resonance = 0.3f, rate = 48000.0f;
    int mode = 0;

    for (int block = 0; block < 200; ++block)
    {
        if (block % 7 == 3) { cutoff = 20.0f + 19000.0f * (0.5f + 0.5f * uniform (rng)); filter.filter.setCutoff (cutoff); }
        if (block % 11 == 5) { resonance = 0.5f + 0.6f * uniform (rng); filter.filter.setResonance (resonance); }
        if (block % 13 == 8) { mode = (mode + 1) % 3; filter.filter.setMode (mode); }
        if (block % 50 == 49) { rate = rate == 48000.0f ? 96000.0f : 48000.0f; filter.filter.setSampleRate (rate); }

        const float m = block % 3 == 0 ? 0.37f : uniform (rng);
        const int n = block % 9 == 4 ? 23 : 64;

        for (int i = 0; i < n; ++i)
        {
            filter.in[i] = uniform (rng);
            filter.mod[i] = m;
        }

        filter.filter.process (n);
        plain.process (filter.in, expected, n, cutoff, 1.5f, m, resonance, mode, rate);
        ASSERT_TRUE (sameBits (filter.out, expected, n)) << "block " << block;
    }
}

namespace
{
/** expectManyAtOnceMatchesOneAtATime through processMany at each lane width given, once per
    settle length. */
template <typename Model>
void expectEveryWidthMatches (const std::vector<std::pair<const char*, typename Model::Lanes>>& widths, int numModes,
                              std::initializer_list<int> settleBlocks, bool stereoPairs = false)
{
    for (const auto& [name, lanes] : widths)
    {
        SCOPED_TRACE (name);
        auto many = [lanes = lanes] (Model* const* f, int count, int n) { Model::processMany (f, count, n, lanes); };

        for (int settle : settleBlocks)
            expectManyAtOnceMatchesOneAtATime<Model> (numModes, settle, many, stereoPairs);
    }
}
} // namespace

TEST (RenderEquivalence, Filter1ManyAtOnceMatchesOneAtATime)
{
    // Four lanes a vector (the baseline), eight (AVX2, where the processor has it), and the pick.
    std::vector<std::pair<const char*, TrwVCF::Lanes>> widths { { "four", TrwVCF::Lanes::four },
                                                                { "fastest", TrwVCF::Lanes::fastest } };

    if (TrwVCFLanes::avx2Available())
        widths.push_back ({ "eight", TrwVCF::Lanes::eight });
    else
        std::printf ("no AVX2 here: the eight-wide lanes are not tested\n");

    expectEveryWidthMatches<TrwVCF> (widths, 5, { 0 }); // modes 0 to 4
}

TEST (RenderEquivalence, Filter2ManyAtOnceMatchesOneAtATime)
{
    // Two lanes a vector (the baseline), four (AVX), eight (AVX-512), where the processor has
    // them, and the pick.
    std::vector<std::pair<const char*, OB_Filters::Lanes>> widths { { "two", OB_Filters::Lanes::two },
                                                                    { "fastest", OB_Filters::Lanes::fastest } };

    if (OB_FiltersLanes::avxAvailable())
        widths.push_back ({ "four", OB_Filters::Lanes::four });
    else
        std::printf ("no AVX here: the four-wide lanes are not tested\n");

    if (OB_FiltersLanes::avx512Available())
        widths.push_back ({ "eight", OB_Filters::Lanes::eight });
    else
        std::printf ("no AVX-512 here: the eight-wide lanes are not tested\n");

    expectEveryWidthMatches<OB_Filters> (widths, 3, { 0, 120 }); // and settled glides

    // A stereo voice's two channels share their cutoff coefficients.
    SCOPED_TRACE ("stereo pairs");
    expectEveryWidthMatches<OB_Filters> (widths, 3, { 0, 120 }, true);
}

namespace
{
/** Layer A with both kinds of sample (stereo tones on even roots, a mono loop on odd ones)
    and its filter, LFO and envelopes moving. */
struct BusyLayer : lyrntest::LayerRig
{
    explicit BusyLayer (bool filtersTogether)
    {
        synth.setFiltersTogether (filtersTogether);
        using namespace LayerParam;
        set (FilterCutoff, 900.0f);
        set (FilterResonance, 0.6f);
        set (FilterTracking, 80.0f);
        set (FilterEnvelopeAmount, 0.5f);
        set (FilterEnvelopeDecay, 0.6f);
        set (FilterEnvelopeSustain, 0.3f);
        set (LFOAmount, 2.0f);
        set (LFORate, 3.0f);
        set (LFOTarget, 1.0f);
        set (AmpEnvelopeRelease, 0.5f);

        std::vector<juce::MemoryBlock> images;
        for (int note = 48; note <= 96; ++note)
            images.push_back (note % 2 == 0 ? lyrn::makeTone (note) : lyrn::makeConstantLoop (0.3f, 3000));
        load (images);
    }
};
} // namespace

// The layer running its voices' filter stages together renders what it renders voice by
// voice, through note starts, releases, steals, a switch to Filter 2 and back and odd
// sub-block lengths; then on the 64-sample grid, with steps cut in two and notes starting
// between the pieces, so that in one call some voices continue their step (and keep its
// filter coefficients) while others start afresh. The layer's equaliser dithers with a seed
// of its own in each instance, so the two may differ by the dither (about 2^-23 of the
// sample); anything a wrong lane or a lost filter state would cause is far larger.
TEST (RenderEquivalence, LayerFiltersTogetherMatchVoiceByVoice)
{
    BusyLayer together (true), alone (false);
    double peak = 0.0;

    auto renderBoth = [&] (int n, int block)
    {
        together.render (n);
        alone.render (n);

        for (int i = 0; i < n; ++i)
            for (const auto& [a, b] : { std::pair<double, double> { together.left[(size_t) i], alone.left[(size_t) i] },
                                        { together.right[(size_t) i], alone.right[(size_t) i] } })
            {
                peak = std::max (peak, std::abs (a));
                ASSERT_NEAR (a, b, 4.0e-7 * std::max (std::abs (a), std::abs (b)) + 2.0e-7) << "block " << block << " sample " << i;
            }
    };

    auto bothMidi = [&] (const juce::MidiMessage& e)
    {
        together.midi (e);
        alone.midi (e);
    };

    for (int block = 0; block < 900; ++block)
    {
        auto events = std::vector<juce::MidiMessage>();

        if (block == 0)
            for (int note = 48; note < 96; ++note)
                events.push_back (juce::MidiMessage::noteOn (1, note, 0.3f + 0.01f * (float) note));
        if (block == 100)
            for (int note = 48; note < 96; note += 3)
                events.push_back (juce::MidiMessage::noteOff (1, note));
        if (block == 150)
            for (int note = 90; note <= 96; ++note) // steals
                events.push_back (juce::MidiMessage::noteOn (1, note, 0.9f));

        for (auto* rig : { &together, &alone })
        {
            for (auto& e : events)
                rig->midi (e);
            if (block == 250)
                rig->set (LayerParam::FilterType, 1.0f);
            if (block == 300)
                rig->set (LayerParam::FilterType, 0.0f);
            if (block == 400)
                rig->set (LayerParam::FilterMode, 2.0f);
            if (block == 600)
                rig->set (LayerParam::FilterMode, 0.0f);
        }

        if (block < 600)
        {
            renderBoth (block % 9 == 8 ? 1 + block % 63 : 64, block);
        }
        else
        {
            // on the grid: every third step in two pieces
            const int cut = block % 3 == 0 ? 1 + (block * 7) % 63 : 64;

            for (auto* rig : { &together, &alone })
                rig->synth.setGridOffset (0);

            renderBoth (cut, block);

            if (cut == 64)
                continue;

            if (block % 6 == 0)
                bothMidi (juce::MidiMessage::noteOn (1, 48 + (block / 6) % 48, 0.8f));
            if (block % 15 == 0)
                bothMidi (juce::MidiMessage::noteOff (1, 48 + (block / 15) % 48));

            for (auto* rig : { &together, &alone })
                rig->synth.setGridOffset (cut);

            renderBoth (64 - cut, block);
        }

        if (::testing::Test::HasFatalFailure())
            return;
    }

    EXPECT_GT (peak, 0.05);
}

// The phaser's two channel chains run side by side give, to the bit, what each gives alone:
// 6 and 12 stages, channels whose stage counts differ (each runs alone), feedback, the sweep
// moving and held through pieces that continue a grid step, input around the flush
// threshold and loud input, odd block lengths.
TEST (RenderEquivalence, PhaserChannelsSideBySideMatchOneAtATime)
{
    struct Settings { float rate = 0.7f, resonance = 0.8f, mix = 0.5f, centre = 560.0f, depth = 1.0f, mode = 1.0f; };
    Settings settings, otherMode;
    otherMode.mode = 0.0f;

    auto make = [] (float rate, Settings& s)
    {
        auto p = std::make_unique<TrwPhaser> (rate);
        p->setParamPointer (TrwPhaser::rateSlot, &s.rate);
        p->setParamPointer (TrwPhaser::resonanceSlot, &s.resonance);
        p->setParamPointer (TrwPhaser::mixSlot, &s.mix);
        p->setParamPointer (TrwPhaser::centreSlot, &s.centre);
        p->setParamPointer (TrwPhaser::depthSlot, &s.depth);
        p->setParamPointer (TrwPhaser::modeSlot, &s.mode);
        return p;
    };

    auto aloneL = make (48000.0f, settings), aloneR = make (44100.0f, settings);
    auto pairL = make (48000.0f, settings), pairR = make (44100.0f, settings);
    auto aloneOther = make (44100.0f, otherMode), pairOther = make (44100.0f, otherMode);
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    float inL[64], inR[64], outs[6][64];

    for (int block = 0; block < 300; ++block)
    {
        const unsigned n = block % 7 == 6 ? (unsigned) (1 + block % 50) : 64u;
        const float level = block < 100 ? 1.0e-8f * (float) (block % 5) : block < 200 ? 0.5f : 30.0f;
        settings.mode = block % 40 < 20 ? 1.0f : 0.0f;
        settings.resonance = block % 3 == 0 ? 0.99f : 0.2f;

        for (unsigned i = 0; i < n; ++i)
        {
            inL[i] = level * uniform (rng);
            inR[i] = level * uniform (rng);
        }

        const bool continues = block % 5 == 2; // a piece that keeps its grid step's coefficients
        aloneL->process (inL, outs[0], n, continues);
        aloneR->process (inR, outs[1], n, continues);
        aloneOther->process (inR, outs[4], n, continues);
        TrwPhaser::processPair (*pairL, inL, outs[2], *pairR, inR, outs[3], n, continues);
        float scratch[64];
        TrwPhaser::processPair (*pairOther, inR, outs[5], *make (48000.0f, settings), inL, scratch, n, continues); // stage counts differ

        ASSERT_TRUE (sameBits (outs[0], outs[2], (int) n)) << "block " << block;
        ASSERT_TRUE (sameBits (outs[1], outs[3], (int) n)) << "block " << block;
        ASSERT_TRUE (sameBits (outs[4], outs[5], (int) n)) << "block " << block;
    }
}

// The layer EQ's two channels side by side give, to the bit, what they give one after the
// other (same seeds), one sample at a time and two (AVX2, where the processor has it): flat
// and engaged, boosts and cuts on every band with their glides, silence (the guard),
// non-finite input, loud input, input loud enough to overflow a float, odd block lengths.
TEST (RenderEquivalence, EqChannelsSideBySideMatchOneAfterTheOther)
{
    if (! CpuFeatures::avx2())
        std::printf ("no AVX2 here: the two-sample lanes are not tested\n");

    for (const bool wide : { false, true })
    {
        SCOPED_TRACE (wide ? "two samples at a time" : "one sample at a time");
        lyrntest::LayerParameterTree tree;
        EQ together (tree.tree, 44100.0f, 0), alone (tree.tree, 44100.0f, 0);

        for (auto* eq : { &together, &alone })
        {
            eq->setSampleRate (48000.0f);
            eq->setNoiseSeed (0, 123456789u);
            eq->setNoiseSeed (1, 4000000000u);
        }

        together.setWideLanes (wide);
        alone.setChannelsTogether (false);
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        juce::AudioBuffer<float> a (2, 64), b (2, 64);

        for (int block = 0; block < 400; ++block)
        {
            using namespace LayerParam;
            if (block % 50 == 10)
            {
                const float k = (float) (block / 50);
                tree.set (0, EQLowGain, block == 10 ? 0.0f : 6.0f - k * 1.7f);
                tree.set (0, EQMidGain, block == 10 ? 0.0f : -6.0f + k * 1.3f);
                tree.set (0, EQHighGain, block == 10 ? 0.0f : 4.5f - k);
                tree.set (0, EQLowCrossover, 0.35f + 0.04f * k);
            }

            const int n = block % 7 == 6 ? 1 + block % 60 : 64;
            const float level = block % 100 == 71 ? std::numeric_limits<float>::max() : block % 25 < 3 ? 0.0f : block % 25 < 20 ? 0.7f : 8.0f;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    a.setSample (ch, i, level * uniform (rng));

            if (block == 77)
            {
                a.setSample (0, 3, std::numeric_limits<float>::infinity());
                a.setSample (1, 5, std::numeric_limits<float>::quiet_NaN());
            }

            b.makeCopyOf (a);
            together.process (a, 0, n);
            alone.process (b, 0, n);

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (sameBits (a.getReadPointer (ch), b.getReadPointer (ch), n)) << "block " << block << " channel " << ch;
        }

        EXPECT_EQ (together.getNoiseSeed (0), alone.getNoiseSeed (0));
        EXPECT_EQ (together.getNoiseSeed (1), alone.getNoiseSeed (1));
    }
}
