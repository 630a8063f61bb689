/*
 * Wraps the chorus engine as an effect unit on a stereo buffer. The constructor binds the rate,
 * depth, mode, mix and state parameters to engine calls, then starts the engine from the patch
 * values. prepare builds a 2x oversampler and two interleaved work buffers. process applies queued
 * parameter changes and, when the unit is on, cuts the block into pieces no longer than the
 * prepared size. Each piece is upsampled, interleaved as {left, right} frames, run through the
 * engine, de-interleaved in place and downsampled.
 */
#include "engine/ChorusFx.h"

namespace
{
// Depth 0..1 maps linearly to 0.2..2 ms, e.g. 0.5 gives 0.5 * 1.8 + 0.2 = 1.1 ms.
float depthToMs (float value) noexcept   { return value * 1.8f + 0.2f; }
// The cast truncates toward zero, so 0.999 gives 99 percent, not 100.
int mixToPercent (float value) noexcept  { return (int) (value * 100.0f); }
} // namespace

ChorusFx::ChorusFx (juce::AudioProcessorValueTreeState& parameterTree, float)
    : corvane::AudioProcessorBase (parameterTree, 44100.0f),
      engine (std::make_unique<ChorusIntReference>())
{
    initialiseParameter (rate, [this] (float v) { engine->setRate (v); }, "ChorusRate");
    initialiseParameter (depth, [this] (float v) { engine->setDepth (depthToMs (v)); }, "ChorusDepth");
    initialiseParameter (mode, [this] (float v) { engine->setMode ((std::int32_t) v); }, "ChorusMode");
    initialiseParameter (mix, [this] (float v) { engine->setMix (mixToPercent (v)); }, "ChorusMix");
    initialiseParameter (state, [this] (float v)
    {
        // Switching the unit off clears both work buffers. The empty check skips this before
        // prepare has sized them.
        if (v == 0.0f && ! engineInput.empty())
        {
            juce::FloatVectorOperations::clear (engineInput.data(), interleavedSize);
            juce::FloatVectorOperations::clear (engineOutput.data(), interleavedSize);
        }
    }, "ChorusState");

    // These settings take effect only through the update call below, which recomputes the base
    // delay and the filters from them.
    engine->setMode (0);
    engine->inputFilterFrequency = 180.0f;
    engine->inputFilterQ = 0.5f;
    engine->dampingFrequency = 3000.0f;
    engine->baseDelayMs = 9.5f;
    engine->crossWeight = 0.21f;
    engine->crossFilterFrequency = 280.0f;
    engine->crossFilterQ = 0.5f;
    engine->update();
    // Mix 0 followed by reset starts from a cleared ring before the patch values are applied.
    engine->setMix (0);
    engine->reset();

    // Start from the patch's settings, not from the engine's until a parameter moves.
    engine->setMode ((std::int32_t) mode.getTargetValue());
    engine->setDepth (depthToMs (depth.getTargetValue()));
    engine->setRate (rate.getTargetValue());
    engine->setMix (mixToPercent (mix.getTargetValue()));
    // Without this the mix would glide up from zero over 0.1 s when the unit starts.
    engine->snapMix();
}

ChorusFx::~ChorusFx() = default;

void ChorusFx::setSampleRate (float newSampleRate)
{
    corvane::AudioProcessorBase::setSampleRate (newSampleRate);
    engine->setSampleRate (newSampleRate);
}

void ChorusFx::prepare (int maximumBlockSize)
{
    // The floor keeps every piece at least 64 samples. For example, 512 gives (512 << 1) * 2 =
    // 2048 floats, which is 1024 oversampled frames of two channels.
    maxBlockSize = juce::jmax (maximumBlockSize, minimumBlockSize);
    interleavedSize = (maxBlockSize << oversamplingOrder) * 2;

    // Two channels, order 1 (2x), half-band polyphase IIR at maximum quality, without integer
    // latency; this is why getLatencyInSamples returns a fractional value.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, (size_t) oversamplingOrder, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing ((size_t) maxBlockSize);
    oversampler->reset();

    engineInput.assign ((size_t) interleavedSize, 0.0f);
    engineOutput.assign ((size_t) interleavedSize, 0.0f);
}

float ChorusFx::getLatencyInSamples() const noexcept
{
    return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f;
}

void ChorusFx::process (int startSample, int numSamples, juce::AudioBuffer<float>& buffer)
{
    // Parameters advance even while the unit is off, so their values are current when it is
    // switched on.
    processQueuedParameters (numSamples);
    blockLength = numSamples;

    if (isActive())
        process (startSample, numSamples, buffer.getNumChannels(), buffer);
}

void ChorusFx::process (int startSample, int numSamples, int numChannels, juce::AudioBuffer<float>& buffer)
{
    // At most two channels are processed; any further channels pass through untouched.
    const int channels = juce::jmin (numChannels, buffer.getNumChannels(), 2);
    if (trace != nullptr)
        trace->record (buffer.getArrayOfReadPointers(), channels, startSample, numSamples);

    if (oversampler == nullptr || channels < 1 || numSamples <= 0)
        return;

    for (int done = 0; done < numSamples;)
    {
        // Pieces never exceed maxBlockSize, the size the oversampler and work buffers were built
        // for.
        const int n = juce::jmin (maxBlockSize, numSamples - done);
        processPiece (startSample + done, n, channels, buffer);
        done += n;
    }
}

void ChorusFx::skip (int numSamples) noexcept
{
    // One engine unit is two frames at the doubled rate, which is one base-rate sample, so
    // numSamples passes straight through as a unit count.
    if (oversampler != nullptr && numSamples > 0)
        engine->skip (numSamples);
}

void ChorusFx::silence() noexcept
{
    engine->silence();

    // Resetting the oversampler drops its filter history as well, so no earlier signal leaks out
    // after silence.
    if (oversampler != nullptr)
        oversampler->reset();
}

void ChorusFx::processPiece (int startSample, int n, int channels, juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) channels,
                                        (size_t) startSample, (size_t) n);
    auto up = oversampler->processSamplesUp (block);
    // n base samples become 2n frames at the doubled rate. The engine takes n units of two frames
    // each.
    const int frames = n << oversamplingOrder;

    float* left = up.getChannelPointer (0);
    // With one channel, both engine inputs read the same upsampled data.
    float* right = channels > 1 ? up.getChannelPointer (1) : left;
    float* in = engineInput.data();

    for (int i = 0; i < frames; ++i)
    {
        in[2 * i] = left[i];
        in[2 * i + 1] = right[i];
    }

    engine->process (in, engineOutput.data(), n);

    const float* out = engineOutput.data();

    for (int i = 0; i < frames; ++i)
    {
        left[i] = out[2 * i];
        right[i] = out[2 * i + 1]; // one channel: the right output wins
    }

    oversampler->processSamplesDown (block);
}
