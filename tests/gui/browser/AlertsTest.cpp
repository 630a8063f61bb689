#include "browser/RefreshPatchesClass.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/FontScaleFixture.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

/** An owner with the browser's look-and-feel and a manager over it. */
class Alerts : public lyrntest::FontScaleFixture
{
protected:
    Alerts()
    {
        owner.setLookAndFeel (&lf);
        owner.setSize (800, 600);
        owner.setVisible (true);
    }

    ~Alerts() override
    {
        manager.reset();
        owner.setLookAndFeel (nullptr);
    }

    void alert (const juce::String& b1, const juce::String& b2, const juce::String& b3, bool withTextField = false)
    {
        manager->createAndShowAlert ([this] (int index) { events.add (juce::String (index)); },
                                     "TITLE", "Message", b1, b2, b3, false, withTextField);
    }

    KvJuce_UPB_Alert* newest() const { return manager->getNewestAlert(); }

    void click (juce::Button& button)
    {
        button.triggerClick();
        lyrntest::pumpMessages();
    }

    KvJuce_UPB_LookAndFeel lf { std::make_unique<UPB_StyleSheet>() };
    juce::Component owner;
    std::unique_ptr<KvJuce_UPB_AlertManager> manager = std::make_unique<KvJuce_UPB_AlertManager> (&owner);
    juce::StringArray events;
};

namespace
{
juce::Rectangle<int> alertButtonFitted (juce::TextButton& b, int x, int y, int h)
{
    return { x, y, b.getLookAndFeel().getTextButtonWidthToFitText (b, h), h };
}
} // namespace

// The 800 x 600 alert's panel is (200, 150, 400, 300): buttons sit 386 down, 37 high.
TEST_F (Alerts, ButtonsAreLaidOutByWhichExistAndKeepTheirIndices)
{
    const struct
    {
        const char* labels[3];
        int lefts[3]; // -1: no such button
    } layouts[] = {
        { { "OK", "", "" }, { 375, -1, -1 } },
        { { "", "OK", "" }, { -1, 415, -1 } },
        { { "OK", "", "Cancel" }, { 335, -1, 415 } }, // no button at all without the mend
        { { "Yes", "No", "Cancel" }, { 210, 343, 476 } },
    };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (juce::String (layout.labels[0]) + "/" + layout.labels[1] + "/" + layout.labels[2]);
        alert (layout.labels[0], layout.labels[1], layout.labels[2]);
        auto* shown = newest();
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (shown->getBounds(), owner.getLocalBounds());
        EXPECT_EQ (shown->getPanelArea(), juce::Rectangle<int> (200, 150, 400, 300));
        const bool threeButtons = layout.lefts[1] >= 0 && layout.lefts[2] >= 0;

        for (int i = 0; i < 3; ++i)
        {
            auto& button = shown->getButton (i);
            EXPECT_EQ (button.isVisible(), layout.lefts[i] >= 0) << i;
            EXPECT_EQ (button.getParentComponent() == shown, layout.lefts[i] >= 0) << i;

            if (layout.lefts[i] < 0)
                continue;

            if (threeButtons) // each keeps the centre of its slot
                EXPECT_EQ (button.getBounds().getCentre(), juce::Point<int> (layout.lefts[i] + 113 / 2, 386 + 37 / 2)) << i;
            else if (layout.lefts[1] < 0 && layout.lefts[2] < 0)
                EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (layout.lefts[i], 386, 50, 37)) << i;
            else
                EXPECT_EQ (button.getBounds(), alertButtonFitted (button, layout.lefts[i], 386, 37)) << i;
        }

        lyrntest::pumpMessages();
        EXPECT_TRUE (shown->isCurrentlyModal());

        // The last button closes the alert with its own index.
        const int last = layout.lefts[2] >= 0 ? 2 : (layout.lefts[1] >= 0 ? 1 : 0);
        events.clear();
        click (shown->getButton (last));
        EXPECT_EQ (events, juce::StringArray (juce::String (last)));
        EXPECT_TRUE (manager->getPanels().empty());
    }

    browserFontScale = 1.5f;
    owner.setSize (1000, 600);
    manager->setAlertArea ({});
    alert ("OK", "", "");
    EXPECT_EQ (newest()->getPanelArea(), juce::Rectangle<int> (125, 75, 750, 450));
}

