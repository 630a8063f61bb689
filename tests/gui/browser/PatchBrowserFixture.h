#pragma once

#include "browser/gui/Lyrn2_PatchBrowser.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScriptedFileChooser.h"

namespace lyrntest
{
/** The instrument's patch browser on a processor in a data root with the
    generated banks and factory patches, shown at 1200 x 700; its file
    choosers answer from a script. Message thread. */
class PatchBrowserFixture : public PatchFixture
{
protected:
    explicit PatchBrowserFixture (juce::AudioProcessor::WrapperType format = juce::AudioProcessor::wrapperType_VST)
        : processor (makeProcessor (format))
    {
        openBrowser();
    }

    ~PatchBrowserFixture() override
    {
        browser.reset();
        browserFontScale = 1.0f;
    }

    void openBrowser()
    {
        browser.reset();
        browser = std::make_unique<Lyrn2_PatchBrowser> (manager(), std::make_unique<UPB_StyleSheet>());
        browser->setSize (1200, 700);
        browser->setVisible (true);
        pumpMessages();
    }

    Lyrn2_PatchManager& manager()             { return processor->getPatchManager(); }
    KvJuce_UPB_PatchLibrary& view()           { return browser->getLibraryView(); }
    KvJuce_UPB_BottomBar& bar()               { return browser->getBottomBar(); }
    KvJuce_UPB_Saving& savePanel()            { return browser->getSavePanel(); }
    juce::ValueTree& properties()             { return *browser->getGuiProperties(); }
    KvJuce_UPB_Alert* newestAlert()           { return browser->getAlertManager().getNewestAlert(); }
    int numPanels()                           { return (int) browser->getAlertManager().getPanels().size(); }

    /** Presses an alert's button and lets its callback run. */
    void press (KvJuce_UPB_Alert& alert, int button)
    {
        alert.getButton (button).triggerClick();
        pumpMessages();
    }

    /** Runs the library refresh to its end. */
    bool waitForRefresh()
    {
        return pumpUntil ([this] { return ! view().refreshTask.isBusy(); }, 20000);
    }

    std::unique_ptr<Lyrn2AudioProcessor> processor;
    ScriptedFileChooser chooser;
    NativeBrowserFileChooser::ScopedReplacement scripted { chooser };
    std::unique_ptr<Lyrn2_PatchBrowser> browser;
};
} // namespace lyrntest
