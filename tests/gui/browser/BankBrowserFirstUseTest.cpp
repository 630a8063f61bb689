// A new user's first visit to the bank browser, through the whole editor:
// open it from layer B's selector, narrow it down, load a bank, hear (measure)
// the difference, and find the browser at the size it was left at, its
// contents filling it in every editor opened later.

#include "tests/gui/support/EditorFixture.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/GeneratedBanks.h"
#include "tests/support/MessagePump.h"

/** Installs the banks before the fixture's processor scans for them. */
struct BanksInstalledFirst
{
    BanksInstalledFirst() { lyrntest::GeneratedBanks::install(); }
};

namespace
{
/** The RMS of a held middle C over 0.4 s, and the share of its energy above 1 kHz. */
struct NoteMeasure
{
    // rms is taken over every rendered sample. highShare is a fraction from 0 to 1 of the summed
    // bin power.
    double rms = 0.0, highShare = 0.0;
};

// Renders 35 blocks of 512 samples at 44.1 kHz, which is 17920 samples or about 0.406 s. Each
// block is mixed to mono by averaging the two channels. No note-off is ever sent, so middle C is
// held for the whole render. The processor is released afterwards, so each call starts from its
// own prepareToPlay.
NoteMeasure renderNote (Lyrn2AudioProcessor& processor)
{
    constexpr int blockSize = 512, numBlocks = 35;
    processor.prepareToPlay (44100.0, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    std::vector<float> mono;

    for (int b = 0; b < numBlocks; ++b)
    {
        juce::MidiBuffer midi;
        // Only block 0 carries the note-on, at sample 0. Every later block gets an empty
        // MidiBuffer, so the note keeps sounding.
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);

        // Each block starts from silence, so output from the previous block cannot feed into this
        // one.
        block.clear();
        processor.processBlock (block, midi);

        for (int i = 0; i < blockSize; ++i)
            mono.push_back (0.5f * (block.getSample (0, i) + block.getSample (1, i)));
    }

    processor.releaseResources();

    NoteMeasure m;
    double sum = 0.0;
    for (auto s : mono)
        sum += (double) s * s;
    // The mean of the squared samples over all 17920 mono samples, then its square root.
    m.rms = std::sqrt (sum / (double) mono.size());

    // A plain DFT over 4096 samples at every 8th bin is enough to compare spectra.
    constexpr int n = 4096;
    // Uses the last 4096 of the 17920 samples, which is the held part of the note after its onset.
    const auto* x = mono.data() + (mono.size() - n);
    double low = 0.0, high = 0.0;

    // Visits bins k = 1, 9, 17 … 2041, which is 256 bins, and skips DC. A bin's frequency is k ×
    // 44100 / 4096, about 10.77 Hz × k. So k = 89 (about 958 Hz) is the last bin counted as low,
    // and k = 97 (about 1044 Hz) is the first counted as high.
    for (int k = 1; k < n / 2; k += 8)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * k * i / n;
            re += x[i] * std::cos (phase);
            im -= x[i] * std::sin (phase);
        }
        (k * 44100.0 / n > 1000.0 ? high : low) += re * re + im * im;
    }

    // The 1e-30 floor keeps a silent render from dividing by zero; silence then gives a highShare
    // of 0.
    m.highShare = high / juce::jmax (1.0e-30, low + high);
    return m;
}
} // namespace

class BankBrowserFirstUse : private BanksInstalledFirst, public lyrntest::EditorFixture
{
};

