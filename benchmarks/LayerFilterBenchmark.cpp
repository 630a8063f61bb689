#include "support/LayerRig.h"
#include "tools/SampleFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** A layer with 48 held notes of a looping stereo sample, rendering 64-sample sub-blocks with
    the given filter model. The cutoff either holds or sweeps every sample (the layer LFO on the
    filter). */
void renderLayer (benchmark::State& state, int filterType, bool sweeping)
{
    lyrntest::LayerRig rig (48000.0);
    rig.set (LayerParam::FilterType, (float) filterType);
    rig.set (LayerParam::FilterCutoff, 1200.0f);
    rig.set (LayerParam::FilterResonance, 0.5f);
    rig.set (LayerParam::FilterTracking, 50.0f);
    rig.set (LayerParam::LFOTarget, 1.0f);
    rig.set (LayerParam::LFOAmount, sweeping ? 2.0f : 0.0f);

    lyrn::SampleFile file;
    file.numChannels = 2;
    file.length = 4800;
    file.loopType = 0;
    file.loopStart = 0;
    file.loopEnd = 4800;
    file.value = [] (int channel, int frame) { return 0.5f * (float) std::sin (frame * (0.05 + 0.01 * channel)); };
    rig.loadEverywhere (file.make());

    for (int note = 48; note < 96; ++note)
        rig.noteOn (note, 0.8f);

    rig.render (48000); // past the attacks
    const juce::ScopedNoDenormals noDenormals; // as in the audio callback

    for (auto _ : state)
    {
        rig.out.clear();
        rig.synth.renderVoices (rig.out, 0, 64);
        benchmark::ClobberMemory();
    }

    state.counters["voices"] = (double) rig.activeVoices();
    state.SetItemsProcessed (state.iterations() * 64);
}
} // namespace

// Per 64-sample sub-block of a whole layer (48 stereo voices, both filter stages running);
// items are output samples.
static void BM_Layer48Voices_Filter1_Held (benchmark::State& s)     { renderLayer (s, 0, false); }
static void BM_Layer48Voices_Filter1_Sweeping (benchmark::State& s) { renderLayer (s, 0, true); }
static void BM_Layer48Voices_Filter2_Held (benchmark::State& s)     { renderLayer (s, 1, false); }
static void BM_Layer48Voices_Filter2_Sweeping (benchmark::State& s) { renderLayer (s, 1, true); }
BENCHMARK (BM_Layer48Voices_Filter1_Held);
BENCHMARK (BM_Layer48Voices_Filter1_Sweeping);
BENCHMARK (BM_Layer48Voices_Filter2_Held);
BENCHMARK (BM_Layer48Voices_Filter2_Sweeping);
