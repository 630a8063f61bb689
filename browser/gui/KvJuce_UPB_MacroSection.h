#pragma once

#include "library/KvJuce_UPB_MDL_Manager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** Four macro knobs with the selected patch's macro labels. The instrument
    builds and lays it out but never shows it; the knobs drive nothing.
    Message thread only. */
class KvJuce_UPB_MacroSection : public juce::Component,
                                public juce::AsyncUpdater,
                                public KvJuce_UPB_MDL_Manager::Listener
{
public:
    explicit KvJuce_UPB_MacroSection (KvJuce_UPB_MDL_Manager* library);
    ~KvJuce_UPB_MacroSection() override;

    /** Label i: the entry's "macro_label" + i, or "Macro " + i when empty. */
    void showMacroLabels (const juce::ValueTree& entry);

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;
    void patchSelected (juce::ValueTree& entry) override;

    static constexpr int numMacros = 4;
    std::array<juce::Slider, numMacros> knobs;
    std::array<juce::Label, numMacros> labels;

private:
    KvJuce_UPB_MDL_Manager* library;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_MacroSection)
};
