#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Watches the incoming MIDI for program changes and has the addressed slot's
    patch loaded on the message thread. */
class KvJuce_UPB_ProgChangeReciever : public juce::AsyncUpdater
{
public:
    explicit KvJuce_UPB_ProgChangeReciever (std::shared_ptr<juce::ValueTree> browserState);
    ~KvJuce_UPB_ProgChangeReciever() override;

    /** Audio thread, once per block. */
    void processMidi (juce::MidiBuffer& midi);

    void handleAsyncUpdate() override;

    std::function<void (juce::String)> callback;

private:
    std::shared_ptr<juce::ValueTree> state;
};