TEST_F (Alerts, AnyButtonDeliversTheTextThenTheIndexAndTheAlertLeaves)
{
    for (int index = 0; index < 3; ++index)
    {
        SCOPED_TRACE (index);
        events.clear();
        alert ("OK", "Maybe", "Cancel", true);
        auto* shown = newest();
        shown->addTextField ("Strings");
        shown->textCallback = [this] (juce::String text) { events.add (text); };
        EXPECT_EQ (shown->getTextField()->getBounds(), juce::Rectangle<int> (295, 326, 210, 37));

        click (shown->getButton (index));
        EXPECT_EQ (events, juce::StringArray ("Strings", juce::String (index)));
        EXPECT_TRUE (manager->getPanels().empty());
        EXPECT_EQ (owner.getNumChildComponents(), 0);
    }
}

// Return answers with the first button (a focused button answers Return
// itself, as every JUCE button does), Escape with the last one, the one that declines; in the text field the same
// keys answer the alert with the field's text. An alert without buttons takes
// no key.
TEST_F (Alerts, ReturnAndEscapeAnswerTheAlert)
{
    const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);
    const struct
    {
        const char* name;
        juce::StringArray labels;
        bool inTheField;
        juce::KeyPress key;
        juce::StringArray expected;
    } rows[] = {
        { "one button, Return",            { "OK", "", "" },              false, returnKey, { "0" } },
        { "one button, Escape",            { "OK", "", "" },              false, escapeKey, { "0" } },
        { "two buttons, Return",           { "Delete", "Cancel", "" },    false, returnKey, { "0" } },
        { "two buttons, Escape",           { "Delete", "Cancel", "" },    false, escapeKey, { "1" } },
        { "three buttons, Escape",         { "OK", "OK & Hide", "Cancel" }, false, escapeKey, { "2" } },
        { "field, Return",                 { "Confirm", "Cancel", "" },   true,  returnKey, { "Typed", "0" } },
        { "field, Escape",                 { "Confirm", "Cancel", "" },   true,  escapeKey, { "Typed", "1" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        events.clear();
        alert (row.labels[0], row.labels[1], row.labels[2], row.inTheField);
        auto* shown = newest();
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return shown->hasBeenShown(); }));

        if (row.inTheField)
        {
            shown->addTextField ("Typed");
            shown->textCallback = [this] (juce::String text) { events.add (text); };
            EXPECT_TRUE (shown->getTextField()->keyPressed (row.key));
        }
        else
        {
            EXPECT_TRUE (shown->keyPressed (row.key));
        }

        lyrntest::pumpMessages();
        EXPECT_EQ (events, row.expected);
        EXPECT_TRUE (manager->getPanels().empty()) << "the alert stayed";
    }

    // A busy alert has nothing to answer with.
    auto* busy = manager->showBusyAlert ("Working", "Status", 0.5);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return busy->hasBeenShown(); }));
    EXPECT_FALSE (busy->keyPressed (escapeKey));
    EXPECT_FALSE (busy->keyPressed (returnKey));
    EXPECT_EQ (manager->getPanels().size(), 1u);
}

