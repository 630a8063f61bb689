/*
 * Gives the named embedded image to the button's normal, over and down states, each with its own
 * overlay colour; the flags keep the button's size and the image's proportions.
 */
#include "browser/gui/BrowserIcon.h"

#include "gui_lib/EmbeddedImages.h"

void setBrowserIcon (juce::ImageButton& button, const juce::String& imageName)
{
    const auto image = corvane::gui::EmbeddedImages::get (imageName);
    button.setImages (false, true, true,
                      image, 1.0f, juce::Colour (0xffff0000),
                      image, 1.0f, juce::Colour (0xff008000),
                      image, 1.0f, juce::Colour (0xff0000ff));
}
