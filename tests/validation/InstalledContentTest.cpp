// The sample banks as they are installed (the generator's default loop length,
// not the suite's short loops), played through the instrument.

#include "core/DataFolders.h"
#include "core/Lyrn2AudioProcessor.h"
#include "tests/support/MessagePump.h"
#include "validation/ValidationSupport.h"

#include <gtest/gtest.h>

using namespace lyrn::validation;

namespace
{
/** The installed set, minus the resource container (nothing is drawn here), in
    a data root of its own; the suite's root comes back afterwards. */
struct InstalledContent
{
    InstalledContent()
    {
        content::ContentGenerator::Options options; // as the set-up installs it
        options.resources = false;
        juce::StringArray written;
        generated = content::ContentGenerator::generateAll (root, options, written);
    }

    ~InstalledContent()
    {
        corvane::setDataRoot (suiteRoot);
        root.deleteRecursively();
    }

    const juce::File suiteRoot = corvane::getDataRoot();
    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("lyrn-installed-" + juce::Uuid().toString());
    bool generated = false;
};

/** L + R, as one channel. */
juce::AudioBuffer<float> midOf (const juce::AudioBuffer<float>& stereo)
{
    juce::AudioBuffer<float> mid (1, stereo.getNumSamples());
    mid.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
    mid.addFrom (0, 0, stereo, 1, 0, stereo.getNumSamples());
    return mid;
}
} // namespace

// Note 60 (72 inside) held through the instrument, every parameter at its
// default, with each installed bank alone on layer A and with the start
// patch's two banks together: the power centroid of the partials within 40
// cents of the note (an octave lower for the bass), on the mid channel, is the
// note's own pitch within 1 cent. It is taken over three whole loops once the
// attack is over, where each line a loop repeats at stands apart, so only
// lines that fall on one frequency can move it through their phases. Each
// ensemble's voices used to wobble apart and start at random phases: a bank
// alone played up to 1.7 cents off, the start patch's two together 1.0 flat.
TEST (InstalledContent, HeldNoteCentresOnItsPitch)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    InstalledContent installed;
    ASSERT_TRUE (installed.generated);

    using Bank = content::ContentGenerator::BankSpec;
    struct Case
    {
        juce::String name;
        juce::String cptA;
        const Bank* a;
        juce::String cptB;
        const Bank* b; // null: layer B's key range is shut
    };

    const auto archives = content::ContentGenerator::standardArchives();
    std::vector<Case> cases;

    for (const auto& archive : archives)
        for (const auto& bank : archive.banks)
            cases.push_back ({ bank.displayName, archive.fileStem, &bank, {}, nullptr });

    const auto& library = archives.front();
    cases.push_back ({ "start patch's banks together", library.fileStem, &library.banks[1], library.fileStem, &library.banks[2] });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Lyrn2AudioProcessor processor;
        auto& banks = processor.getBankManager();
        ASSERT_TRUE (banks.selectBank (c.cptA, c.a->folder, 0));
        if (c.b != nullptr)
        {
            ASSERT_TRUE (banks.selectBank (c.cptB, c.b->folder, 1));
        }
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return banks.getNumPendingJobs() == 0; }, 60000));

        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getDefaultValue());
        if (c.b == nullptr)
            processor.getValueTreeState().getParameter ("LayerBHighNote")->setValueNotifyingHost (0.0f);
        render (processor, {}, (int) (0.5 * rate), fixedBlocks (block));

        content::SampleSynth::Settings settings;
        settings.timbre = c.a->timbre;
        const auto layout = content::SampleSynth::getLayout (settings, 72);
        const double loopSeconds = (layout.loopEnd - layout.loopStart) / settings.sampleRate;
        const double exact = c.a->timbre == content::SampleSynth::Timbre::bass ? 261.6255653005986 : 523.2511306011972;

        const int start = (int) (2.5 * rate), length = (int) (3.0 * loopSeconds * rate);
        const auto out = render (processor, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } }, start + length,
                                 fixedBlocks (block));
        ASSERT_GT (out.getMagnitude (start, length), 0.01f);

        const double cents = centsBetween (meanFrequency (midOf (out), start, length, rate, exact, 40.0), exact);
        std::printf ("%-28s %+.3f cents\n", c.name.toRawUTF8(), cents);
        EXPECT_NEAR (cents, 0.0, 1.0);
    }
}
