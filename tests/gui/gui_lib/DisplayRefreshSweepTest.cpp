// The shared update poll swept by a real window's display refresh.

#include "core/PolledUpdate.h"
#include "gui_lib/DisplayRefreshSweep.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>

TEST (DisplayRefreshSweep, AWindowOnScreenSweepsInPlaceOfTheTimerUntilItGoes)
{
    if (! lyrntest::DesktopInput::haveDisplay())
        GTEST_SKIP() << "no X display";

    const juce::SharedResourcePointer<corvane::UpdatePoller> poller;
    int runs = 0;
    // Each run of the update bumps the counter, so runs tells how many times the poll served it.
    corvane::PolledUpdate update ([&] { ++runs; });

    juce::Component window;
    window.setBounds (80, 80, 200, 100);
    auto sweep = std::make_unique<corvane::gui::DisplayRefreshSweep> (window);
    EXPECT_FALSE (poller->isDrivenByDisplay()); // off screen: nothing refreshes

    ASSERT_TRUE (lyrntest::DesktopInput::showAsWindow (window));
    // Showing the window is asynchronous, so the switch to display refresh is awaited by pumping
    // messages.
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return poller->isDrivenByDisplay(); }));

    update.trigger();
    // With the display driving the poll, the triggered update must run exactly once.
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return runs == 1; }));

    sweep.reset();
    // Destroying the sweep hands the poll back at once, with no pumping, while the window is still
    // on the desktop.
    EXPECT_FALSE (poller->isDrivenByDisplay());
    window.removeFromDesktop();
}
