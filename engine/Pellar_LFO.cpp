/*
 * Runs one layer's LFO: parameter callbacks pass shape, rate, sync, fade-in and smoothing to the
 * base, and setRate turns the rate into an oscillator period, either in Hz or as a beat division
 * at the stored tempo. setTempo may run on another thread; it stores the tempo atomically and arms
 * tempoJob, and renderBlock runs that job before rendering, so a tempo change reaches the
 * oscillator at the start of a block.
 */
#include "engine/Pellar_LFO.h"

#include "core/LayerParameterIDs.h"

#include <algorithm>
#include <cmath>

namespace
{
// Beats per division; whole counts are multiplied in integers, the others in
// float and truncated.
constexpr float divisionBeats[Pellar_LFO::numDivisions] = {
    16.0f, 12.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f, 3.0f,
    2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.33333334f, 0.25f, 0.125f
};

bool isValidTempo (float bpm) noexcept { return std::isfinite (bpm) && bpm > 0.0f; }
} // namespace

Pellar_LFO::Pellar_LFO (int layerIndex, juce::AudioProcessorValueTreeState& parameterTree)
    : TavLfoQueueable (parameterTree), layer (layerIndex)
{
    attachParameters (parameterTree);

    // The first render applies the tempo and the rate.
    tempoJob.function = [this] { applyTempo(); };
    tempoJob.arm();

    setAmount (1.0f);
}

Pellar_LFO::~Pellar_LFO() = default;

void Pellar_LFO::attachParameters (juce::AudioProcessorValueTreeState&)
{
    const auto* ids = layerParameterIDs[layer];

    initialiseParameter (shape, [this] (float v) { setShape ((float) shapeCodeFor (v)); }, ids[LayerParam::LFOShape]);
    initialiseParameter (rate, [this] (float v) { setRate (v); }, ids[LayerParam::LFORate]);
    rateValue = rate.getCurrentValue();

    // A sync change alone re-times the LFO with the rate it already has.
    initialiseParameter (sync, [this] (float) { setRate (rateValue); }, ids[LayerParam::LFOSync]);
    synchronised.store (sync.getCurrentValue() != 0.0f, std::memory_order_relaxed);

    initialiseParameter (fadeIn, [this] (float v) { setFadeIn (v); }, ids[LayerParam::LFOFadeIn]);
    initialiseParameter (smoothing, [this] (float v) { setSmoothing (v); }, ids[LayerParam::LFOSmooth]);
}

void Pellar_LFO::setRate (float x)
{
    // NaN, infinity, zero and negative rates return early and keep the previous period.
    if (! (std::isfinite (x) && x > 0.0f))
        return;

    rateValue = x;

    const bool isSynced = sync.getNextValue() != 0.0f;
    synchronised.store (isSynced, std::memory_order_relaxed);

    if (! isSynced)
    {
        oscillator.setPeriod (1.0f / x);
        return;
    }

    auto bpm = tempo.load (std::memory_order_acquire);
    if (! isValidTempo (bpm))
        bpm = 120.0f;

    // Whole samples per beat; very slow tempos are held to a finite length.
    const float beat = std::min (60.0f / bpm * sampleRate, 1.0e12f);
    const auto samplesPerBeat = (std::int64_t) beat;
    // Held to at least one sample, so the period is never zero.
    const auto samples = std::max<std::int64_t> (1, divisionSamples (divisionIndexFor (x), samplesPerBeat));

    oscillator.setPeriod ((float) ((double) samples / (double) sampleRate));
}

void Pellar_LFO::renderBlock (int numSamples, bool startsStep)
{
    tempoJob.runIfArmed();
    render (output, std::clamp (numSamples, 0, maxBlockSize), startsStep);
}

void Pellar_LFO::setTempo (float bpm)
{
    if (! isValidTempo (bpm))
        return;

    tempo.store (bpm, std::memory_order_release);
    tempoJob.arm();
}

void Pellar_LFO::applyTempo()
{
    timeUnit.setTempo (tempo.load (std::memory_order_acquire));
    setRate (rate.getNextValue());
}

int Pellar_LFO::shapeCodeFor (float shapeValue) noexcept
{
    // Rounds to the nearest code, so 2.6 gives saw and -0.4 rounds to -0, which equals 0 and gives
    // sine; non-finite and unlisted values fall through to red noise.
    const float v = std::isfinite (shapeValue) ? std::round (shapeValue) : 4.0f;

    if (v == 0.0f) return sineShape;
    if (v == 1.0f) return squareShape;
    if (v == 2.0f) return unipolarSquareShape;
    if (v == 3.0f) return sawShape;
    return redNoiseShape;
}

int Pellar_LFO::divisionIndexFor (float rateValue) noexcept
{
    // Maps 0.125 to 10 linearly onto 0 to 15, so 10 gives 15; NaN and values at or below 0.125
    // give 0, and values above 10 give 15.
    const double index = ((double) rateValue - 0.125) * 15.0 / 9.875;

    if (! (index > 0.0))
        return 0;

    return (int) std::min (index, (double) (numDivisions - 1));
}

std::int64_t Pellar_LFO::divisionSamples (int index, std::int64_t samplesPerBeat) noexcept
{
    index = std::clamp (index, 0, numDivisions - 1);
    const float beats = divisionBeats[index];

    // Whole counts such as 3 multiply exactly; 1.5 at 24000 samples per beat takes the float path
    // and gives 36000.
    if (beats >= 1.0f && beats == std::floor (beats))
        return samplesPerBeat * (std::int64_t) beats;

    return (std::int64_t) ((float) samplesPerBeat * beats);
}
