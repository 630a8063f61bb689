/*
 * Runs the stereo reverb block by block. process drains queued parameter changes and runs any
 * pending reset. It then works through pieces no larger than both the scratch and mixer
 * capacities: it pushes the dry signal, runs each channel's predelay and network in place, records
 * the tail peak and mixes the wet signal back. skip makes the same parameter, modulation and
 * line-position progress without producing output. prepare sizes the scratch first and then the
 * mixer from it; presets are parsed once in the constructor and sent to host parameters by
 * applyPreset.
 */
#include "engine/Lyrn2Reverb.h"

#include "LyrnResources.h"
#include "core/ProcessorParameterBase.h"
#include "engine/IdleGate.h"

#include <algorithm>
#include <cmath>

namespace
{
// Until prepareToPlay announces the host's block size.
constexpr int defaultBlockCapacity = 512;

// Bytes that are not parseable XML give an empty ValueTree, so applyPreset finds no entries in it
// and sets nothing.
juce::ValueTree parsePreset (const char* data, int size)
{
    if (auto xml = juce::parseXML (juce::String::fromUTF8 (data, size)))
        return juce::ValueTree::fromXml (*xml);

    return {};
}
} // namespace

Lyrn2Reverb::Lyrn2Reverb (juce::AudioProcessorValueTreeState& parameterTree, float sampleRate)
    : corvane::AudioProcessorBase (parameterTree, sampleRate)
{
    // One sine cycle over 2048 entries: entry k holds sin(2 pi k / 2048), so entry 512 holds 1.
    for (int k = 0; k < 2048; ++k)
        modulationTable[k] = std::sin (static_cast<float> (k) * 6.2831855f * 0.00048828125f);

    // Prepares both networks and predelays and the modulation increment for the construction rate;
    // a rate that is not positive leaves them unprepared.
    prepareCore (sampleRate);

    // Each callback stores the parameter's value in the plain member that processCore and process
    // read.
    initialiseParameter (predelayParameter, [this] (float v) { predelay = v; }, "ReverbPredelay");
    initialiseParameter (sizeParameter, [this] (float v) { size = v; }, "ReverbSize");
    initialiseParameter (decayParameter, [this] (float v) { decay = v; }, "ReverbDecay");
    initialiseParameter (modFrequencyParameter, [this] (float v) { modFrequency = v; }, "ReverbModFrequency");
    initialiseParameter (modDepthParameter, [this] (float v) { modDepth = v; }, "ReverbModDepth");
    initialiseParameter (dampingParameter, [this] (float v) { damping = v; }, "ReverbDamping");
    initialiseParameter (mixParameter, [this] (float v) { mix = v; }, "ReverbMix");

    // Until the first callbacks run, the present values.
    predelay = predelayParameter.getTargetValue();
    size = sizeParameter.getTargetValue();
    decay = decayParameter.getTargetValue();
    modFrequency = modFrequencyParameter.getTargetValue();
    modDepth = modDepthParameter.getTargetValue();
    damping = dampingParameter.getTargetValue();
    mix = mixParameter.getTargetValue();

    // Gives scratch and mixer a capacity, so a process call before prepare still runs, in pieces
    // of 512.
    resizeScratch (defaultBlockCapacity);
    prepareMixer (sampleRate, defaultBlockCapacity);

    // This order fixes the preset indices 0 to 4 used by applyPreset.
    const std::pair<const char*, int> documents[numPresets] = {
        { LyrnResources::ReverbSlapback_xml, LyrnResources::ReverbSlapback_xmlSize },
        { LyrnResources::ReverbSmall_xml, LyrnResources::ReverbSmall_xmlSize },
        { LyrnResources::ReverbMedium_xml, LyrnResources::ReverbMedium_xmlSize },
        { LyrnResources::ReverbLarge_xml, LyrnResources::ReverbLarge_xmlSize },
        { LyrnResources::ReverbHuge_xml, LyrnResources::ReverbHuge_xmlSize },
    };

    for (const auto& [data, bytes] : documents)
        presets.push_back (parsePreset (data, bytes));
}

