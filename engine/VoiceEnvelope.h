#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A linear attack-decay-sustain-release envelope: JUCE's ADSR, value for value,
    except that new parameters never cut or jump a release.

    JUCE's ADSR recomputes its release rate from the sustain level whenever its
    parameters change, so with sustain 0 any change during a release (a knob, a
    patch load, a glide step) silenced the note at once. Here a release that sees
    new parameters continues from the level it has reached, taking the new release
    time from there, as a note-off at that moment would. */
class VoiceEnvelope
{
public:
    using Parameters = juce::ADSR::Parameters;

    VoiceEnvelope() noexcept { recalculateRates(); }

    void setSampleRate (double newSampleRate) noexcept;
    void setParameters (const Parameters& newParameters) noexcept;
    const Parameters& getParameters() const noexcept { return parameters; }

    void reset() noexcept;
    void noteOn() noexcept;
    void noteOff() noexcept;

    bool isActive() const noexcept { return state != State::idle; }
    bool isReleasing() const noexcept { return state == State::release; }
    float getValue() const noexcept { return value; }

    float getNextSample() noexcept;

    /** dest[i] *= the next n values: the same as n calls of getNextSample, without
        stepping a held sustain sample by sample. */
    void applyTo (float* dest, int n) noexcept;

private:
    enum class State { idle, attack, decay, sustain, release };

    void recalculateRates() noexcept;
    void goToNextState() noexcept;
    float rateFor (float distance, float seconds) const noexcept;

    State state = State::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    float value = 0.0f, attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
};
