/*
 * Times one filter stage for a single voice channel, with the cutoff modulation either ramping
 * every sample or held fixed. The stage reads and writes plain 64-float arrays wired in through
 * setBuffer. Each iteration handles queued parameters and then filters one block.
 */
#include "engine/FilterStage.h"
#include "support/FilterParameterFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** One voice channel's filter stage rendering 64-sample blocks of a sawtooth. The envelope
    either moves every sample (attack or decay) or holds (sustain). */
void renderStage (benchmark::State& state, int filterType, bool movingEnvelope)
{
    lyrntest::FilterParameterProcessor p;
    p.setLayer (0, LayerParam::FilterType, (float) filterType);
    p.setLayer (0, LayerParam::FilterCutoff, 800.0f);
    p.setLayer (0, LayerParam::FilterResonance, 0.6f);

    FilterStage stage (0, p.filterTree);
    float in[64], out[64], mod[64];
    float keyTrack = 1.2f;
    stage.setSampleRate (48000.0f);
    stage.setBuffer (FilterBase::inputBuffer, in);
    stage.setBuffer (FilterBase::outputBuffer, out);
    stage.setBuffer (FilterBase::modulationBuffer, mod);
    stage.setBuffer (FilterBase::keyTrackFactor, &keyTrack);

    for (int i = 0; i < 64; ++i)
    {
        // A sawtooth that ramps from -1 to 0.9375 every 32 samples, giving two cycles per block,
        // or 1500 Hz at 48 kHz.
        in[i] = (float) (i % 32) / 16.0f - 1.0f;
        mod[i] = 0.4f;
    }

    float envelope = 0.0f;
    for (auto _ : state)
    {
        if (movingEnvelope)
        {
            for (auto& m : mod)
            {
                // Rises 0.0005 per sample and drops back to 0 after about 2000 samples, so one
                // sweep spans roughly 31 blocks.
                envelope = envelope < 0.999f ? envelope + 0.0005f : 0.0f;
                m = envelope;
            }
        }

        // Both calls are timed, so the measurement covers the handling of queued parameters as
        // well as the filtering.
        stage.processQueuedParameters (64);
        stage.processSelected (64);
        benchmark::DoNotOptimize (out);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * 64);
}
} // namespace

// Per voice channel and 64-sample block; items are samples.
static void BM_Filter1_MovingEnvelope (benchmark::State& s) { renderStage (s, 0, true); }
static void BM_Filter1_HeldEnvelope (benchmark::State& s)   { renderStage (s, 0, false); }
static void BM_Filter2_MovingEnvelope (benchmark::State& s) { renderStage (s, 1, true); }
static void BM_Filter2_HeldEnvelope (benchmark::State& s)   { renderStage (s, 1, false); }
BENCHMARK (BM_Filter1_MovingEnvelope);
BENCHMARK (BM_Filter1_HeldEnvelope);
BENCHMARK (BM_Filter2_MovingEnvelope);
BENCHMARK (BM_Filter2_HeldEnvelope);