Lyrn2Reverb::~Lyrn2Reverb() = default;

void Lyrn2Reverb::setSampleRate (float newSampleRate)
{
    // The mirrors step once per block: their glide does not depend on the rate.
    prepareCore (newSampleRate);
}

// A rate that is not positive, or NaN, returns before anything changes. A block size that is not
// positive keeps the current scratch capacity, and the mixer is then sized from it, so the two
// capacities stay equal.
void Lyrn2Reverb::prepare (double hostSampleRate, int maximumBlockSize)
{
    if (! (hostSampleRate > 0.0))
        return;

    if (maximumBlockSize > 0)
        resizeScratch (maximumBlockSize);

    prepareMixer (hostSampleRate, scratchCapacity);
    prepareCore (static_cast<float> (hostSampleRate));
}

// The negated comparison also rejects NaN. modulationIncrement is seconds per sample, so
// nextModulation steps by modFrequency / sampleRate: 1.5 Hz at 48000 Hz gives 0.00003125.
void Lyrn2Reverb::prepareCore (float newSampleRate)
{
    if (! (newSampleRate > 0.0f))
        return;

    sampleRate = newSampleRate;

    for (auto& network : networks)
        network.prepare (newSampleRate);

    for (auto& line : predelays)
        line.prepare (newSampleRate);

    modulationIncrement = 1.0f / newSampleRate;
}

void Lyrn2Reverb::resizeScratch (int capacity)
{
    // assign reallocates and zeroes both vectors, so this belongs in the constructor or prepare,
    // not in process.
    gainScratch.assign (static_cast<size_t> (capacity), 0.0f);
    modulationScratch.assign (static_cast<size_t> (capacity), 0.0f);
    scratchCapacity = capacity;
}

void Lyrn2Reverb::prepareMixer (double rate, int maximumBlockSize)
{
    // Two channels, matching the most that process hands to the mixer.
    mixer.prepare ({ rate, static_cast<juce::uint32> (maximumBlockSize), 2 });
    mixerCapacity = maximumBlockSize;

    // Start at the present mix rather than gliding from the mixer's default.
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));
    mixer.reset();
}

void Lyrn2Reverb::reset() noexcept
{
    for (auto& network : networks)
        network.clear();

    for (auto& line : predelays)
        line.clear();

    // Clearing the flag lets a direct reset also cancel a queued one.
    resetPending.store (false);

    if (trace != nullptr)
        ++trace->resets;
}

void Lyrn2Reverb::silence() noexcept
{
    for (auto& network : networks)
        network.silence();

    for (auto& line : predelays)
        line.silence();

    // Unlike reset, this also resets the mixer and leaves resetPending as it is.
    mixer.reset();
}

void Lyrn2Reverb::skip (int numSamples) noexcept
{
    // Follows process's order: parameters, pending reset, cleared tail peak, then one modulation
    // step per sample so the phase ends where process would leave it.
    processQueuedParameters (numSamples);

    if (resetPending.exchange (false))
        reset();

    lastTailPeak = 0.0f;

    if (numSamples <= 0 || juce::jmin (scratchCapacity, mixerCapacity) <= 0)
        return;

    for (int i = 0; i < numSamples; ++i)
        nextModulation();

    for (auto& line : predelays)
        line.skip (numSamples);

    for (auto& network : networks)
        network.skip (numSamples);
}

float Lyrn2Reverb::nextModulation() noexcept
{
    // q maps phase 0..1 onto table positions 0..2048. For example, phase 0.25 gives q of about 512
    // and a value of 1. The & 2047 wraps index 2048 back to 0, and f interpolates linearly between
    // neighbouring entries.
    const float q = (modulationPhase * 6.2831855f) * 325.9493f;
    const int i = static_cast<int> (q);
    const float f = q - static_cast<float> (i);
    const float a = modulationTable[i & 2047];
    const float value = a + (modulationTable[(i + 1) & 2047] - a) * f;

    modulationPhase += modFrequency * modulationIncrement;

    // Wraps one step in either direction, so a negative modFrequency runs the sine backwards.
    if (modulationPhase >= 1.0f)
        modulationPhase -= 1.0f;
    else if (modulationPhase < 0.0f)
        modulationPhase += 1.0f;

    return value;
}

