#pragma once

#include "core/AsyncAudioParameterListener.h"
#include "editor/LayerEditModel.h"

#include <memory>

/** What the layer slider and layer button attachments share: the edit model,
    the per-instance tree whose "EDIT_MODE" they follow, and the listeners on
    the layer A and layer B parameters. Changes reach the control on the
    message thread (AsyncAudioParameterListener: audio-thread changes never
    post from there), only from the layer the mode shows and only while that
    parameter is not blocked. Message thread only. */
class Lyrn2LayerAttachmentBase : private juce::ValueTree::Listener
{
public:
    ~Lyrn2LayerAttachmentBase() override;

    /** An attachment of the control to the two parameters; nullptr (and an
        assertion) when either ID names no parameter. */
    template <typename Attachment, typename Control>
    static std::unique_ptr<Attachment> create (juce::AudioProcessorValueTreeState& tree, const juce::String& idA, const juce::String& idB,
                                               Control& control, juce::ValueTree perInstanceSettings)
    {
        auto edits = LayerEditModel::create (tree, idA, idB);
        return edits == nullptr ? nullptr : std::make_unique<Attachment> (std::move (edits), control, std::move (perInstanceSettings));
    }

    int getEditMode() const noexcept { return model->getEditMode(); }
    /** The edit mode whose image folder the control shows. */
    int getImageMode() const noexcept { return model->getImageMode(); }
    LayerEditModel& getModel() noexcept { return *model; }

protected:
    /** Reads the edit mode; the derived constructor shows the first value and
        then calls startListening. */
    Lyrn2LayerAttachmentBase (std::unique_ptr<LayerEditModel> model, juce::ValueTree perInstanceSettings);

    void startListening();

    /** Shows a value (in the parameter's units) of the shown parameter. */
    virtual void showValue (juce::RangedAudioParameter& parameter, float value) = 0;

    /** After a change of "EDIT_MODE": show the shown layer and reload images. */
    virtual void editModeChanged() = 0;

    std::unique_ptr<LayerEditModel> model;
    bool ignoreCallbacks = false;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void parameterChanged (int layer, float value);

    juce::ValueTree settings;
    corvane::AsyncAudioParameterListener listenerA, listenerB;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2LayerAttachmentBase)
};
