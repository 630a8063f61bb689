// The editor opened and closed on one instance, as a host does, in every
// state a user can leave it in. After each close every tree, list and
// parameter an editor watched is changed: a listener left behind is a
// use-after-free under AddressSanitizer, and the project's own listener lists
// end as long as they began. LYRN_EDITOR_CYCLES sets the number of cycles (10
// unless set; 50 for a long run by hand).

#include "browser/KvJuce_AlertWithThread.h"
#include "browser/gui/PatchListboxRowComponent.h"
#include "core/GuiAssetSource.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "editor/Lyrn2_GUI.h"
#include "editor/Lyrn2_Main_Section.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"

#include <map>
#include <string>

/** The sizes of the listener lists an editor joins while it is open. */
struct ListenerCountTestAccess
{
    static std::map<std::string, int> of (Lyrn2AudioProcessor& processor)
    {
        KvJuce_UniversalPatchManager& patches = processor.getPatchManager();
        auto& banks = processor.getBankManager();
        corvane::MidiKeyboardState& keyboard = processor.getKeyboardState();
        const std::lock_guard<std::mutex> bankListeners (banks.listenerLock);

        return {
            { "error channel", patches.errors.listeners.size() },
            { "patch manager", patches.listeners.size() },
            { "patch library", patches.getLibrary().listeners.size() },
            { "bank manager", banks.listeners.size() },
            { "keyboard", keyboard.listeners.size() },
            { "audition keyboard", patches.auditionKeyboardState.listeners.size() },
        };
    }
};

namespace
{
/** A busy task that runs until it is asked to stop, its alert over the GUI. */
struct EndlessTask : KvJuce_AlertWithThread
{
    using KvJuce_AlertWithThread::KvJuce_AlertWithThread;

    Work prepareWork() override
    {
        return [] (KvJuce_TaskRun& run)
        {
            while (! run.threadShouldExit())
                juce::Thread::sleep (20);
        };
    }
};

/** Every property of the tree and of its descendants announced again, and a
    child added and removed: what each listener of it hears. */
void announceAll (juce::ValueTree tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        tree.sendPropertyChangeMessage (tree.getPropertyName (i));

    for (auto child : tree)
        announceAll (child);
}

void addAndRemoveChild (juce::ValueTree tree)
{
    juce::ValueTree probe ("LifetimeProbe");
    tree.appendChild (probe, nullptr);
    tree.removeChild (probe, nullptr);
}

juce::ComboBox* firstComboBoxIn (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* list = dynamic_cast<juce::ComboBox*> (child))
            return list;

        if (auto* found = firstComboBoxIn (*child))
            return found;
    }

    return nullptr;
}

int modalComponents()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

int cyclesToRun()
{
    const auto set = juce::SystemStats::getEnvironmentVariable ("LYRN_EDITOR_CYCLES", {}).getIntValue();
    return set > 0 ? set : 10;
}
} // namespace

struct DisplayEditorLifetime : lyrntest::PatchFixture
{
    void SetUp() override
    {
        if (! lyrntest::DesktopInput::haveDisplay())
            GTEST_SKIP() << "no X display";

        // The host's window the editor sits in; it outlives every editor.
        hostWindow.setSize (1040, 701);
        hostWindow.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        hostWindow.setVisible (true);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        lyrntest::pumpMessages();
    }

    std::unique_ptr<Lyrn2AudioProcessorEditor> openEditor()
    {
        auto editor = std::make_unique<Lyrn2AudioProcessorEditor> (*processor);
        hostWindow.addAndMakeVisible (*editor);
        hostWindow.setSize (editor->getWidth(), editor->getHeight());
        return editor;
    }

    /** A mouse button pressed or released in the host's window. */
    void mouseButton (bool down) { lyrntest::DesktopInput::press (hostWindow, { 20.0f, 20.0f }, down); }

