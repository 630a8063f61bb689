/*
 * Gives each effect panel its lock and its on/off LED. The lock state lives in one per-instance
 * property. A click writes that property as one undo step, and the property's listener sets the
 * lock button and shows or hides the overlay. The constructor registers the listener and applies
 * the stored lock at once. The derived panel must call addLockComponents after adding its
 * controls, and layOutLockComponents from its resized.
 */
#include "editor/Lyrn2_Effect_Panel_Base.h"

#include "core/GuiAssetSource.h"

Lyrn2_Effect_Panel_Base::Lyrn2_Effect_Panel_Base (Lyrn2_GUI_Base& owner, const juce::Identifier& lock,
                                                  juce::StringArray ids, const juce::String& stateParameterID)
    : lockProperty (lock),
      parameterIDs (std::move (ids)),
      led (owner, owner.getParameterTree(), stateParameterID),
      lockButton (GuiAssetSource::getInstance().getImage ("Lock-closed.png"),
                  GuiAssetSource::getInstance().getImage ("Lock-open.png")),
      panel (owner)
{
    // Draws the overlay at 40% opacity with square corners.
    overlay.opacity = 0.4f;
    overlay.cornerSize = 0.0f;
    overlay.repaint();

    // Start from the stored lock: a restored state may open locked.
    panel.getPerInstanceSettings().addListener (this);
    // The qualified call runs this class's handler directly, so the stored lock shows even before
    // the derived panel is fully built.
    Lyrn2_Effect_Panel_Base::valueTreePropertyChanged (panel.getPerInstanceSettings(), lockProperty);

    lockButton.setToggleable (true);
    lockButton.setClickingTogglesState (false);
    lockButton.onClick = [this] { lockClicked(); };
}

Lyrn2_Effect_Panel_Base::~Lyrn2_Effect_Panel_Base()
{
    panel.getPerInstanceSettings().removeListener (this);
}

void Lyrn2_Effect_Panel_Base::addLockComponents()
{
    panel.addChildComponent (overlay);
    panel.addAndMakeVisible (lockButton);
}

void Lyrn2_Effect_Panel_Base::layOutLockComponents (const LayoutBoxes::Box& ledBox, const LayoutBoxes::Box& lockBox,
                                                    const LayoutBoxes::Box& overlayBox)
{
    led.setBounds (panel.getBoxInGUI (ledBox));
    lockButton.setBounds (panel.getBoxInGUI (lockBox));
    overlay.setBounds (panel.getBoxInGUI (overlayBox));
}

void Lyrn2_Effect_Panel_Base::lockClicked()
{
    // The new state is the negation of the current one, because a click does not toggle the
    // button.
    const bool locked = ! lockButton.getToggleState();
    lockButton.setToggleState (locked, juce::dontSendNotification);

    // One undo step per lock click.
    auto* undo = panel.getParameterTree().undoManager;

    if (undo != nullptr)
        undo->beginNewTransaction();

    panel.getPerInstanceSettings().setProperty (lockProperty, locked, undo);
}

void Lyrn2_Effect_Panel_Base::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != lockProperty)
        return;

    // A missing lock property reads as unlocked.
    const bool locked = (bool) tree.getProperty (lockProperty, false);
    lockButton.setToggleState (locked, juce::dontSendNotification);
    overlay.setVisible (locked);
}
