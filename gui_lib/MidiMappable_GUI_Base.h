#pragma once

#include "core/ValueTreeListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
class MidiCCManager;
}

namespace corvane::gui
{
/** Makes one control learnable for MIDI controllers. A control class derives
    from its JUCE class first and from this mix-in second, handing over
    itself; the control's component name is its mapping key (a parameter ID
    or an action's name), given before setMidiCCManager.

    While the manager is learning, a transparent overlay covers the control:
    a click (which gives the overlay the keyboard focus) makes the control the
    learn target, a double-click removes its mapping, and the control's paint
    calls drawMidiCCLabel to show the mapped controller. The mix-in only reads
    the manager's "MIDICC" tree; the manager changes it. Message thread only. */
class MidiMappable_GUI_Base : public juce::ComponentListener
{
public:
    explicit MidiMappable_GUI_Base (juce::Component& control);
    ~MidiMappable_GUI_Base() override;

    /** Starts following the manager's tree; call once, after naming the control. */
    virtual void setMidiCCManager (MidiCCManager& manager);

    /** Asks the manager to remove this control's mapping (a manager must be set). */
    virtual void clearMapping();

    /** Draws the controller label into area: grey box, number or "--", blue
        while this control is the learn target, white otherwise. */
    void drawMidiCCLabel (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight) const;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    MidiCCManager* getMidiCCManager() const noexcept { return manager; }
    /** True when a manager is set and it is learning: controls draw their label then. */
    bool isMidiLearning() const noexcept;
    int getMappedController() const noexcept { return mappedController; }

    /** Covers the control while learning; paints nothing. */
    class Overlay : public juce::Component
    {
    public:
        explicit Overlay (MidiMappable_GUI_Base& owner);

        void mouseDoubleClick (const juce::MouseEvent& event) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

        bool isSelected() const noexcept { return selected; }

        float labelAlpha = 0.5f;

    private:
        friend class MidiMappable_GUI_Base;

        MidiMappable_GUI_Base& owner;
        bool selected = false;
    };

    Overlay& getOverlay() noexcept { return overlay; }
    juce::Component& getControl() noexcept { return control; }

protected:
    /** Adds the control visibly to the panel and names it after the ID (its
        mapping key); the tree's parameter of that ID, or nullptr (and an
        assertion) when there is none. */
    juce::RangedAudioParameter* placeForParameter (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& id);

private:
    void propertyChanged (juce::ValueTree& changed, const juce::Identifier& property);
    void mappingAddedOrRemoved (const juce::ValueTree& mapping, bool added);
    void setSelected (bool shouldBeSelected);

    int mappedController = -1;
    juce::Component& control;
    ValueTreeListener treeListener;
    MidiCCManager* manager = nullptr;
    Overlay overlay;

    JUCE_DECLARE_NON_COPYABLE (MidiMappable_GUI_Base)
};
} // namespace corvane::gui
