/*
 * Runs a stereo ensemble: four CDSPModulation voices, each set up from a row of voicePresets, all
 * process the same input and are summed into a wet buffer. In vintage mode that sum gets a
 * filtered lift, and it then passes through one more modulation block before it is mixed with the
 * dry signal. setParameter maps the indices 0, 1, 4, 5, 6, 7 and 9 onto cached settings, derived
 * gains and the children's parameters, and getParameter and getParameterText read those settings
 * back. Audio runs in slices no longer than bufferCapacity, using buffers allocated in the
 * constructor; the double path only copies.
 */
#include "engine/CDSPEnsemble.h"

#include "core/AudioProcessorBase.h"
#include "core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// There is one row per voice. The constructor sends the floats to voice indices 1, 3, 4, 8 and 9,
// and crossCoupled goes to setCrossCoupled.
struct VoicePreset
{
    float delayMs, rateHz, stereoPhase, rightPhase, highPassHz;
    bool crossCoupled;
};

// The table is indexed by voice number and sized by numVoices, so each voice needs a row here and
// a rate in both rate tables.
constexpr VoicePreset voicePresets[CDSPEnsemble::numVoices] = {
    { 25.0f, 0.40f, 0.45f, 0.00f,  60.0f, false },
    { 27.0f, 0.25f, 0.53f, 0.10f, 100.0f, true },
    { 22.0f, 0.20f, 0.55f, 0.45f, 120.0f, false },
    { 15.0f, 0.15f, 0.45f, 0.65f, 275.0f, true },
};

// normalRates equal the presets' rates and are restored when vintage turns off. Vintage slows
// every voice, for example voice 0 from 0.4 to 0.19.
constexpr float normalRates[CDSPEnsemble::numVoices]  = { 0.4f, 0.25f, 0.2f, 0.15f };
constexpr float vintageRates[CDSPEnsemble::numVoices] = { 0.19f, 0.102f, 0.085f, 0.055f };

// The square root keeps a mix's wet and dry gains at constant summed power: 0.25 gives 0.5.
// Negatives give 0, and results under 1e-20 are flushed to 0.
float gainOf (float amount) noexcept
{
    const float g = std::sqrt (std::max (0.0f, amount));
    return g < 1.0e-20f ? 0.0f : g;
}
} // namespace

CDSPEnsemble::CDSPEnsemble()
{
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        const auto& p = voicePresets[i];
        auto voice = std::make_unique<CDSPModulation>();
        voice->setParameter (1, p.delayMs);
        // Index 2 is the one setVoiceDepths later overwrites, so each voice's depth stays 0 until
        // a depth setting arrives.
        voice->setParameter (2, 0.0f);
        voice->setParameter (3, p.rateHz);
        voice->setParameter (4, p.stereoPhase);
        voice->setParameter (6, 1.0f);
        voice->setParameter (8, p.rightPhase);
        voice->setParameter (9, p.highPassHz);
        voice->setParameter (10, 0.0f);
        voice->setCrossCoupled (p.crossCoupled);
        voices[i] = std::move (voice);
    }

    wetPhaser = std::make_unique<CDSPModulation>();
    wetPhaser->setParameter (0, 0.55f); // the phaser form
    wetPhaser->setParameter (1, 15.0f);
    wetPhaser->setParameter (2, 1.0f);
    wetPhaser->setParameter (3, 0.1f);
    wetPhaser->setParameter (4, 0.4f);
    wetPhaser->setParameter (6, 0.35f);

    // The vintage boost lifts the ensemble's body below this corner, the same in Hz at every
    // rate (without a frequency the filters would be silent at 44.1 kHz and open elsewhere).
    vintageLeft.setFrequency (vintageCutoffHz);
    vintageRight.setFrequency (vintageCutoffHz);

    // All four work buffers are sized here, once, so the processing never allocates.
    for (auto* b : { &tempLeft, &tempRight, &wetLeft, &wetRight })
        b->assign ((std::size_t) bufferCapacity, 0.0f);
}

CDSPEnsemble::~CDSPEnsemble() = default;

float CDSPEnsemble::setSampleRate (float newSampleRate)
{
    // Every child gets the new rate even when the base rejects it and returns 0. The returned
    // value is always the base's ratio.
    const float ratio = CDSPBase::setSampleRate (newSampleRate);

    for (auto& v : voices)
        v->setSampleRate (newSampleRate);

    wetPhaser->setSampleRate (newSampleRate);
    vintageLeft.setSampleRate (newSampleRate);
    vintageRight.setSampleRate (newSampleRate);
    return ratio;
}

