#pragma once

#include "core/ValueTreeListener.h"
#include "gui_lib/PluginFooterComponent.h"
#include "gui_lib/SliderAttachment.h"

#include <memory>

/** The instrument's footer: the shared footer without its tuning pair (the
    "Tuning" slider, bound to "MasterTune", is never placed), its tempo field
    showing the per-instance "GLOBAL_TEMPO" that the processor writes from
    the host's tempo. Message thread. */
class Lyrn2_PluginFooterComponent : public corvane::gui::PluginFooterComponent
{
public:
    explicit Lyrn2_PluginFooterComponent (juce::AudioProcessorValueTreeState& parameters);
    ~Lyrn2_PluginFooterComponent() override;

    /** Shows "GLOBAL_TEMPO" from now on, starting from the stored tempo, and
        writes a change of the field back to it. */
    void setPerInstanceSettingsTree (juce::ValueTree& perInstanceSettings);

    void resized() override;

    /** The "Tuning" slider's binding to "MasterTune"; none when the tree lacks it. */
    corvane::gui::SliderAttachment* getTuningAttachment() noexcept { return tuningAttachment.get(); }

    static constexpr double minimumTempo = 30.0, maximumTempo = 360.0, defaultTempo = 120.0;

private:
    juce::ValueTree settings;
    corvane::ValueTreeListener settingsListener;
    // Destroyed before the base's slider it is bound to.
    std::unique_ptr<corvane::gui::SliderAttachment> tuningAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_PluginFooterComponent)
};