TEST_F (Alerts, StackedAlertsAndAHiddenOwner)
{
    alert ("OK", "", "");
    alert ("Yes", "No", "");
    lyrntest::pumpMessages();
    auto* back = manager->getPanels()[0].get();
    auto* front = newest();
    EXPECT_EQ (back->getBounds(), front->getBounds());
    EXPECT_TRUE (front->isCurrentlyModal (true));

    click (front->getButton (1));
    ASSERT_EQ (manager->getPanels().size(), 1u);
    EXPECT_TRUE (back->isVisible());
    EXPECT_TRUE (back->isCurrentlyModal (true));
    click (static_cast<KvJuce_UPB_Alert*> (back)->getButton (0));
    EXPECT_EQ (events, juce::StringArray ("1", "0"));

    // An alert over a hidden owner shows it, and hides it again when it closes.
    owner.setVisible (false);
    alert ("OK", "", "");
    EXPECT_TRUE (owner.isVisible());
    lyrntest::pumpMessages();
    click (newest()->getButton (0));
    EXPECT_FALSE (owner.isVisible());

    // One over a visible owner that is hidden meanwhile leaves it hidden.
    alert ("OK", "", "");
    lyrntest::pumpMessages();
    owner.setVisible (false);
    click (newest()->getButton (0));
    EXPECT_FALSE (owner.isVisible());
    owner.setVisible (true);

    // Destroying the manager takes open alerts without an answer.
    alert ("OK", "", "");
    events.clear();
    manager.reset();
    lyrntest::pumpMessages();
    EXPECT_TRUE (events.isEmpty());
    EXPECT_EQ (owner.getNumChildComponents(), 0);
}

TEST_F (Alerts, NotificationsRestartTogetherAndNeverLinger)
{
    // The stays run on the test's clock; JUCE's timer only asks it.
    juce::uint32 now = 1000;
    manager->clock = [&now] { return now; };
    manager->notificationSlideInMs = 20;
    manager->notificationStayMs = 300;
    manager->notificationFadeMs = 40;
    manager->setNotificationArea ({ 100, 0, 600, 120 });

    manager->createAndShowNotification ({}, "TITLE", "First", {}, {}, {}, false, false);
    const juce::Component::SafePointer<KvJuce_NotificationComponent> first (manager->getPanels()[0].get());
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (100, 0, 600, 0));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return first->getBounds() == juce::Rectangle<int> (100, 0, 600, 120); }));

    // The second one, shown half-way through the first one's stay, restarts it:
    // the first slides in again and stays its whole time from now on.
    now += 150;
    manager->createAndShowNotification ({}, "TITLE", "Second", {}, {}, {}, false, false);
    const juce::Component::SafePointer<KvJuce_NotificationComponent> second (manager->getPanels()[1].get());
    EXPECT_EQ (first->getHeight(), 0);

    // A millisecond before the end of the new stay both are still there
    // (without the restart the first would have gone 150 ms ago)...
    now += 299;
    first->timerCallback();
    second->timerCallback();
    lyrntest::pumpMessages();
    EXPECT_NE (first, nullptr);
    EXPECT_NE (second, nullptr);

    // ...and at its end both go (the owner is no window here: a panel that ends
    // unseen goes at once, without a fade).
    now += 1;
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return first == nullptr && second == nullptr; }));
    EXPECT_TRUE (manager->getPanels().empty());
    EXPECT_TRUE (owner.isVisible());
}

