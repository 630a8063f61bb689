/*
 * Links one control to the MIDI controller manager's tree. The overlay lives as a hidden child of
 * the control, and the control's resizes are reported here so the overlay keeps covering it.
 * setMidiCCManager attaches a tree listener whose callbacks pass learn, target and mapping changes
 * to propertyChanged and mappingAddedOrRemoved. Each check compares the tree's values with the
 * control's current name. mappedController caches the controller number for drawing, -1 when
 * unmapped.
 */
#include "gui_lib/MidiMappable_GUI_Base.h"

#include "core/MidiCCManager.h"
#include "gui_lib/MidiLearnLabel.h"

namespace corvane::gui
{
namespace
{
const auto& learnProperty = MidiCCManager::learnID;
const auto& paramProperty = MidiCCManager::paramID;
const auto& ccProperty = MidiCCManager::ccID;
const auto& idProperty = MidiCCManager::idID;
} // namespace

MidiMappable_GUI_Base::MidiMappable_GUI_Base (juce::Component& controlToMap)
    : control (controlToMap), overlay (*this)
{
    // Added hidden; propertyChanged shows it only while learning is on.
    control.addChildComponent (overlay);
    control.addComponentListener (this);
}

MidiMappable_GUI_Base::~MidiMappable_GUI_Base()
{
    control.removeComponentListener (this);
}

juce::RangedAudioParameter* MidiMappable_GUI_Base::placeForParameter (juce::Component& panel, juce::AudioProcessorValueTreeState& tree,
                                                                      const juce::String& id)
{
    panel.addAndMakeVisible (control);
    control.setName (id);
    auto* parameter = tree.getParameter (id);
    jassert (parameter != nullptr); // the panels and the layout are built together
    return parameter;
}

void MidiMappable_GUI_Base::setMidiCCManager (MidiCCManager& managerToUse)
{
    // Detaches from any previous tree first, so only one tree feeds the callbacks.
    if (treeListener.tree.isValid())
        treeListener.tree.removeListener (&treeListener);

    manager = &managerToUse;
    treeListener.tree = manager->tree;
    treeListener.tree.addListener (&treeListener);

    // Read once here; after this, tree changes keep it current.
    mappedController = manager->getControllerFor (control.getName());

    // An editor opened while another of the instance is learning learns at
    // once: "learn" and its target are read as they are now, not only at
    // their next change.
    propertyChanged (treeListener.tree, learnProperty);

    treeListener.propertyChanged = [this] (juce::ValueTree& t, const juce::Identifier& p) { propertyChanged (t, p); };
    treeListener.childAdded = [this] (juce::ValueTree&, juce::ValueTree& child) { mappingAddedOrRemoved (child, true); };
    treeListener.childRemoved = [this] (juce::ValueTree&, juce::ValueTree& child, int) { mappingAddedOrRemoved (child, false); };
}

void MidiMappable_GUI_Base::clearMapping()
{
    jassert (manager != nullptr);

    if (manager != nullptr)
        manager->removeMapping (control.getName());
}

bool MidiMappable_GUI_Base::isMidiLearning() const noexcept
{
    return manager != nullptr && manager->isLearning();
}

void MidiMappable_GUI_Base::setSelected (bool shouldBeSelected)
{
    if (overlay.selected == shouldBeSelected)
        return;

    overlay.selected = shouldBeSelected;
    control.repaint();
}

void MidiMappable_GUI_Base::propertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    if (property == learnProperty)
    {
        const bool learning = changed[learnProperty];
        overlay.setVisible (learning);

        // Turning learning off keeps the flag; the next change of "param" settles it.
        if (learning && changed[paramProperty].toString() == control.getName())
            overlay.selected = true;

        control.repaint();
    }
    else if (property == paramProperty)
    {
        // Follows every change of the learn target: selected when the target names this control,
        // cleared when it names another.
        setSelected (changed[paramProperty].toString() == control.getName());
    }
    else if (property == ccProperty)
    {
        // The manager's tree carries one id and cc pair for the change, so a new number is taken
        // only when the id names this control.
        if (changed[idProperty].toString() == control.getName())
        {
            mappedController = changed[ccProperty];
            control.repaint();
        }
    }
}

void MidiMappable_GUI_Base::mappingAddedOrRemoved (const juce::ValueTree& mapping, bool added)
{
    if (mapping[idProperty].toString() != control.getName())
        return;

    // For example, an added mapping with cc 74 sets 74; a removal sets -1 whatever its cc was, and
    // the label then shows "--".
    mappedController = added ? (int) mapping[ccProperty] : -1;
    control.repaint();
}

void MidiMappable_GUI_Base::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // Sized to the control's local bounds; as a child, the overlay moves with the control, so only
    // the size matters.
    overlay.setBounds (component.getLocalBounds());
}

void MidiMappable_GUI_Base::drawMidiCCLabel (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight) const
{
    if (area.isEmpty())
        return;

    // labelAlpha makes the grey box half transparent by default; the step of 0.1 lowers the font
    // height by a tenth of a pixel per try.
    g.setColour (juce::Colour (0xff808080).withAlpha (overlay.labelAlpha));
    g.fillRect (area);

    g.setColour (overlay.selected ? juce::Colour (0xff0000ff) : juce::Colour (0xffffffff));
    MidiLearnLabel::draw (g, MidiLearnLabel::getText (mappedController), area, fontHeight, 0.1f);
}

//==============================================================================
MidiMappable_GUI_Base::Overlay::Overlay (MidiMappable_GUI_Base& ownerToUse) : owner (ownerToUse)
{
    setWantsKeyboardFocus (true);
}

void MidiMappable_GUI_Base::Overlay::mouseDoubleClick (const juce::MouseEvent&)
{
    // Clears only when a mapping exists, so a double-click on an unmapped control makes no call to
    // the manager.
    if (owner.isMidiLearning() && owner.mappedController != -1)
        owner.clearMapping();
}

void MidiMappable_GUI_Base::Overlay::focusGained (FocusChangeType cause)
{
    // Only a focus change from a mouse click sets the target, and only when this control is not
    // already the target, so a repeated click writes nothing to the tree.
    if (cause == focusChangedByMouseClick && owner.manager != nullptr && ! owner.manager->isLearnTarget (owner.control.getName()))
        owner.manager->setLearnTarget (owner.control.getName());
}

void MidiMappable_GUI_Base::Overlay::focusLost (FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick)
        owner.control.repaint();
}
} // namespace corvane::gui
