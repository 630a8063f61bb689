#pragma once

#include <cstdint>

namespace kvl
{
/** Wavetable sine LFO with an 8.24 fixed-point phase, free running at a rate
    read from its user's float, or synchronised to the tempo: one cycle per
    division of beats. Renders into its user's buffer; the phaser and every
    line of the first ensemble own one. */
class LFO
{
public:
    static constexpr int numDivisions = 16;

    /** Beats per cycle of each sync division ("16/4" down to "1/32"). */
    static const float divisionBeats[numDivisions];

    explicit LFO (float sampleRate);

    /** New rate: the beat length follows and the phase restarts at 0. */
    void setSampleRate (float newSampleRate);

    /** Beat length follows at once; the period waits for setSyncIndex. */
    void setTempo (float bpm);

    void setSync (bool shouldSync) noexcept { sync = shouldSync; }
    bool isSynchronised() const noexcept    { return sync; }

    /** Cycle of factor[index] beats; an index above 15 only records the index. */
    void setSyncIndex (unsigned index);

    /** The user's free rate in Hz, and the buffer that render fills. */
    void setRateSource (const float* hz) noexcept { rateSource = hz; }
    void setOutput (float* buffer) noexcept      { output = buffer; }

    /** Fills numSamples values of the sine into the output buffer. */
    void render (unsigned numSamples) noexcept;

    /** Moves on as render would, without computing the values. */
    void skip (unsigned numSamples) noexcept;

    /** The value the next render starts with. */
    float currentValue() const noexcept { return valueAt (phase); }

    //==============================================================================
    float getSampleRate() const noexcept           { return sampleRate; }
    float getTempo() const noexcept                { return tempo; }
    std::int64_t getBeatSamples() const noexcept   { return beatSamples; }
    unsigned getSyncIndex() const noexcept         { return syncIndex; }
    std::uint32_t getPeriodSamples() const noexcept { return periodSamples; }
    std::uint32_t getPhase() const noexcept        { return phase; }
    std::uint32_t getIncrement() const noexcept    { return increment; }

    /** The rate the next render uses, in Hz. */
    float getEffectiveRate() const noexcept;

private:
    void updateIncrement() noexcept;
    float valueAt (std::uint32_t p) const noexcept;

    float sineTable[257];
    float sampleRate;
    float tempo = 120.0f;
    std::int64_t beatSamples;
    unsigned syncIndex = 10; // one beat
    std::uint32_t periodSamples;
    std::uint32_t phase = 0;
    std::uint32_t increment = 0;
    bool sync = false;
    const float* rateSource = nullptr;
    float* output = nullptr;
};
} // namespace kvl
