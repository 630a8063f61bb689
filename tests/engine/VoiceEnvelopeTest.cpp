#include "engine/VoiceEnvelope.h"

#include "support/LayerRig.h"
#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using lyrntest::LayerRig;

// Without parameter changes the envelope gives JUCE's ADSR values to the bit,
// in runs as sample by sample: attack, decay, sustain, release and idle,
// zero-length stages, a note-off mid-attack, a kill fade over a held note, and
// a sustain reached with no decay (its release starts from the sustain level:
// JUCE's run path started it from 1.0, a jump at every note-off); runs of 64
// and odd lengths, so stages change inside a run.
TEST (VoiceEnvelope, RunsGiveJuceValuesToTheBit)
{
    using P = VoiceEnvelope::Parameters;
    struct Case { P params; int offAfter; bool withKill; };

    for (const auto& c : { Case { { 0.003f, 0.002f, 0.6f, 0.004f }, 700, false },
                           Case { { 0.0f, 0.0f, 0.3f, 0.002f }, 200, false },
                           Case { { 0.0f, 0.003f, 0.0f, 0.0f }, 300, false },
                           Case { { 0.01f, 0.01f, 1.0f, 0.001f }, 150, false },
                           Case { { 0.003f, 0.0f, 0.5f, 0.004f }, 700, false },
                           Case { { 0.001f, 0.001f, 0.8f, 0.5f }, 130, true } })
    {
        VoiceEnvelope env, kill;
        juce::ADSR reference, referenceKill;

        for (auto* e : { &env, &kill })
            e->setSampleRate (48000.0);

        for (auto* e : { &reference, &referenceKill })
            e->setSampleRate (48000.0);

        env.setParameters (c.params);
        reference.setParameters (c.params);
        kill.setParameters ({ 0.0f, 0.0f, 1.0f, 0.006f });
        referenceKill.setParameters ({ 0.0f, 0.0f, 1.0f, 0.006f });
        env.noteOn();
        reference.noteOn();

        int done = 0;

        for (int n : { 64, 37, 64, 1, 64, 64, 29, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64 })
        {
            if (done >= c.offAfter && reference.isActive() && ! (c.withKill && referenceKill.isActive()))
            {
                if (c.withKill)
                {
                    kill.noteOn();
                    kill.noteOff();
                    referenceKill.noteOn();
                    referenceKill.noteOff();
                }

                env.noteOff();
                reference.noteOff();
            }

            float levels[64];
            std::fill (levels, levels + n, 1.0f);

            if (c.withKill)
                kill.applyTo (levels, n);

            env.applyTo (levels, n);

            for (int i = 0; i < n; ++i)
            {
                const float expected = c.withKill ? referenceKill.getNextSample() * reference.getNextSample()
                                                  : reference.getNextSample();
                uint32_t got = 0, want = 0;
                std::memcpy (&got, &levels[i], sizeof got);
                std::memcpy (&want, &expected, sizeof want);
                ASSERT_EQ (got, want) << "offAfter " << c.offAfter << " sample " << done + i;
            }

            done += n;
            EXPECT_EQ (env.isActive(), reference.isActive());
        }
    }
}

// Sustain 0 and a note released during its decay: moving any envelope
// parameter, as a knob, automation or a patch load does, continues the
// release from the level it has reached (at the new release time when the
// release moves); the level never steps by more than the release's own step.
// JUCE's ADSR recomputed the release rate from the sustain level and cut the
// note to silence within a sub-block.
TEST (VoiceEnvelope, ParameterMovesContinueAReleaseFromItsLevel)
{
    struct Case { int parameter; float to; bool filter; };
    const Case cases[] {
        { LayerParam::AmpEnvelopeAttack, 0.8f, false },     { LayerParam::AmpEnvelopeDecay, 0.3f, false },
        { LayerParam::AmpEnvelopeSustain, 0.8f, false },    { LayerParam::AmpEnvelopeRelease, 0.5f, false },
        { LayerParam::AmpEnvelopeRelease, 0.9f, false },    { LayerParam::FilterEnvelopeAttack, 0.8f, true },
        { LayerParam::FilterEnvelopeDecay, 0.3f, true },    { LayerParam::FilterEnvelopeSustain, 0.8f, true },
        { LayerParam::FilterEnvelopeRelease, 0.5f, true },  { LayerParam::FilterEnvelopeRelease, 0.9f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << layerParameterIDs[0][c.parameter] << " to " << c.to);
        LayerRig rig;
        rig.loadEverywhere (lyrn::makeConstantLoop (0.5f));

        for (int p : { LayerParam::AmpEnvelopeAttack, LayerParam::FilterEnvelopeAttack })
            rig.set (p, 0.3f);

        for (int p : { LayerParam::AmpEnvelopeDecay, LayerParam::FilterEnvelopeDecay,
                       LayerParam::AmpEnvelopeRelease, LayerParam::FilterEnvelopeRelease })
            rig.set (p, 0.7f); // about 2 s

        for (int p : { LayerParam::AmpEnvelopeSustain, LayerParam::FilterEnvelopeSustain })
            rig.set (p, 0.0f);

        rig.render (64 * 8);
        rig.noteOn (60);
        rig.render (4800);
        rig.noteOff (60);
        rig.render (2400);

        auto* voice = rig.voicePlaying (60);
        ASSERT_NE (voice, nullptr);
        const auto& envelope = c.filter ? voice->getFilterEnvelope() : voice->getAmpEnvelope();
        ASSERT_TRUE (envelope.isReleasing());

        // Sample by sample across the move and its glide.
        std::vector<float> level;

        auto step = [&] (int samples)
        {
            for (int i = 0; i < samples; ++i)
            {
                rig.render (1);
                level.push_back (envelope.getValue());
            }
        };

        step (100);
        const float before = level[98] - level[99];
        rig.set (c.parameter, c.to);
        step (2000);
        const float after = level[level.size() - 2] - level.back();

        ASSERT_TRUE (envelope.isReleasing());
        EXPECT_GT (level.back(), 0.5f * level[99]);
        ASSERT_GT (before, 0.0f);

        for (size_t i = 1; i < level.size(); ++i)
        {
            const float fall = level[i - 1] - level[i];
            ASSERT_GE (fall, 0.0f) << "sample " << i;
            ASSERT_LE (fall, 1.001f * std::max (before, after)) << "sample " << i;
        }
    }
}
