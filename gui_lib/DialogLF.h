#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** The settings dialogue's look: JUCE's dark scheme on a near-black
    background with an orange accent, "Oswald" for buttons, labels and
    dropdowns, "Sintony" in popup menus, whose ticked item (a dropdown's
    current choice) is marked by an orange dot. */
class DialogLF : public juce::LookAndFeel_V4
{
public:
    DialogLF();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    static constexpr juce::uint32 accentArgb = 0xfffe5000;
    static constexpr juce::uint32 backgroundArgb = 0xff1f201f;

    const juce::Colour accent { accentArgb };
    const juce::Colour background { backgroundArgb };
};
} // namespace corvane::gui
