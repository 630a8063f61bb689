#pragma once

#include "core/ValueTreeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace corvane
{
class MidiCCManager;
}

/** Makes a layer control learnable: the two-layer counterpart of
    corvane::gui::MidiMappable_GUI_Base. A layer control stands for the
    layer A and layer B parameters of one index, so it keeps two mapped
    controllers and two overlays: while learning, the upper half learns A and
    the lower half B, a double-click on a half removes that parameter's
    mapping, and the control draws both numbers in the layer colours. The keys
    are the two parameter IDs, not the component name.

    A control derives from its JUCE class first and from this mix-in second.
    Message thread only. */
class Lyrn2_MidiMappable_GUI_Base : public juce::ComponentListener
{
public:
    explicit Lyrn2_MidiMappable_GUI_Base (juce::Component& control);
    ~Lyrn2_MidiMappable_GUI_Base() override;

    /** The two parameter IDs the halves learn (layer A, layer B). */
    void setParameterIDs (const juce::String& idA, const juce::String& idB);
    const juce::String& getParameterID (int layer) const noexcept { return parameterIDs[(size_t) layer]; }

    /** Starts following the manager's tree; call once the IDs are set. */
    void setMidiCCManager (corvane::MidiCCManager& manager);

    /** Gives the manager to every learnable control below root (both mix-ins),
        as the instrument GUI does once its panels are built. */
    static void connectAll (juce::Component& root, corvane::MidiCCManager& manager);

    /** Draws both labels, A in the upper half of the box and B in the lower. */
    void drawMidiCCLabels (juce::Graphics& g, juce::Rectangle<float> box, float fontHeight) const;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    corvane::MidiCCManager* getMidiCCManager() const noexcept { return manager; }
    bool isMidiLearning() const noexcept;
    int getMappedController (int layer) const noexcept { return mappedControllers[(size_t) layer]; }

    /** The learn box of a control may not be smaller than this. */
    int minimumLabelWidth = 72, minimumLabelHeight = 72;

    /** The text and outline colour of each layer's label. */
    static juce::Colour getLayerColour (int layer);

    /** One half of the control while learning; paints nothing. */
    class Overlay : public juce::Component
    {
    public:
        Overlay (Lyrn2_MidiMappable_GUI_Base& owner, int index);

        void mouseDoubleClick (const juce::MouseEvent& event) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

        bool isSelected() const noexcept { return selected; }

        float labelAlpha = 0.5f;

    private:
        friend class Lyrn2_MidiMappable_GUI_Base;

        Lyrn2_MidiMappable_GUI_Base& owner;
        const int index;
        bool selected = false;
    };

    Overlay& getOverlay (int layer) noexcept { return layer == 0 ? overlayA : overlayB; }

protected:
    /** Adds the control visibly to the panel and, for an index of the layer
        table, names it after layer A's ID and learns by both IDs; false (and
        an assertion) for any other index. */
    bool placeForLayerIndex (juce::Component& panel, int index);

private:
    void propertyChanged (juce::ValueTree& changed, const juce::Identifier& property);
    void mappingAddedOrRemoved (const juce::ValueTree& mapping, bool added);
    int layerOf (const juce::ValueTree& mapping) const;
    void drawLabel (juce::Graphics& g, int layer, juce::Rectangle<float> box, float fontHeight) const;

    std::array<int, 2> mappedControllers { -1, -1 };
    std::array<juce::String, 2> parameterIDs;
    juce::Component& control;
    corvane::ValueTreeListener treeListener;
    corvane::MidiCCManager* manager = nullptr;
    Overlay overlayA, overlayB;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_MidiMappable_GUI_Base)
};