    /** After a close: everything an editor listens to changes once. */
    void changeEverythingWatched()
    {
        auto& patches = processor->getPatchManager();
        auto& banks = processor->getBankManager();

        const juce::ValueTree trees[] = {
            *processor->getUserSettings(),
            processor->getPerInstanceSettings(),
            processor->getValueTreeState().state,
            processor->getMidiCCManager().getMappings(),
            patches.getCurrentPatch(),
            patches.getCurrentMetadata(),
            patches.getLibraryTree(),
            *patches.getGuiProperties(),
            *patches.getUPBProps(),
            banks.getLibrary(),
            banks.getBrowseList(),
            banks.getSelectionTree(),
        };

        for (auto& tree : trees)
        {
            announceAll (tree);
            addAndRemoveChild (tree);
        }

        for (auto* parameter : processor->getParameters())
        {
            const auto value = parameter->getValue();
            parameter->setValueNotifyingHost (value < 0.5f ? 1.0f : 0.0f);
            parameter->setValueNotifyingHost (value);
        }

        processor->getKeyboardState().noteOn (1, 60, 1.0f);
        processor->getKeyboardState().noteOff (1, 60, 0.0f);
        patches.getAuditionKeyboardState().noteOn (1, 62, 1.0f);
        patches.getAuditionKeyboardState().allNotesOff();

        const auto patchFiles = factoryFolder().findChildFiles (juce::File::findFiles, true);
        EXPECT_FALSE (patchFiles.isEmpty());

        if (! patchFiles.isEmpty())
            patches.loadPatchFile (patchFiles.getFirst().getFullPathName());

        banks.stepBank (0, 1);
        auto& errors = patches.getErrorChannel();
        errors.report ("Reported with no editor open.");

        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return banks.getNumPendingJobs() == 0; }));
        lyrntest::pumpMessages();

        // Kept for the next editor; taken here so that it opens at rest.
        EXPECT_TRUE (errors.getMessages().contains ("Reported with no editor open."));
        errors.clear();
    }

    GuiAssetSource assets { lyrntest::GuiContainer::file().getFullPathName() };
    GuiAssetSource::ScopedInstance scopedAssets { assets };
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    juce::Component hostWindow;
};

