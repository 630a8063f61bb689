#pragma once

#include "editor/Lyrn2_GUI_Base.h"
#include "editor/controls/FX_State_LED.h"
#include "gui_lib/ImageButton.h"
#include "gui_lib/TranslucentOverlay.h"

/** What every effect panel has besides its controls: the LED that switches
    the effect on and off, and the lock. A locked effect's panel is dimmed and
    takes no clicks but the lock's; the processor keeps a patch load off the
    effect's parameters (the panel only writes the per-instance lock property).

    The second base of an effect panel, built right after its Lyrn2_GUI_Base.
    The panel adds the overlay and the lock button after its controls
    (addLockComponents), so the overlay lies above them and the lock above
    the overlay. Message thread only. */
class Lyrn2_Effect_Panel_Base : public juce::ValueTree::Listener
{
public:
    Lyrn2_Effect_Panel_Base (Lyrn2_GUI_Base& panel, const juce::Identifier& lockProperty,
                             juce::StringArray parameterIDs, const juce::String& stateParameterID);
    ~Lyrn2_Effect_Panel_Base() override;

    /** Follows the lock property; a panel that overrides it passes the lock on here. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    const juce::Identifier lockProperty;
    const juce::StringArray parameterIDs;

    corvane::gui::TranslucentOverlay overlay;
    Lyrn2_GUI_Helpers::FX_State_LED led;
    corvane::gui::ImageButton lockButton;

protected:
    /** Adds the overlay (shown only while locked) and the lock button to the
        panel: the last children the panel adds. */
    void addLockComponents();

    /** Places the LED, the lock and the overlay at their rows of the box table. */
    void layOutLockComponents (const LayoutBoxes::Box& ledBox, const LayoutBoxes::Box& lockBox,
                               const LayoutBoxes::Box& overlayBox);

private:
    void lockClicked();

    Lyrn2_GUI_Base& panel;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Effect_Panel_Base)
};
