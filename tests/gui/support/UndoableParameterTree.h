#pragma once

#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"
#include "tests/support/StubProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace lyrntest
{
/** A bare processor whose parameter tree records undo, for controls and
    attachments without the instrument:
    "LevelA", "LevelB" continuous 0..1 (default 0), a layer pair;
    "SyncA", "SyncB" integer 0..1 (default 0), a layer pair of switches;
    "Knob" continuous 0..10 (default 5); "Switch" integer 0..1 (default 0). */
class UndoableParameterTree : public StubProcessor
{
public:
    UndoableParameterTree() : StubProcessor ("UndoableParameterTree"), tree (*this, &undo, "parameter_data", createLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        using Float = corvane::ProcessorParameterFloat;
        using Int = corvane::ProcessorParameterInt;
        const auto generic = juce::AudioProcessorParameter::genericParameter;

        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (auto* id : { "LevelA", "LevelB" })
            layout.add (std::make_unique<Float> (id, id, juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f, "", generic, nullptr, nullptr));

        for (auto* id : { "SyncA", "SyncB", "Switch" })
            layout.add (std::make_unique<Int> (id, id, 0, 1, 0, "", nullptr, nullptr));

        layout.add (std::make_unique<Float> ("Knob", "Knob", juce::NormalisableRange<float> (0.0f, 10.0f), 5.0f, "", generic, nullptr, nullptr));
        return layout;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.getParameter (id); }

    /** Sets a parameter in its own units, as a host does. */
    void set (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float get (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    /** Records what is pending and forgets every undo step so far. */
    void startHistory()
    {
        tree.copyState();
        undo.clearUndoHistory();
    }

    /** The undo steps recorded since startHistory: undoes them all. */
    int undoAll()
    {
        tree.copyState();
        int steps = 0;

        while (undo.canUndo() && steps < 100)
        {
            undo.undo();
            ++steps;
        }

        return steps;
    }

    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState tree;
};

/** Counts the value changes and the gestures of the parameters it listens to,
    and keeps the order the host heard them in. */
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    GestureRecorder (std::initializer_list<juce::RangedAudioParameter*> parameters)
    {
        for (auto* p : parameters)
        {
            p->addListener (this);
            listened.push_back (p);
            ids[p->getParameterIndex()] = p->getParameterID();
        }
    }

    ~GestureRecorder() override
    {
        for (auto* p : listened)
            p->removeListener (this);
    }

    struct Counts
    {
        int changes = 0, begun = 0, ended = 0;
        int changesOutside = 0; // value changes outside any gesture
        bool open = false, nested = false, unmatchedEnd = false;
        bool balanced() const noexcept { return begun == ended && ! open && ! nested && ! unmatchedEnd; }
    };

    const Counts& of (const juce::RangedAudioParameter& p) { return counts[p.getParameterIndex()]; }

    /** "begin <id>" and "end <id>" for the gestures, one "set" for each run
        of value changes, in order, joined with ", ". */
    juce::String order() const { return events.joinIntoString (", "); }
    void clearOrder() { events.clear(); }

private:
    void parameterValueChanged (int index, float) override
    {
        ++counts[index].changes;
        counts[index].changesOutside += counts[index].open ? 0 : 1;

        if (events.isEmpty() || events.strings.getLast() != "set")
            events.add ("set");
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        auto& c = counts[index];
        events.add ((starting ? "begin " : "end ") + ids[index]);

        if (starting)
        {
            c.nested |= c.open;
            c.open = true;
            ++c.begun;
        }
        else
        {
            c.unmatchedEnd |= ! c.open;
            c.open = false;
            ++c.ended;
        }
    }

    std::vector<juce::RangedAudioParameter*> listened;
    std::map<int, Counts> counts;
    std::map<int, juce::String> ids;
    juce::StringArray events;
};
} // namespace lyrntest
