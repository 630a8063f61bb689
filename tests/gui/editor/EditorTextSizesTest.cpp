// Every text the editor's components draw (the art's own words have a test of
// their own), measured as it is drawn at the first-open size 1040 x 701, its
// height and how far it is narrowed: a recording context notes each glyph
// with its font and the transform that takes it to the window's pixels, so
// texts nobody listed are measured too.

#include "gui_lib/MidiLearnLabel.h"
#include "tests/gui/support/EditorStates.h"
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
                            EXPECT_TRUE (lyrntest::pumpUntil ([&] { return header.getParameterDisplay().getValueLabel().isVisible(); }, 5000));
                        },
                        true });

    // Learning, every parameter mapped to the controller number drawn widest:
    // each control's label reads, however narrow the control.
    const auto learning = std::find_if (states.begin(), states.end(), [] (const auto& s) { return juce::String (s.name) == "learn-mode"; });
    ASSERT_NE (learning, states.end());
    states.push_back ({ "learn-mode-widest-numbers", true,
                        [] (Lyrn2AudioProcessor& processor)
                        {
                            const auto width = [] (int cc)
                            {
                                const auto text = corvane::gui::MidiLearnLabel::getText (cc);
                                return corvane::gui::MidiLearnLabel::makeFont (corvane::gui::MidiLearnLabel::leastHeight()).getStringWidthFloat (text);
                            };
                            int widest = 0;

                            for (int cc = 1; cc < 128; ++cc)
                                if (width (cc) > width (widest))
                                    widest = cc;

                            auto& manager = processor.getMidiCCManager();

                            for (auto* parameter : processor.getParameters())
                                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                                {
                                    manager.setLearnTarget (ranged->paramID);
                                    manager.learnController (widest);
                                }
                        },
                        learning->after });

    for (const auto& state : states)
    {
        SCOPED_TRACE (state.name);
        lyrntest::EditorStates::Opened opened (state);
        auto& container = opened.editor->getContainer();
        EXPECT_NEAR (std::sqrt (std::abs (container.getTransform().getDeterminant())), 0.4f, 0.001f);
        expectReadable (textsDrawn (container, container.getTransform(), opened.editor->getLocalBounds()));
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
        EXPECT_NEAR (scale, 0.4f, 0.001f);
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
