#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace corvane
{
/** MIDI learn and the mapping tree "MIDICC".

    The tree holds "learn" (bool), "param" (the learn target) and one "MAPPING"
    child {"id", "cc"} per learned target. The editor reads and listens to it and
    edits it through the operations below; every edit of the mappings goes
    through the parameter tree's undo manager.

    While learning, the audio thread hands the controller numbers it sees to a
    fixed lock-free ring; a 1 ms timer on the message thread learns them in
    arrival order, so the last controller moved wins. */
class MidiCCManager : public juce::Timer,
                      public juce::ValueTree::Listener
{
public:
    /** The mapping tree's keys, for everyone who reads or writes it. */
    static inline const juce::Identifier learnID { "learn" }, paramID { "param" }, idID { "id" }, ccID { "cc" };

    /** Starts from the "MIDICC" child of the props file at propsFilePath, or
        with defaultTarget as the learn target when there is none. Learning is
        always off afterwards. */
    MidiCCManager (juce::AudioProcessorValueTreeState& parameters,
                   const juce::String& propsFilePath,
                   const juce::String& defaultTarget);
    ~MidiCCManager() override;

    /** Learns the pending controllers (message thread, every 1 ms while learning). */
    void timerCallback() override;

    /** Maps the learn target to cc: its existing mapping changes, else a new one is appended. */
    virtual void learnController (int cc);

    /** Audio thread: controller messages are collected while learning and
        handed to handleControllerMessage otherwise; other messages are left alone. */
    virtual void processMidiBuffer (juce::MidiBuffer& midi);

    /** Audio thread; channel 1..16. Does nothing here. */
    virtual void handleControllerMessage (int channel, int controller, int value);

    virtual void clearAllMappings();

    /** The controller mapped to id, or -1. */
    virtual int getControllerFor (const juce::String& id) const;

    virtual void resetLearnState (const juce::String& target);

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override;

    void setLearning (bool on);
    bool isLearning() const noexcept { return learning.load(); }

    /** Message thread: a view that shows learning and turns it on (an
        editor's footer) opens or closes. When the last one closes, learning
        ends (without undo): nothing would show it any more, while every
        controller went to learning and the last one moved was mapped. */
    void learnViewOpened() noexcept { ++learnViews; }
    void learnViewClosed();
    void setLearnTarget (const juce::String& id);
    bool isLearnTarget (const juce::String& id) const;
    void removeMapping (const juce::String& id);

    /** The mapping tree, as written to the props file. */
    juce::ValueTree& getMappings() noexcept { return tree; }
    const juce::ValueTree& getMappings() const noexcept { return tree; }

    /** The mapping tree "MIDICC"; the manager owns it, the editor listens to it. */
    juce::ValueTree tree { "MIDICC" };

    /** Most controllers held for learning between two timer ticks. */
    static constexpr int learnRingSize = 1024;

protected:
    juce::AudioProcessorValueTreeState& parameters;
    juce::UndoManager* getUndoManager() const noexcept { return parameters.undoManager; }

    std::atomic<bool> learning { false };
    std::atomic<float> modWheelScale { 1.0f };

private:
    void collectForLearning (int controller) noexcept;
    void dropCollected();

    int learnViews = 0;
    juce::AbstractFifo learnFifo { learnRingSize };
    std::array<int, (size_t) learnRingSize> learnRing {};

    JUCE_DECLARE_NON_COPYABLE (MidiCCManager)
};
} // namespace corvane
