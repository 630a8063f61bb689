/*
 * Exercises a time-stretch engine, its wrapper, a slot holder that rebuilds wrappers, and the
 * voices that own those slots. Engines come from TimeStretchEngine::create, which returns null for
 * arguments it refuses. They are released through TimeStretchEngine::destroy via EnginePtr. The
 * streaming test feeds a linear ramp so each output frame can be checked against the ramp at its
 * read position. The later tests count live ResamplingTimeStretchEngine instances around scoped
 * blocks to show that rebuilds leave one engine and destruction leaves none.
 */
#include "engine/Lyrn2_ElastiqueProcessor.h"
#include "engine/ResamplingTimeStretchEngine.h"
#include "engine/TimeStretchSlots.h"
#include "support/LayerRig.h"
#include "support/ParameterTreeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Lets unique_ptr hand engines back to TimeStretchEngine::destroy instead of deleting them.
struct EngineDeleter
{
    void operator() (TimeStretchEngine* e) const { TimeStretchEngine::destroy (e); }
};
using EnginePtr = std::unique_ptr<TimeStretchEngine, EngineDeleter>;
} // namespace

TEST (TimeStretch, EngineRefusesWhatItCannotRun)
{
    struct Case { int channels; float rate; int mode; float minimum; };
    // Each row breaks one argument of an otherwise accepted call: zero or three channels, a zero,
    // NaN or huge rate, a mode outside 0 to 2, or a zero minimum.
    const Case refused[] = {
        { 0, 44100.0f, 1, 0.1f }, { 3, 44100.0f, 1, 0.1f }, { 1, 0.0f, 1, 0.1f }, { 1, NAN, 1, 0.1f },
        { 1, 1.0e6f, 1, 0.1f }, { 1, 44100.0f, -1, 0.1f }, { 1, 44100.0f, 3, 0.1f }, { 1, 44100.0f, 1, 0.0f },
    };
    for (const auto& c : refused)
        EXPECT_EQ (TimeStretchEngine::create (c.channels, c.rate, c.mode, c.minimum), nullptr) << c.channels << " " << c.rate << " " << c.mode;

    // Destroying null is expected to return without effect.
    TimeStretchEngine::destroy (nullptr);

    EnginePtr engine (TimeStretchEngine::create (2, 48000.0f, 2, 0.1f));
    ASSERT_NE (engine, nullptr);
    EXPECT_EQ (engine->getChannels(), 2);
    EXPECT_EQ (engine->getSampleRate(), 48000.0f);
    EXPECT_EQ (engine->getMode(), 2);
    EXPECT_TRUE (engine->setStretchPitchFactor (1.0f, 0.5f));
    // Stretch 0.05 times pitch 1 is 0.05, under the 0.1 given to create.
    EXPECT_FALSE (engine->setStretchPitchFactor (0.05f, 1.0f)) << "below the minimum combined factor";
    EXPECT_FALSE (engine->setStretchPitchFactor (1.0f, 11.0f));
    EXPECT_FALSE (engine->setStretchPitchFactor (NAN, 1.0f));
    EXPECT_FALSE (engine->setStretchPitchFactor (1.0f, 0.0f));
}

