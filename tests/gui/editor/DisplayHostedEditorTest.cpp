// The built VST3's editor as a host shows it: the host tool in a process of
// its own, states reached by clicks and host state chunks, the window
// captured from the X server and compared with the committed references.

#include "core/DataFolders.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/LayoutBoxes.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "editor/Lyrn2_PluginFrameComponent.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/EditorStates.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/gui/support/HostedEditor.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/WindowsBuild.h"
#include "tests/support/GeneratedBanks.h"
#include "tests/support/MessagePump.h"
#include "tools/ContentGenerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>


namespace
{
using lyrntest::HostedEditor;
using lyrntest::EditorStates;

/** The centres, in natural coordinates, of buttons found in an editor
    built here from the same code the plug-in runs. */
std::vector<juce::Point<int>> buttonCentres (const std::function<std::vector<juce::Button*> (Lyrn2AudioProcessorEditor&)>& find)
{
    lyrntest::ContainerAssets assets;
    Lyrn2AudioProcessor processor;
    Lyrn2AudioProcessorEditor editor (processor);
    std::vector<juce::Point<int>> centres;

    for (auto* button : find (editor))
        centres.push_back (button != nullptr ? editor.getContainer().getLocalArea (button, button->getLocalBounds()).getCentre()
                                             : juce::Point<int>());

    return centres;
}

std::vector<juce::Point<int>> frameButtonCentre (const juce::String& text)
{
    return buttonCentres ([&] (auto& editor) { return std::vector<juce::Button*> { EditorStates::frameButton (editor, text) }; });
}

/** The clicks that open the patch browser on a panel. */
std::vector<juce::Point<int>> browserClicks (EditorStates::BrowserPanel panel)
{
    return buttonCentres ([&] (auto& editor) { return EditorStates::browserButtons (editor, panel); });
}

/** The data root the host reads: the test's own, with the generated banks
    and factory patches installed, so that the instance starts on its start
    patch as an installed one does (without it, it reports the missing
    patch over the GUI), and the resource container unless the state leaves
    it out. */
void installContent (bool withContainer = true)
{
    if (withContainer)
    {
        const juce::File container (corvane::getGuiAssetContainerFile());
        container.getParentDirectory().createDirectory();
        ASSERT_TRUE (lyrntest::GuiContainer::file().copyFileTo (container));
    }

    lyrntest::GeneratedBanks::install();
    const juce::File factory (corvane::getFactoryPatchesFolder());
    juce::StringArray written;

    if (! factory.isDirectory())
    {
        EXPECT_TRUE (content::ContentGenerator::writeFactoryPatches (factory, written));
    }
}

/** A host state chunk (as JUCE's VST3 hosting writes it) around the plug-in's own state. */
juce::File writeChunk (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement host ("VST3PluginState");
    host.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (host, chunk);
    const auto file = corvane::getDataRoot().getSiblingFile (corvane::getDataRoot().getFileName() + "-state.bin");
    EXPECT_TRUE (file.replaceWithData (chunk.getData(), chunk.getSize()));
    return file;
}

/** Two learned controllers, stored where the plug-in reads its settings. */
juce::File learnTwoMappings()
{
    Lyrn2AudioProcessor processor;
    lyrntest::EditorStates::learnTwoMappings (processor);
    juce::MemoryBlock state;
    processor.getStateInformation (state); // saves the settings file too
    return {};
}

juce::File damagedChunk() { return writeChunk (lyrntest::EditorStates::damagedState()); }

struct State
{
    const char* name;
    bool withContainer; // the banks and factory patches are always installed
    std::function<juce::File()> prepare; // a state chunk to load, or none
    std::vector<juce::Point<int>> clicks;
    std::vector<int> widths;             // of 1040, 1560, 2600
    bool withPatches = false;            // the factory patches in a data root of its own (its paths are drawn)
};

const std::vector<int> allSizes { 1040, 1560, 2600 };

/** A data root of the state's own: what one state installs (the resource
    container above all) is not there for the next. */
struct StateDataRoot
{
    StateDataRoot()
    {
        folder.createDirectory();
        corvane::setDataRoot (folder);
    }

    ~StateDataRoot()
    {
        corvane::setDataRoot (previous);
        folder.deleteRecursively();
    }

    const juce::File previous = corvane::getDataRoot();
    const juce::File folder = previous.getSiblingFile (previous.getFileName() + "-state-" + juce::Uuid().toString());
};

} // namespace

struct DisplayHostedEditor : ::testing::Test
{
    void SetUp() override
    {
        if (! HostedEditor::available())
            GTEST_SKIP() << "needs an X display and the built host tool and VST3";
    }

    void check (const State& state)
    {
        StateDataRoot root;
        std::optional<EditorStates::ScopedPatchRoot> patchRoot;

        if (state.withPatches)
            patchRoot.emplace();

        installContent (state.withContainer);

        const auto chunk = state.prepare ? state.prepare() : juce::File();
        const auto references = lyrntest::ReferenceImages::committed();

        for (int width : state.widths)
        {
            const auto natural = HostedEditor::naturalSize();
            const juce::Point<int> size { width, juce::roundToInt (width * (double) natural.y / natural.x) };
            const auto name = juce::String ("window-") + state.name + "-" + juce::String (width);
            SCOPED_TRACE (name);

            // The reference first: a missing one fails before anything runs.
            if (! lyrntest::ReferenceImages::updating() && ! references.referenceFile (name).existsAsFile())
            {
                ADD_FAILURE() << "no reference " << references.referenceFile (name).getFullPathName()
                              << " (tools/update-gui-references.sh makes it)";
                continue;
            }

            HostedEditor host (corvane::getDataRoot(), size, chunk);
            ASSERT_TRUE (host.open()) << host.problem();

            for (auto point : state.clicks)
                ASSERT_TRUE (host.click (point));

            const auto frame = host.stillFrame();
            ASSERT_TRUE (frame.isValid()) << "the window never held still";
            EXPECT_TRUE (references.matches (frame, name));
        }
    }
};

