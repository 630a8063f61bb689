// Every text the editor's components draw (the art's own words have a test of
// their own), measured as it is drawn at the first-open size 1040 x 701, its
// height and how far it is narrowed: a recording context notes each glyph
// with its font and the transform that takes it to the window's pixels, so
// texts nobody listed are measured too.

#include "gui_lib/MidiLearnLabel.h"
#include "tests/gui/support/EditorStates.h"
#include "tests/gui/support/LearnableControls.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/RecordingContext.h"
#include "tools/ArtPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float leastCapitals = 6.0f;
constexpr float firstOpenScale = 0.4f; // 1040 of the natural 2600

/** Glyphs drawn one after the other on one line in one font and size. */
struct Run
{
    juce::String text, font;
    float capitals;
    float horizontalScale; // the glyphs' width in the window over the face's own at their height
    juce::Point<float> at; // the first glyph's baseline, in window pixels
};

std::vector<Run> runsOf (const lyrntest::RecordingContext& context)
{
    std::vector<Run> runs;

    for (const auto& glyph : context.glyphs)
    {
        const auto& t = glyph.device;
        const auto capitals = content::ArtPainter::capitalHeight (glyph.font) * std::hypot (t.mat01, t.mat11);
        const auto horizontalScale = glyph.font.getHorizontalScale() * std::hypot (t.mat00, t.mat10) / std::hypot (t.mat01, t.mat11);
        const auto at = juce::Point<float>().transformedBy (t);
        const auto font = glyph.font.getTypefaceName() + " " + glyph.font.getTypefaceStyle() + " "
                          + juce::String (glyph.font.getHeight(), 2);
        const auto character = juce::String::charToString (glyph.character);

        if (! runs.empty() && runs.back().font == font && std::abs (runs.back().capitals - capitals) < 0.01f
            && std::abs (runs.back().horizontalScale - horizontalScale) < 0.01f && std::abs (runs.back().at.y - at.y) < 0.5f)
            runs.back().text << character;
        else
            runs.push_back ({ character, font, capitals, horizontalScale, at });
    }

    return runs;
}

/** What the component draws through that transform into an image of that size. */
std::vector<Run> textsDrawn (juce::Component& component, const juce::AffineTransform& transform, juce::Rectangle<int> size)
{
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());
    lyrntest::RecordingContext context (image);
    {
        juce::Graphics g (context);
        g.addTransform (transform);
        component.paintEntireComponent (g, false);
    }
    return runsOf (context);
}

/** Capitals of 6 px or more, narrowed to no less than 0.7 of the face's
    width (JUCE's default for fitted text), and only as far as the letters
    stay as wide as those of 6 px capitals unnarrowed. */
void expectReadable (const Run& run)
{
    const auto where = '"' + run.text + "\" in " + run.font + " at " + run.at.toString() + ", narrowed to " + juce::String (run.horizontalScale, 2);
    EXPECT_GE (run.capitals, leastCapitals) << where;
    EXPECT_GE (run.horizontalScale, juce::Font::getDefaultMinimumHorizontalScaleFactor()) << where;
    EXPECT_GE (run.capitals * run.horizontalScale, leastCapitals) << where;
}

void expectReadable (const std::vector<Run>& runs)
{
    EXPECT_GE (runs.size(), 3u) << "no text measured";

    for (const auto& run : runs)
        expectReadable (run);
}

/** A learn label drawn at that window scale: its font shrinks to fit its
    box, down to capitals of 5 px at the first-open width
    (MidiLearnLabel::leastCapitals), and is never narrowed. */
void expectLearnLabel (const Run& run, float scale = firstOpenScale)
{
    const auto where = '"' + run.text + "\" in " + run.font + " at " + run.at.toString() + ", narrowed to " + juce::String (run.horizontalScale, 3);
    EXPECT_GE (run.capitals, corvane::gui::MidiLearnLabel::leastCapitals * scale - 0.01f) << where;
    EXPECT_NEAR (run.horizontalScale, 1.0f, 0.001f) << where;
}

