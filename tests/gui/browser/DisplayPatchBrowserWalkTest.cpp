// The patch browser in a real window, tried as a new user would: save a new
// patch with a tag into User, turn a knob and quick-save it choosing
// "OK & Hide", mark it from the header and unmark it from its row, drag its
// row onto slot 5 through the editor's drag-and-drop container, and see
// program change 4 make it the current patch.

#include "browser/gui/PatchListboxRowComponent.h"
#include "browser/gui/ProgramChangeListRowComponent.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "editor/Lyrn2_GUI.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScriptedFileChooser.h"

struct DisplayPatchBrowserWalk : lyrntest::PatchFixture
{
    void SetUp() override
    {
        if (! lyrntest::DesktopInput::haveDisplay())
            GTEST_SKIP() << "no X display";

        ASSERT_TRUE (userFolder().createDirectory());
        processor->prepareToPlay (48000.0, 256);
        editor = std::make_unique<Lyrn2AudioProcessorEditor> (*processor);
        ASSERT_TRUE (lyrntest::DesktopInput::showAsWindow (*editor));
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();

        editor.reset();
        processor->releaseResources();
    }

    Lyrn2_PatchBrowser& browser()          { return editor->getContainer().getGUI().getPatchBrowser(); }
    Lyrn2_PluginHeaderComponent& header()  { return editor->getContainer().getFrame().getHeader(); }
    Lyrn2_PatchManager& manager()          { return processor->getPatchManager(); }
    KvJuce_UPB_PatchList& patchColumn()    { return browser().getLibraryView().patchList; }
    KvJuce_UPB_Alert* newestAlert()        { return browser().getAlertManager().getNewestAlert(); }

