/*
 * Holds both filter models of one voice channel, sends cutoff, resonance and mode to both, and
 * switches FilterType with a 5 ms crossover. In the steady state, processSelected runs only the
 * selected model. While switching, it runs the outgoing model into otherOutput and the incoming
 * one into output, adds the two, then moves the per-model Gains on. select only marks the new
 * model and clears it when it had gone silent; the crossing itself happens over later
 * processSelected calls.
 */
#include "engine/FilterStage.h"

#include "core/LayerParameterIDs.h"

#include <cmath>
#include <iterator>

FilterStage::FilterStage (int layerIndex, juce::AudioProcessorValueTreeState& parameterTree)
    : corvane::AudioProcessorBase (parameterTree, 44100.0f),
      layer (layerIndex),
      filter1 (parameterTree, 44100.0f),
      filter2 (parameterTree, 44100.0f),
      filters { &filter1, &filter2 }
{
    // Picks this layer's set of parameter IDs.
    const auto* ids = layerParameterIDs[layer];

    initialiseParameter (cutoff, [this] (float hz) { filter1.setCutoff (hz); filter2.setCutoff (hz); },
                         ids[LayerParam::FilterCutoff]);
    initialiseParameter (resonance, [this] (float r) { filter1.setResonance (r); filter2.setResonance (r); },
                         ids[LayerParam::FilterResonance]);
    initialiseParameter (mode, [this] (float m) { filter1.setMode (static_cast<int> (m)); filter2.setMode (static_cast<int> (m)); },
                         ids[LayerParam::FilterMode]);
    initialiseParameter (type, [this] (float t) { select (t); }, ids[LayerParam::FilterType]);

    // Binding queues nothing: start both models from the present values.
    filter1.setCutoff (cutoff.getTargetValue());
    filter2.setCutoff (cutoff.getTargetValue());
    filter1.setResonance (resonance.getTargetValue());
    filter2.setResonance (resonance.getTargetValue());
    filter1.setMode (static_cast<int> (mode.getTargetValue()));
    filter2.setMode (static_cast<int> (mode.getTargetValue()));
    // select may have marked a model as rising from silence. endSwitch makes the starting type
    // sound at once, with no crossover.
    select (type.getTargetValue());
    endSwitch();
}

FilterStage::~FilterStage() = default;

void FilterStage::setSampleRate (float newSampleRate)
{
    corvane::AudioProcessorBase::setSampleRate (newSampleRate);
    // Fade step per sample. At 44100 Hz, 220.5 rounds to 221, so step is 1/221; at 48000 Hz it is
    // 1/240. The jmax keeps a tiny rate from dividing by zero.
    step = 1.0f / (float) juce::jmax (1L, std::lround (newSampleRate * switchSeconds));
    endSwitch();
    filter1.setSampleRate (newSampleRate);
    filter2.setSampleRate (newSampleRate);
}

void FilterStage::processSelected (int numSamples, bool continuesStep)
{
    auto* filter = filters[static_cast<size_t> (selected)];

    // In the steady state, or when the stage's buffers are not wired, the selected model runs
    // alone on its wired buffers.
    if (! isSwitching() || output == nullptr || input == nullptr)
    {
        filter->setContinuesStep (continuesStep);
        filter->process (numSamples);
        return;
    }

    // A crossing covers at most maxRun samples per call, the size of scaledInput and otherOutput.
    const int n = juce::jmin (numSamples, maxRun);
    const int other = 1 - selected;
    const bool otherSounds = gains[(size_t) other].output > 0.0f;

    // The outgoing model runs first into otherOutput, so the incoming one can write straight into
    // output.
    if (otherSounds)
        runFaded (other, gains[(size_t) other], false, otherOutput, n, continuesStep);

    runFaded (selected, gains[(size_t) selected], true, output, n, continuesStep);

    if (otherSounds)
        for (int i = 0; i < n; ++i)
            output[i] += otherOutput[i];

    // The selected model rises to full input and output, the other falls silent.
    const float moved = (float) n * step;
    // The gains move on once per call. Snapping to within 1e-4 of 1 (and of 0, below) keeps float
    // rounding from leaving a gain just short of the end, which would keep isSwitching true.
    auto& in = gains[(size_t) selected];
    in.input = juce::jmin (1.0f, in.input + moved);
    in.output = juce::jmin (1.0f, in.output + moved);
    in.input = in.input > 1.0f - 1.0e-4f ? 1.0f : in.input;
    in.output = in.output > 1.0f - 1.0e-4f ? 1.0f : in.output;
    auto& out = gains[(size_t) other];
    out.output = out.output < moved + 1.0e-4f ? 0.0f : out.output - moved;
}

void FilterStage::runFaded (int model, const Gains& g, bool rising, float* destination, int n, bool continuesStep) noexcept
{
    auto* filter = filters[(size_t) model];
    // The gain after i + 1 samples: sample 0 already moves one step. From 0 with step 1/221,
    // sample 220 reaches 1.
    const auto gainAt = [this, rising] (float from, int i)
    {
        return rising ? juce::jmin (1.0f, from + (float) (i + 1) * step) : juce::jmax (0.0f, from - (float) (i + 1) * step);
    };

    // The model's input: scaled while it rises, held at its gain while it falls.
    if (g.input < 1.0f)
    {
        for (int i = 0; i < n; ++i)
            scaledInput[i] = input[i] * (rising ? gainAt (g.input, i) : g.input);

        filter->setBuffer (FilterBase::inputBuffer, scaledInput);
    }

    filter->setBuffer (FilterBase::outputBuffer, destination);
    filter->setContinuesStep (continuesStep);
    filter->process (n);
    // Restores the stage's input and output so the next steady-state call does not read
    // scaledInput or write otherOutput.
    filter->setBuffer (FilterBase::inputBuffer, input);
    filter->setBuffer (FilterBase::outputBuffer, output);

    // A falling model always fades its output; a rising one fades it only until it reaches 1.
    if (! rising || g.output < 1.0f)
        for (int i = 0; i < n; ++i)
            destination[i] *= gainAt (g.output, i);
}

bool FilterStage::isSwitching() const noexcept
{
    const auto& in = gains[(size_t) selected];
    return in.input < 1.0f || in.output < 1.0f || gains[(size_t) (1 - selected)].output > 0.0f;
}

void FilterStage::endSwitch() noexcept
{
    gains[(size_t) selected] = { 1.0f, 1.0f };
    gains[(size_t) (1 - selected)].output = 0.0f;
}

void FilterStage::setBuffer (int index, float* address) noexcept
{
    // The stage keeps its own copies so runFaded can restore them after redirecting a model.
    if (index == FilterBase::outputBuffer)
        output = address;
    else if (index == FilterBase::inputBuffer)
        input = address;

    filter1.setBuffer (index, address);
    filter2.setBuffer (index, address);
}

void FilterStage::select (float filterType) noexcept
{
    // a value outside the table keeps the model in use
    if (! (filterType >= 0.0f && filterType < static_cast<float> (filters.size())))
        return;

    const auto next = static_cast<int> (filterType);

    if (next == selected)
        return;

    // A model that had fallen silent starts from silence; one still fading out turns
    // round where it is.
    if (gains[(size_t) next].output <= 0.0f)
    {
        filters[(size_t) next]->clearState();
        gains[(size_t) next] = { 0.0f, 1.0f };
    }

    selected = next;
}