/** The controller number of those digits the learn labels draw widest. */
int widestController (int from, int to)
{
    using corvane::gui::MidiLearnLabel;
    const auto width = [] (int cc) { return MidiLearnLabel::makeFont (MidiLearnLabel::leastHeight()).getStringWidthFloat (MidiLearnLabel::getText (cc)); };
    int widest = from;

    for (int cc = from; cc <= to; ++cc)
        if (width (cc) > width (widest))
            widest = cc;

    return widest;
}

/** Learning, as the learn-mode state, with every parameter mapped to a
    controller (none for a negative number). */
lyrntest::EditorStates::State learningWithEveryParameterOn (const char* name, int controller)
{
    const auto states = lyrntest::EditorStates::states();
    const auto learning = std::find_if (states.begin(), states.end(), [] (const auto& s) { return juce::String (s.name) == "learn-mode"; });
    EXPECT_NE (learning, states.end());

    return { name, true,
             [controller] (Lyrn2AudioProcessor& processor)
             {
                 if (controller < 0)
                     return;

                 auto& manager = processor.getMidiCCManager();

                 for (auto* parameter : processor.getParameters())
                     if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                     {
                         manager.setLearnTarget (ranged->paramID);
                         manager.learnController (controller);
                     }
             },
             learning != states.end() ? learning->after : nullptr };
}

/** The transform from a component's own pixels to the editor window's. */
juce::AffineTransform toWindow (juce::Component& window, juce::Component& c)
{
    const auto origin = window.getLocalPoint (&c, juce::Point<float>());
    const auto x = window.getLocalPoint (&c, juce::Point<float> (1.0f, 0.0f)) - origin;
    const auto y = window.getLocalPoint (&c, juce::Point<float> (0.0f, 1.0f)) - origin;
    return { x.x, y.x, origin.x, x.y, y.y, origin.y };
}

/** What a control draws through that transform, into an image of only the
    pixels it covers: at the editor's largest size the whole window would
    take hundreds of megabytes. */
std::vector<Run> textsDrawnAlone (juce::Component& control, const juce::AffineTransform& transform)
{
    const auto area = control.getLocalBounds().toFloat().transformedBy (transform).getSmallestIntegerContainer();
    return textsDrawn (control, transform.translated ((float) -area.getX(), (float) -area.getY()), area.withZeroOrigin());
}

/** Keeps the editor size the instances share (the user settings) as it was:
    the next editor opens at it. */
struct KeepStoredEditorSize
{
    explicit KeepStoredEditorSize (juce::ValueTree userSettings) : user (userSettings) {}

    ~KeepStoredEditorSize()
    {
        for (const auto& [name, value] : { std::pair { "width", width }, std::pair { "height", height } })
        {
            if (value.isVoid())
                user.removeProperty (name, nullptr);
            else
                user.setProperty (name, value, nullptr);
        }
    }

    juce::ValueTree user;
    const juce::var width = user["width"], height = user["height"];
};

/** The box of the table a control is laid out by, or its component name. */
juce::String boxOf (Lyrn2_GUI& gui, juce::Component& c)
{
    const auto bounds = gui.getLocalArea (c.getParentComponent(), c.getBounds());

    for (const auto& box : LayoutBoxes::boxes)
        if (bounds == juce::Rectangle<int> (box.x, box.y, box.w, box.h))
            return box.name;

    return c.getName();
}
} // namespace

