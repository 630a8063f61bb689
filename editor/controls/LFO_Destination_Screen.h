#pragma once

#include "editor/Lyrn2_Layer_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** The layer LFO's destination read-out. A left click steps it
    (ClickStepping); a popup-menu press (right button or Ctrl) offers every
    destination by its text instead. A press begins the parameters'
    gestures; they end exactly once, on the click's release or with the
    menu's result, so a release that opened the menu neither steps nor ends
    anything. A dismissed menu changes nothing. A double-click returns it to
    the default once both its clicks have stepped (not two menu presses). Bound to the LFO target
    parameters and added to the panel by its constructor. */
class LFO_Destination_Screen : public Lyrn2_Layer_Slider
{
public:
    LFO_Destination_Screen (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings);
    ~LFO_Destination_Screen() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** The menu's result: item r chooses the r-th value from the range's start; 0 was dismissed. */
    void handleMenuResult (int result);

    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    /** The menu's item height; the LFO panel sets it for the editor's scale. */
    float popupItemHeight = 30.0f;

protected:
    /** Shows the menu asynchronously; its result goes to handleMenuResult. */
    virtual void showMenu();

private:
    void endGestures();

    juce::PopupMenu menu;
    double menuStart = 0.0;
    bool pressed = false, pressIsForMenu = false;

    JUCE_DECLARE_NON_COPYABLE (LFO_Destination_Screen)
};
} // namespace Lyrn2_GUI_Helpers
