// The editor's states as the hosted window shows them, drawn in process at
// its first size: fast feedback without a display, every image served.

#include "tests/gui/support/EditorStates.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/GeneratedBanks.h"
#include "tests/support/MessagePump.h"

#include "browser/gui/KvJuce_UPB_Alert.h"
#include "editor/Lyrn2_GUI.h"
#include "editor/Lyrn2_PluginFrameComponent.h"
#include "editor/Lyrn2_PluginHeaderComponent.h"
#include "core/GuiAssetSource.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
struct Row
{
    const char* name;
    bool withContainer;
    std::function<void (Lyrn2AudioProcessor&)> before;       // what happened before the editor opened
    std::function<void (Lyrn2AudioProcessorEditor&)> after; // what the user did in it
    bool withPatches = false;                                // the generated factory patches installed
};
} // namespace

TEST (EditorStates, EachStateMatchesItsReference)
{
    const Row rows[] = {
        { "at-rest", true, {}, {} },
        { "missing-resources", false, {}, {} },
        { "learn-mode", true, lyrntest::EditorStates::learnTwoMappings,
          [] (Lyrn2AudioProcessorEditor& editor)
          {
              if (auto* cc = lyrntest::EditorStates::frameButton (editor, "CC"))
                  cc->triggerClick();
          } },
        { "bank-browser-b", true, {},
          [] (Lyrn2AudioProcessorEditor& editor)
          {
              lyrntest::EditorStates::clickAt (editor, lyrntest::EditorStates::boxCentre ("BankEdit.SelectorB"));
          } },
        { "patch-browser", true, {},
          [] (Lyrn2AudioProcessorEditor& editor) { lyrntest::EditorStates::openPatchBrowser (editor, lyrntest::EditorStates::library); }, true },
        { "save-panel", true, {},
          [] (Lyrn2AudioProcessorEditor& editor) { lyrntest::EditorStates::openPatchBrowser (editor, lyrntest::EditorStates::savePanel); }, true },
        { "directories-panel", true, {},
          [] (Lyrn2AudioProcessorEditor& editor) { lyrntest::EditorStates::openPatchBrowser (editor, lyrntest::EditorStates::directoriesPanel); }, true },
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
              EXPECT_TRUE (lyrntest::pumpUntil (slidIn, 3000)) << "no notification in the corner";
          } },
        { "alert", true,
          [] (Lyrn2AudioProcessor& processor)
          {
              const auto chunk = lyrntest::EditorStates::damagedState();
              processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
          },
          [] (Lyrn2AudioProcessorEditor& editor)
          {
              // Reported before the editor opened, shown over the whole GUI once it has its size.
              auto* alert = editor.getContainer().getGUI().getAlertManager().getNewestAlert();
              ASSERT_NE (alert, nullptr);
              lyrntest::pumpUntil ([&] { return alert->isVisible(); });
              EXPECT_TRUE (alert->isVisible());
              EXPECT_GT (alert->getWidth(), editor.getContainer().getGUI().getWidth() / 2);
              EXPECT_GT (alert->getHeight(), editor.getContainer().getGUI().getHeight() / 2);
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        std::optional<lyrntest::EditorStates::ScopedPatchRoot> patchRoot;

        if (row.withPatches)
            patchRoot.emplace();

        lyrntest::GeneratedBanks::install(); // else the missing banks are reported in an alert
        GuiAssetSource assets (row.withContainer ? lyrntest::GuiContainer::file().getFullPathName() : juce::String());
        GuiAssetSource::ScopedInstance scopedAssets (assets);
        Lyrn2AudioProcessor processor;

        // Without the factory patches the instance reports its missing start
        // patch (its own test's subject); these states are drawn without it.
        if (! row.withPatches)
            processor.getPatchManager().getErrorChannel().clear();

        if (row.before)
            row.before (processor);

        Lyrn2AudioProcessorEditor editor (processor);
        editor.setVisible (true); // as a host shows it: the mouse finds only visible components

        if (row.after)
            row.after (editor);

        // A still frame: the banks the state's patch asked for have loaded and the spinner has gone.
        auto& header = editor.getContainer().getFrame().getHeader();
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return header.getLoadIndicator() == nullptr; }, 20000));
        lyrntest::pumpMessages();
        EXPECT_EQ (editor.getWidth(), 1040);
        EXPECT_TRUE (lyrntest::ReferenceImages::committed().matches (lyrntest::ReferenceImages::snapshot (editor),
                                                                     juce::String ("editor-") + row.name));

        if (row.withContainer)
            lyrntest::expectNoMissingAssets (assets);
        else
            lyrntest::forgetMissingAssets (assets);
    }
}
