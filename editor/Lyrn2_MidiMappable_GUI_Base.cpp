/*
 * Gives a control two learn states, one for its layer A parameter ID and one for its layer B ID.
 * The IDs must be set first, with setParameterIDs or placeForLayerIndex, because setMidiCCManager
 * reads the current controller for each ID and then follows the manager's tree. Tree changes go to
 * propertyChanged (learn flag, learn target, controller number) and to mappingAddedOrRemoved.
 * These update the overlays' selected flags and mappedControllers, then repaint the control. The
 * two overlays are hidden children of the control, fitted to its upper and lower halves: a click
 * on one makes it the learn target, and a double-click removes its mapping.
 */
#include "editor/Lyrn2_MidiMappable_GUI_Base.h"

#include "core/LayerParameterIDs.h"
#include "core/MidiCCManager.h"
#include "gui_lib/MidiLearnLabel.h"
#include "gui_lib/MidiMappable_GUI_Base.h"

#include <cmath>

namespace
{
const auto& layerLearnProperty = corvane::MidiCCManager::learnID;
const auto& layerParamProperty = corvane::MidiCCManager::paramID;
const auto& layerCcProperty = corvane::MidiCCManager::ccID;
const auto& layerIdProperty = corvane::MidiCCManager::idID;
} // namespace

Lyrn2_MidiMappable_GUI_Base::Lyrn2_MidiMappable_GUI_Base (juce::Component& controlToMap)
    : control (controlToMap), overlayA (*this, 0), overlayB (*this, 1)
{
    // Added hidden; propertyChanged shows them only while learning.
    control.addChildComponent (overlayA);
    control.addChildComponent (overlayB);
    // Removing first keeps this object registered only once.
    control.removeComponentListener (this);
    control.addComponentListener (this);
}

Lyrn2_MidiMappable_GUI_Base::~Lyrn2_MidiMappable_GUI_Base()
{
    control.removeComponentListener (this);
}

juce::Colour Lyrn2_MidiMappable_GUI_Base::getLayerColour (int layer)
{
    // Layer 0 gets one fixed colour, and any other layer gets the other.
    return layer == 0 ? juce::Colour (0xffbceacb) : juce::Colour (0xffff9497);
}

void Lyrn2_MidiMappable_GUI_Base::setParameterIDs (const juce::String& idA, const juce::String& idB)
{
    parameterIDs = { idA, idB };
}

bool Lyrn2_MidiMappable_GUI_Base::placeForLayerIndex (juce::Component& panel, int index)
{
    panel.addAndMakeVisible (control);
    jassert (index >= 0 && index < LayerParam::numLayerParameters); // the panels and the table are built together

    // The assertion fires in debug builds. In release builds the control is still added, but its
    // name and IDs stay unchanged.
    if (index < 0 || index >= LayerParam::numLayerParameters)
        return false;

    control.setName (layerParameterIDs[0][index]);
    setParameterIDs (layerParameterIDs[0][index], layerParameterIDs[1][index]);
    return true;
}

void Lyrn2_MidiMappable_GUI_Base::setMidiCCManager (corvane::MidiCCManager& managerToUse)
{
    // Calling this again moves the listener from the old tree to the new one; on the first call no
    // tree is valid yet.
    if (treeListener.tree.isValid())
        treeListener.tree.removeListener (&treeListener);

    manager = &managerToUse;
    treeListener.tree = manager->tree;
    treeListener.tree.addListener (&treeListener);

    // Seeds both numbers from the manager. In this code, -1 stands for "no mapping".
    for (size_t layer = 0; layer < 2; ++layer)
        mappedControllers[layer] = manager->getControllerFor (parameterIDs[layer]);

    // An editor opened while another of the instance is learning learns at
    // once: "learn" and its target are read as they are now, not only at
    // their next change.
    propertyChanged (treeListener.tree, layerLearnProperty);

    // The lambdas capture this. They are set after the seeding call, which calls propertyChanged
    // directly.
    treeListener.propertyChanged = [this] (juce::ValueTree& t, const juce::Identifier& p) { propertyChanged (t, p); };
    treeListener.childAdded = [this] (juce::ValueTree&, juce::ValueTree& child) { mappingAddedOrRemoved (child, true); };
    treeListener.childRemoved = [this] (juce::ValueTree&, juce::ValueTree& child, int) { mappingAddedOrRemoved (child, false); };
}

void Lyrn2_MidiMappable_GUI_Base::connectAll (juce::Component& root, corvane::MidiCCManager& managerToUse)
{
    for (auto* child : root.getChildren())
    {
        // A child that matches neither type is still searched, because the recursion below runs
        // for every child.
        if (auto* layer = dynamic_cast<Lyrn2_MidiMappable_GUI_Base*> (child))
            layer->setMidiCCManager (managerToUse);
        else if (auto* shared = dynamic_cast<corvane::gui::MidiMappable_GUI_Base*> (child))
            shared->setMidiCCManager (managerToUse);

        connectAll (*child, managerToUse);
    }
}

bool Lyrn2_MidiMappable_GUI_Base::isMidiLearning() const noexcept
{
    return manager != nullptr && manager->isLearning();
}

int Lyrn2_MidiMappable_GUI_Base::layerOf (const juce::ValueTree& mapping) const
{
    const auto id = mapping[layerIdProperty].toString();
    // For example, a mapping whose ID equals parameterIDs[1] gives 1, and a mapping belonging to
    // another control gives -1. If both IDs are equal, layer A wins.
    return id == parameterIDs[0] ? 0 : id == parameterIDs[1] ? 1 : -1;
}

