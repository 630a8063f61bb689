/*
 * Uses a scripted chooser to check that BrowserFileChooser opens every request on the desktop with
 * the given title and wildcard and answers each callback once with the scripted result. It also
 * checks that answers are dropped for requests that were replaced or destroyed. Scripted answers
 * are queued before the requests and consumed in request order.
 */
#include "browser/BrowserFileChooser.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScriptedFileChooser.h"

#include <gtest/gtest.h>

using Mode = BrowserFileChooser::Mode;

TEST (BrowserFileChooser, EveryRequestStartsOnTheDesktopAndAnswersOnce)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto chosen = juce::File ("/tmp/F/My Pad.xml");
    lyrntest::ScriptedFileChooser chooser;
    juce::Array<juce::File> saved, opened, folders, many;

    // Answers line up with the four requests below: a file for the save, a cancel for the open, a
    // folder for chooseDirectory and two files for openFiles.
    chooser.answer (chosen);
    chooser.cancel();
    chooser.answer (chosen.getParentDirectory());
    chooser.answer (juce::Array<juce::File> { chosen, chosen.getSiblingFile ("B.xml") });
    // The suggested name carries "/" and "\\" parts; only its last part, "x.xml", survives in the
    // start location.
    chooser.saveFile ("Save Patch", "My Pad/..\\x.xml", "*.xml", [&] (const juce::File& f) { saved.add (f); });
    // Callbacks arrive through the message loop, so the test pumps until the answer count rises
    // before the next request.
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 1; }));
    chooser.openFile ("Import a collection", "*.lyr4Col;*.cpt2", [&] (const juce::File& f) { opened.add (f); });
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 2; }));
    chooser.chooseDirectory ("Select a directory", [&] (const juce::File& f) { folders.add (f); });
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 3; }));
    chooser.openFiles ("Files", "*", [&] (const juce::Array<juce::File>& f) { many.addArray (f); });
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 4; }));

    struct Row { Mode mode; const char* title; juce::File start; const char* wildcard; };
    const Row expected[] = {
        { Mode::saveFile, "Save Patch", desktop.getChildFile ("x.xml"), "*.xml" },
        { Mode::openFile, "Import a collection", desktop, "*.lyr4Col;*.cpt2" },
        { Mode::chooseDirectory, "Select a directory", desktop, "" },
        { Mode::openFiles, "Files", desktop, "*" },
    };
    ASSERT_EQ (chooser.asked.size(), std::size (expected));

    for (size_t i = 0; i < chooser.asked.size(); ++i)
    {
        SCOPED_TRACE (expected[i].title);
        EXPECT_EQ (chooser.asked[i].mode, expected[i].mode);
        EXPECT_EQ (chooser.asked[i].title, expected[i].title);
        EXPECT_EQ (chooser.asked[i].startAt, expected[i].start);
        EXPECT_EQ (chooser.asked[i].wildcard, expected[i].wildcard);
    }

    EXPECT_EQ (saved, juce::Array<juce::File> { chosen });
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].getFullPathName().isEmpty()) << "a cancelled chooser answers with no file";
    EXPECT_EQ (folders, juce::Array<juce::File> { chosen.getParentDirectory() });
    EXPECT_EQ (many.size(), 2);
}

TEST (BrowserFileChooser, AReplacedOrDestroyedRequestNeverAnswers)
{
    int first = 0, second = 0;
    {
        lyrntest::ScriptedFileChooser chooser;
        chooser.chooseDirectory ("One", [&] (const juce::File&) { ++first; });
        // "Two" replaces "One", so the first answer reaches only the second callback.
        chooser.chooseDirectory ("Two", [&] (const juce::File&) { ++second; });
        chooser.answer (juce::File ("/tmp"));
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return second == 1; }));

        // Answered, then replaced before the answer came through.
        chooser.answer (juce::File ("/tmp"));
        chooser.chooseDirectory ("Three", [&] (const juce::File&) { ++first; });
        chooser.chooseDirectory ("Four", [&] (const juce::File&) { ++first; });
        chooser.answer (juce::File ("/tmp"));
    }

    // Any queued callbacks run here, after the chooser is gone, and none may fire.
    lyrntest::pumpMessages();
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);
}