TEST_F (BankBrowserFirstUse, PickingABankFromLayerBsSelectorChangesWhatLayerBPlays)
{
    using lyrntest::ListClicks;
    auto& banks = processor->getBankManager();
    // Waits until the scan has put the five generated banks in the library, then pumps once more
    // so the scan's notices are delivered before the baseline render.
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return banks.getLibrary().getNumChildren() == 5; }));
    lyrntest::pumpMessages();
    // The baseline is whatever layer B plays before the browser is used, measured the same way as
    // the later render.
    const auto before = renderNote (*processor);

    auto editor = openEditor();
    auto& gui = guiOf (*editor);
    auto& browser = gui.getBankBrowser();
    lyrntest::pumpMessages();

    auto& selectorB = gui.getMainSection().getBankSelector (1);
    const auto centre = selectorB.getLocalBounds().getCentre().toFloat();
    // A single-click mouseUp at the centre of layer B's selector is what opens the browser. The
    // browser then becomes visible asynchronously, hence the pumpUntil.
    selectorB.mouseUp (ListClicks::event (selectorB, centre, juce::ModifierKeys(), 1));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return browser.isVisible(); }));
    // Selector index 1 is layer B, so the browser must report layer 1.
    EXPECT_EQ (browser.getLayer(), 1);

    // Tag list 0 is the collection column.
    auto& collections = browser.getTagList (0);
    ASSERT_EQ (collections.getRowText (2), "Factory");
    ListClicks::click (collections, 2);

    // The generated library has no pad bank: "strings" narrows it as "pad" would.
    browser.getSearchBar().setText ("strings", true);
    lyrntest::pumpMessages();
    auto& bankList = browser.getBankList();
    ASSERT_EQ (bankList.getNumRowsInTree(), 1);
    EXPECT_EQ (bankList.getDisplayName (0), "Strata Strings");

    ListClicks::click (bankList, 0);
    // The selection changes as soon as the row is clicked. The audio load then runs until the
    // progress bar, shown while loads run, has been removed.
    EXPECT_EQ (banks.getSelectedBank (1)["display-name"].toString(), "Strata Strings");
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return browser.getProgressBar() == nullptr; }));

    const auto after = renderNote (*processor);
    SCOPED_TRACE ("RMS " + juce::String (before.rms) + " -> " + juce::String (after.rms) + ", share above 1 kHz "
                  + juce::String (before.highShare) + " -> " + juce::String (after.highShare));
    EXPECT_GT (after.rms, 0.0);
    // The RMS must change by more than 1% of the larger value. For example, 0.10 → 0.12 differs by
    // 0.02, well above 0.0012. The high-frequency share must also move by more than 0.001.
    EXPECT_GT (std::abs (after.rms - before.rms), 0.01 * juce::jmax (before.rms, after.rms));
    EXPECT_GT (std::abs (after.highShare - before.highShare), 0.001);

    // Resized with the handle, closed and opened again: the same size.
    browser.setBounds (browser.getBounds().withLeft (browser.getRight() - 1100).withHeight (573));
    const auto resized = browser.getBounds();
    // A value of 0 hides the browser. Reopening through the selector must restore the bounds left
    // by the resize, not the natural size.
    settings().setProperty ("BankBrowserVisible", 0, nullptr);
    EXPECT_FALSE (browser.isVisible());
    selectorB.mouseUp (ListClicks::event (selectorB, centre, juce::ModifierKeys(), 1));
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return browser.isVisible(); }));
    EXPECT_EQ (browser.getBounds(), resized);
    // Fails if the fixture's asset source recorded any asset it could not find during the test.
    lyrntest::expectNoMissingAssets (assets);
}

TEST_F (BankBrowserFirstUse, OpeningTheBrowserForALayerColoursOnlyItsOwnEditorsScrollBars)
{
    // A second processor and editor. Only the fixture's editor follows settings(), so the second
    // editor's scroll bars must keep their colours throughout.
    auto secondProcessor = std::make_unique<Lyrn2AudioProcessor>();
    auto first = openEditor();
    auto second = std::make_unique<Lyrn2AudioProcessorEditor> (*secondProcessor);
    lyrntest::pumpMessages();

    // Joins the thumb colours of the bank list, the collection column and tag column 2, so a
    // single string comparison checks all three scroll bars.
    const auto thumb = [] (Lyrn2AudioProcessorEditor& editor)
    {
        auto& gui = guiOf (editor);
        return juce::StringArray { gui.getBankBrowser().getBankList().getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId).toString(),
                                   gui.getBankBrowser().getTagList (0).getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId).toString(),
                                   gui.getBankBrowser().getTagList (2).getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId).toString() }
            .joinIntoString (",");
    };

    const auto secondBefore = thumb (*second);
    // Captured so the end of the test can prove the layer colour was not written to the default
    // look-and-feel.
    const auto shared = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ScrollBar::thumbColourId);
    // A value of 2 opens the browser for layer B and 1 for layer A, giving the property the layer
    // index plus one.
    settings().setProperty ("BankBrowserVisible", 2, nullptr);
    const auto b = juce::Colour (0xffff9497).toString();
    EXPECT_EQ (thumb (*first), b + "," + b + "," + b);
    EXPECT_EQ (thumb (*second), secondBefore);

    settings().setProperty ("BankBrowserVisible", 1, nullptr);
    const auto a = juce::Colour (0xffbceacb).toString();
    EXPECT_EQ (thumb (*first), a + "," + a + "," + a);
    EXPECT_EQ (thumb (*second), secondBefore);
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ScrollBar::thumbColourId), shared);

    // Both editors are destroyed while secondProcessor still exists.
    second.reset();
    first.reset();
}

