/*
 * Runs a stereo phaser as two TrwPhaser channels. Most parameter callbacks write members that both
 * channels read through pointers registered in the constructor, while rate, sync and tempo are
 * pushed to both channels by method calls. process and skip take queued parameter changes only at
 * the start of a step, then feed the channels in pieces of at most TrwPhaser::maxBlockSize
 * samples.
 */
#include "engine/PhaserFx.h"

#include <cmath>

PhaserFx::PhaserFx (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, float sampleRate)
    : corvane::AudioProcessorBase (parameterTree, sampleRate),
      time (timeInfo),
      left (std::make_unique<TrwPhaser> (sampleRate)),
      right (std::make_unique<TrwPhaser> (sampleRate))
{
    initialiseParameter (rate, [this] (float v) { setRate (v); }, "PhaserRate");
    initialiseParameter (sync, [this] (float v) { setSync (v != 0.0f); }, "PhaserSync");
    initialiseParameter (depthParameter, [this] (float v) { depth = v; }, "PhaserDepth");
    initialiseParameter (centreParameter, [this] (float v) { centreFrequency = v; }, "PhaserCentreFreq");
    initialiseParameter (resonanceParameter, [this] (float v) { resonance = v; }, "PhaserRes");
    initialiseParameter (modeParameter, [this] (float v) { mode = v; }, "PhaserMode");
    initialiseParameter (mixParameter, [this] (float v) { mix = v; }, "PhaserMix");
    initialiseParameter (stateParameter, [this] (float v) { state = static_cast<int> (v); }, "PhaserState");

    // The channels read these members through their addresses, so an assignment in a callback
    // reaches both channels at their next read.
    for (auto* channel : { left.get(), right.get() })
    {
        channel->setParamPointer (TrwPhaser::rateSlot, &rateHz);
        channel->setParamPointer (TrwPhaser::resonanceSlot, &resonance);
        channel->setParamPointer (TrwPhaser::mixSlot, &mix);
        channel->setParamPointer (TrwPhaser::centreSlot, &centreFrequency);
        channel->setParamPointer (TrwPhaser::depthSlot, &depth);
        channel->setParamPointer (TrwPhaser::modeSlot, &mode);
    }

    // Until the first callbacks run, start from the parameters' present values.
    depth = depthParameter.getTargetValue();
    centreFrequency = centreParameter.getTargetValue();
    resonance = resonanceParameter.getTargetValue();
    mode = modeParameter.getTargetValue();
    mix = mixParameter.getTargetValue();
    state = static_cast<int> (stateParameter.getTargetValue());
    setSync (sync.getTargetValue() != 0.0f);
    setRate (rate.getTargetValue());
}

PhaserFx::~PhaserFx() = default;

void PhaserFx::setSampleRate (float newSampleRate)
{
    // The channels are updated first, then the base, and then setRate reapplies the rate's next
    // value to both channels.
    left->setSampleRate (newSampleRate);
    right->setSampleRate (newSampleRate);
    corvane::AudioProcessorBase::setSampleRate (newSampleRate);
    setRate (rate.getNextValue());
}

void PhaserFx::setRate (float value)
{
    // Clamps to 0 to 1 and maps that onto 0.1 to 5.0 Hz; for example, 0.5 gives 2.55 Hz.
    rateHz = juce::jlimit (0.0f, 1.0f, value) * 4.9f + 0.1f;

    // Nearest division, ties to even; out-of-range indices leave the period alone.
    const auto index = static_cast<unsigned> (static_cast<long> (std::nearbyint (value * 15.0f)));
    left->setSyncIndex (index);
    right->setSyncIndex (index);
}

void PhaserFx::setSync (bool shouldSync)
{
    left->setSync (shouldSync);
    right->setSync (shouldSync);
}

void PhaserFx::setTempo (float bpm)
{
    // Both channels receive every bpm, but only a positive bpm is kept in tempo.
    left->setTempo (bpm);
    right->setTempo (bpm);

    if (bpm > 0.0f)
        tempo = bpm;

    setRate (rate.getNextValue());
}

bool PhaserFx::isSynchronised() const
{
    // Reads the target value, so it reports the setting as the host last set it, not a smoothed
    // value.
    return sync.getTargetValue() != 0.0f;
}

void PhaserFx::process (int startSample, int count, juce::AudioBuffer<float>& buffer, bool continuesStep)
{
    if (! continuesStep)
        processQueuedParameters (count);

    numSamples = count;

    if (trace != nullptr)
        trace->record (buffer, startSample, count);

    // A buffer with no channels is still recorded by the trace but is left unprocessed.
    if (buffer.getNumChannels() == 0)
        return;

    auto* leftChannel = buffer.getWritePointer (0, startSample);
    // With a mono buffer, both pointers address channel 0.
    auto* rightChannel = buffer.getWritePointer (buffer.getNumChannels() > 1 ? 1 : 0, startSample);

    for (int done = 0; done < count; done += TrwPhaser::maxBlockSize)
    {
        const auto n = static_cast<unsigned> (juce::jmin (TrwPhaser::maxBlockSize, count - done));
        // Only the first piece continues the caller's step; later pieces are treated as new.
        const bool continues = continuesStep && done == 0;

        // Distinct channels are processed together; with a mono buffer, the same samples pass
        // through the left phaser and then the right one.
        if (leftChannel != rightChannel)
        {
            TrwPhaser::processPair (*left, leftChannel + done, leftChannel + done,
                                    *right, rightChannel + done, rightChannel + done, n, continues);
        }
        else
        {
            left->process (leftChannel + done, leftChannel + done, n, continues);
            right->process (rightChannel + done, rightChannel + done, n, continues);
        }
    }
}

void PhaserFx::skip (int count, bool continuesStep)
{
    if (! continuesStep)
        processQueuedParameters (count);

    numSamples = count;

    // Advances both channels in the same piece sizes as process, without touching audio.
    for (int done = 0; done < count; done += TrwPhaser::maxBlockSize)
    {
        const auto n = static_cast<unsigned> (juce::jmin (TrwPhaser::maxBlockSize, count - done));
        const bool continues = continuesStep && done == 0;
        left->skip (n, continues);
        right->skip (n, continues);
    }
}

void PhaserFx::silence() noexcept
{
    left->silence();
    right->silence();
}