TEST_F (Alerts, BusyTaskShowsItsAlertWhileTheWorkRuns)
{
    ThreadTasks::RefreshPatchesClass task (manager.get());
    std::atomic<bool> release { false };
    size_t panelsAtCompletion = 99;
    int completions = 0;
    task.completionFunction = [&] { panelsAtCompletion = manager != nullptr ? manager->getPanels().size() : 0; ++completions; };

    // Runs `look` at the first timer tick after the task's next poll, which
    // counts polls, not time: a timer of the poll's interval started now
    // comes no earlier than that poll, as JUCE calls timers in the order they
    // fall due, those due together in the order they were started.
    struct AfterAPoll : juce::Timer
    {
        explicit AfterAPoll (std::function<void()> lookToRun) : look (std::move (lookToRun))
        {
            startTimer (KvJuce_AlertWithThread::pollIntervalMs);
        }

        void timerCallback() override
        {
            stopTimer();
            look();
            looked = true;
        }

        std::function<void()> look;
        bool looked = false;
    };

    // Work that returns at once: the first poll after it has returned takes
    // the alert down and completes.
    task.workFunction = [] { return KvJuce_TaskRun::Work ([] (KvJuce_TaskRun&) {}); };
    task.launchThread();
    ASSERT_NE (newest(), nullptr);
    EXPECT_NE (newest()->getProgressBar(), nullptr);
    EXPECT_EQ (newest()->getTitle(), ThreadTasks::RefreshPatchesClass::defaultTitle);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! task.isWorkRunning(); }));

    int completionsSeen = -1;
    AfterAPoll afterTheReturn ([&] { completionsSeen = completions; });
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return afterTheReturn.looked; }));
    EXPECT_EQ (completionsSeen, 1);
    EXPECT_EQ (completions, 1);
    EXPECT_EQ (panelsAtCompletion, 0u);

    // Status text and progress reach the alert at the first poll after the work set them.
    std::atomic<bool> reported { false };
    task.workFunction = [&release, &reported]
    {
        return KvJuce_TaskRun::Work ([&release, &reported] (KvJuce_TaskRun& run)
        {
            run.setStatusText ("Reading Strings.xml");
            run.progress = 0.25;
            reported = true;
            while (! release)
                juce::Thread::sleep (2);
        });
    };
    task.launchThread();
    auto* busy = newest();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return reported.load() && busy->isCurrentlyModal(); }));

    juce::String messageSeen;
    double progressSeen = -1.0;
    AfterAPoll afterTheReport ([&] { messageSeen = busy->getMessage(); progressSeen = busy->getProgress(); });
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return afterTheReport.looked; }));
    EXPECT_EQ (messageSeen, "Reading Strings.xml");
    EXPECT_EQ (progressSeen, 0.25);
    EXPECT_TRUE (task.isAlertShowing());

    // The owner going (and its manager with it) while the work runs counts as
    // the alert going: the work is asked to stop, and completes when it has.
    manager.reset();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return task.threadShouldExit(); }));
    EXPECT_EQ (completions, 1);
    release = true;
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return completions == 2; }));

    // A task destroyed before its poll takes its alert down with it.
    manager = std::make_unique<KvJuce_UPB_AlertManager> (&owner);
    auto going = std::make_unique<ThreadTasks::RefreshPatchesClass> (manager.get());
    going->workFunction = [] { return KvJuce_TaskRun::Work ([] (KvJuce_TaskRun&) {}); };
    going->launchThread();
    EXPECT_EQ (manager->getPanels().size(), 1u);
    going.reset();
    EXPECT_TRUE (manager->getPanels().empty());
}

// Display: the owner is a real window, so a notification is seen and fades.
using DisplayAlerts = Alerts;

TEST_F (DisplayAlerts, OnScreenNotificationsFadeOutOrGoAtOnceWhenUnseen)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    owner.addToDesktop (0);
    manager->notificationSlideInMs = 20;
    manager->notificationStayMs = 150;
    manager->notificationFadeMs = 100;

    manager->createAndShowNotification ({}, "TITLE", "Saved", {}, {}, {}, false, false);
    const juce::Component::SafePointer<juce::Component> seen (manager->getPanels()[0].get());
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return seen->isShowing(); }));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! seen->isVisible(); }));
    EXPECT_NE (seen, nullptr); // fading out as a picture
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return seen == nullptr; }));
    EXPECT_TRUE (owner.isVisible());

    // One whose owner is hidden meanwhile goes when its time is up, and leaves
    // the owner hidden.
    manager->createAndShowNotification ({}, "TITLE", "Hidden", {}, {}, {}, false, false);
    const juce::Component::SafePointer<juce::Component> unseen (manager->getPanels()[0].get());
    owner.setVisible (false);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return unseen == nullptr; }));
    EXPECT_TRUE (manager->getPanels().empty());
    EXPECT_FALSE (owner.isVisible());
}

namespace
{
/** An opaque owner, as the browser is. */
struct AlertOwner : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
};
} // namespace

