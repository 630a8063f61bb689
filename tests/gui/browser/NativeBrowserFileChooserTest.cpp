/*
 * Checks that a NativeBrowserFileChooser hands its requests to the ScopedReplacement in force, and
 * that an answer arriving after the chooser has gone calls no callback.
 */
#include "browser/gui/NativeBrowserFileChooser.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScriptedFileChooser.h"

#include <gtest/gtest.h>

TEST (NativeBrowserFileChooser, HandsRequestsToTheReplacementAndDropsThemWithTheOwner)
{
    lyrntest::ScriptedFileChooser scripted;
    NativeBrowserFileChooser::ScopedReplacement replacement (scripted);
    juce::Array<juce::File> folders;

    {
        NativeBrowserFileChooser panelChooser;
        panelChooser.chooseDirectory ("Select a directory to add to the browser", [&] (const juce::File& f) { folders.add (f); });
        scripted.answer (juce::File ("/tmp/A"));
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return folders.size() == 1; }));
        EXPECT_EQ (scripted.lastRequest().title, "Select a directory to add to the browser");
        EXPECT_EQ (scripted.lastRequest().mode, BrowserFileChooser::Mode::chooseDirectory);

        // The panel goes while its chooser is open: the answer finds nobody.
        panelChooser.chooseDirectory ("Again", [&] (const juce::File& f) { folders.add (f); });
    }

    // The second request is still answered, so the answered count reaches 2. Its callback went
    // with panelChooser, so folders keeps only /tmp/A.
    scripted.answer (juce::File ("/tmp/B"));
    lyrntest::pumpMessages();
    EXPECT_EQ (scripted.answered, 2);
    EXPECT_EQ (folders, juce::Array<juce::File> { juce::File ("/tmp/A") });
}
