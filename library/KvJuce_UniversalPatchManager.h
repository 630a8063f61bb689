#pragma once

#include "core/MidiKeyboardState.h"
#include "library/KvJuce_UPB_ProgChangeReciever.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loads, applies and saves patch files and keeps the current patch. */
class KvJuce_UniversalPatchManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void patchAboutToLoad() {}
        virtual void patchLoaded() {}
        virtual void patchSaved() {}
    };

    explicit KvJuce_UniversalPatchManager (juce::AudioProcessorValueTreeState& parameterTree);
    virtual ~KvJuce_UniversalPatchManager();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    bool selectPatchByName (const juce::String& name);
    void stepPatch (int delta);

    /** One "PARAM" {id, value} per host parameter. */
    virtual juce::ValueTree getParameterData() const;

    /** Applies a "patch" or "STATE" tree's "parameter_data". */
    virtual void applyPatch (const juce::ValueTree& patch);

    const juce::ValueTree& getCurrentPatch() const noexcept { return currentPatch; }
    juce::ValueTree getCurrentMetadata() const { return currentPatch.getChildWithName ("metadata"); }

    /** The browser's audition notes reach the audio callback through this. */
    corvane::MidiKeyboardState& getAuditionKeyboardState() noexcept { return auditionKeyboardState; }
    KvJuce_UPB_ProgChangeReciever& getProgramChangeReceiver() noexcept { return programChangeReceiver; }

protected:
    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree currentPatch;
    juce::Array<Listener*> listeners;
    std::shared_ptr<juce::ValueTree> browserState;
    corvane::MidiKeyboardState auditionKeyboardState;
    KvJuce_UPB_ProgChangeReciever programChangeReceiver;
};