TEST_F (Alerts, AnAlertAndANotificationLookAsTheirReferences)
{
    AlertOwner opaque;
    opaque.setLookAndFeel (&lf);
    opaque.setSize (1600, 1000); // the browser at the editor's natural size; drawn at half
    KvJuce_UPB_AlertManager panels (&opaque);

    panels.createAndShowAlert ({}, "SAVE PATCH", "A patch of this name exists. Replace it?",
                               "Replace", "Save", "Cancel", false, true);
    panels.getNewestAlert()->addTextField ("Warm Strings 2");
    lyrntest::pumpMessages();

    // Its one line stands in the middle of the field's height.
    const auto* field = panels.getNewestAlert()->getTextField();
    EXPECT_NEAR (field->getTextBounds ({ 0, field->getTotalNumChars() }).getBounds().getCentreY(), field->getHeight() / 2, 2);

    const auto references = lyrntest::ReferenceImages::committed();
    EXPECT_TRUE (references.matches (lyrntest::ReferenceImages::snapshot (opaque, 0.5f), "alert"));
    panels.getNewestAlert()->dismiss();

    panels.notificationSlideInMs = 1;
    panels.createAndShowNotification ({}, "SAVED", "Saved \"Warm Strings 2\" to the User folder.", {}, {}, {}, false, false);
    auto* notification = panels.getPanels().back().get();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return notification->getHeight() == 1000; }));
    EXPECT_TRUE (references.matches (lyrntest::ReferenceImages::snapshot (opaque, 0.5f), "notification"));
    lyrntest::expectNoMissingAssets();
    opaque.setLookAndFeel (nullptr);
}

// An alert shows its whole message: one that fits the middle of the panel
// stands there as before; a longer one wraps across the panel between the
// title and the buttons, smaller as far as it must, and none of it is cut off.
TEST_F (Alerts, AnAlertShowsItsWholeMessageBetweenTheTitleAndTheButtons)
{
    const auto visible = [] (const juce::String& text)
    {
        return text.removeCharacters (" \t\r\n");
    };
    const auto shownText = [] (juce::GlyphArrangement& glyphs)
    {
        juce::String shown;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            if (! glyphs.getGlyph (i).isWhitespace())
                shown << juce::String::charToString (glyphs.getGlyph (i).getCharacter());
        return shown;
    };

    const auto longName = "This name is too long: a patch name can have at most 200 characters, and it has 204.";
    const auto essay = juce::String::repeatedString ("Every word of this message must stay readable in the alert. ", 12);
    const auto unbroken = juce::String::repeatedString ("x", 400);
    const juce::String question = "Could not find the directory for your newly saved patch. Would you like to add this directory now?\n"
                                  " This process will rescan all patches.";

    const struct
    {
        const char* what;
        juce::String message;
        float scale;
        bool staysInTheMiddle;
    } rows[] = {
        { "a short message", "Message", 1.0f, true },
        { "the long-name reason", longName, 1.0f, false },
        { "the add-directory question, with its line break", question, 1.0f, false },
        { "a message of twelve sentences", essay, 1.0f, false },
        { "a word longer than a line", unbroken, 1.0f, false },
        { "the long-name reason with the larger browser font", longName, 1.5f, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        browserFontScale = row.scale;
        const juce::Rectangle<int> area (0, 0, 800, 600);
        const auto panel = area.withSizeKeepingCentre ((int) (400 * row.scale), (int) (300 * row.scale)).toFloat();
        auto glyphs = lf.arrangeAlertMessage (area, row.message);
        const auto bounds = glyphs.getBoundingBox (0, -1, false);

        EXPECT_EQ (shownText (glyphs), visible (row.message));
        EXPECT_GE (bounds.getY(), panel.getY() + panel.getHeight() * 0.2f);
        EXPECT_LE (bounds.getBottom(), panel.getY() + panel.getHeight() * 0.7875f) << "over the buttons";
        EXPECT_GE (bounds.getX(), panel.getX());
        EXPECT_LE (bounds.getRight(), panel.getRight());

        if (row.staysInTheMiddle)
        {
            const juce::Rectangle<float> middle (panel.getX() + panel.getWidth() * 0.2f, panel.getY() + panel.getHeight() * 0.3f,
                                                 panel.getWidth() * 0.6f, panel.getHeight() * 0.35f);
            EXPECT_TRUE (middle.expanded (1.0f).contains (bounds));
        }
    }
}
