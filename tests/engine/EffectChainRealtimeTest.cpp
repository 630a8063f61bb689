/*
 * Runs the full effect chain — width, phaser, chorus, one of two ensembles, then reverb — in place
 * on one stereo buffer, with every stage set to be clearly audible. Each unit is built at 44100,
 * then moved to the test rate, and the chorus and reverb are prepared with a 64-sample announced
 * block. The test sweeps rates, block sizes (including one larger than announced) and the choice
 * of ensemble. It counts allocations and locks with RealtimeCheck and requires finite output with
 * real energy.
 */
#include "engine/CDSPEnsemble.h"
#include "engine/ChorusFx.h"
#include "engine/Lyrn2Reverb.h"
#include "engine/PhaserFx.h"
#include "engine/TrwEnsemble.h"
#include "engine/Width.h"
#include "support/EffectParameterFixture.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// This is the block size given to chorus->prepare and reverb->prepare. The test also feeds blocks
// of 300, larger than this.
constexpr int announcedBlock = 64;

/** The units with every stage audible, at one rate; one of the two ensembles runs. */
struct Chain
{
    Chain (float rate, bool secondEnsemble) : useSecondEnsemble (secondEnsemble)
    {
        // All parameter values are set in the fixture before any unit below is constructed.
        for (const auto& [id, value] : { std::pair<const char*, float> { "Width", 1.0f }, { "PhaserSync", 0.0f },
                                         { "PhaserRate", 1.0f }, { "PhaserDepth", 1.0f }, { "PhaserRes", 0.99f },
                                         { "PhaserMode", 1.0f }, { "PhaserMix", 1.0f }, { "EnsembleVoices", 3.0f },
                                         { "EnsembleDetune", 1.0f }, { "EnsembleMix", 1.0f }, { "ReverbMix", 1.0f },
                                         { "ChorusMix", 1.0f }, { "ChorusMode", 4.0f }, { "ChorusDepth", 1.0f },
                                         { "ChorusRate", 3.0f }, { "EnsembleTone", 0.5f } })
            fixture.set (id, value);

        width = std::make_unique<Width> (200, fixture.tree, 44100.0f);
        phaser = std::make_unique<PhaserFx> (fixture.tree, fixture.timeInfo, 44100.0f);
        chorus = std::make_unique<ChorusFx> (fixture.tree);
        ensemble = std::make_unique<TrwEnsemble> (fixture.tree, fixture.timeInfo, 44100.0f);
        secondEnsembleUnit = std::make_unique<corvane::AudioProcessorBase> (fixture.tree, 44100.0f);
        ensemble2.initialiseParamameters (*secondEnsembleUnit);
        ensemble2.setParameter (0, 1.0f);
        reverb = std::make_unique<Lyrn2Reverb> (fixture.tree, 44100.0f);
        reverb->applyPreset (4); // the longest tail

        // Each unit is constructed at 44100, so these calls move it to the test rate. The chorus
        // and reverb also receive the announced block size.
        width->setSampleRate (rate);
        phaser->setSampleRate (rate);
        chorus->setSampleRate (rate);
        chorus->prepare (announcedBlock);
        ensemble->setSampleRate (rate);
        ensemble2.setSampleRate (rate);
        reverb->prepare (rate, announcedBlock);
    }

    /** One host block through the chain, the callback's way: the reverb once
        over the block, the others per piece. */
    void process (juce::AudioBuffer<float>& block)
    {
        const int n = block.getNumSamples();
        width->process (block, 0, n);
        phaser->process (0, n, block);
        chorus->process (0, n, block);

        if (useSecondEnsemble)
        {
            // The same channel pointers are passed as input and output, so the second ensemble
            // works in place.
            ensemble2.process (block.getArrayOfWritePointers(), block.getArrayOfWritePointers(), n);
        }
        else
        {
            // The first ensemble reads and writes the block's own channels, so it also works in
            // place. The pointers are handed over on every call, just before process (n).
            ensemble->setChannels (block.getReadPointer (0), block.getReadPointer (1), block.getWritePointer (0), block.getWritePointer (1));
            ensemble->process (n);
        }

        reverb->process (block, n);
    }

    lyrntest::EffectParameterProcessor fixture;
    std::unique_ptr<Width> width;
    std::unique_ptr<PhaserFx> phaser;
    std::unique_ptr<ChorusFx> chorus;
    std::unique_ptr<TrwEnsemble> ensemble;
    std::unique_ptr<corvane::AudioProcessorBase> secondEnsembleUnit;
    CDSPEnsemble ensemble2;
    std::unique_ptr<Lyrn2Reverb> reverb;
    bool useSecondEnsemble;
};
} // namespace

// Every rate and block size, including a block larger than announced: finite,
// audible output and not one allocation or lock on the audio path.
TEST (EffectChain, EveryRateAndBlockSizeIsFiniteWithoutAllocating)
{
    // Four rates × four block sizes × two ensembles give 32 separate chains.
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        for (const int blockSize : { 1, 17, announcedBlock, 300 })
        for (const bool secondEnsemble : { false, true })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize << (secondEnsemble ? ", ensemble 2" : ", ensemble 1"));
            // A new chain per case, built before the RealtimeCheck, so construction and prepare
            // allocations are not counted.
            Chain chain (rate, secondEnsemble);
            juce::AudioBuffer<float> block (2, blockSize);
            // One tenth of a second: 4410 samples at 44.1 kHz. Blocks are always full size, so
            // with blocks of 300 the loop runs 15 blocks, covering 4500 samples.
            const int total = (int) (rate * 0.1f);
            double power = 0.0;
            bool finite = true;
            juce::Random random (1);

            lyrntest::RealtimeCheck check;

            for (int start = 0; start < total; start += blockSize)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    // A slow sine plus a little noise, with the phase taken from the absolute
                    // sample index so the signal is the same whatever the block size. The right
                    // channel is the negated left.
                    const float x = 0.5f * std::sin (0.05f * (float) (start + i)) + 0.1f * (random.nextFloat() - 0.5f);
                    block.setSample (0, i, x);
                    block.setSample (1, i, -x);
                }

                chain.process (block);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const float y = block.getSample (c, i);
                        finite = finite && std::isfinite (y);
                        power += (double) y * y;
                    }
            }

            EXPECT_EQ (check.allocations(), 0u);
            EXPECT_EQ (check.locks(), 0u);
            EXPECT_TRUE (finite);
            // Total power above 1 shows the chain produced audible output rather than silence.
            EXPECT_GT (power, 1.0);
        }
    }
}
