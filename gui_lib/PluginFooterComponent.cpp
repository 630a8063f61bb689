/*
 * Builds and lays out the footer bar and binds its MIDI learn buttons to a MidiCCManager's tree.
 * The constructor makes the tuning and tempo knobs, plus Undo and Redo only when the parameter
 * tree has an undo manager. setMidiCCManager, called once afterwards, adds CC and Clear, listens
 * to the manager's tree, registers an open learn view and syncs from the current learn property.
 * The destructor undoes that registration.
 */
#include "gui_lib/PluginFooterComponent.h"

namespace corvane::gui
{
namespace
{
const auto& footerLearnId = corvane::MidiCCManager::learnID;
const juce::Colour footerForeground (HeaderComponent_LookAndFeel::foregroundArgb);

/** The metronome icon as one path in the foreground colour. */
void loadMetronome (juce::DrawablePath& target)
{
    const auto svg = EmbeddedImages::getData ("metronome.svg");
    const auto drawable = DrawableButton::createRecoloured (svg.data, (size_t) svg.size, footerForeground);

    if (drawable == nullptr)
        return;

    // Only the first DrawablePath child is copied, path and fill; if the drawable cannot be made
    // or has no path, the target stays empty.
    for (auto* child : drawable->getChildren())
        if (auto* path = dynamic_cast<juce::DrawablePath*> (child))
        {
            target.setPath (path->getPath());
            target.setFill (path->getFill());
            return;
        }
}
} // namespace

PluginFooterComponent::PluginFooterComponent (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree),
      tuningIcon (EmbeddedImages::getData ("tuning-fork-on.svg"), footerForeground,
                  EmbeddedImages::getData ("tuning-fork-off.svg"), footerForeground),
      undoButton (EmbeddedImages::getData ("undo.svg"), juce::Colours::white, footerForeground, footerForeground),
      redoButton (EmbeddedImages::getData ("redo.svg"), juce::Colours::white, footerForeground, footerForeground)
{
    setLookAndFeel (&lookAndFeel);

    for (auto* knob : { &tuningSlider, &tempoSlider })
    {
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        addAndMakeVisible (knob);
    }

    tuningSlider.setTooltip ("Tuning");
    tempoSlider.setTooltip ("Tempo");
    // The tempo comes from the host; the field only shows it.
    tempoSlider.setInterceptsMouseClicks (false, false);
    tempoSlider.setEnabled (false);

    loadMetronome (metronome);

    tuningIcon.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (tuningIcon);

    // Without an undo manager the two buttons are never added as children, so they are neither
    // shown nor clickable.
    if (auto* undo = parameters.undoManager)
    {
        undoButton.setTooltip ("Undo");
        redoButton.setTooltip ("Redo");
        undoButton.onClick = [undo] { undo->undo(); };
        redoButton.onClick = [undo] { undo->redo(); };
        addAndMakeVisible (undoButton);
        addAndMakeVisible (redoButton);
    }
}

PluginFooterComponent::~PluginFooterComponent()
{
    // Reset first, since the member look-and-feel is destroyed before the base Component.
    setLookAndFeel (nullptr);

    if (midiCCManager != nullptr)
    {
        midiCCManager->tree.removeListener (this);
        midiCCManager->learnViewClosed();
    }
}

void PluginFooterComponent::setMidiCCManager (corvane::MidiCCManager& manager)
{
    jassert (midiCCManager == nullptr);
    midiCCManager = &manager;

    learnButton.onClick = [this]
    {
        auto* undo = parameters.undoManager;

        if (undo != nullptr)
            undo->beginNewTransaction();

        // With setClickingTogglesState the toggle state is already flipped when onClick runs, so
        // this writes the new state.
        midiCCManager->tree.setProperty (footerLearnId, learnButton.getToggleState(), undo);
    };

    clearButton.onClick = [this] { midiCCManager->clearAllMappings(); };

    manager.tree.addListener (this);

    learnButton.setButtonText ("CC");
    learnButton.setClickingTogglesState (true);
    addAndMakeVisible (learnButton);

    clearButton.setButtonText ("Clear");
    // Added hidden; valueTreePropertyChanged shows it only while learning.
    addChildComponent (clearButton);

    // Another editor of the instance may be learning already.
    manager.learnViewOpened();
    // Calling the listener by hand applies the tree's current learn value, so a footer opened
    // while learning starts with CC lit and Clear visible.
    valueTreePropertyChanged (manager.tree, footerLearnId);
}

void PluginFooterComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != footerLearnId)
        return;

    const bool learning = tree[footerLearnId];
    learnButton.setToggleState (learning, juce::dontSendNotification);
    clearButton.setVisible (learning);

    // Every learnable control shows or hides its overlay.
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void PluginFooterComponent::resized()
{
    const int h = getHeight();
    auto area = getLocalBounds();

    // Left to right: a half-height gap, the tuning fork, a tuning knob twice the height wide,
    // another gap, the metronome box and the tempo knob; with a 40-pixel bar the knobs are 80
    // wide.
    area.removeFromLeft (h / 2);
    tuningIcon.setBounds (area.removeFromLeft (h).withY (5).withHeight (h - 10));
    tuningSlider.setBounds (area.removeFromLeft (2 * h).withY (2).withHeight (h - 4));
    area.removeFromLeft (h / 2);
    metronomeBox = area.removeFromLeft (h).withY (8).withHeight (h - 16).toFloat();
    tempoSlider.setBounds (area.removeFromLeft (2 * h).withY (2).withHeight (h - 4));

    // The right block is 30 % of the full width, cut from what remains; layOutRightBlock fills it
    // from its right edge.
    layOutRightBlock (area.removeFromRight (juce::roundToInt (getWidth() * 0.3)));
}

void PluginFooterComponent::layOutRightBlock (juce::Rectangle<int> block)
{
    const int h = getHeight();

    block.removeFromRight (h);
    redoButton.setBounds (block.removeFromRight (h).withY (9).withHeight (h - 12));
    undoButton.setBounds (block.removeFromRight (h).withY (6).withHeight (h - 12));
    learnButton.setBounds (block.removeFromRight (2 * h).withY (0).withHeight (h));
    clearButton.setBounds (block.removeFromRight (2 * h).withY (0).withHeight (h));
}

void PluginFooterComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (juce::Colour (barArgb));

    juce::ColourGradient gradient (juce::Colour (0xff454546), 2.0f, 5.0f, juce::Colour (0xff333334), 2.0f, h - 5.0f, false);
    gradient.addColour (0.8, juce::Colour (0xff333334));
    g.setGradientFill (gradient);
    g.fillRect (1.0f, 4.0f, w - 2.0f, h - 8.0f);

    // metronomeBox is empty until the first resized, so nothing is drawn before layout.
    if (! metronomeBox.isEmpty())
        metronome.drawWithin (g, metronomeBox, juce::RectanglePlacement::centred, 1.0f);
}
} // namespace corvane::gui