// The container is drawn past the window's cache, which would take the
// glyphs into an image of its own: its transform is the window's scale.
TEST (EditorTextSizes, EveryTextTheWindowDrawsReadsAtFirstOpen)
{
    using lyrntest::EditorStates;
    auto states = EditorStates::states();

    // Besides the referenced states: a patch's banks named on the selectors,
    // and a moved control's value in the header's read-out.
    states.push_back ({ "patch-loaded", true, {}, {}, true });
    states.push_back ({ "value-shown", true, {},
                        [] (Lyrn2AudioProcessorEditor& editor)
                        {
                            auto& processor = dynamic_cast<Lyrn2AudioProcessor&> (*editor.getAudioProcessor());
                            auto* gain = processor.getValueTreeState().getParameter ("MasterGain");
                            ASSERT_NE (gain, nullptr);
                            gain->setValueNotifyingHost (0.3f);
                            auto& header = editor.getContainer().getFrame().getHeader();
                            EXPECT_TRUE (lyrntest::pumpUntil ([&] { return header.getParameterDisplay().getValueLabel().isVisible(); }));
                        },
                        true });

    for (const auto& state : states)
    {
        SCOPED_TRACE (state.name);
        lyrntest::EditorStates::Opened opened (state);
        auto& container = opened.editor->getContainer();
        EXPECT_NEAR (std::sqrt (std::abs (container.getTransform().getDeterminant())), firstOpenScale, 0.001f);

        // The learn labels, over their controls while learning, have a rule of
        // their own (and a test of their own, below).
        std::vector<juce::Rectangle<float>> learnable;
        for (auto* control : lyrntest::learnableControls (container))
            learnable.push_back (control->getLocalBounds().toFloat().transformedBy (toWindow (*opened.editor, *control)));

        const auto runs = textsDrawn (container, container.getTransform(), opened.editor->getLocalBounds());
        EXPECT_GE (runs.size(), 3u) << "no text measured";

        for (const auto& run : runs)
        {
            if (std::any_of (learnable.begin(), learnable.end(), [&] (const auto& r) { return r.contains (run.at); }))
                expectLearnLabel (run);
            else
                expectReadable (run);
        }

        lyrntest::forgetMissingAssets (*opened.assets);
    }
}

// Learning, each control's label shows its controller, or "--", whole
// wherever the control's box holds it at the label's least size, and an
// ellipsis after as much of it as fits where it does not: the boxes below, as
// the table gives them, are too narrow for that. A label box is the middle
// 0.6 of such a control's width, an effect's LED's its whole width (40 px:
// its middle 24 showed controllers 100 to 127 as "1…", at every size); at
// the least size "--" takes 17 px, two digits 22, three 33. The label is laid
// out in the natural pixels of the window and scaled with it, so the same
// texts show whole at the smallest and the largest size the editor takes,
// the constrainer's limits, as at the first-open width.
TEST (EditorTextSizes, LearnLabelsShowTheirNumbersWholeWhereTheirBoxesHoldThem)
{
    struct Cut
    {
        const char* box;
        const char* why;
    };

    struct Shown
    {
        lyrntest::EditorStates::State state;
        juce::String text;
        std::vector<Cut> cut;
    };

    const Cut widthOff { "Main.WidthOff", "34 px wide: a label box of 20.4 px" };
    const Cut widthOn { "Main.WidthOn", "18 px wide: a label box of 10.8 px" };
    const char* const leds[] = { "Phaser.LED", "Chorus.LED", "Ensemble.LED", "Reverb.LED" };

    const auto two = widestController (10, 99), three = widestController (100, 127);
    std::vector<Shown> cases = {
        { learningWithEveryParameterOn ("learning-unmapped", -1), "--", { widthOn } },
        { learningWithEveryParameterOn ("learning-two-digits", two), juce::String (two), { widthOff, widthOn } },
        { learningWithEveryParameterOn ("learning-three-digits", three), juce::String (three), { widthOff, widthOn } },
    };

    // The highest controller, which the issue saw cut on the LEDs, whether or
    // not its digits are the widest.
    if (three != 127)
        cases.push_back ({ learningWithEveryParameterOn ("learning-127", 127), "127", { widthOff, widthOn } });

    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state.name);
        lyrntest::EditorStates::Opened opened (c.state);
        KeepStoredEditorSize keep (*opened.processor->getUserSettings());
        auto& editor = *opened.editor;
        auto& gui = editor.getContainer().getGUI();
        const auto controls = lyrntest::learnableControls (gui.getMainSection());
        ASSERT_GT (controls.size(), 60u);
        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);

        // Smallest, first-open and largest widths, each in the editor's ratio.
        for (const auto width : { constrainer->getMinimumWidth(), 1040, constrainer->getMaximumWidth() })
        {
            SCOPED_TRACE ("window " + juce::String (width) + " wide");
            editor.setSize (width, juce::roundToInt ((float) width * editor.getNaturalHeight() / editor.getNaturalWidth()));
            const auto scale = (float) width / editor.getNaturalWidth();
            EXPECT_NEAR (std::sqrt (std::abs (editor.getContainer().getTransform().getDeterminant())), scale, 0.001f);
            juce::StringArray cutBoxes, seen;

            for (auto* control : controls)
            {
                const auto box = boxOf (gui, *control);
                SCOPED_TRACE (box);
                seen.add (box);
                const auto runs = textsDrawnAlone (*control, toWindow (editor, *control));
                ASSERT_FALSE (runs.empty());

                // An LED's number whole, on one line.
                if (std::any_of (std::begin (leds), std::end (leds), [&] (const char* led) { return box == led; }))
                {
                    ASSERT_EQ (runs.size(), 1u);
                    EXPECT_EQ (runs.front().text, c.text);
                }

                for (const auto& run : runs)
                {
                    expectLearnLabel (run, scale);

                    if (run.text != c.text)
                    {
                        cutBoxes.addIfNotAlreadyThere (box);
                        EXPECT_TRUE (run.text.endsWith (ellipsis) && c.text.startsWith (run.text.dropLastCharacters (1))) << '"' << run.text << '"';
                    }
                }
            }

            for (const auto* led : leds)
                EXPECT_TRUE (seen.contains (led)) << led;

            juce::StringArray expected;
            for (const auto& cut : c.cut)
                expected.add (cut.box);

            cutBoxes.sort (false);
            expected.sort (false);
            EXPECT_EQ (cutBoxes.joinIntoString (", "), expected.joinIntoString (", "));
        }

        lyrntest::forgetMissingAssets (*opened.assets);
    }
}

