#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** A button drawn with two images: the on image while pressed or toggled on,
    the off image otherwise. Message thread only. */
class ImageButton : public juce::ImageButton
{
public:
    ImageButton (const juce::Image& onImage, const juce::Image& offImage);

    /** Cuts a two-frame strip in halves: the first half (left or top) is
        the off image, the second the on image. */
    ImageButton (const juce::Image& strip, bool horizontal);

    ~ImageButton() override;

    void setOnOffImages (const juce::Image& onImage, const juce::Image& offImage);

    /** A part of an image; an invalid image when the image or the part is empty. */
    static juce::Image cut (const juce::Image& image, juce::Rectangle<int> area);

    const juce::Image& getOnImage() const noexcept { return onImage; }
    const juce::Image& getOffImage() const noexcept { return offImage; }

private:
    juce::Image onImage, offImage;

    JUCE_DECLARE_NON_COPYABLE (ImageButton)
};
} // namespace corvane::gui