// The size a resize stored is the size every later editor opens the panel
// at; its contents fill it at the scale of that size.
TEST_F (BankBrowserFirstUse, AStoredSizeOpensFilledByTheContentsInALaterEditor)
{
    // Every stored height is round(width × 756 / 1452). For example, 1000 → 520.66 → 521, 920 →
    // 479 (the minimum size), and 2274 → 1183.97 → 1184.
    const struct
    {
        int width, height;
        // The name of a committed reference image; nullptr skips the image comparison for that
        // size.
        const char* reference;
    } stored[] = {
        { 1452, 756, nullptr },
        { 1000, 521, "bank-browser-1000x521" },
        { 920, 479, nullptr },
        { 2274, 1184, nullptr },
    };

    for (const auto& size : stored)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        // The size is stored and the browser hidden before the editor is opened, so the editor has
        // to read the stored size when it shows the panel.
        user().setProperty ("BankBrowserComponentWidth", size.width, nullptr);
        user().setProperty ("BankBrowserComponentHeight", size.height, nullptr);
        settings().setProperty ("BankBrowserVisible", 0, nullptr);

        auto editor = openEditor();
        auto& browser = guiOf (*editor).getBankBrowser();
        settings().setProperty ("BankBrowserVisible", 1, nullptr);
        lyrntest::pumpMessages();
        ASSERT_TRUE (browser.isVisible());
        ASSERT_EQ (browser.getBounds().getWidth(), size.width);
        ASSERT_EQ (browser.getBounds().getHeight(), size.height);

        // The contents' outer margin is 10 natural pixels on every side.
        const auto scale = (float) size.width / (float) Lyrn2_BankBrowser::naturalWidth;
        const auto& content = browser.getContent();
        // Children of the content keep their unscaled layout bounds, so each one is mapped through
        // the content's transform into panel pixels before it is compared.
        const auto onPanel = [&] (juce::Rectangle<float> r) { return r.transformedBy (content.getTransform()); };
        const auto banks = onPanel (browser.getBankList().getBounds().toFloat());
        const auto buttons = onPanel (browser.getButtonArea());
        EXPECT_NEAR (onPanel (content.getLocalBounds().toFloat()).getWidth(), (float) size.width, 1.0f);
        EXPECT_NEAR (onPanel (content.getLocalBounds().toFloat()).getHeight(), (float) size.height, 1.0f);
        EXPECT_NEAR (banks.getRight(), (float) size.width - 10.0f * scale, 1.0f);
        EXPECT_NEAR (buttons.getBottom(), (float) size.height - 10.0f * scale, 1.0f);
        // The Clear Loaded Bank button must stay horizontally centred at every size.
        EXPECT_NEAR (onPanel (browser.getClearButton().getBounds().toFloat()).getCentreX(), (float) size.width / 2.0f, 1.0f);

        if (size.reference != nullptr)
        {
            // Compares a snapshot of the panel with the committed image of that name.
            EXPECT_TRUE (lyrntest::ReferenceImages::committed().matches (lyrntest::ReferenceImages::snapshot (browser), size.reference));
        }
    }

    lyrntest::expectNoMissingAssets (assets);
}
