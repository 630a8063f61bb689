#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::gui
{
/** Shown in place of the instrument when its resource container cannot be
    read: says so and offers a "Support" button to the maker's support page.
    It draws everything itself; its one picture, the logo, is embedded. */
class ContactSupportWindow : public juce::Component
{
public:
    ContactSupportWindow();
    ~ContactSupportWindow() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::TextButton& getSupportButton() noexcept { return supportButton; }

    /** The box the logo is fitted into, and the message's box and font height. */
    juce::Rectangle<float> getLogoBox() const;
    juce::Rectangle<int> getTextBox() const;
    float getTextHeight() const;

    static constexpr juce::uint32 orange = 0xfffe5000;
    static constexpr juce::uint32 base = 0xff1f201f;

    /** The panel's buttons: an orange frame round a dark face that lightens
        under the mouse and darkens when pressed; "Oswald" text. */
    class Kv_LF : public juce::LookAndFeel_V4
    {
    public:
        Kv_LF();

        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

        /** The face colour for a button's state. */
        static juce::Colour getInnerColour (bool highlighted, bool down);
    };

private:
    std::unique_ptr<Kv_LF> lookAndFeel;
    juce::TextButton supportButton;
    std::unique_ptr<juce::Drawable> logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContactSupportWindow)
};
} // namespace corvane::gui
