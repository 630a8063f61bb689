// Typing into the editor as a host embeds it: the built VST3 and VST2 in the
// host tool, a process of its own whose window holds the plug-in's window,
// clicked and typed into with real X mouse and key events. What was typed is
// read where it lands: the parameter change the host hears, the patch file
// written under the typed name.

#include "core/DataFolders.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "editor/Lyrn2_GUI.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/EditorStates.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/gui/support/HostedEditor.h"
#include "tests/support/GeneratedBanks.h"
#include "tests/support/MessagePump.h"
#include "tools/ContentGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using lyrntest::EditorStates;
using lyrntest::HostedEditor;

/** Where the fields and buttons are, in natural coordinates, found in an
    editor built here from the code the plug-in runs. */
struct Places
{
    juce::Point<int> volumeKnob, readOutValue, saveButton, collectionTagField, nameField, savePanelSave;

    Places()
    {
        lyrntest::ContainerAssets assets;
        Lyrn2AudioProcessor processor;
        Lyrn2AudioProcessorEditor editor (processor);
        editor.setSize ((int) editor.getNaturalWidth(), (int) editor.getNaturalHeight());
        auto& container = editor.getContainer();
        const auto centre = [&] (juce::Component& c) { return container.getLocalArea (&c, c.getLocalBounds()).getCentre(); };
        auto& header = container.getFrame().getHeader();

        volumeKnob = EditorStates::boxCentre ("Control.MasterGain");
        saveButton = centre (header.getSaveButton());

        // The value shows right of the parameter's name once a control is touched.
        auto& volume = container.getGUI().getMainSection().controlPanel.gain;
        header.getParameterDisplay().showSliderValue (volume);
        readOutValue = centre (header.getParameterDisplay().getValueLabel());

        EditorStates::openPatchBrowser (editor, EditorStates::savePanel);
        auto& browser = container.getGUI().getPatchBrowser();
        collectionTagField = centre (browser.getSavePanel().addNew[0].bar);
        nameField = centre (browser.getSavePanel().nameField);
        savePanelSave = centre (browser.getBottomBar().saveButton);
    }
};

/** A data root of the test's own, installed as a user's machine is. */
struct InstalledRoot
{
    InstalledRoot()
    {
        folder.createDirectory();
        corvane::setDataRoot (folder);

        const juce::File container (corvane::getGuiAssetContainerFile());
        container.getParentDirectory().createDirectory();
        EXPECT_TRUE (lyrntest::GuiContainer::file().copyFileTo (container));
        lyrntest::GeneratedBanks::install();
        juce::StringArray written;
        EXPECT_TRUE (content::ContentGenerator::writeFactoryPatches (juce::File (corvane::getFactoryPatchesFolder()), written));

        // The read-out holds a touched control's value for its longest time, 5 s.
        Lyrn2AudioProcessor processor;
        processor.getUserSettings()->setProperty ("ParameterDisplayTimerLength", 4, nullptr);
        processor.saveUserSettings();
    }

    ~InstalledRoot()
    {
        corvane::setDataRoot (previous);
        folder.deleteRecursively();
    }

    static juce::File userPatches() { return juce::File (corvane::getUserPatchesFolder()); }

    const juce::File previous = corvane::getDataRoot();
    const juce::File folder = previous.getSiblingFile (previous.getFileName() + "-typing-" + juce::Uuid().toString());
};

/** Whether a part of the window, given in fractions of its size, differs
    between two captures (a caret blinking elsewhere does not count). */
bool partDiffers (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> part)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const auto area = (part * juce::Point<float> ((float) a.getWidth(), (float) a.getHeight())).toNearestInt();
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return true;

    return false;
}

// The header's read-out, and the middle of the browser where its alerts show their panel.
const juce::Rectangle<float> readOutPart { 0.35f, 0.0f, 0.3f, 0.05f }, alertPart { 0.4f, 0.3f, 0.2f, 0.12f };

