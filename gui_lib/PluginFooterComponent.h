#pragma once

#include "core/MidiCCManager.h"
#include "gui_lib/DrawableButton.h"
#include "gui_lib/HeaderComponent_LookAndFeel.h"

namespace corvane::gui
{
/** The bar at the foot of the plug-in window: a tuning fork with a "Tuning"
    field and a metronome with a "Tempo" field on the left; MIDI learn
    ("Clear", "CC"), Undo and Redo on the right. Drawn in the header's look.

    "CC" writes "learn" of the MIDI controller manager's "MIDICC" tree through
    the parameter tree's undo manager and mirrors it, also when Undo or Redo
    changes it; "Clear" shows only while learning. Without an undo manager
    there are no Undo and Redo buttons, and without a controller manager no
    learn buttons. The footer opens on the tree's "learn", and learning ends
    when the last footer of the manager goes (with the last editor). The
    tempo field only shows what its owner sets: it is disabled and takes no
    clicks. Message thread. */
class PluginFooterComponent : public juce::Component,
                              public juce::ValueTree::Listener
{
public:
    explicit PluginFooterComponent (juce::AudioProcessorValueTreeState& parameters);
    ~PluginFooterComponent() override;

    /** Adds the learn buttons, bound to the manager; called once. */
    void setMidiCCManager (corvane::MidiCCManager& manager);

    void paint (juce::Graphics&) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::Slider& getTuningSlider() noexcept            { return tuningSlider; }
    juce::Slider& getTempoSlider() noexcept             { return tempoSlider; }
    juce::Button& getTuningIcon() noexcept              { return tuningIcon; }
    juce::Button& getUndoButton() noexcept              { return undoButton; }
    juce::Button& getRedoButton() noexcept              { return redoButton; }
    juce::TextButton& getLearnButton() noexcept         { return learnButton; }
    juce::TextButton& getClearButton() noexcept         { return clearButton; }
    juce::Rectangle<float> getMetronomeBox() const noexcept { return metronomeBox; }

    static constexpr juce::uint32 barArgb = 0xff333335;

protected:
    /** Lays the right-hand block out from its right end: a gap of the bar's
        height, Redo, Undo, "CC", "Clear" (each cut to what is left). */
    void layOutRightBlock (juce::Rectangle<int> block);

    juce::AudioProcessorValueTreeState& parameters;
    HeaderComponent_LookAndFeel lookAndFeel;
    juce::Slider tuningSlider, tempoSlider;
    juce::DrawablePath metronome;
    juce::Rectangle<float> metronomeBox;
    DrawableButton tuningIcon, undoButton, redoButton;
    juce::TextButton learnButton, clearButton;
    corvane::MidiCCManager* midiCCManager = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginFooterComponent)
};
} // namespace corvane::gui
