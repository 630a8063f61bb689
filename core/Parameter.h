#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace corvane
{
class AudioProcessorBase;
class ProcessorParameterBase;

/** The audio-side mirror of one host parameter.

    It keeps the latest value as an atomic target and glides to it linearly, one
    step per getNextValue() call. The forms decide when the owning unit's
    callback runs: see StaticParameter, RampedParameter and
    RampedQueueableParameter. A mirror is a member of one unit and is bound by
    AudioProcessorBase::initialiseParameter on the message thread.
*/
class Parameter : public juce::AudioProcessorParameter::Listener
{
public:
    Parameter() = default;
    ~Parameter() override;

    void parameterValueChanged (int parameterIndex, float newValue) override = 0;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** Binds to the tree's parameter with this ID and takes its present value. */
    virtual void attach (juce::AudioProcessorValueTreeState& tree, const juce::String& id);

    /** Runs the callback as the form requires. */
    virtual void update (float numSamples) = 0;

    /** New sample rate: later glides take floor (rate x ramp seconds) steps. */
    virtual void prepare (float newSampleRate);

    /** Jumps to the target: no glide left. */
    virtual void snapToTarget();

    /** One step of the glide. */
    virtual float getNextValue();

    /** True while every read returns the same value: no new target and no glide left.
        A loop that reads once per sample can then read getSteadyValue once. */
    bool isSteady() const noexcept { return countdown <= 0 && ! changed.load (std::memory_order_relaxed); }
    float getSteadyValue() const noexcept { return rampTarget; }

    /** Moves on whenever any mirror, of any unit, gets a new target: a unit that saw
        the same count and had nothing left to do can know its next pass changes nothing. */
    static std::uint32_t getChangeCount() noexcept;

    /** Gives the mirror its own ramp time and resets it to the host value. */
    void prepareAndReset (float newRampSeconds);

    //==============================================================================
    float getTargetValue() const noexcept            { return target.load (std::memory_order_relaxed); }
    float getCurrentValue() const noexcept           { return current; }
    int getRampLength() const noexcept               { return rampLength; }
    int getStepsLeft() const noexcept                { return countdown; }
    float getRangeStart() const noexcept             { return rangeStart; }
    float getRangeEnd() const noexcept               { return rangeEnd; }
    const juce::String& getParameterID() const noexcept { return id; }
    juce::RangedAudioParameter* getHostParameter() const noexcept { return bound; }

    std::function<void (float)> onChange;

protected:
    /** True when the host parameter is one of ours and its lock flag is set. */
    bool isHostParameterBlocked() const noexcept;

    /** The host parameter's normalised value, clamped, converted and snapped. */
    float presentValue() const;
    float defaultValue() const;

    /** The range's conversion of a normalised value, clamped but not snapped. */
    float convertFromNormalised (float normalised) const;

    void setTarget (float newTarget) noexcept;
    void resetTo (float value) noexcept;

    /** Applies a change now on the audio thread, else queues it for the unit. */
    void deliverChange();

    void queueChange() noexcept;
    void queueRamp() noexcept;
    bool hasHooks() const noexcept { return owner != nullptr; }

    bool consumeChanged() noexcept;
    bool isChanged() const noexcept { return changed.load (std::memory_order_acquire); }

    /** Jumps to the latest target with no glide, and marks it changed so that
        the unit's next update delivers it. Unlike snapToTarget it leaves the
        target alone, so a change arriving meanwhile is not lost. */
    void startAtTarget() noexcept;

    /** Called by the unit after a queue overflowed, so no change stays lost. */
    virtual void resynchronise (float numSamples);
    virtual void resumeRamp();

    float sampleRate = -1.0f;
    float rampSampleRate = 48000.0f;
    float rampSeconds = 0.0f;
    std::int32_t rampLength = 0;
    std::atomic<bool> callbackPending { false };

private:
    friend class AudioProcessorBase;

    juce::RangedAudioParameter* bound = nullptr;
    ProcessorParameterBase* blockable = nullptr;
    juce::String id;

    std::atomic<float> target { 0.0f };
    std::atomic<bool> changed { true };

    float current = 0.0f;
    float rampTarget = 0.0f;
    std::int32_t countdown = 0;
    float step = 0.0f;
    float rangeStart = 0.0f, rangeEnd = 0.0f;

    // The hooks: the owning unit and this mirror's slot in its list.
    AudioProcessorBase* owner = nullptr;
    std::uint32_t slot = 0;

    JUCE_DECLARE_NON_COPYABLE (Parameter)
};
} // namespace corvane
