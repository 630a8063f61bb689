/*
 * Sums the stereo input to mono and feeds it to eight delay lines, each with its own fixed centre
 * and LFO rate. The first two, four, six or eight line outputs are then panned across left and
 * right and mixed with the dry input. process and skip split a call into pieces of at most 64
 * samples, because the lines and the mono and lineOutputs buffers hold that many. Each line reads
 * mono and writes its own row of lineOutputs through pointers set once in the constructor, so
 * processPiece must fill mono before it runs the lines. Until setChannels has given all four
 * channels, process writes nothing.
 */
#include "engine/TrwEnsemble.h"

namespace
{
// One voice setting: how many lines are heard, and each line's gain into left and right. Entries
// past numHeard are zero and are never read.
struct PanWeights
{
    int numHeard;
    float left[TrwEnsemble::numLines];
    float right[TrwEnsemble::numLines];
};

// By EnsembleVoices 0..3: lines 0 .. numHeard - 1 are heard, line 0 hard left.
constexpr PanWeights panTable[4] = {
    { 2, { 1.0f, 0.0f }, { 0.0f, 1.0f } },
    { 4, { 1.0f, 0.75f, 0.25f, 0.0f }, { 0.0f, 0.25f, 0.75f, 1.0f } },
    { 6, { 1.0f, 0.833f, 0.667f, 0.333f, 0.167f, 0.0f }, { 0.0f, 0.167f, 0.333f, 0.667f, 0.833f, 1.0f } },
    { 8, { 1.0f, 0.875f, 0.75f, 0.625f, 0.375f, 0.25f, 0.125f, 0.0f },
         { 0.0f, 0.125f, 0.25f, 0.375f, 0.625f, 0.75f, 0.875f, 1.0f } },
};
} // namespace

TrwEnsemble::TrwEnsemble (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, float sampleRate)
    : corvane::AudioProcessorBase (parameterTree, sampleRate), time (timeInfo)
{
    for (int i = 0; i < numLines; ++i)
    {
        auto& line = lines[static_cast<size_t> (i)];
        // Each line is built at 44100 Hz and moved to the real rate only when that rate differs.
        line = std::make_unique<TrwEnsDly> (parameterTree, 44100.0f);

        if (sampleRate != 44100.0f)
            line->setSampleRate (sampleRate);

        // All lines share mono as input. Line i writes lineOutputs[i] and reads centreMs[i] and
        // rateHz[i] through these pointers, so a change to those arrays reaches the lines without
        // another call.
        line->setParamPointer (TrwEnsDly::inputSlot, mono);
        line->setParamPointer (TrwEnsDly::outputSlot, lineOutputs[i]);
        line->setParamPointer (TrwEnsDly::centreSlot, &centreMs[i]);
        line->setParamPointer (TrwEnsDly::rateSlot, &rateHz[i]);
    }

    initialiseParameter (voices, {}, "EnsembleVoices");
    initialiseParameter (mix, {}, "EnsembleMix");
}

TrwEnsemble::~TrwEnsemble() = default;

void TrwEnsemble::setSampleRate (float newSampleRate)
{
    if (! (newSampleRate > 0.0f))
        return;

    for (auto& line : lines)
        line->setSampleRate (newSampleRate);

    corvane::AudioProcessorBase::setSampleRate (newSampleRate);
}

void TrwEnsemble::setChannels (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight) noexcept
{
    inputs[0] = inputLeft;
    inputs[1] = inputRight;
    outputs[0] = outputLeft;
    outputs[1] = outputRight;
}

void TrwEnsemble::process (int numSamples)
{
    processQueuedParameters (numSamples);
    if (trace != nullptr)
        trace->record (inputs, 2, 0, numSamples);

    if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr)
        return;

    // For example, 150 samples run as pieces of 64, 64 and 22, and mix and voices are read once
    // per piece.
    for (int offset = 0; offset < numSamples; offset += maxBlockSize)
        processPiece (offset, juce::jmin (maxBlockSize, numSamples - offset));
}

void TrwEnsemble::skip (int numSamples)
{
    processQueuedParameters (numSamples);

    if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr)
        return;

    for (int offset = 0; offset < numSamples; offset += maxBlockSize)
    {
        const int n = juce::jmin (maxBlockSize, numSamples - offset);
        // Reads mix and voices once per piece, just as processPiece does, so the ramps end where
        // process would have left them.
        mix.getNextValue();
        voices.getNextValue();

        for (auto& line : lines)
            line->skip (n);
    }
}

void TrwEnsemble::silence() noexcept
{
    for (auto& line : lines)
        line->silence();
}

void TrwEnsemble::processPiece (int offset, int n) noexcept
{
    const float a = mix.getNextValue();
    // The voices value is truncated to an index into panTable.
    const auto v = static_cast<int> (voices.getNextValue());
    const float* inL = inputs[0] + offset;
    const float* inR = inputs[1] + offset;
    float* outL = outputs[0] + offset;
    float* outR = outputs[1] + offset;

    for (int k = 0; k < n; ++k)
        mono[k] = inL[k] + inR[k];

    // Every line runs whatever the voice count, so switching it never restarts one.
    for (auto& line : lines)
        line->process (n);

    // The lines have already advanced, so an out-of-range voice value leaves the outputs unwritten
    // without losing line positions.
    if (v < 0 || v > 3)
        return;

    const auto& pan = panTable[v];
    const float dry = 1.0f - a;
    const float wet = 0.5f * a;

    for (int k = 0; k < n; ++k)
    {
        float sumL = 0.0f, sumR = 0.0f;

        for (int line = 0; line < pan.numHeard; ++line)
        {
            sumL += pan.left[line] * lineOutputs[line][k];
            sumR += pan.right[line] * lineOutputs[line][k];
        }

        // Read both inputs before writing: the outputs may be the inputs.
        const float l = dry * inL[k] + wet * sumL;
        const float r = dry * inR[k] + wet * sumR;
        outL[k] = l;
        outR[k] = r;
    }
}
