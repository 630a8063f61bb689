// The instrument's keyboard: its range and key width, the key images it draws,
// and that a click on it is heard through the processor.

#include "core/CompressedValueTree.h"
#include "tests/TestFolders.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/gui/support/EditorFixture.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/MessagePump.h"
#include "tools/ContentGenerator.h"

namespace
{
using ImageKeyboard = lyrntest::EditorFixture;

// A point low on a white key, below the black keys.
juce::Point<int> lowOnKey (Lyrn2_Image_Keyboard& keyboard, int note)
{
    // The float centre and the bottom-minus-60 height are truncated to whole pixels, because image
    // pixels are read at integer positions.
    const auto key = keyboard.getRectangleForKey (note);
    return { (int) key.getCentreX(), (int) (key.getBottom() - 60.0f) };
}
} // namespace

TEST_F (ImageKeyboard, CoversTheInstrumentsRangeAndDrawsOnlyTheHeldKeyDown)
{
    auto editor = openEditor();
    auto& keyboard = guiOf (*editor).getKeyboard();

    // Notes 48 to 96 span four octaves plus a top C, which is 4 × 7 + 1 = 29 white keys across
    // 1724 px, so each key is about 59.45 px wide.
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 1724.0f / 29.0f);
    EXPECT_EQ (keyboard.getRangeStart(), 48);
    EXPECT_EQ (keyboard.getRangeEnd(), 96);
    // The first key starts at 0 and the last key ends at 1724, so the range fills the keyboard's
    // width with no margin on either side.
    EXPECT_NEAR (keyboard.getRectangleForKey (48).getX(), 0.0f, 0.01f);
    EXPECT_NEAR (keyboard.getRectangleForKey (96).getRight(), 1724.0f, 0.01f);
    EXPECT_FALSE (keyboard.getWantsKeyboardFocus());

    // Note 60 is held through the processor's keyboard state before the snapshot. D (62) is a
    // white key that is not held, so its pixel serves as the colour of a key at rest.
    processor->getKeyboardState().noteOn (1, 60, 1.0f);
    const auto image = lyrntest::ReferenceImages::snapshot (keyboard);
    const auto up = image.getPixelAt (lowOnKey (keyboard, 62).x, lowOnKey (keyboard, 62).y);
    const auto down = image.getPixelAt (lowOnKey (keyboard, 60).x, lowOnKey (keyboard, 60).y);
    // The held key must be more than 0.04 darker. The display strings print both colours when the
    // check fails.
    EXPECT_LT (down.getBrightness(), up.getBrightness() - 0.04f) << down.toDisplayString (true) << " " << up.toDisplayString (true);

    // Every other white key in the range must give exactly the resting pixel, so the held key is
    // the only one drawn down. Black keys are skipped because the sample point is chosen for white
    // keys.
    for (int note = 48; note <= 96; ++note)
    {
        if (juce::MidiMessage::isMidiNoteBlack (note) || note == 60)
            continue;

        SCOPED_TRACE (note);
        const auto p = lowOnKey (keyboard, note);
        EXPECT_EQ (image.getPixelAt (p.x, p.y), up);
    }

    processor->getKeyboardState().noteOff (1, 60, 0.0f);
    lyrntest::expectNoMissingAssets (assets);
}

// Banks of short samples, and the factory patches
// that select them, in the test's own data root.
struct DisplayHeardKeyboard : ::testing::Test
{
    // The constructor body runs after all members are built, so the temporary data root already
    // exists when the archives, the catalogue and the patches are written into it.
    DisplayHeardKeyboard()
    {
        content::ContentGenerator::Options options;
        // Loops of 0.02 s keep the generated banks small. The test only needs a note that sounds.
        options.loopSeconds = 0.02;
        options.resources = false;
        const auto archives = content::ContentGenerator::standardArchives();

        for (auto& a : archives)
            content::ContentGenerator::writeBankArchive (a, root.libraryFolder().getChildFile (a.fileStem + ".cpt2"), options);

        // The catalogue is made from the same archive list that was just written, so every bank it
        // names exists on disk.
        corvane::saveCompressedValueTree (content::ContentGenerator::makeCatalogue (archives), corvane::getBankCatalogueFile());
        juce::StringArray written;
        content::ContentGenerator::writeFactoryPatches (juce::File (corvane::getFactoryPatchesFolder()), written);
    }

    // This member is declared first, so it is built before the asset source and destroyed after
    // it.
    lyrntest::TempDataRoot root;
    GuiAssetSource assets { lyrntest::GuiContainer::file().getFullPathName() };
    GuiAssetSource::ScopedInstance scopedAssets { assets };
};

namespace
{
float rmsOfNextBlocks (Lyrn2AudioProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double sum = 0.0;

    for (int i = 0; i < blocks; ++i)
    {
        // The buffer is cleared before each block so the processor renders into silence and the
        // previous block's output is not measured again.
        buffer.clear();
        p.processBlock (buffer, midi);
        // The MIDI buffer is emptied after each block so nothing left in it is fed into the next
        // one.
        midi.clear();
        sum += buffer.getRMSLevel (0, 0, 512) * buffer.getRMSLevel (0, 0, 512);
    }

    return (float) std::sqrt (sum / blocks);
}
} // namespace

// In a window: the mouse reaches the key as the windowing system brings it.
TEST_F (DisplayHeardKeyboard, AClickOnKey60IsHeardThroughTheProcessor)
{
    if (! lyrntest::DesktopInput::haveDisplay())
        GTEST_SKIP() << "no X display";

    Lyrn2AudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // The wait lasts until no bank job is pending and layer 0 has a valid bank, so that the note
    // has samples to play.
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return processor.getBankManager().getNumPendingJobs() == 0
                                                   && processor.getBankManager().getSelectedBank (0).isValid(); }));
    lyrntest::pumpMessages();

    Lyrn2AudioProcessorEditor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& keyboard = editor.getContainer().getGUI().getKeyboard();
    // The centre of key 60 is taken at y 350 in keyboard space and converted into the editor's
    // coordinates, because the press is sent to the editor window.
    const auto key = editor.getLocalPoint (&keyboard, keyboard.getRectangleForKey (60).getCentre().withY (350.0f));
    const auto silent = rmsOfNextBlocks (processor, 4);

    lyrntest::DesktopInput::press (editor, key, true);
    // Eight blocks are rendered while the key is held, before the release.
    const auto played = rmsOfNextBlocks (processor, 8);
    lyrntest::DesktopInput::press (editor, key, false);
    editor.removeFromDesktop();

    EXPECT_LT (silent, 1.0e-4f);
    EXPECT_GT (played, 1.0e-3f) << "silent " << silent;
}
