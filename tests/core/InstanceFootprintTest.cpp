#include "TestFolders.h"
#include "core/Lyrn2AudioProcessor.h"
#include "engine/Lyrn2Sound.h"
#include "tools/SampleSynth.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using lyrntest::residentBytes;
} // namespace

// One instance with a generated bank (49 stereo notes, as the content generator makes them)
// handed to each layer grows the process by less than 64 MiB beyond the decoded samples.
TEST (Instance, StaysSmallWithAGeneratedBankPerLayer)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory and quarantine count as resident";
#endif
    lyrntest::TempDataRoot dataRoot;
    content::SampleSynth::Settings settings;
    settings.stereo = true;
    std::vector<juce::MemoryBlock> files;

    for (int note = 48; note <= 96; ++note)
        files.push_back (content::SampleSynth::renderNote (settings, note));

    const auto before = residentBytes();
    auto processor = std::make_unique<Lyrn2AudioProcessor>();
    processor->prepareToPlay (48000.0, 512);
    const auto instance = residentBytes() - before;
    double decoded = 0.0;

    for (int layer = 0; layer < 2; ++layer)
    {
        juce::OwnedArray<juce::MemoryBlock> blocks;

        for (auto& f : files)
            blocks.add (new juce::MemoryBlock (f));

        auto& synth = processor->getLayerSynthesiser (layer);
        synth.loadLayerSamples (blocks);

        for (auto* sound : synth.getLayerSounds())
        {
            const auto info = sound->getSampleInfo();
            decoded += (double) info.numChannels * info.length * sizeof (float);
        }
    }

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    const auto grown = residentBytes() - before;
    EXPECT_GT (decoded, 30.0e6);
    EXPECT_LT (grown - decoded, 64.0 * 1024.0 * 1024.0) << "decoded " << decoded / 1048576.0 << " MiB";

    RecordProperty ("InstanceResidentKiB", (int) (instance / 1024.0));
    RecordProperty ("DecodedSamplesKiB", (int) (decoded / 1024.0));
    RecordProperty ("WithBanksResidentKiB", (int) (grown / 1024.0));
}
