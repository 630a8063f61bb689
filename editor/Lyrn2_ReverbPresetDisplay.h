#pragma once

#include "gui_lib/FilmStrip.h"
#include "gui_lib/PopupDisplay.h"

#include <functional>

/** The reverb preset read-out, 1 to 5: one of five frames of its strip. It
    steps on a click and offers the presets by name in a popup menu; the owner
    hears every change through onValueChanged. Message thread only. */
class Lyrn2_ReverbPresetDisplay : public corvane::gui::PopupDisplay
{
public:
    explicit Lyrn2_ReverbPresetDisplay (juce::Image strip);
    ~Lyrn2_ReverbPresetDisplay() override;

    void paint (juce::Graphics& g) override;

    /** The menu's result: item r is preset r; 0 was dismissed and changes nothing. */
    void handleMenuResult (int result);

    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    /** Called after every change the display makes. */
    std::function<void()> onValueChanged;

    /** The menu's item height; the reverb panel sets it for the editor's scale. */
    float popupItemHeight = 30.0f;

    static constexpr int numPresets = 5;

protected:
    /** Shows the preset menu asynchronously; its result goes to handleMenuResult. */
    virtual void showMenu();
    void changed();

    juce::PopupMenu menu;
    corvane::gui::FilmStrip strip;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_ReverbPresetDisplay)
};
