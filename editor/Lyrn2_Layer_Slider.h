#pragma once

#include "editor/Lyrn2LayerSliderAttachment.h"
#include "editor/Lyrn2_MidiMappable_GUI_Base.h"
#include "gui_lib/FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The film-strip slider of the layer panels: one control for the layer A and
    layer B parameters of one index of the layer table. Its strip comes from
    the image folder of the edit mode ("Layer A/", "Layer B/", "Link/",
    "Offset/"), reloaded when the mode changes; a folder without the image
    gives the plain JUCE slider. A one-frame strip is a thumb travelling
    along the slider. Learnable per layer (upper half A, lower half B).
    Message thread only. */
class Lyrn2_Layer_Slider : public juce::Slider,
                           public Lyrn2_MidiMappable_GUI_Base
{
public:
    /** The strip of mode 0 (the "Layer A/" folder) by its name in a layer folder. */
    Lyrn2_Layer_Slider (const juce::String& imageName, int frameCount, bool horizontal);
    ~Lyrn2_Layer_Slider() override;

    /** Adds the slider visibly to the panel and binds it to entries index
        (layer A) and index of layer B of the layer table, replacing an
        earlier binding. An index outside the table, or an ID the tree lacks,
        leaves the control unbound and inert (and asserts). */
    void attachToLayerParameter (juce::Component& panel, juce::AudioProcessorValueTreeState& tree,
                                 juce::ValueTree perInstanceSettings, int index);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;

    Lyrn2LayerSliderAttachment* getAttachment() noexcept { return attachment.get(); }
    int getLayerIndex() const noexcept { return layerIndex; }
    const juce::Image& getStrip() const noexcept { return strip.getImage(); }
    /** The edit mode whose folder the strip was taken from. */
    int getStripMode() const noexcept { return stripMode; }

    /** The box the two learn labels are drawn in, by slider style. */
    juce::Rectangle<float> getLearnLabelBox() const;

    /** Use the frames from the last to the first. */
    bool reversed = false;

protected:
    int layerIndex = -1;
    std::unique_ptr<Lyrn2LayerSliderAttachment> attachment;
    const juce::String imageName;
    const int frameCount;
    const bool horizontal;
    corvane::gui::FilmStrip strip;
    int stripMode = 0;

private:
    void reloadStrip();

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Layer_Slider)
};
