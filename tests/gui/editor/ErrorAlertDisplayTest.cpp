// Errors the instance reports reach the user once each, bursts as one alert.

#include "editor/ErrorAlertDisplay.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

using corvane::gui::ErrorAlertDisplay;

TEST (ErrorAlertDisplay, CollectedAndBurstMessagesGiveOneAlertEachAndNeverAgain)
{
    corvane::ErrorChannel channel;
    juce::StringArray alerts;
    const auto show = [&] (const juce::String& message) { alerts.add (message); };

    // Before any editor: the settings could not be read, a save failed twice.
    channel.report ("The settings could not be read.");
    channel.report ("\"A.xml\" could not be written.");
    channel.report ("\"A.xml\" could not be written.");

    {
        ErrorAlertDisplay display (channel, show);
        EXPECT_EQ (alerts, juce::StringArray ("The settings could not be read.\n\"A.xml\" could not be written."));

        // A worker reports two in one burst: one alert on the next turn.
        std::thread worker ([&] { channel.report ("first"); channel.report ("second"); });
        worker.join();
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return alerts.size() == 2; }));
        lyrntest::pumpMessages();
        EXPECT_EQ (alerts.size(), 2);
        EXPECT_EQ (alerts[1], "first\nsecond");
    }

    // The next editor shows none of them again.
    ErrorAlertDisplay next (channel, show);
    lyrntest::pumpMessages();
    EXPECT_EQ (alerts.size(), 2);
    EXPECT_TRUE (channel.getMessages().isEmpty());
}

TEST (ErrorAlertDisplay, PastSixLinesTheRestIsCounted)
{
    struct Row { int distinct; juce::String last; int lines; };
    const Row rows[] = { { 6, "line 6", 6 }, { 7, "and 1 more", 7 }, { 20, "and 14 more", 7 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.distinct);
        juce::StringArray messages;

        for (int i = 1; i <= row.distinct; ++i)
            messages.add ("line " + juce::String (i));

        messages.add ("line 1");
        const auto lines = juce::StringArray::fromLines (ErrorAlertDisplay::composeMessage (messages));
        EXPECT_EQ (lines.size(), row.lines);
        EXPECT_EQ (lines[lines.size() - 1], row.last);
    }
}
