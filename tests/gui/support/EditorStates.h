#pragma once

#include "core/DataFolders.h"
#include "core/GuiAssetSource.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/LayoutBoxes.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "editor/Lyrn2_GUI.h"
#include "editor/Lyrn2_PluginFrameComponent.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/support/GeneratedBanks.h"
#include "tests/support/MessagePump.h"
#include "tools/ContentGenerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lyrntest
{
/** How the editor tests reach the states they look at, shared by the
    in-process snapshots and the hosted window: what a user or a host would
    have done before. */
struct EditorStates
{
    /** A state chunk of ours whose text does not read: the instance reports
        it, and the next editor shows the report in an alert. */
    static juce::MemoryBlock damagedState()
    {
        const char text[] = "<STATE><PerInstanceSettings";
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356); // "VC2!", then the text's length with its 0
        out.writeInt ((int) sizeof (text));
        out.write (text, sizeof (text));
        return out.getMemoryBlock();
    }

    /** Learns two controllers, as a user does with the learn target set. */
    static void learnTwoMappings (Lyrn2AudioProcessor& processor)
    {
        auto& cc = processor.getMidiCCManager();

        for (auto [id, controller] : { std::pair { "MasterGain", 7 }, std::pair { "MasterTune", 21 } })
        {
            cc.setLearnTarget (id);
            cc.learnController (controller);
        }

        EXPECT_EQ (cc.getControllerFor ("MasterGain"), 7);
        EXPECT_EQ (cc.getControllerFor ("MasterTune"), 21);
    }

    /** A press where a point of the editor's natural size lands, on the
        component the mouse would hit there, moved by `by` (editor pixels) in
        a few steps and released: a click when `by` is zero. */
    static void clickAt (Lyrn2AudioProcessorEditor& editor, juce::Point<int> natural, juce::Point<float> by = {})
    {
        const auto p = natural.toFloat().transformedBy (editor.getScaleTransform()).roundToInt();
        auto* target = editor.getComponentAt (p);
        ASSERT_NE (target, nullptr);
        const auto from = target->getLocalPoint (&editor, p).toFloat();
        const auto now = juce::Time::getCurrentTime();
        const auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     target, target, now, from, now, 1, at != from);
        };
        target->mouseDown (event (from, juce::ModifierKeys::leftButtonModifier));

        if (! by.isOrigin())
            for (int step = 1; step <= 4; ++step)
                target->mouseDrag (event (from + by * (step / 4.0f), juce::ModifierKeys::leftButtonModifier));

        target->mouseUp (event (from + by, {}));
    }

    /** A data root of its own, set while it lives, holding the generated
        factory patches (the banks and the container are for the caller to
        install). The directories panel shows the folders' paths cut short at
        the end: a long fixed start makes every run draw the same text, and
        the last part keeps runs apart. */
    struct ScopedPatchRoot
    {
        ScopedPatchRoot()
        {
            corvane::setDataRoot (folder);
            juce::StringArray written;
            EXPECT_TRUE (content::ContentGenerator::writeFactoryPatches (juce::File (corvane::getFactoryPatchesFolder()), written));
        }

        ~ScopedPatchRoot()
        {
            corvane::setDataRoot (previous);
            folder.deleteRecursively();

            // The fixed folders once no other run uses them.
            for (auto f = folder.getParentDirectory(); f != fixedStart().getParentDirectory(); f = f.getParentDirectory())
                f.deleteFile();
        }

        static juce::File fixedStart()
        {
            return juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getChildFile ("lyrn-editor-states-a-data-root-whose-long-fixed-name-fills-the-directories-panel");
        }

        const juce::File previous = corvane::getDataRoot();
        const juce::File folder = fixedStart().getChildFile ("so-that-what-differs-between-runs-is-cut-off-at-the-end-of-each-row-"
                                                             "even-where-the-text-is-drawn-smaller-to-fit-more-of-it-into-its-box")
                                      .getChildFile (juce::Uuid().toString());
    };

    /** The patch browser's three panels, and the buttons a user presses for each. */
    enum BrowserPanel { library, savePanel, directoriesPanel };

    static std::vector<juce::Button*> browserButtons (Lyrn2AudioProcessorEditor& editor, BrowserPanel panel)
    {
        auto& header = editor.getContainer().getFrame().getHeader();

        switch (panel)
        {
            case savePanel:        return { &header.getSaveButton() };
            case directoriesPanel: return { &header.getBrowseButton(),
                                            &editor.getContainer().getGUI().getPatchBrowser().getLibraryView().folderButton };
            case library:          break;
        }

        return { &header.getBrowseButton() };
    }

    /** Opens the patch browser on a panel with its buttons' clicks and waits
        until the panel is up (the library view: with its patches listed). */
    static void openPatchBrowser (Lyrn2AudioProcessorEditor& editor, BrowserPanel panel)
    {
        auto& browser = editor.getContainer().getGUI().getPatchBrowser();

        for (auto* button : browserButtons (editor, panel))
        {
            button->triggerClick();
            pumpUntil ([&] { return browser.isVisible(); });
        }

        const auto shown = [&]
        {
            switch (panel)
            {
                case savePanel:        return browser.getSavePanel().isVisible();
                case directoriesPanel: return browser.getDirectoriesPanel().isVisible();
                case library:          break;
            }

            auto& view = browser.getLibraryView();
            return view.isVisible() && view.patchList.getNumRowsInTree() > 0;
        };
        EXPECT_TRUE (pumpUntil (shown)) << "the browser did not open on its panel";
    }

    /** A box of the layout table's centre in the editor's natural coordinates
        (the instrument GUI sits below the header). */
    static juce::Point<int> boxCentre (std::string_view name)
    {
        for (const auto& b : LayoutBoxes::boxes)
            if (name == b.name)
                return { b.x + b.w / 2, Lyrn2_PluginFrameComponent::headerHeight + b.y + b.h / 2 };

        ADD_FAILURE() << "no box " << name;
        return {};
    }

    /** A button of the editor's frame (header or footer) by its text. */
    static juce::Button* frameButton (Lyrn2AudioProcessorEditor& editor, const juce::String& text)
    {
        std::function<juce::Button* (juce::Component&)> find = [&] (juce::Component& parent) -> juce::Button*
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                    return button;

                if (auto* inner = find (*child))
                    return inner;
            }

            return nullptr;
        };

        auto* button = find (editor.getContainer().getFrame());
        EXPECT_NE (button, nullptr) << "no frame button " << text;
        return button;
    }
    /** One state of the editor: what happened before it opened and what the
        user did in it. */
    struct State
    {
        const char* name;
        bool withContainer;
        std::function<void (Lyrn2AudioProcessor&)> before;       // what happened before the editor opened
        std::function<void (Lyrn2AudioProcessorEditor&)> after; // what the user did in it
        bool withPatches = false;                                // the generated factory patches installed
    };

    static std::vector<State> states()
    {
        return {
            { "at-rest", true, {}, {} },
            { "missing-resources", false, {}, {} },
            { "learn-mode", true, learnTwoMappings,
              [] (Lyrn2AudioProcessorEditor& editor)
              {
                  if (auto* cc = frameButton (editor, "CC"))
                      cc->triggerClick();
              } },
            { "bank-browser-b", true, {},
              [] (Lyrn2AudioProcessorEditor& editor) { clickAt (editor, boxCentre ("BankEdit.SelectorB")); } },
            { "patch-browser", true, {}, [] (Lyrn2AudioProcessorEditor& editor) { openPatchBrowser (editor, library); }, true },
            { "save-panel", true, {}, [] (Lyrn2AudioProcessorEditor& editor) { openPatchBrowser (editor, savePanel); }, true },
            { "directories-panel", true, {}, [] (Lyrn2AudioProcessorEditor& editor) { openPatchBrowser (editor, directoriesPanel); }, true },
            { "notification", true, {},
              [] (Lyrn2AudioProcessorEditor& editor)
              {
                  editor.getContainer().getGUI().getMainSection().copyButton.triggerClick();
                  auto& alerts = editor.getContainer().getGUI().getAlertManager();
                  const auto slidIn = [&]
                  {
                      const auto& panels = alerts.getPanels();
                      return panels.size() == 1 && panels.front()->getBounds() == alerts.getNotificationArea();
                  };
                  EXPECT_TRUE (pumpUntil (slidIn)) << "no notification in the corner";
              } },
            { "alert", true,
              [] (Lyrn2AudioProcessor& processor)
              {
                  const auto chunk = damagedState();
                  processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
              },
              [] (Lyrn2AudioProcessorEditor& editor)
              {
                  // Reported before the editor opened, shown over the whole GUI once it has its size.
                  auto* alert = editor.getContainer().getGUI().getAlertManager().getNewestAlert();
                  ASSERT_NE (alert, nullptr);
                  pumpUntil ([&] { return alert->isVisible(); });
                  EXPECT_TRUE (alert->isVisible());
                  EXPECT_GT (alert->getWidth(), editor.getContainer().getGUI().getWidth() / 2);
                  EXPECT_GT (alert->getHeight(), editor.getContainer().getGUI().getHeight() / 2);
              } },
        };
    }

    /** An editor in one of the states at its first size, as a host shows it,
        held still: the banks the state's patch asked for have loaded and the
        spinner has gone. */
    struct Opened
    {
        explicit Opened (const State& state)
        {
            if (state.withPatches)
                patchRoot.emplace();

            GeneratedBanks::install(); // else the missing banks are reported in an alert
            assets = std::make_unique<GuiAssetSource> (state.withContainer ? GuiContainer::file().getFullPathName() : juce::String());
            scopedAssets = std::make_unique<GuiAssetSource::ScopedInstance> (*assets);
            processor = std::make_unique<Lyrn2AudioProcessor>();

            // Without the factory patches the instance reports its missing start
            // patch (its own test's subject); these states are drawn without it.
            if (! state.withPatches)
                processor->getPatchManager().getErrorChannel().clear();

            if (state.before)
                state.before (*processor);

            editor = std::make_unique<Lyrn2AudioProcessorEditor> (*processor);
            editor->setVisible (true); // as a host shows it: the mouse finds only visible components

            if (state.after)
                state.after (*editor);

            auto& header = editor->getContainer().getFrame().getHeader();
            EXPECT_TRUE (pumpUntil ([&] { return header.getLoadIndicator() == nullptr; }, 20000));
            pumpMessages();
            EXPECT_EQ (editor->getWidth(), 1040);
        }

        std::optional<ScopedPatchRoot> patchRoot;
        std::unique_ptr<GuiAssetSource> assets;
        std::unique_ptr<GuiAssetSource::ScopedInstance> scopedAssets;
        std::unique_ptr<Lyrn2AudioProcessor> processor;
        std::unique_ptr<Lyrn2AudioProcessorEditor> editor;
    };
};
} // namespace lyrntest