// A ramp in, streamed call by call with exactly the frames asked for: every interpolating mode
// gives back the ramp read at the pitch step, the hold mode its whole frames; the frames asked
// for never exceed the stated maximum; flush hands out the rest up to the last input frame.
TEST (TimeStretch, EngineStreamsAtThePitchStep)
{
    for (int mode = 0; mode < 3; ++mode)
        for (float pitch : { 1.0f, 2.0f, 0.5f, 0.37f, 10.0f, 0.013f })
        {
            EnginePtr engine (TimeStretchEngine::create (1, 44100.0f, mode, 0.1f));
            // Below pitch 1 the stretch is the reciprocal, so their product is 1; for example,
            // pitch 0.37 gives a stretch of about 2.70. From pitch 1 up the stretch stays 1 and
            // the product equals the pitch.
            ASSERT_TRUE (engine->setStretchPitchFactor (1.0f / std::min (pitch, 1.0f), pitch));
            const int perCall = engine->getOutputFramesPerCall();
            std::vector<float> in ((size_t) engine->getMaxFramesPerCall()), out ((size_t) perCall);
            float* inputs[] = { in.data() };
            float* outputs[] = { out.data() };
            int fed = 0, produced = 0;

            // Each call fills only the frames asked for and continues the ramp, so input frame n
            // holds n times 0.001.
            for (int call = 0; call < 12; ++call)
            {
                const int needed = engine->getFramesNeeded();
                ASSERT_LE (needed, engine->getMaxFramesPerCall());
                for (int i = 0; i < needed; ++i)
                    in[(size_t) i] = (float) (fed + i) * 0.001f;
                fed += needed;

                ASSERT_EQ (engine->process (inputs, outputs), perCall);
                for (int i = 0; i < perCall; ++i, ++produced)
                {
                    // With pitch 0.5, output frame 7 reads position 3.5. Mode 0 expects frame 3
                    // there (0.003) and the other modes expect 0.0035.
                    const double at = produced * (double) pitch;
                    if (mode == 2 && at < 1.0)
                        continue; // the cubic's first interval leans on the silence before the input
                    const double expected = (mode == 0 ? std::floor (at) : at) * 0.001;
                    ASSERT_NEAR (out[(size_t) i], expected, 1.0e-5 + std::abs (expected) * 1.0e-5) << mode << " pitch " << pitch << " frame " << produced;
                }
            }

            const int rest = engine->flush (outputs);
            // Counts output positions k times pitch on or before the last input frame, minus those
            // already produced. For example, 100 frames fed at pitch 2 give floor(99/2)+1 = 50
            // positions. Flush returns at most one call's worth.
            const int owed = (int) std::floor ((fed - 1) / (double) pitch) + 1 - produced;
            EXPECT_EQ (rest, std::min (owed, perCall)) << mode << " pitch " << pitch;
            if (rest > 0 && mode == 1)
            {
                EXPECT_NEAR (out[(size_t) rest - 1], (produced + rest - 1) * pitch * 0.001, 1.0e-4);
            }
            // After flush the engine again needs the input span of one call plus three. For 64
            // frames per call at pitch 2 that would be floor(63*2)+3 = 129.
            EXPECT_EQ (engine->getFramesNeeded(), (int) std::floor ((perCall - 1) * (double) pitch) + 3) << "empty again";
        }
}

TEST (TimeStretch, WrapperRebuildsItsEngine)
{
    lyrntest::ParameterTreeProcessor p;
    // The live count is global, so it is compared with its value before the scope, not with zero.
    const int liveBefore = ResamplingTimeStretchEngine::getLiveInstances();
    {
        Lyrn2_ElastiqueProcessor wrapper (p.tree, nullptr);
        EXPECT_EQ (wrapper.getEngine(), nullptr);

        wrapper.setSampleRate (96000.0f);
        ASSERT_NE (wrapper.getEngine(), nullptr);
        EXPECT_EQ (wrapper.getEngine()->getSampleRate(), 96000.0f);
        EXPECT_EQ (wrapper.getEngine()->getMode(), 1);
        EXPECT_EQ (wrapper.getEngine()->getChannels(), 1);
        EXPECT_EQ (wrapper.getMaxFrames(), wrapper.getEngine()->getMaxFramesPerCall());
        for (int i = 0; i < 3; ++i)
            EXPECT_NE (wrapper.getBuffer (i), nullptr);

        wrapper.setAlgorithm (48000, 2);
        EXPECT_EQ (wrapper.getEngine()->getSampleRate(), 48000.0f);
        EXPECT_EQ (wrapper.getEngine()->getMode(), 2);
        // Only one engine beyond the start is alive, so building the mode-2 engine released the
        // earlier one.
        EXPECT_EQ (ResamplingTimeStretchEngine::getLiveInstances(), liveBefore + 1) << "the old engine went";

        // a mode the engine does not know: no engine, no buffers, no crash; a later build recovers
        wrapper.setAlgorithm (48000, 9);
        EXPECT_EQ (wrapper.getEngine(), nullptr);
        EXPECT_EQ (wrapper.getMaxFrames(), 0);
        EXPECT_EQ (wrapper.getBuffer (0), nullptr);
        wrapper.reset();
        EXPECT_EQ (ResamplingTimeStretchEngine::getLiveInstances(), liveBefore);

        wrapper.setAlgorithm (44100, 0);
        ASSERT_NE (wrapper.getEngine(), nullptr);
        EXPECT_EQ (wrapper.getEngine()->getMode(), 0);
    }
    EXPECT_EQ (ResamplingTimeStretchEngine::getLiveInstances(), liveBefore);
}