void Lyrn2Reverb::processCore (float* left, float* right, int n) noexcept
{
    // Feedback gain from decay, constant over the block: decay 0 gives 0, 0.5 gives (1 - 0.125) *
    // 0.35 = 0.30625, and 1 gives 0.35.
    const float g = (1.0f - std::pow (1.0f - decay, 3.0f)) * 0.35f;
    const float depthSeconds = modDepth * 0.001f;

    // Both channels read these same arrays, so they share one modulation phase per sample.
    for (int i = 0; i < n; ++i)
    {
        gainScratch[static_cast<size_t> (i)] = g;
        modulationScratch[static_cast<size_t> (i)] = nextModulation() * depthSeconds;
    }

    // Left and right differ only in their own lines and in the sign of the last network argument.
    predelays[0].process (left, n, predelay);
    networks[0].process (left, n, gainScratch.data(), modulationScratch.data(), size, damping, -0.0005f);

    if (right != nullptr)
    {
        predelays[1].process (right, n, predelay);
        networks[1].process (right, n, gainScratch.data(), modulationScratch.data(), size, damping, 0.0005f);
    }
}

void Lyrn2Reverb::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    processQueuedParameters (numSamples);

    if (resetPending.exchange (false))
        reset();

    // The clamp keeps a count larger than the buffer from running past it; the trace records the
    // clamped range.
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    lastTailPeak = 0.0f;

    if (trace != nullptr)
        trace->record (buffer, 0, numSamples);

    // Channels beyond the second pass through untouched.
    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);
    // The smaller capacity fits every piece into both the scratch vectors and the mixer: a
    // 1000-sample block with capacity 512 runs as 512 and then 488.
    const int chunk = juce::jmin (scratchCapacity, mixerCapacity);

    if (numChannels == 0 || numSamples <= 0 || chunk <= 0)
        return;

    // Set once per call, so all pieces of one block share the same mix.
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));

    // A block longer than announced runs in pieces of the prepared size.
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = juce::jmin (chunk, numSamples - start);
        auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, static_cast<size_t> (numChannels))
                                                           .getSubBlock (static_cast<size_t> (start), static_cast<size_t> (n));

        // The dry samples must be pushed before processCore overwrites the block in place with the
        // wet signal.
        mixer.pushDrySamples (block);
        processCore (block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr, n);

        // Taken after processCore and before mixWetSamples, so the peak is the wet tail alone.
        for (int c = 0; c < numChannels; ++c)
            lastTailPeak = juce::jmax (lastTailPeak, IdleGate::peak (block.getChannelPointer ((size_t) c), n));

        mixer.mixWetSamples (block);
    }
}

void Lyrn2Reverb::applyPreset (int presetIndex)
{
    // lastAppliedPreset starts at 0, so preset 0 does nothing until another preset has been
    // applied.
    if (presetIndex == lastAppliedPreset || presetIndex < 0 || presetIndex >= numPresets)
        return;

    for (const auto& entry : presets[static_cast<size_t> (presetIndex)])
    {
        // Each child carries id and value properties; an id that names no parameter is skipped.
        auto* parameter = parameters.getParameter (entry["id"].toString());

        // A locked reverb keeps its values, and the host hears none it refused.
        const auto* blockable = dynamic_cast<const corvane::ProcessorParameterBase*> (parameter);

        if (parameter == nullptr || (blockable != nullptr && blockable->isBlocked()))
            continue;

        // The stored value is snapped to a legal value of the parameter's range, then sent
        // normalised to 0..1.
        const auto& range = parameter->getNormalisableRange();
        const auto value = range.snapToLegalValue (static_cast<float> (static_cast<double> (entry["value"])));
        parameter->setValueNotifyingHost (range.convertTo0to1 (value));
    }

    // Recorded even when entries were skipped, so applying the same index again does nothing.
    lastAppliedPreset = presetIndex;
}