TEST_F (DisplayHostedEditor, StatesMatchTheirReferences)
{
    const State states[] = {
        { "at-rest", true, {}, {}, allSizes },
        { "missing-resources", false, {}, {}, { 1040 } },
        { "learn-mode", true, learnTwoMappings, frameButtonCentre ("CC"), { 1040 } },
        { "alert", true, damagedChunk, {}, { 1040 } },
        { "notification", true, {}, { EditorStates::boxCentre ("Main.Copy") }, { 1040 } },
        { "patch-browser", true, {}, browserClicks (EditorStates::library), allSizes, true },
        { "save-panel", true, {}, browserClicks (EditorStates::savePanel), { 1040 }, true },
        { "directories-panel", true, {}, browserClicks (EditorStates::directoriesPanel), { 1040 }, true },
        { "bank-browser-b", true, {}, { EditorStates::boxCentre ("BankEdit.SelectorB") }, allSizes },
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE (state.name);
        check (state);
    }
}

// The VST2 wrapper hosts the same editor: at rest it draws what the VST3 does.
TEST_F (DisplayHostedEditor, TheVst2EditorDrawsAsTheVst3One)
{
    if (lyrntest::ReferenceImages::updating())
        GTEST_SKIP() << "compares with the VST3's reference; it never writes one";

    installContent();
    const auto references = lyrntest::ReferenceImages::committed();
    HostedEditor host (corvane::getDataRoot(), { 1040, 701 }, {}, HostedEditor::Format::vst2);
    ASSERT_TRUE (host.open()) << host.problem();

    const auto frame = host.stillFrame();
    ASSERT_TRUE (frame.isValid()) << "the window never held still";
    EXPECT_TRUE (references.matches (frame, "window-at-rest-1040"));
}

// The Windows build's VST3 editor, in its own host tool under wine on this X
// display, draws at rest what the Linux one does, within the tolerance every
// comparison has. Its text draws from the same glyphs (our own typeface
// reader; WindowsBuild.DrawsEveryLetterAsTheLinuxBuild compares each letter),
// so where a Windows reference remains, it is for what still goes through
// the platform (a system face for a character ours lack).
struct DisplayWindowsEditor : DisplayHostedEditor
{
};

TEST_F (DisplayWindowsEditor, AtRestDrawsAsTheLinuxEditor)
{
    if (lyrntest::WindowsBuild::folder() == juce::File())
        GTEST_SKIP() << "LYRN_WINDOWS_BUILD names no Windows build";

    installContent();
    const auto references = lyrntest::ReferenceImages::committedForWindows();
    HostedEditor host (corvane::getDataRoot(), { 1040, 701 }, {}, HostedEditor::Format::windowsVst3);
    ASSERT_TRUE (host.open()) << host.problem();

    const auto frame = host.stillFrame();
    ASSERT_TRUE (frame.isValid()) << "the window never held still";
    EXPECT_TRUE (references.matches (frame, "window-at-rest-1040"));
}

// One control of each kind, driven by the mouse in the hosted window: the
// host hears one gesture around the changes of the control's parameter.
TEST_F (DisplayHostedEditor, ControlsReachTheHost)
{
    installContent();
    HostedEditor host (corvane::getDataRoot(), { 1560, 1052 });
    ASSERT_TRUE (host.open()) << host.problem();
    ASSERT_TRUE (host.stillFrame().isValid()) << "the window never held still"; // the start patch's banks have loaded

    struct Row
    {
        const char* box;
        juce::Point<int> drag; // none: a click
        const char* parameter;
    };
    const Row rows[] = {
        { "Voice.Level", { 0, 120 }, "Layer A Level" }, // down: the start patch has it at its top
        { "Voice.Pan", { 90, 0 }, "Layer A Pan" },
        { "AmpEnvelope.Attack", { 0, -100 }, "Layer A Amp Envelope Attack" },
        { "LFO.Sync", {}, "Layer A LFO Sync" },
        { "Control.MasterTune", { 0, -80 }, "Master Pitch" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.box);
        const auto before = host.output().length();
        auto from = EditorStates::boxCentre (row.box);

        // A vertical slider's thumb rests at its bottom.
        if (juce::String (row.box).startsWith ("AmpEnvelope."))
            from.y += 120;

        ASSERT_TRUE (row.drag.isOrigin() ? host.click (from) : host.drag (from, from + row.drag));

        // The host's lines for this row: "gesture begin <i>", "change <i> <name> <v>"..., "gesture end <i>".
        juce::StringArray lines;
        lyrntest::pumpUntil ([&]
        {
            lines = juce::StringArray::fromLines (host.output().substring (before).trim());
            return lines[lines.size() - 1].startsWith ("gesture end");
        });

        int begins = 0, ends = 0, changes = 0;
        for (const auto& line : lines)
        {
            begins += line.startsWith ("gesture begin") ? 1 : 0;
            ends += line.startsWith ("gesture end") ? 1 : 0;
            if (line.startsWith ("change "))
            {
                ++changes;
                EXPECT_TRUE (line.contains (row.parameter)) << line;
            }
        }

        EXPECT_EQ (begins, 1) << lines.joinIntoString ("\n");
        EXPECT_EQ (ends, 1) << lines.joinIntoString ("\n");
        EXPECT_GE (changes, 1) << lines.joinIntoString ("\n");
    }
}