TEST_F (DisplayEditorLifetime, EveryStateClosesCleanly)
{
    using Editor = Lyrn2AudioProcessorEditor;
    std::unique_ptr<EndlessTask> task;
    bool buttonHeld = false;

    struct Row
    {
        const char* state;
        std::function<void (Editor&)> reach;
    };

    const auto openBrowser = [&] (Editor& editor) -> auto&
    {
        processor->getPerInstanceSettings().setProperty ("isBrowserVisible", true, nullptr);
        auto& browser = editor.getContainer().getGUI().getPatchBrowser();
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return browser.isShowing(); }));
        return browser;
    };

    const auto menuIsUp = [] { return modalComponents() > 0; };

    const Row rows[] = {
        { "at rest", [] (Editor&) {} },
        { "patch browser open, its sort menu up",
          [&] (Editor& editor)
          {
              openBrowser (editor).getLibraryView().sortButton.triggerClick();
              EXPECT_TRUE (lyrntest::pumpUntil (menuIsUp));
          } },
        { "save panel open",
          [&] (Editor& editor)
          {
              auto& browser = openBrowser (editor);
              browser.showSaveMenu();
              EXPECT_TRUE (lyrntest::pumpUntil ([&] { return browser.getSavePanel().isShowing(); }));
          } },
        { "directories panel open",
          [&] (Editor& editor)
          {
              auto& browser = openBrowser (editor);
              browser.openDirectoriesPanel();
              EXPECT_TRUE (lyrntest::pumpUntil ([&] { return browser.getDirectoriesPanel().isShowing(); }));
          } },
        { "bank browser open on B",
          [&] (Editor& editor)
          {
              processor->getPerInstanceSettings().setProperty ("BankBrowserVisible", 2, nullptr);
              EXPECT_TRUE (lyrntest::pumpUntil ([&] { return editor.getContainer().getGUI().getBankBrowser().isShowing(); }));
          } },
        { "error alert up",
          [&] (Editor& editor)
          {
              processor->getPatchManager().getErrorChannel().report ("Reported while the editor is open.");
              EXPECT_TRUE (lyrntest::pumpUntil ([&] { return editor.getContainer().getGUI().getAlertManager().getNewestAlert() != nullptr; }));
          } },
        { "busy task running",
          [&] (Editor& editor)
          {
              task = std::make_unique<EndlessTask> ("Busy", &editor.getContainer().getGUI().getAlertManager());
              task->launchThread();
              EXPECT_TRUE (lyrntest::pumpUntil ([&] { return task->isAlertShowing() && task->isWorkRunning(); }));
          } },
        { "a control's menu open",
          [&] (Editor& editor)
          {
              auto& preset = editor.getContainer().getGUI().getMainSection().reverbPanel.preset;
              preset.mouseDown (lyrntest::mouseEvent (preset, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
              EXPECT_TRUE (lyrntest::pumpUntil (menuIsUp));
          } },
        { "settings window open, a list dropped down",
          [&] (Editor& editor)
          {
              editor.getContainer().showSettingsWindow();
              auto* window = editor.getContainer().getSettingsWindow();
              ASSERT_TRUE (window != nullptr);
              EXPECT_TRUE (lyrntest::pumpUntil ([&] { return window->isShowing(); }));

              auto* list = firstComboBoxIn (*window);
              ASSERT_TRUE (list != nullptr);
              list->showPopup();
              EXPECT_TRUE (lyrntest::pumpUntil (menuIsUp));
          } },
        { "drag in progress",
          [&] (Editor& editor)
          {
              mouseButton (true);
              buttonHeld = true;
              auto& source = editor.getContainer().getGUI().getMainSection().reverbPanel;
              PatchListboxRowComponent::startRowDrag (source, "patch", "Dragged");
              EXPECT_TRUE (editor.isDragAndDropActive());
          } },
    };

    const auto cycles = cyclesToRun();
    const auto listenersBefore = ListenerCountTestAccess::of (*processor);

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        const auto& row = rows[(size_t) cycle % std::size (rows)];
        SCOPED_TRACE (juce::String (row.state) + ", cycle " + juce::String (cycle + 1));

        // Each state from an editor that opens at rest.
        processor->getPerInstanceSettings().setProperty ("isBrowserVisible", false, nullptr);
        processor->getPerInstanceSettings().setProperty ("BankBrowserVisible", 0, nullptr);

        if (auto browserProperties = processor->getPatchManager().getGuiProperties())
        {
            browserProperties->setProperty ("saveMenuVisible", false, nullptr);
            browserProperties->setProperty ("addCollectionVisible", false, nullptr);
        }

        auto editor = openEditor();
        lyrntest::pumpMessages();
        ASSERT_EQ (modalComponents(), 0);
        // A menu shown while JUCE thinks the process is in the background
        // closes at once; the window manager hands the focus over late under
        // load, and back from a window that closed.
        ASSERT_TRUE (lyrntest::DesktopInput::focus (hostWindow));
        row.reach (*editor);

        // The lists are the ones an editor joins: open, it is on them.
        if (cycle == 0)
        {
            EXPECT_NE (ListenerCountTestAccess::of (*processor), listenersBefore);
        }

        editor.reset();

        // Its menus and alerts close with it, before any message: a menu left
        // up would run its items' actions on panels that are gone.
        EXPECT_EQ (modalComponents(), 0);

        if (buttonHeld)
            mouseButton (false);

        buttonHeld = false;
        changeEverythingWatched();
        task.reset();

        EXPECT_EQ (modalComponents(), 0);
        EXPECT_EQ (ListenerCountTestAccess::of (*processor), listenersBefore);
    }
}