// Rate changes (prepareToPlay) and algorithm changes (message thread) may overlap: they take
// turns, each leaves exactly one wrapper, and an algorithm change uses the last rate.
TEST (TimeStretch, SlotsRebuildOneAtATime)
{
    lyrntest::ParameterTreeProcessor p;
    const int liveBefore = ResamplingTimeStretchEngine::getLiveInstances();
    {
        TimeStretchSlots slots (p.tree, nullptr);
        EXPECT_EQ (slots.getActive(), nullptr);

        slots.rebuildForAlgorithm (2); // before any rate: the construction rate
        ASSERT_NE (slots.getActive(), nullptr);
        EXPECT_EQ (slots.getActive()->getEngine()->getSampleRate(), 44100.0f);
        EXPECT_EQ (slots.getActive()->getEngine()->getMode(), 2);

        slots.rebuildForSampleRate (88200.5f);
        EXPECT_EQ (slots.getActive()->getEngine()->getMode(), 1) << "a rate change builds the default mode";
        // The algorithm rebuild takes the rate last given to rebuildForSampleRate.
        slots.rebuildForAlgorithm (0);
        EXPECT_EQ (slots.getActive()->getEngine()->getSampleRate(), 88200.0f) << "whole Hz";
        EXPECT_EQ (slots.getNumWrappers(), 1);

        // Both rebuild paths run 200 times each at once on the same slots. Whatever the
        // interleaving, one wrapper and one extra engine must remain.
        std::thread rates ([&] { for (int i = 0; i < 200; ++i) slots.rebuildForSampleRate (i % 2 ? 48000.0f : 96000.0f); });
        std::thread modes ([&] { for (int i = 0; i < 200; ++i) slots.rebuildForAlgorithm (i % 3); });
        rates.join();
        modes.join();
        EXPECT_EQ (slots.getNumWrappers(), 1);
        EXPECT_NE (slots.getActive()->getEngine(), nullptr);
        EXPECT_EQ (ResamplingTimeStretchEngine::getLiveInstances(), liveBefore + 1);
    }
    EXPECT_EQ (ResamplingTimeStretchEngine::getLiveInstances(), liveBefore);
}

// In the instrument: the 16 time-stretch voices of a layer rebuild on a rate change and on an
// "ElastiqueAlgorithm" change; the other 48 hold no wrapper.
TEST (TimeStretch, LayerRebuildsTheFirstSixteenVoicesOnly)
{
    lyrntest::LayerRig rig (96000.0);
    const auto& voices = rig.synth.getLayerVoices();
    ASSERT_EQ (voices.size(), 64);

    const auto check = [&] (float rate, int mode)
    {
        for (int i = 0; i < voices.size(); ++i)
        {
            const auto& slots = voices[i]->getTimeStretchSlots();
            // Voices 16 to 63 hold slots with no wrapper built.
            if (i >= 16)
            {
                EXPECT_EQ (slots.getNumWrappers(), 0) << i;
                continue;
            }
            ASSERT_EQ (slots.getNumWrappers(), 1) << i;
            const auto* engine = slots.getActive()->getEngine();
            ASSERT_NE (engine, nullptr) << i;
            EXPECT_EQ (engine->getSampleRate(), rate) << i;
            EXPECT_EQ (engine->getMode(), mode) << i;
        }
    };

    check (96000.0f, 1);
    // Kept only to compare addresses, showing the setting change replaced the wrapper.
    const auto* before = voices[3]->getTimeStretchSlots().getActive();

    rig.processor.getUserSettings()->setProperty ("ElastiqueAlgorithm", 2, nullptr);
    check (96000.0f, 2);
    EXPECT_NE (voices[3]->getTimeStretchSlots().getActive(), before) << "a new wrapper";

    // A rate change rebuilds in mode 1, dropping the mode 2 set through the user settings.
    rig.processor.prepareToPlay (44100.0, 512);
    check (44100.0f, 1);
}
