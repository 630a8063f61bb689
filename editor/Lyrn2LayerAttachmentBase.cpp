/*
 * Keeps a layer control in step with the two layer parameters and the per-instance edit mode. The
 * constructor reads the mode, and startListening then hooks both parameters and the settings tree.
 * Each parameter change is passed to the derived showValue, and each mode change to
 * editModeChanged.
 */
#include "editor/Lyrn2LayerAttachmentBase.h"

#include "editor/InstanceSettingsKeys.h"

Lyrn2LayerAttachmentBase::Lyrn2LayerAttachmentBase (std::unique_ptr<LayerEditModel> modelToUse, juce::ValueTree perInstanceSettings)
    : model (std::move (modelToUse)), settings (std::move (perInstanceSettings))
{
    // A missing property reads as 0.
    model->setEditMode ((int) settings[InstanceSettingsKeys::editMode]);
}

Lyrn2LayerAttachmentBase::~Lyrn2LayerAttachmentBase()
{
    settings.removeListener (this);
}

void Lyrn2LayerAttachmentBase::startListening()
{
    listenerA.attach (model->getParameter (0), [this] (float value) { parameterChanged (0, value); });
    listenerB.attach (model->getParameter (1), [this] (float value) { parameterChanged (1, value); });
    settings.addListener (this);
}

void Lyrn2LayerAttachmentBase::parameterChanged (int layer, float value)
{
    auto& parameter = model->getParameter (layer);

    // A change on the layer the mode does not show, or on a parameter whose writes are blocked, is
    // not shown.
    if (layer == model->getShownLayer() && ! corvane::gui::ParameterWriter::isBlocked (parameter))
        showValue (parameter, value);
}

void Lyrn2LayerAttachmentBase::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Other properties are ignored, and so is the same key arriving from any tree other than the
    // per-instance one.
    if (property != InstanceSettingsKeys::editMode || tree != settings)
        return;

    model->setEditMode ((int) tree[property]);
    editModeChanged();
}