void CDSPEnsemble::setVoiceDepths (float depthValue)
{
    // In vintage mode a depth of 0..1 is squeezed into 0.3..0.8, so 0.4 becomes 0.5; with vintage
    // off it passes unchanged.
    const float d = vintage ? depthValue * 0.5f + 0.3f : depthValue;

    for (auto& v : voices)
        v->setParameter (2, d);
}

void CDSPEnsemble::setParameter (std::uint32_t index, float value)
{
    // NaN or infinity is dropped before any cached setting changes.
    if (! std::isfinite (value))
        return;

    switch (index)
    {
        case 0:
        {
            // A repeated state returns early. A change swaps the rate table and the wet block's
            // index 6, then re-sends the depth through the new scaling.
            const bool on = value >= 0.5f;

            if (on == vintage)
                return;

            vintage = on;
            const float* rates = on ? vintageRates : normalRates;

            for (std::size_t i = 0; i < voices.size(); ++i)
                voices[i]->setParameter (3, rates[i]);

            wetPhaser->setParameter (6, on ? 0.1f : 0.35f);
            setVoiceDepths (depthSetting);
            return;
        }

        case 1:
            // Repeats are skipped for tone, level and depth. Mix, bypass and feedback are applied
            // on every call.
            if (value == toneSetting)
                return;

            toneSetting = value;

            for (auto& v : voices)
                v->setParameter (11, value);
            return;

        case 4:
            mixSetting = value;
            // With mix 0.5, wet and dry are both 0.707; with mix 1, wet is 1 and dry is 0.
            wetGain = gainOf (value);
            dryGain = gainOf (1.0f - value);
            return;

        case 5:
            if (value == levelSetting)
                return;

            levelSetting = value;
            levelGain = gainOf (value);
            return;

        case 6:
            if (value == depthSetting)
                return;

            depthSetting = value;
            setVoiceDepths (value);
            return;

        case 7:
            // Only the flag changes here; processSlice still runs the voices while bypassed.
            bypassed = value >= 0.5f;
            return;

        case 9:
            feedbackSetting = value;

            for (auto& v : voices)
                v->setParameter (5, value);
            return;

        default:
            return;
    }
}

// Reads back the stored settings, not the derived gains; any other index, including 2, 3 and 8,
// reads 0.
float CDSPEnsemble::getParameter (std::uint32_t index) const
{
    switch (index)
    {
        case 0:  return vintage ? 1.0f : 0.0f;
        case 1:  return toneSetting;
        case 4:  return mixSetting;
        case 5:  return levelSetting;
        case 6:  return depthSetting;
        case 7:  return bypassed ? 1.0f : 0.0f;
        case 9:  return feedbackSetting;
        default: return 0.0f;
    }
}

namespace
{
// Two decimals with a point whatever the process locale (C's "%.2f" follows it).
void copyFixed (double value, char* text, std::size_t size)
{
    corvane::formatFixed (value, 2).copyToUTF8 (text, size);
}
} // namespace

void CDSPEnsemble::getParameterText (std::uint32_t index, char* text, std::size_t size) const
{
    if (text == nullptr || size == 0)
        return;

    switch (index)
    {
        case 0:  std::snprintf (text, size, "%s", vintage ? "VintageMode" : "Normal"); break;
        case 1:  copyFixed ((double) toneSetting, text, size); break;
        // Shows the wet and dry gains as truncated percentages rather than the mix: mix 0.5 prints
        // 70:70, and 0.25 prints 50:86.
        case 4:  std::snprintf (text, size, "%ld:%ld", (long) (wetGain * 100.0f), (long) (dryGain * 100.0f)); break;
        // Level, depth and feedback are shown times 100 with two decimals, so 0.5 prints 50.00.
        // Tone is printed as stored.
        case 5:  copyFixed ((double) (levelSetting * 100.0f), text, size); break;
        case 6:  copyFixed ((double) (depthSetting * 100.0f), text, size); break;
        case 7:  std::snprintf (text, size, "%s", bypassed ? "Bypassed" : "Effected"); break;
        case 9:  copyFixed ((double) (feedbackSetting * 100.0f), text, size); break;
        default: text[0] = '\0'; break;
    }
}

