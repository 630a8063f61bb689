#pragma once

#include "gui_lib/ButtonAttachment.h"
#include "gui_lib/ImageButton.h"
#include "gui_lib/MidiMappable_GUI_Base.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** An image button bound to one parameter, learnable by the parameter's ID.
    Bound through corvane::gui::ButtonAttachment, so a blocked parameter (a
    locked effect) never leaves it showing a state the parameter does not
    have. Message thread only. */
class Lyrn2_Button : public corvane::gui::ImageButton,
                     public corvane::gui::MidiMappable_GUI_Base
{
public:
    /** The strip of that name cut in halves (off first). */
    Lyrn2_Button (const juce::String& imageName, bool horizontal);
    ~Lyrn2_Button() override;

    /** Makes the button toggle on click, adds it visibly to the panel, names
        it after the ID and binds it to that parameter. An ID the tree lacks
        leaves it toggling with nothing bound (and asserts). */
    void attachToParameter (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** The controller label drawn over the button while learning: its box,
        in the button's own pixels, and the font height its text starts from
        (it shrinks to fit the box's width). */
    struct LearnLabel
    {
        juce::Rectangle<float> box;
        float fontHeight;
    };

    /** The middle 0.6 of the button's width, as tall as the button less
        0.2 of its width above and below (w, h: the button's size; negative
        sizes count as 0), and a font 0.9 of that box's width. */
    virtual LearnLabel getLearnLabel() const;

    const juce::String& getParameterID() const noexcept { return parameterID; }
    corvane::gui::ButtonAttachment* getAttachment() noexcept { return attachment.get(); }

    /** Re-cuts a vertical strip: off = quarter 0, on = quarter onQuarter. */
    static void setQuarterImages (corvane::gui::ImageButton& button, const juce::Image& strip, int onQuarter);

protected:
    juce::String parameterID;
    std::unique_ptr<corvane::gui::ButtonAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Button)
};
