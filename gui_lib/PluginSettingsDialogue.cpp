/*
 * Assembles the settings dialogue: the constructor installs the member look on itself, makes the
 * logo only from a valid image, builds the title from the processor's wrapper type and wires the
 * Manual button. paint draws an accent frame and the logo; resized puts the title and button in a
 * top band of at most 100 px and the rows below it.
 */
#include "gui_lib/PluginSettingsDialogue.h"

#include "gui_lib/EmbeddedImages.h"
#include "gui_lib/ExternalOpener.h"
#include "gui_lib/WebAddresses.h"

namespace corvane::gui
{
juce::String getPluginFormatName (int wrapperType)
{
    static const char* const names[] = { "Undefined", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity" };
    // Any value outside the table, negative ones included, gives an empty name.
    return juce::isPositiveAndBelow (wrapperType, (int) std::size (names)) ? juce::String (names[wrapperType]) : juce::String();
}

juce::String PluginSettingsDialogue::makeTitle (int wrapperType)
{
    return juce::String ("Lyrn IV") + " (" + getPluginFormatName (wrapperType) + ") - v" + LYRN_VERSION;
}

PluginSettingsDialogue::PluginSettingsDialogue (std::shared_ptr<juce::ValueTree> settings,
                                                const std::vector<PluginSettingsComponent::Setting>& rows,
                                                juce::AudioProcessor* processor)
    : window (std::move (settings), rows, processor)
{
    setLookAndFeel (&lookAndFeel);

    if (const auto image = EmbeddedImages::get ("Kv-logo-white-orange-dot.png"); image.isValid())
    {
        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (image);
        logo = std::move (drawable);
    }

    title.setJustificationType (juce::Justification::topRight);
    // With no processor the type reads as 0, which gives the table's first name.
    title.setText (makeTitle (processor != nullptr ? (int) processor->wrapperType : 0), juce::dontSendNotification);

    // Not Process::openDocument, which runs the address through /bin/sh -c.
    manualButton.onClick = [] { ExternalOpener::getInstance().openUrl (WebAddresses::manual); };

    addAndMakeVisible (title);
    addAndMakeVisible (manualButton);
    addAndMakeVisible (window);
}

PluginSettingsDialogue::~PluginSettingsDialogue()
{
    // Cleared here, since the member DialogLF is declared first and so is destroyed last, after
    // the body of this destructor has run.
    setLookAndFeel (nullptr);
}

void PluginSettingsDialogue::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (lookAndFeel.accent);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, w * 0.005f);
    g.setColour (lookAndFeel.background);
    // The background, inset by 0.005 of the width on each side, leaves an accent frame of that
    // width: 3 px at 600 wide.
    g.fillRoundedRectangle (w * 0.005f, w * 0.005f, w - w * 0.01f, h - w * 0.01f, w * 0.01f);

    if (logo != nullptr)
        logo->drawWithin (g, { 24.0f, 24.0f, (w - 48.0f) * 0.25f, juce::jmin (h - 48.0f, 100.0f) },
                          juce::RectanglePlacement::xMid | juce::RectanglePlacement::yTop, 1.0f);
}

void PluginSettingsDialogue::resized()
{
    const int a = juce::jmax (getWidth() - 48, 0);
    const int b = juce::jmin (juce::jmax (getHeight() - 48, 0), 100);

    const int c = (int) (a * 0.65);
    const int d = (int) (b * 0.3);
    // At 648 by 400: a is 600 and b 100, so the title is 390 by 30 at (234, 24), the button 97 by
    // 28 at (527, 54), and the rows 600 by 242 at (24, 134).
    title.setBounds (a - c + 24, 24, c, d);

    const int f = (int) (c * 0.25);
    manualButton.setBounds (a - f + 24, d + 24, f, juce::jmin (b - d, (int) ((b - d) * 0.4)));

    const int top = juce::jmin (getHeight(), 110);
    window.setBounds (24, top + 24, a, juce::jmax (getHeight() - top - 48, 0));
}
} // namespace corvane::gui