void CDSPEnsemble::initialiseParamameters (corvane::AudioProcessorBase& unit)
{
    // Only tone, mix and detune are bound to host parameters; detune drives index 6, the voices'
    // depth.
    unit.initialiseParameter (tone, [this] (float v) { setParameter (1, v); }, "EnsembleTone");
    unit.initialiseParameter (mix, [this] (float v) { setParameter (4, v); }, "EnsembleMix");
    unit.initialiseParameter (detune, [this] (float v) { setParameter (6, v); }, "EnsembleDetune");

    // Start from the patch's values: notifications only come when a parameter moves.
    setParameter (1, tone.getTargetValue());
    setParameter (4, mix.getTargetValue());
    setParameter (6, detune.getTargetValue());
}

void CDSPEnsemble::process (const float* const* inputs, float* const* outputs, std::int32_t numSamples)
{
    // Longer calls are sliced rather than growing the buffers on the audio thread.
    for (std::int32_t done = 0; done < numSamples;)
    {
        // Each slice shifts both channel pointers by the samples already done. A count of zero or
        // less runs no slice.
        const auto n = std::min (bufferCapacity, numSamples - done);
        const float* in[] = { inputs[0] + done, inputs[1] + done };
        float* out[] = { outputs[0] + done, outputs[1] + done };
        processSlice (in, out, n);
        done += n;
    }
}

void CDSPEnsemble::skip (std::int32_t numSamples) noexcept
{
    // Advances the voices and the wet block in the same slice sizes without producing audio. The
    // vintage filters are not advanced.
    for (std::int32_t done = 0; done < numSamples;)
    {
        const auto n = std::min (bufferCapacity, numSamples - done);

        for (auto& v : voices)
            v->skip (n);

        wetPhaser->skip (n);
        done += n;
    }
}

void CDSPEnsemble::processSlice (const float* const* inputs, float* const* outputs, std::int32_t n) noexcept
{
    float* temp[] = { tempLeft.data(), tempRight.data() };
    float* wet[] = { wetLeft.data(), wetRight.data() };

    std::fill (wetLeft.begin(), wetLeft.begin() + n, 0.0f);
    std::fill (wetRight.begin(), wetRight.begin() + n, 0.0f);

    for (auto& v : voices)
    {
        // Every voice reads the same dry input and overwrites temp, which is then added into the
        // wet sum.
        v->process (inputs, temp, n);

        for (std::int32_t i = 0; i < n; ++i)
        {
            wet[0][i] += temp[0][i];
            wet[1][i] += temp[1][i];
        }
    }

    if (vintage)
    {
        for (std::int32_t i = 0; i < n; ++i)
        {
            wet[0][i] += 0.35f * vintageLeft.tick (wet[0][i]);
            wet[1][i] += 0.35f * vintageRight.tick (wet[1][i]);
        }
    }

    wetPhaser->process (wet, wet, n);

    // Bypass is checked only after the voices and the wet block have run, so their state keeps
    // advancing while bypassed.
    if (bypassed)
    {
        // Copies only when the arrays differ; in an in-place call the input already is the output.
        for (int c = 0; c < 2; ++c)
            if (inputs[c] != outputs[c])
                std::copy (inputs[c], inputs[c] + n, outputs[c]);

        return;
    }

    // Wet enters at half its gain: mix 0.5 with level 1 gives w 0.354 and d 0.707. Outputs are
    // written only in this loop, so inputs and outputs can share arrays.
    const float w = wetGain * 0.5f, d = dryGain, level = levelGain;

    for (int c = 0; c < 2; ++c)
        for (std::int32_t i = 0; i < n; ++i)
            outputs[c][i] = (wet[c][i] * w + inputs[c][i] * d) * level;
}

void CDSPEnsemble::process (const double* const* inputs, double* const* outputs, std::int32_t numSamples)
{
    // No processing happens at double precision: the input is copied across, and a negative count
    // copies nothing.
    for (int c = 0; c < 2; ++c)
        if (inputs[c] != outputs[c])
            std::copy (inputs[c], inputs[c] + std::max (0, numSamples), outputs[c]);
}

void CDSPEnsemble::reset()
{
    // Clears only the children's running state; the cached settings and gains are kept.
    for (auto& v : voices)
        v->reset();

    wetPhaser->reset();
    vintageLeft.reset();
    vintageRight.reset();
}
