/*
 * Stores the addresses a filter model reads and writes, and turns per-sample modulation into pitch
 * ratios through the shared cents table, addressed by its centre so that negative cents are valid
 * offsets. modulationRatios takes the cheapest route it can. With no modulation, or modulation
 * that holds still, it does one lookup. Otherwise it runs AVX2 eight at a time where allowed, then
 * SSE four at a time, then a scalar tail, each picking up where the last stopped.
 */
#include "engine/FilterBase.h"

#include "engine/CentsToRatioTable.h"
#include "engine/CpuFeatures.h"
#include "engine/HoldsThroughout.h"

#include <algorithm>
#include <cstdint>

#include <emmintrin.h>

FilterBase::FilterBase (juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : corvane::AudioProcessorBase (parameterTree, rate)
{
    CentsToRatioTable::centre(); // built here, never first on the audio thread
}

FilterBase::~FilterBase() = default;

void FilterBase::setBuffer (int index, float* address) noexcept
{
    switch (index)
    {
        case inputBuffer:      input = address; break;
        case outputBuffer:     output = address; break;
        case modulationBuffer: modulation = address; break;
        case keyTrackFactor:   keyTrackAddress = address; break;
        default: break;
    }
}

float FilterBase::centsToRatio (int cents) noexcept
{
    // Out-of-range cents are clamped to the table's ends (CentsToRatioTable::lowest..highest), so
    // the lookup never reads past the array.
    return centsToRatioTable[juce::jlimit (CentsToRatioTable::lowest, CentsToRatioTable::highest, cents)];
}

const float* FilterBase::centsTableCentre() noexcept
{
    return CentsToRatioTable::centre();
}

void FilterBase::modulationRatios (const float* modulation, float* ratios, int n, bool allowWide) noexcept
{
    const float* const table = CentsToRatioTable::centre();

    if (modulation == nullptr)
    {
        // table[0] is the ratio for 0 cents, 2^0 = 1, so a missing modulation buffer leaves the
        // pitch unchanged.
        std::fill (ratios, ratios + n, table[0]);
        return;
    }

    // The n > 0 guard is needed because holdsThroughout reads values[0].
    if (n > 0 && cdsp::holdsThroughout (modulation, n)) // no LFO on the filter, the envelope at its sustain
    {
        std::fill (ratios, ratios + n, table[modulationCents (modulation[0])]);
        return;
    }

    // The AVX2 routine returns how many samples it filled, a multiple of 8. The SSE loop and the
    // scalar tail continue from there, and start at 0 when allowWide is false or AVX2 is absent.
    int i = allowWide && CpuFeatures::avx2() ? modulationRatiosAvx2 (table, modulation, ratios, n) : 0;
    const __m128 minusOne = _mm_set1_ps (-1.0f), one = _mm_set1_ps (1.0f), scale = _mm_set1_ps (8400.0f);

    for (; i + 4 <= n; i += 4)
    {
        // modulationCents lane by lane: below -1 to -1, NaN to 0, above 1 to 1, truncated
        const __m128 m = _mm_loadu_ps (modulation + i);
        // inRange is false both below -1 and for NaN. below is -1 for values under -1 and 0 for
        // NaN. The min with one caps values above 1. So -3 gives -8400 cents, NaN gives 0 and 2.5
        // gives 8400.
        const __m128 inRange = _mm_cmpge_ps (m, minusOne);
        const __m128 below = _mm_and_ps (_mm_cmplt_ps (m, minusOne), minusOne);
        const __m128 held = _mm_min_ps (_mm_or_ps (_mm_and_ps (inRange, m), _mm_andnot_ps (inRange, below)), one);

        alignas (16) std::int32_t cents[4];
        // cvtt truncates toward zero, as static_cast<int> does in modulationCents: 0.5001 gives
        // 4200.84, which becomes 4200. The aligned store needs the alignas (16).
        _mm_store_si128 (reinterpret_cast<__m128i*> (cents), _mm_cvttps_epi32 (_mm_mul_ps (held, scale)));
        // SSE2 has no gather, so the four indexes are read back and looked up one at a time.
        _mm_storeu_ps (ratios + i, _mm_setr_ps (table[cents[0]], table[cents[1]], table[cents[2]], table[cents[3]]));
    }

    // Handles the last 0 to 3 samples, or all of them when n is below 4.
    for (; i < n; ++i)
        ratios[i] = table[modulationCents (modulation[i])];
}
