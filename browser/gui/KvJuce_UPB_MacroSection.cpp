/*
 * Builds four rotary knobs with labels beneath them and, as a listener of the metadata library,
 * relabels them from each entry reported as selected. Knob and label i share the component ID i +
 * 1. handleAsyncUpdate refetches the label font and repaints every child. The destructor cancels
 * any pending update and unregisters from the library, which the constructor joined only when one
 * was given.
 */
#include "browser/gui/KvJuce_UPB_MacroSection.h"

#include "browser/BrowserKeys.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

KvJuce_UPB_MacroSection::KvJuce_UPB_MacroSection (KvJuce_UPB_MDL_Manager* libraryToUse)
    : library (libraryToUse)
{
    // Each knob runs 0–1 with no text box. The label starts as "MACRO n" until the first selection
    // replaces it.
    for (int i = 0; i < numMacros; ++i)
    {
        const auto number = juce::String (i + 1);
        auto& knob = knobs[(size_t) i];
        addAndMakeVisible (knob);
        knob.setName ("Macro" + number);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setComponentID (number);

        auto& label = labels[(size_t) i];
        addAndMakeVisible (label);
        label.setText ("MACRO " + number, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setFont (KvJuce_UPB_LookAndFeel::getBrowserOswaldFont());
        label.setComponentID (number);
    }

    if (library != nullptr)
        library->addListener (this);
}

KvJuce_UPB_MacroSection::~KvJuce_UPB_MacroSection()
{
    // Cancelled first so no update runs on an object being torn down.
    cancelPendingUpdate();

    if (library != nullptr)
        library->removeListener (this);
}

void KvJuce_UPB_MacroSection::patchSelected (juce::ValueTree& entry)
{
    // Notifications for entries whose selected flag is clear leave the labels as they are.
    if ((bool) entry.getProperty (BrowserKeys::selected))
        showMacroLabels (entry);
}

void KvJuce_UPB_MacroSection::showMacroLabels (const juce::ValueTree& entry)
{
    for (int i = 0; i < numMacros; ++i)
    {
        const auto number = juce::String (i + 1);
        const auto text = entry["macro_label" + number].toString();
        // A missing or empty "macro_label2" gives "Macro 2", which differs in case from the
        // constructor's "MACRO 2".
        labels[(size_t) i].setText (text.isNotEmpty() ? text : "Macro " + number, juce::dontSendNotification);
    }
}

void KvJuce_UPB_MacroSection::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (getLocalBounds().expanded (1));
}

void KvJuce_UPB_MacroSection::resized()
{
    // With a an eighth of the width, centres fall on odd multiples: a width of 800 gives 100, 300,
    // 500 and 700. Knobs are squares 80 % of the height, centred at 40 %. Labels are 20 % high,
    // centred at 87.5 %.
    const int a = (int) (0.125f * (float) getWidth()), h = getHeight();
    const int knobSize = (int) (0.8f * (float) h);

    for (int i = 0; i < numMacros; ++i)
    {
        const int centreX = (2 * i + 1) * a;
        knobs[(size_t) i].setSize (knobSize, knobSize);
        knobs[(size_t) i].setCentrePosition (centreX, (int) (0.4f * (float) h));
        labels[(size_t) i].setSize (knobSize, (int) (0.2f * (float) h));
        labels[(size_t) i].setCentrePosition (centreX, (int) (0.875f * (float) h));
    }
}

void KvJuce_UPB_MacroSection::handleAsyncUpdate()
{
    for (auto& label : labels)
        label.setFont (KvJuce_UPB_LookAndFeel::getBrowserOswaldFont());

    for (auto* c : getChildren())
        c->repaint();
}
