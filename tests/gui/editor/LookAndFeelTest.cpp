// The instrument's look: its buttons and sheet, and which editor's look is
// the process default while several editors come and go.

#include "editor/Lyrn2_LookAndFeel.h"
#include "gui_lib/Fonts.h"
#include "gui_lib/ReadableText.h"
#include "tests/gui/support/EditorFixture.h"

namespace
{
using InstrumentLook = lyrntest::EditorFixture;

juce::LookAndFeel* processDefault() { return &juce::LookAndFeel::getDefaultLookAndFeel(); }
juce::LookAndFeel* lookOf (Lyrn2AudioProcessorEditor& e) { return &e.getContainer().getGUI().getLookAndFeelOfGui(); }
} // namespace

TEST_F (InstrumentLook, TheDefaultIsTheNewestLiveEditorsAndNoneOutlivesThem)
{
    auto* const builtIn = processDefault();

    // A face resolved before any editor opened does not stick: the GUI's fonts are ours.
    const auto sintonyFace = [] { return juce::Font ("Sintony", 20.0f, juce::Font::plain).getTypefacePtr(); };
    const auto ours = corvane::gui::Fonts::find (juce::Font ("Sintony", 20.0f, juce::Font::plain));
    juce::Typeface::clearTypefaceCache();
    ASSERT_NE (sintonyFace(), ours); // the built-in look has no face of ours

    {
        auto a = openEditor();
        EXPECT_EQ (sintonyFace(), ours);
        auto b = openEditor();
        EXPECT_EQ (processDefault(), lookOf (*b));
        auto c = openEditor();

        // Closing one that is not the default changes nothing; closing the
        // default hands it to the newest editor still open.
        b.reset();
        EXPECT_EQ (processDefault(), lookOf (*c));
        c.reset();
        EXPECT_EQ (processDefault(), lookOf (*a));
        a.reset();
        EXPECT_EQ (processDefault(), builtIn);
    }

    // A default someone else set after the editor opened stays.
    {
        juce::LookAndFeel_V4 foreign;
        auto a = openEditor();
        juce::LookAndFeel::setDefaultLookAndFeel (&foreign);
        a.reset();
        EXPECT_EQ (processDefault(), &foreign);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Open and close repeatedly (the sanitizer run checks nothing leaks).
    for (int i = 0; i < 10; ++i)
        openEditor().reset();

    EXPECT_EQ (processDefault(), builtIn);
}

TEST (Lyrn2LookAndFeel, ButtonsAreDarkWithAFrameThatShowsTheirState)
{
    Lyrn2_LookAndFeel look;
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 60, 30);

    struct Row
    {
        const char* state;
        bool over, down;
        juce::uint32 frame;
    };

    const Row rows[] = {
        { "normal", false, false, 0xff383838 },
        { "over", true, false, 0xff5a5a5a },
        { "down", true, true, 0xffa2a2a2 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.state);
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, juce::Colours::red, row.over, row.down);
        EXPECT_EQ (image.getPixelAt (30, 15).getARGB(), 0xff222222u); // the face ignores the colour passed in
        EXPECT_EQ (image.getPixelAt (1, 15).getARGB(), row.frame);
        EXPECT_EQ (image.getPixelAt (30, 28).getARGB(), row.frame);
    }

    // A toggled button is framed as a pressed one.
    button.setToggleState (true, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 60, 30, true);
    juce::Graphics g (image);
    look.drawButtonBackground (g, button, {}, false, false);
    EXPECT_EQ (image.getPixelAt (1, 15).getARGB(), 0xffa2a2a2u);

    // Menus highlight a lighter grey of the background.
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff858585u);
    button.setLookAndFeel (nullptr);
}

// Button text is 0.544 of the button's height, but never smaller than reads at
// the window's first-open size (the bank browser's 48 px button gave 26.1).
TEST (Lyrn2LookAndFeel, ButtonTextFollowsTheButtonsHeightButStaysReadable)
{
    Lyrn2_LookAndFeel look;
    juce::TextButton button;
    const auto least = corvane::gui::ReadableText::leastHeight (look.getTextButtonFont (button, 100));
    EXPECT_NEAR (look.getTextButtonFont (button, 100).getHeight(), 54.4f, 0.001f);
    EXPECT_NEAR (look.getTextButtonFont (button, 60).getHeight(), 32.64f, 0.001f);
    EXPECT_EQ (look.getTextButtonFont (button, 48).getHeight(), least);
    EXPECT_EQ (look.getTextButtonFont (button, 10).getHeight(), least);
    EXPECT_GE (corvane::gui::ReadableText::capitalHeight (look.getTextButtonFont (button, 48)), corvane::gui::ReadableText::leastCapitals);
}
