#pragma once

#include "gui_lib/FilmStrip.h"
#include "gui_lib/MidiMappable_GUI_Base.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** A knob or slider drawn as one frame of a film strip: the frames lie side
    by side (horizontal) or one above the other, and the value picks the
    frame. Learnable through the shared mix-in. Binding to a parameter is an
    attachment's job. Message thread only. */
class FilmStripImage : public juce::Slider,
                       public MidiMappable_GUI_Base
{
public:
    FilmStripImage (juce::Image strip, int frameCount, bool horizontal);
    ~FilmStripImage() override;

    void paint (juce::Graphics& g) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    const FilmStrip& getFilmStrip() const noexcept { return strip; }

protected:
    /** The learn label in the box the slider style gives it (none for other styles). */
    void drawLearnLabelForStyle (juce::Graphics& g);

    FilmStrip strip;

private:
    JUCE_DECLARE_NON_COPYABLE (FilmStripImage)
};
} // namespace corvane::gui