// The settings window is a window of its own, at its own size whatever the
// editor's.
TEST (EditorTextSizes, TheSettingsWindowsTextsRead)
{
    lyrntest::EditorStates::Opened opened (lyrntest::EditorStates::states().front());
    const auto dialogue = opened.editor->getContainer().createSettingsDialogue();
    expectReadable (textsDrawn (*dialogue, {}, dialogue->getLocalBounds()));
}

// A control's menu is a window of its own at the control's scale, its items
// as high as the control asks for: drawn as JUCE's menu window draws them,
// through the control's look-and-feel.
TEST (EditorTextSizes, TheControlsMenusReadAtFirstOpen)
{
    lyrntest::EditorStates::Opened opened (lyrntest::EditorStates::states().front());
    auto& main = opened.editor->getContainer().getGUI().getMainSection();

    struct Menu
    {
        const char* name;
        juce::Component& control;
        const juce::PopupMenu& menu;
        float itemHeight;
    };

    const Menu menus[] = {
        { "LFO destination", main.lfoPanel.target, main.lfoPanel.target.getMenu(), main.lfoPanel.target.popupItemHeight },
        { "reverb preset", main.reverbPanel.preset, main.reverbPanel.preset.getMenu(), main.reverbPanel.preset.popupItemHeight },
    };

    for (const auto& m : menus)
    {
        SCOPED_TRACE (m.name);
        const auto scale = juce::Component::getApproximateScaleFactorForComponent (&m.control);
        EXPECT_NEAR (scale, firstOpenScale, 0.001f);
        const auto options = juce::PopupMenu::Options().withTargetComponent (&m.control).withStandardItemHeight ((int) (m.itemHeight / scale));
        auto& look = m.control.getLookAndFeel();
        ASSERT_GT (m.menu.getNumItems(), 0);

        std::vector<::Run> runs; // not gtest's Test::Run

        for (juce::PopupMenu::MenuItemIterator items (m.menu); items.next();)
        {
            const auto& item = items.getItem();
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, options.getStandardItemHeight(), w, h, options);
            juce::Image image (juce::Image::ARGB, juce::jmax (1, (int) std::ceil ((float) w * scale)),
                               juce::jmax (1, (int) std::ceil ((float) h * scale)), true, juce::SoftwareImageType());
            lyrntest::RecordingContext context (image);
            {
                juce::Graphics g (context);
                g.addTransform (juce::AffineTransform::scale (scale));
                look.drawPopupMenuItemWithOptions (g, { 0, 0, w, h }, false, item, options);
            }
            const auto drawn = runsOf (context);
            runs.insert (runs.end(), drawn.begin(), drawn.end());
        }

        EXPECT_GE (runs.size(), (size_t) m.menu.getNumItems());

        for (const auto& run : runs)
            expectReadable (run);
    }
}