void Lyrn2_MidiMappable_GUI_Base::propertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    if (property == layerLearnProperty)
    {
        // A missing property reads as false.
        const bool learning = changed[layerLearnProperty];
        overlayA.setVisible (learning);
        overlayB.setVisible (learning);

        // Turning learning off keeps the flags; the next change of "param" settles them.
        if (learning && manager != nullptr)
        {
            // At most one flag is set here. If neither ID is the target, both flags stay as they
            // were.
            if (manager->isLearnTarget (parameterIDs[0]))
                overlayA.selected = true;
            else if (manager->isLearnTarget (parameterIDs[1]))
                overlayB.selected = true;
        }

        control.repaint();
    }
    else if (property == layerParamProperty)
    {
        const auto target = changed[layerParamProperty].toString();

        for (auto* overlay : { &overlayA, &overlayB })
        {
            // For example, when the target is B's ID, overlay A's flag becomes false and overlay
            // B's becomes true. The control repaints only when a flag actually changes.
            const bool isTarget = target == parameterIDs[(size_t) overlay->index];

            if (isTarget != overlay->selected)
            {
                overlay->selected = isTarget;
                control.repaint();
            }
        }
    }
    else if (property == layerCcProperty)
    {
        const auto layer = layerOf (changed);

        // Controller changes on mappings that belong to other controls are ignored.
        if (layer >= 0)
        {
            mappedControllers[(size_t) layer] = changed[layerCcProperty];
            control.repaint();
        }
    }
}

void Lyrn2_MidiMappable_GUI_Base::mappingAddedOrRemoved (const juce::ValueTree& mapping, bool added)
{
    const auto layer = layerOf (mapping);

    if (layer < 0)
        return;

    // A removed mapping resets that layer to -1.
    mappedControllers[(size_t) layer] = added ? (int) mapping[layerCcProperty] : -1;
    control.repaint();
}

void Lyrn2_MidiMappable_GUI_Base::componentMovedOrResized (juce::Component& component, bool, bool)
{
    const auto w = component.getWidth(), h = component.getHeight();
    // The split is h / 2, truncated: for h = 75, A gets rows 0 to 36 and B gets the 38 rows from
    // 37.
    const auto t = juce::jmin (h, (int) (h * 0.5));
    overlayA.setBounds (0, 0, w, t);
    overlayB.setBounds (0, t, w, h - t);
}

void Lyrn2_MidiMappable_GUI_Base::drawMidiCCLabels (juce::Graphics& g, juce::Rectangle<float> box, float fontHeight) const
{
    // The same split in floats: a box 75 high gives 37.5 to each label.
    const auto upperHeight = juce::jmin (box.getHeight() * 0.5f, box.getHeight());
    drawLabel (g, 0, box.withHeight (upperHeight), fontHeight);
    drawLabel (g, 1, box.withTrimmedTop (upperHeight), fontHeight);
}

void Lyrn2_MidiMappable_GUI_Base::drawLabel (juce::Graphics& g, int layer, juce::Rectangle<float> box, float fontHeight) const
{
    if (box.isEmpty())
        return;

    const auto& overlay = layer == 0 ? overlayA : overlayB;
    const auto colour = getLayerColour (layer);

    g.setColour (colour);
    g.drawRect (box, 2.0f);

    // labelAlpha is clamped to 0..255. For example, 0.5 gives lround(127.5) = 128.
    const auto alpha = overlay.labelAlpha <= 0.0f ? 0 : overlay.labelAlpha >= 1.0f ? 255 : (int) std::lround (overlay.labelAlpha * 255.0f);
    g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) alpha));
    g.fillRect (box);

    // The selected half's text is drawn in the layer colour; the other half's text is white.
    g.setColour (overlay.selected ? colour : juce::Colours::white);
    corvane::gui::MidiLearnLabel::draw (g, corvane::gui::MidiLearnLabel::getText (mappedControllers[(size_t) layer]), box, fontHeight, 1.0f);
}

//==============================================================================
Lyrn2_MidiMappable_GUI_Base::Overlay::Overlay (Lyrn2_MidiMappable_GUI_Base& ownerToUse, int overlayIndex)
    : owner (ownerToUse), index (overlayIndex)
{
    // A click gives the overlay focus, and that focus change is how focusGained detects the click.
    setWantsKeyboardFocus (true);
}

void Lyrn2_MidiMappable_GUI_Base::Overlay::mouseDoubleClick (const juce::MouseEvent&)
{
    // Acts only while learning and only when this half has a mapping.
    if (owner.isMidiLearning() && owner.mappedControllers[(size_t) index] != -1)
        owner.manager->removeMapping (owner.parameterIDs[(size_t) index]);
}

void Lyrn2_MidiMappable_GUI_Base::Overlay::focusGained (FocusChangeType cause)
{
    const auto& id = owner.parameterIDs[(size_t) index];

    // Only focus gained by a mouse click sets the target, and only when it is not the target
    // already, so the tree is not written again.
    if (cause == focusChangedByMouseClick && owner.manager != nullptr && ! owner.manager->isLearnTarget (id))
        owner.manager->setLearnTarget (id);
}

void Lyrn2_MidiMappable_GUI_Base::Overlay::focusLost (FocusChangeType cause)
{
    // Repaints the control after a click moves focus away.
    if (cause == focusChangedByMouseClick)
        owner.control.repaint();
}
