#pragma once

#include "editor/Lyrn2LayerButtonAttachment.h"
#include "editor/Lyrn2_MidiMappable_GUI_Base.h"
#include "gui_lib/ImageButton.h"

#include <memory>

/** The image button of the layer panels, bound to the layer A and layer B
    parameters of one index of the layer table. Its images come from the
    edit mode's layer folder: a vertical strip's first quarter is off and its
    second on (a horizontal one's left and right halves); a folder without
    the image gives JUCE's plain tick box. Learnable per layer. Message
    thread only. */
class Lyrn2_Layer_Button : public corvane::gui::ImageButton,
                           public Lyrn2_MidiMappable_GUI_Base
{
public:
    /** The images of mode 0 (the "Layer A/" folder) by their name in a layer folder. */
    explicit Lyrn2_Layer_Button (const juce::String& imageName);
    ~Lyrn2_Layer_Button() override;

    /** Makes the button toggle on click, adds it visibly to the panel and binds
        it to entry index of both layers, replacing an earlier binding. An
        unknown index or ID leaves it unbound (and asserts). */
    void attachToLayerParameter (juce::Component& panel, juce::AudioProcessorValueTreeState& tree,
                                 juce::ValueTree perInstanceSettings, int index);

    /** Cuts the images of an edit mode's folder; false (no images: the plain button) when it has none. */
    bool loadImagesForEditMode (int mode);

    void lookAndFeelChanged() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    Lyrn2LayerButtonAttachment* getAttachment() noexcept { return attachment.get(); }
    int getLayerIndex() const noexcept { return layerIndex; }
    int getImageMode() const noexcept { return imageMode; }

    bool horizontal = false;

protected:
    int layerIndex = -1;
    std::unique_ptr<Lyrn2LayerButtonAttachment> attachment;
    const juce::String imageName;
    int imageMode = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Layer_Button)
};