    /** A mouse event at a point of any component of the window, handed to
        the window's peer as the windowing system does: the keys held first,
        then the event with its buttons. */
    void mouse (juce::Component& c, juce::Point<float> local, juce::ModifierKeys mods)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, editor->getLocalPoint (&c, local), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    /** A move onto the point, a press and a release, with these keys held. */
    void click (juce::Component& c, juce::Point<float> local, juce::ModifierKeys keys = {})
    {
        ASSERT_TRUE (c.isShowing()) << c.getName();
        mouse (c, local, keys);
        mouse (c, local, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
        mouse (c, local, keys);
        lyrntest::pumpMessages();
    }

    void click (juce::Component& c, juce::ModifierKeys keys = {}) { click (c, c.getLocalBounds().getCentre().toFloat(), keys); }

    PatchListboxRowComponent* rowOf (const juce::String& name)
    {
        const auto index = patchColumn().indexOfRow (name);
        patchColumn().scrollToEnsureRowIsOnscreen (index);
        patchColumn().updateContent();
        return dynamic_cast<PatchListboxRowComponent*> (patchColumn().getComponentForRowNumber (index));
    }

    static juce::StringArray typesOf (const juce::ValueTree& metadata)
    {
        juce::StringArray tags;
        for (int i = 0; i < 10; ++i)
            tags.add (metadata["types" + juce::String (i)].toString());
        return tags;
    }

    juce::String fileFavourite() { return readPatch (walkFile()).getChildWithName ("metadata")["favourite"].toString(); }
    static juce::File walkFile() { return userFolder().getChildFile ("Walk Pad.xml"); }

    lyrntest::ContainerAssets assets;
    lyrntest::ScriptedFileChooser chooser;
    NativeBrowserFileChooser::ScopedReplacement scripted { chooser };
    // VST 2: the format whose hosts send program changes, with the browser's slots.
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor (juce::AudioProcessor::wrapperType_VST);
    std::unique_ptr<Lyrn2AudioProcessorEditor> editor;
};

TEST_F (DisplayPatchBrowserWalk, SaveQuickSaveMarkUnmarkAndProgramChangeAsANewUserWould)
{
    auto& savePanel = browser().getSavePanel();
    auto& bar = browser().getBottomBar();

    // Save opens the browser on its save panel; a name and a type, then Save.
    click (header().getSaveButton());
    ASSERT_TRUE (savePanel.isShowing());
    savePanel.nameField.setText ("Walk Pad", true);
    auto& types = savePanel.typesPicker;
    int unused = 1;
    while (unused < types.getNumRows() && typesOf (savePanel.state).contains (types.getRows().getChild (unused).getType().toString()))
        ++unused;
    ASSERT_LT (unused, types.getNumRows());
    const auto tag = types.getRows().getChild (unused).getType().toString();
    click (types, types.getRowPosition (unused, true).getCentre().toFloat());
    EXPECT_TRUE (typesOf (savePanel.state).contains (tag));

    click (bar.saveButton);
    ASSERT_EQ (chooser.asked.size(), 1u);
    chooser.answer (walkFile());
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 1; }));
    lyrntest::pumpMessages();
    ASSERT_TRUE (walkFile().existsAsFile());
    EXPECT_EQ (newestAlert(), nullptr) << "the User folder is one of the browser's folders";
    EXPECT_EQ (manager().getCurrentPatchName(), "Walk Pad");
    EXPECT_TRUE (juce::StringArray::fromTokens (readPatch (walkFile()).getChildWithName ("metadata")["types"].toString(), ",", "").contains (tag));
    EXPECT_TRUE (typesOf (manager().getLibraryTree().getChildWithProperty ("name", "Walk Pad")).contains (tag));

    // A knob turned, then the save panel's Save with Ctrl: the question, answered "OK & Hide".
    auto* tune = processor->getValueTreeState().getParameter ("LayerATune");
    tune->setValueNotifyingHost (0.8f);
    const auto beforeQuickSave = walkFile().loadFileAsString();
    click (header().getSaveButton());
    ASSERT_TRUE (savePanel.isShowing());
    click (bar.saveButton, juce::ModifierKeys::ctrlModifier);
    ASSERT_NE (newestAlert(), nullptr);
    ASSERT_EQ (newestAlert()->getButton (1).getButtonText(), "OK & Hide");
    click (newestAlert()->getButton (1));
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_NE (walkFile().loadFileAsString(), beforeQuickSave);
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_FALSE ((bool) manager().getUPBProps()->getChildWithName ("QsConfimationState")["state"]);
    EXPECT_EQ (header().getParameterDisplay().getNameLabel().getText(), "Patch Quick Saved");

    // Marked from the header, unmarked from its row in the list; both hearts agree.
    click (header().getBrowseButton());
    ASSERT_TRUE (patchColumn().isShowing());
    click (header().getFavouriteButton());
    EXPECT_EQ (fileFavourite(), "1");
    ASSERT_NE (rowOf ("Walk Pad"), nullptr);
    EXPECT_TRUE (rowOf ("Walk Pad")->getHeart().getToggleState());

    click (rowOf ("Walk Pad")->getHeart());
    EXPECT_EQ (fileFavourite(), "0");
    EXPECT_FALSE (header().getFavouriteButton().getToggleState());
    EXPECT_FALSE (rowOf ("Walk Pad")->getHeart().getToggleState());

    // Its row dragged onto slot 5 in the program-change view.
    click (bar.progChangeButton);
    auto& slots = browser().getLibraryView().progChangeList;
    ASSERT_TRUE (slots.isShowing());
    slots.scrollToEnsureRowIsOnscreen (4);
    auto* slot5 = dynamic_cast<ProgramChangeListRowComponent*> (slots.getComponentForRowNumber (4));
    auto* source = rowOf ("Walk Pad");
    ASSERT_NE (slot5, nullptr);
    ASSERT_NE (source, nullptr);

    const auto from = source->getLocalBounds().getCentre().toFloat().withX (10.0f);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    mouse (*source, from, {});
    mouse (*source, from, left);
    mouse (*source, from + juce::Point<float> (0.0f, 8.0f), left);
    ASSERT_TRUE (editor->isDragAndDropActive()) << "the row's drag starts in the editor's container";
    const auto to = slot5->getLocalBounds().getCentre().toFloat();
    mouse (*slot5, to, left);
    mouse (*slot5, to, {});
    lyrntest::pumpMessages();
    EXPECT_EQ (newestAlert(), nullptr) << "an empty slot asks nothing";
    EXPECT_EQ (slots.getSlots().getChild (4)["assigned_patch"].toString(), "Walk Pad");

    // Another patch loaded, then program change 4 from the host.
    manager().selectPatchByName ("Init");
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return manager().getCurrentPatchName() == "Init"; }));
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 4), 0);
    processor->processBlock (audio, midi);
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return manager().getCurrentPatchName() == "Walk Pad"; }));
    EXPECT_NEAR (tune->getValue(), 0.8f, 1.0e-4f) << "the quick-saved knob comes back with it";
}
