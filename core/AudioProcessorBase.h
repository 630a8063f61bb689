#pragma once

#include "core/Parameter.h"
#include "core/ParameterChangeQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace corvane
{
/** Base of every DSP unit that follows host parameters.

    A unit binds its mirrors by parameter ID with initialiseParameter. Changes
    made on the audio thread reach the mirrors at once; changes made on any other
    thread wait in the unit's change queue until the next processQueuedParameters,
    which the unit calls at the start of each processing call. Glides of
    queueable mirrors continue through the ramp queue, one step per call.
*/
class AudioProcessorBase
{
public:
    AudioProcessorBase (juce::AudioProcessorValueTreeState& parameterTree, float sampleRate);
    virtual ~AudioProcessorBase();

    /** Stores the rate and prepares every bound mirror for it. */
    virtual void setSampleRate (float newSampleRate);

    /** Runs update on every bound mirror, in binding order. */
    virtual void updateAllParameters (int numSamples);

    /** Applies the changes queued since the last call, then the glide steps. */
    virtual void processQueuedParameters (int numSamples);

    /** Audio thread, before the unit's first processing call after a
        prepare: every bound mirror takes its latest target at once. Nothing
        has sounded yet, so a glide from the values before (defaults, or the
        patch before a restore) would only make the start depend on how many
        calls, and so how large host blocks, the glide took. */
    void startAtTargets() noexcept;

    /** Audio thread: no queued change and no glide step waiting for processQueuedParameters. */
    bool hasNothingQueued() const noexcept { return changeQueue.isEmpty() && rampQueue.isEmpty(); }

    /** Binds a mirror (message thread, normally in the unit's constructor). */
    void initialiseParameter (Parameter& parameter, std::function<void (float)> onChange, const juce::String& id);

    float getUnitSampleRate() const noexcept                 { return sampleRate; }
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    int getNumBoundParameters() const noexcept               { return static_cast<int> (boundParameters.size()); }
    Parameter* getBoundParameter (int index) const noexcept  { return boundParameters[static_cast<size_t> (index)]; }

protected:
    juce::AudioProcessorValueTreeState& parameters;
    float sampleRate;

private:
    friend class Parameter;

    void pushChange (std::uint32_t slot) noexcept { changeQueue.push (slot); }
    void pushRamp (std::uint32_t slot) noexcept   { rampQueue.push (slot); }

    std::vector<Parameter*> boundParameters;
    ParameterChangeQueue changeQueue;
    ParameterChangeQueue rampQueue;

    JUCE_DECLARE_NON_COPYABLE (AudioProcessorBase)
};
} // namespace corvane
