#pragma once

#include "gui_lib/FilmStripImage.h"
#include "gui_lib/SliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A film-strip slider bound to one global or effect parameter, learnable
    by the parameter's ID; a one-frame strip is a travelling thumb.
    Message thread only. */
class Lyrn2_Slider : public corvane::gui::FilmStripImage
{
public:
    Lyrn2_Slider (juce::Image strip, int frameCount, bool horizontal);
    ~Lyrn2_Slider() override;

    /** Adds the slider visibly to the panel, names it after the ID and binds
        it to that parameter, replacing an earlier binding. An ID the tree
        lacks leaves it unbound and inert (and asserts). */
    void attachToParameter (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);

    void paint (juce::Graphics& g) override;

    const juce::String& getParameterID() const noexcept { return parameterID; }
    corvane::gui::SliderAttachment* getAttachment() noexcept { return attachment.get(); }

protected:
    juce::String parameterID;
    std::unique_ptr<corvane::gui::SliderAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Slider)
};
