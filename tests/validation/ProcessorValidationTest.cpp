// The instrument in process, with tone samples in both layers: what a strict
// host hears, measured sample by sample.

#include "tests/support/MessagePump.h"
#include "validation/InstrumentRig.h"
#include "validation/ValidationSupport.h"

#include <gtest/gtest.h>


using namespace lyrn::validation;

// Every unit sets its control values once per 64-sample grid step, whatever
// piece of the step a host block covers, and every event takes effect at its
// own sample: the same phrase gives the same output for every host block size,
// with events on the grid and with events off it and off every block boundary
// (the dither of the layer equalisers, seeded per instance, differs by about
// 1e-7). Events used to take effect where the host's block began, so notes off
// the grid started on different samples for different block sizes.
TEST (ProcessorValidation, OutputDoesNotDependOnTheHostBlockSize)
{
    constexpr double rate = 48000.0;

    for (const auto placement : { Placement::onGrid, Placement::offGrid })
    {
        SCOPED_TRACE (placement == Placement::onGrid ? "events on the grid" : "events off the grid");
        const auto phrase = makePhrase (960, 24000, 20000, placement);
        const int total = phraseEnd (phrase) + 12000;

        InstrumentRig referenceRig (rate, 512);
        const auto reference = render (referenceRig.processor, phrase, total, fixedBlocks (64));
        SampleCheck check;
        check.add (reference);
        ASSERT_TRUE (check.clean());
        ASSERT_GT (check.peak, 0.1f);

        const std::pair<const char*, BlockSizes> cases[] = {
            { "1", fixedBlocks (1) },           { "17", fixedBlocks (17) },
            { "100", fixedBlocks (100) },       { "512", fixedBlocks (512) },
            { "4096 (above the announced 512)", fixedBlocks (4096) },
            { "random 1..700", randomBlocks (700, 11) },
            { "100 with empty blocks between", emptyBlocksBetween (100) },
        };

        for (const auto& [name, sizes] : cases)
        {
            SCOPED_TRACE (name);
            InstrumentRig rig (rate, 512);
            const auto out = render (rig.processor, phrase, total, sizes);
            EXPECT_LT (peakDifference (reference, out), 1.0e-5f);
        }
    }
}

// A fresh instance plays its start patch (the generated banks and the factory
// patch's effects) from the first block after prepareToPlay the same at every
// host block size. The patch's values used to be reached by glides begun at the
// first block: the master gain's and the reverb's step once per host block, so
// the first 70 ms differed by up to -55 dBFS between blocks of 64 and 512.
TEST (ProcessorValidation, StartPatchPlaysTheSameAtAnyBlockSizeFromTheFirstSample)
{
    constexpr double rate = 48000.0;
    const auto phrase = makePhrase (0, 4800, 7200, Placement::offGrid);
    const int total = phraseEnd (phrase) + 9600;

    auto play = [&] (const BlockSizes& sizes)
    {
        Lyrn2AudioProcessor processor;
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return processor.getBankManager().getNumPendingJobs() == 0; }, 120000));
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
        return render (processor, phrase, total, sizes);
    };

    const auto reference = play (fixedBlocks (64));
    SampleCheck check;
    check.add (reference, 0, 4800);
    ASSERT_TRUE (check.clean());
    ASSERT_GT (check.peak, 0.01f); // the start patch's banks sound from the first chord

    const std::pair<const char*, BlockSizes> cases[] = {
        { "1", fixedBlocks (1) },     { "17", fixedBlocks (17) },           { "512", fixedBlocks (512) },
        { "4096 (above the announced 512)", fixedBlocks (4096) },          { "random 1..700", randomBlocks (700, 3) },
    };

    for (const auto& [name, sizes] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_LT (peakDifference (reference, play (sizes)), 1.0e-5f);
    }
}

// The reverb at its longest (decay, size and predelay at their maximum, fully
// wet) rings out to below -90 dBFS, and nothing on the way is NaN, infinite or
// denormal. Its feedback makes the tail fall by about 0.5 dB per second at
// these settings, from about -2 dBFS, so it takes about 180 s; the level must
// keep falling until it is below -90 dBFS and stay there.
TEST (ProcessorValidation, LongestReverbTailFallsBelowMinus90Decibels)
{
    constexpr double rate = 44100.0;
    InstrumentRig rig (rate, 4096);

    for (const auto& [id, value] : { std::pair<const char*, float> { "ReverbMix", 1.0f }, { "ReverbDecay", 1.0f },
                                     { "ReverbSize", 1.0f }, { "ReverbPredelay", 1.0f }, { "ReverbDamping", 0.0f } })
        rig.set (id, value);

    rig.settle();

    Phrase chord;
    const int second = (int) rate;

    for (int note : { 48, 55, 64, 72 })
    {
        chord.push_back ({ 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) 127) });
        chord.push_back ({ second / 2, juce::MidiMessage::noteOff (1, note) });
    }

    // Second by second after the note-off; the predelay holds the tail back for the first.
    SampleCheck whole;
    whole.add (render (rig.processor, chord, 2 * second, fixedBlocks (4096)));
    EXPECT_GT (whole.peak, 0.1f);

    std::vector<float> levels { 0.0f, 0.0f }; // dBFS of each second's peak, from second 2 on
    int silentAfter = -1;

    for (int s = 2; s <= 200 && silentAfter < 0; ++s)
    {
        const auto out = render (rig.processor, {}, second, fixedBlocks (4096));
        whole.add (out);
        SampleCheck window;
        window.add (out);
        levels.push_back (decibels (window.peak));

        if (levels.back() < -90.0f)
            silentAfter = s;
    }

    ASSERT_GT (silentAfter, 0) << "still " << levels.back() << " dBFS after 200 s";
    EXPECT_LT (silentAfter, 190);

    // Falling all the way (the modes beat, so in steps of 40 s).
    for (int s = 10; s + 40 < silentAfter; s += 40)
        EXPECT_LT (levels[(size_t) s + 40], levels[(size_t) s] - 10.0f) << "from " << s << " s";

    // And staying down.
    render (rig.processor, {}, 15 * second, fixedBlocks (4096));
    SampleCheck after;
    after.add (render (rig.processor, {}, 5 * second, fixedBlocks (4096)));
    EXPECT_LT (decibels (after.peak), -90.0f);
    EXPECT_TRUE (whole.clean() && after.clean()) << whole.nonFinite << " non-finite, " << whole.denormal << " denormal";
    std::printf ("longest reverb: below -90 dBFS %d s after the note-off\n", silentAfter);
}