/** The last value the host heard for the parameter, from its "change <index> <name> <value>" lines; -1 when none. */
float lastChange (const juce::String& output, const juce::String& name)
{
    float value = -1.0f;

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("change ") && line.fromFirstOccurrenceOf (" ", false, false).fromFirstOccurrenceOf (" ", false, false)
                                               .startsWith (name + " "))
            value = line.fromLastOccurrenceOf (" ", false, false).getFloatValue();

    return value;
}
} // namespace

struct DisplayHostedTyping : ::testing::Test
{
    void SetUp() override
    {
        if (! HostedEditor::available())
            GTEST_SKIP() << "needs an X display and the built host tool and plug-ins";
    }

    static void typeIntoFields (HostedEditor::Format format);
};

// Each field is clicked, then typed into, as a user does: the header's
// read-out takes a value (the host hears the parameter change); in the save
// panel a refused tag's alert answers Escape, and the name field takes a name
// that the file chooser proposes and the patch is saved under.
void DisplayHostedTyping::typeIntoFields (HostedEditor::Format format)
{
    const Places places;
    InstalledRoot root;
    HostedEditor host (corvane::getDataRoot(), { 1040, 701 }, {}, format);
    ASSERT_TRUE (host.open()) << host.problem();

    // Touching the knob shows its value in the read-out; a click on the value
    // edits it. Keys go after a still frame: the window has settled what the
    // click did, as a user's first key comes a while after the click.
    const auto resting = host.capture();
    ASSERT_TRUE (resting.isValid());
    ASSERT_TRUE (host.click (places.volumeKnob));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return partDiffers (host.capture(), resting, readOutPart); })) << "no value in the read-out";
    ASSERT_TRUE (host.click (places.readOutValue));
    ASSERT_TRUE (host.stillFrame().isValid());
    ASSERT_TRUE (host.key ("ctrl+a"));
    ASSERT_TRUE (host.type ("-20 dB"));
    ASSERT_TRUE (host.key ("Return"));
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return std::abs (lastChange (host.output(), "Master Volume") - 0.1f) < 1.0e-3f; }))
        << "the typed value never reached the parameter";

    // In the save panel a tag with a comma is refused in an alert over the
    // panel, which blocks the panel until it is answered: Escape answers it.
    ASSERT_TRUE (host.click (places.saveButton));
    ASSERT_TRUE (host.stillFrame().isValid());
    ASSERT_TRUE (host.click (places.collectionTagField));
    ASSERT_TRUE (host.stillFrame().isValid());
    ASSERT_TRUE (host.type ("Bad,Tag"));
    const auto beforeAlert = host.stillFrame();
    ASSERT_TRUE (beforeAlert.isValid());
    ASSERT_TRUE (host.key ("Return"));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return partDiffers (host.capture(), beforeAlert, alertPart); })) << "Return in the tag field showed no alert";
    ASSERT_TRUE (host.key ("Escape"));

    // The name typed next names the patch: Save opens the chooser (not while
    // the alert is still up), which proposes the typed name.
    ASSERT_TRUE (host.click (places.nameField));
    ASSERT_TRUE (host.stillFrame().isValid());
    ASSERT_TRUE (host.key ("ctrl+a"));
    ASSERT_TRUE (host.type ("Typed In Host"));
    ASSERT_TRUE (host.click (places.savePanelSave));

    // Return in the chooser saves.
    const auto folder = InstalledRoot::userPatches();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return host.windowShows ("Save Patch"); })) << "no file chooser: the alert was not answered";
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return host.windowHasFocus ("Save Patch"); })) << "the file chooser never took the keys";
    ASSERT_TRUE (host.key ("Return"));
    const auto saved = folder.getChildFile ("Typed In Host.xml");
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return saved.existsAsFile(); }))
        << "no patch saved under the typed name; the folder holds: " << [&]
           {
               juce::StringArray names;
               for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
                   names.add (f.getFileName());
               return names.joinIntoString (", ");
           }();
}

TEST_F (DisplayHostedTyping, KeysReachTheClickedFieldsOfTheVst3) { typeIntoFields (HostedEditor::Format::vst3); }
TEST_F (DisplayHostedTyping, KeysReachTheClickedFieldsOfTheVst2) { typeIntoFields (HostedEditor::Format::vst2); }
