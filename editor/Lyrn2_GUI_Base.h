#pragma once

#include "editor/LayoutBoxes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Lyrn2AudioProcessor;

/** The base of the instrument GUI, its main section and every panel in it.

    It hands each of them the same references (parameter tree, editor, the
    instrument GUI, both settings trees) and the layout functions: a box given
    in the instrument GUI's coordinates (pixels of the background image, as in
    the box table) comes back in the coordinates of the component asked, so a
    panel may sit anywhere and its controls still land on their spot of the
    background. Message thread. */
class Lyrn2_GUI_Base : public juce::Component
{
public:
    /** parentGUI is the instrument GUI (the instrument GUI passes itself). */
    Lyrn2_GUI_Base (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstanceSettings,
                    juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_GUI_Base() override;

    /** The editor's scale after every resize of it, parents before children.
        Nothing here; panels that size popups by it override it. */
    virtual void setScaleTransform (juce::AffineTransform editorScale);

    void paint (juce::Graphics&) override {}

    //==============================================================================
    /** The rectangle, given in the instrument GUI's coordinates, in this
        component's. */
    juce::Rectangle<int> getBoxInGUI (juce::Rectangle<int> boxInGUI) const;
    juce::Rectangle<int> getBoxInGUI (int x, int y, int w, int h) const { return getBoxInGUI ({ x, y, w, h }); }
    /** A row of the box table, in this component's coordinates. */
    juce::Rectangle<int> getBoxInGUI (const LayoutBoxes::Box& box) const { return getBoxInGUI (box.x, box.y, box.w, box.h); }

    /** A w x h box around (cx, cy) of the instrument GUI, in this component's
        coordinates. It starts (w - 1) / 2 left and (h - 1) / 2 above the
        centre, the halves truncated. */
    juce::Rectangle<int> centredBox (int cx, int cy, int w, int h) const;

    juce::Rectangle<int> centredBox100x102 (int cx, int cy) const { return centredBox (cx, cy, 100, 102); }
    juce::Rectangle<int> centredBox78x352 (int cx, int cy) const  { return centredBox (cx, cy, 78, 352); }
    juce::Rectangle<int> centredBox280x83 (int cx, int cy) const  { return centredBox (cx, cy, 280, 83); }
    juce::Rectangle<int> centredBox300x83 (int cx, int cy) const  { return centredBox (cx, cy, 300, 83); }
    juce::Rectangle<int> centredBox84x155 (int cx, int cy) const  { return centredBox (cx, cy, 84, 155); }
    juce::Rectangle<int> centredBox74x108 (int cx, int cy) const  { return centredBox (cx, cy, 74, 108); }
    juce::Rectangle<int> centredBox262x75 (int cx, int cy) const  { return centredBox (cx, cy, 262, 75); }
    juce::Rectangle<int> centredBox238x95 (int cx, int cy) const  { return centredBox (cx, cy, 238, 95); }
    juce::Rectangle<int> centredBox118x95 (int cx, int cy) const  { return centredBox (cx, cy, 118, 95); }
    juce::Rectangle<int> centredBox102x122 (int cx, int cy) const { return centredBox (cx, cy, 102, 122); }
    juce::Rectangle<int> centredBox73x86 (int cx, int cy) const   { return centredBox (cx, cy, 73, 86); }
    juce::Rectangle<int> centredBox59x114 (int cx, int cy) const  { return centredBox (cx, cy, 59, 114); }
    juce::Rectangle<int> centredBox40x40 (int cx, int cy) const   { return centredBox (cx, cy, 40, 40); }
    /** 34 x 64 when wide, 18 x 64 otherwise. */
    juce::Rectangle<int> centredSwitchBox (int cx, int cy, bool wide) const { return centredBox (cx, cy, wide ? 34 : 18, 64); }
    juce::Rectangle<int> centredBox62x64 (int cx, int cy) const   { return centredBox (cx, cy, 62, 64); }
    juce::Rectangle<int> centredBox56x60 (int cx, int cy) const   { return centredBox (cx, cy, 56, 60); }
    juce::Rectangle<int> centredBox62x63 (int cx, int cy) const   { return centredBox (cx, cy, 62, 63); }
    juce::Rectangle<int> centredBox140x147 (int cx, int cy) const { return centredBox (cx, cy, 140, 147); }
    juce::Rectangle<int> centredBox214x214 (int cx, int cy) const { return centredBox (cx, cy, 214, 214); }

    //==============================================================================
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameterTree; }
    juce::AudioProcessorEditor& getEditor() noexcept                { return editor; }
    Lyrn2_GUI_Base* getParentGUI() noexcept                         { return parentGUI; }
    juce::ValueTree& getPerInstanceSettings() noexcept              { return perInstanceSettings; }
    std::shared_ptr<juce::ValueTree> getUserSettings() const        { return userSettings; }
    /** The processor is always the parameter tree's. */
    Lyrn2AudioProcessor& getProcessor() noexcept;

protected:
    juce::String name;
    juce::AudioProcessorValueTreeState& parameterTree;
    juce::AudioProcessorEditor& editor;
    Lyrn2_GUI_Base* const parentGUI;
    juce::ValueTree& perInstanceSettings;
    std::shared_ptr<juce::ValueTree> userSettings;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_GUI_Base)
};
