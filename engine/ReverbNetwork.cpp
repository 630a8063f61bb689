#include "engine/ReverbNetwork.h"

#include "engine/CDSPFlush.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define LYRN_REVERB_SSE2 1
 #include <emmintrin.h>
#endif

namespace
{
constexpr float baseDelays[ReverbNetwork::numLines] = { 0.007f, 0.011f, 0.013f, 0.017f, 0.019f, 0.023f, 0.029f, 0.031f };
// Even lines are lengthened and odd lines shortened by the channel spread.
constexpr float spreadSigns[ReverbNetwork::numLines] = { 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };

/** In place: v := H v with H the Sylvester-ordered 8 x 8 Hadamard sign matrix. */
inline void hadamard8 (float* v) noexcept
{
    // Butterfly stages with spans 1, 2 and 4; the transform is unnormalised, so a vector's length
    // grows by the square root of 8.
    for (int span = 1; span < ReverbNetwork::numLines; span <<= 1)
        for (int start = 0; start < ReverbNetwork::numLines; start += span << 1)
            for (int i = start; i < start + span; ++i)
            {
                const float a = v[i], b = v[i + span];
                v[i] = a + b;
                v[i + span] = a - b;
            }
}
} // namespace

void ReverbNetwork::prepare (float rate)
{
    sampleRate = rate;
    maxDelay = static_cast<int> (rate * 1.0f);
    // Two spare slots: at the longest delay the read also uses the sample before p, maxDelay + 1
    // behind the write, which at this length is the oldest slot, not the one just written. At
    // 48000 Hz length is 48002.
    length = maxDelay + 2;

    for (auto& line : lines)
        line.assign (static_cast<size_t> (length), 0.0f);

    writeIndex = 0;
    twoPiOverRate = 6.2831855f / rate;
    // maxDelay / rate is close to one second, giving about 3.2, so the factor is held at 1 and
    // size 1 gives t = 10.
    sizeFactor = std::min (1.0f, (static_cast<float> (maxDelay) / rate) * 0.1f / 0.031f);
    clear();
}

void ReverbNetwork::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    writeIndex = 0;
    std::fill (std::begin (taps), std::end (taps), 0.0f);
    highPassState = 0.0f;
    lowPassState = 0.0f;
}

void ReverbNetwork::silence() noexcept
{
    // Reads reach at most longestReadSeconds (and two samples) behind the write
    // position, and what lies further back is overwritten before it comes within
    // reach: only that stretch needs clearing, a third of each line.
    const int reach = std::min (length, static_cast<int> (std::ceil (sampleRate * longestReadSeconds)) + 4);
    const int first = writeIndex - reach;

    for (auto& line : lines)
    {
        if (first >= 0)
        {
            std::fill (line.begin() + first, line.begin() + writeIndex + 1, 0.0f);
        }
        else
        {
            std::fill (line.begin(), line.begin() + writeIndex + 1, 0.0f);
            // Wrapped case: with writeIndex 100 and reach 15004, first is -14904, so slots 0 to
            // 100 and 33098 to the end are cleared.
            std::fill (line.begin() + (length + first), line.end(), 0.0f);
        }
    }

    std::fill (std::begin (taps), std::end (taps), 0.0f);
    highPassState = 0.0f;
    lowPassState = 0.0f;
}

void ReverbNetwork::skip (int numSamples) noexcept
{
    // Does nothing before prepare; the sum is widened so a large numSamples cannot overflow int.
    if (length > 0 && numSamples > 0)
        writeIndex = static_cast<int> ((static_cast<long long> (writeIndex) + numSamples) % length);
}

void ReverbNetwork::updateDamping (float damping) noexcept
{
    // Positive damping raises the high-pass corner from 20 to 2000 Hz, negative damping lowers the
    // low-pass corner from 20000 to 20 Hz: 0.5 gives 515 Hz and 20000 Hz, -0.5 gives 20 Hz and
    // 5015 Hz.
    const float c = std::clamp (damping, -1.0f, 1.0f);
    const float high = std::max (c, 0.0f);
    const float low = std::min (c + 1.0f, 1.0f);
    const float newHighPass = high * high * 1980.0f + 20.0f;
    const float newLowPass = low * low * 19980.0f + 20.0f;

    // expf only when a corner moves.
    if (newHighPass != highPassCorner)
    {
        highPassCorner = newHighPass;
        // One-pole coefficient 1 - exp(-2π fc / fs); the starting corners of -1 force both to be
        // computed on the first call.
        highPassCoefficient = 1.0f - std::exp (-newHighPass * twoPiOverRate);
    }

    if (newLowPass != lowPassCorner)
    {
        lowPassCorner = newLowPass;
        lowPassCoefficient = 1.0f - std::exp (-newLowPass * twoPiOverRate);
    }
}

void ReverbNetwork::process (float* samples, int numSamples, const float* gain, const float* modulation,
                             float size, float damping, float offset) noexcept
{
    // Before prepare the samples pass through untouched.
    if (length == 0)
        return;

    updateDamping (damping);

    const float t = sizeFactor * 9.0f * size + 1.0f;
    const float maxDelaySamples = static_cast<float> (maxDelay);
    const float lengthF = static_cast<float> (length);
    float baseSamples[numLines];

    for (int k = 0; k < numLines; ++k)
        baseSamples[k] = baseDelays[k] * t * sampleRate;

#if LYRN_REVERB_SSE2
    if (linesTogether)
    {
        processLinesTogether (samples, numSamples, gain, modulation, baseSamples, offset);
        return;
    }
#endif

    float* buffers[numLines];

    for (int k = 0; k < numLines; ++k)
        buffers[k] = lines[k].data();

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float g = gain[i];
        const float spread = (offset + modulation[i]) * sampleRate;
        float mixed[numLines];
        // taps hold the previous sample's outputs; a copy is mixed because hadamard8 works in
        // place.
        std::copy (std::begin (taps), std::end (taps), mixed);
        hadamard8 (mixed);

        float y[numLines];
        const float writePosition = static_cast<float> (writeIndex);

        for (int k = 0; k < numLines; ++k)
        {
            float* line = buffers[k];
            // Writing before reading is harmless: the slot just written is reached only at d = 0,
            // where j is writeIndex and f is 0, so it gets no weight and the feedback stays at
            // least one sample late.
            line[writeIndex] = mixed[k] * g + x;

            // Held to 0..maxDelay so a single wrap brings p into the line.
            const float d = std::clamp (baseSamples[k] + spreadSigns[k] * spread, 0.0f, maxDelaySamples);
            float p = writePosition - d;

            if (p < 0.0f)
                p += lengthF;

            int j = static_cast<int> (p);
            const float f = p - static_cast<float> (j);
            const int a = j == 0 ? length - 1 : j - 1;

            // p is below lengthF after the wrap, but a tiny negative p plus lengthF can round up
            // to lengthF in float.
            if (j >= length)
                j -= length;

            // The value read lies one sample before p.
            y[k] = line[a] + (line[j] - line[a]) * f;
        }

        if (++writeIndex == length)
            writeIndex = 0;

        // The high-pass is the input minus a one-pole low-pass of it; the low-pass then acts on
        // that difference.
        highPassState = cdsp::flush (highPassState + (y[0] - highPassState) * highPassCoefficient);
        const float v = y[0] - highPassState;
        lowPassState = cdsp::flush (lowPassState + (v - lowPassState) * lowPassCoefficient);
        y[0] = lowPassState;

        for (int k = 0; k < numLines; ++k)
            taps[k] = cdsp::flush (y[k]);

        samples[i] = y[0] * 0.35f;
    }
}

//==============================================================================
#if LYRN_REVERB_SSE2
namespace
{
// Lines 0-3 in one vector, 4-7 in the other. Every lane does the operation the scalar
// loop does for its line, in the same order, so the result is the same to the bit.
inline __m128 flipSigns (__m128 v, __m128 mask) noexcept { return _mm_xor_ps (v, mask); }

// zero for a zero, denormal, infinite or NaN lane, as cdsp::flush
inline __m128 flushLanes (__m128 v) noexcept
{
    // A zero exponent marks a zero or denormal, an all-ones exponent an infinity or NaN; those
    // lanes are cleared.
    const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (v), _mm_set1_epi32 (0x7f800000));
    const __m128i bad = _mm_or_si128 (_mm_cmpeq_epi32 (exponent, _mm_setzero_si128()),
                                      _mm_cmpeq_epi32 (exponent, _mm_set1_epi32 (0x7f800000)));
    return _mm_andnot_ps (_mm_castsi128_ps (bad), v);
}

// std::clamp (v, 0, hi) with its order of comparisons, NaN passing through
inline __m128 clampLanes (__m128 v, __m128 hi) noexcept
{
    return _mm_min_ps (hi, _mm_max_ps (_mm_setzero_ps(), v));
}
} // namespace

void ReverbNetwork::processLinesTogether (float* samples, int numSamples, const float* gain, const float* modulation,
                                          const float* baseSamples, float offset) noexcept
{
    float* buffers[numLines];

    for (int k = 0; k < numLines; ++k)
        buffers[k] = lines[k].data();

    // Sign-bit masks: XOR with negativeOdd negates lanes 1 and 3, with negativeHigh lanes 2 and 3.
    const __m128 negativeOdd = _mm_castsi128_ps (_mm_setr_epi32 (0, static_cast<int> (0x80000000u), 0, static_cast<int> (0x80000000u)));
    const __m128 negativeHigh = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, static_cast<int> (0x80000000u), static_cast<int> (0x80000000u)));
    const __m128 base0 = _mm_loadu_ps (baseSamples), base1 = _mm_loadu_ps (baseSamples + 4);
    const __m128 maxDelayV = _mm_set1_ps (static_cast<float> (maxDelay));
    const __m128 lengthV = _mm_set1_ps (static_cast<float> (length));
    const __m128i lengthI = _mm_set1_epi32 (length), lastI = _mm_set1_epi32 (length - 1), oneI = _mm_set1_epi32 (1);
    __m128 tap0 = _mm_loadu_ps (taps), tap1 = _mm_loadu_ps (taps + 4);

    auto hadamard4 = [&] (__m128 v)
    {
        // span 1: (0, 1), (2, 3); span 2: (0, 2), (1, 3); a - b as a + (-b), which IEEE makes the same
        v = _mm_add_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 0, 0)),
                        flipSigns (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1)), negativeOdd));
        // For (a, b, c, d) the first step gives (a+b, a-b, c+d, c-d) and this one (v0+v2, v1+v3,
        // v0-v2, v1-v3), the scalar span 1 and span 2 stages.
        return _mm_add_ps (_mm_movelh_ps (v, v), flipSigns (_mm_movehl_ps (v, v), negativeHigh));
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const __m128 x = _mm_set1_ps (samples[i]);
        const __m128 g = _mm_set1_ps (gain[i]);
        const float spread = (offset + modulation[i]) * sampleRate;

        const __m128 h0 = hadamard4 (tap0), h1 = hadamard4 (tap1);
        // The span-4 stage pairs line k with line k + 4, so the sum and difference of the halves
        // complete hadamard8.
        const __m128 mixed0 = _mm_add_ps (h0, h1), mixed1 = _mm_sub_ps (h0, h1);

        alignas (16) float written[numLines];
        _mm_store_ps (written, _mm_add_ps (_mm_mul_ps (mixed0, g), x));
        _mm_store_ps (written + 4, _mm_add_ps (_mm_mul_ps (mixed1, g), x));

        for (int k = 0; k < numLines; ++k)
            buffers[k][writeIndex] = written[k];

        // spreadSigns alternate +1, -1: the products are spread and -spread exactly
        const __m128 signedSpread = flipSigns (_mm_set1_ps (spread), negativeOdd);
        const __m128 writePosition = _mm_set1_ps (static_cast<float> (writeIndex));
        alignas (16) std::int32_t upper[numLines], lower[numLines];
        __m128 fraction[2];

        for (int half = 0; half < 2; ++half)
        {
            const __m128 d = clampLanes (_mm_add_ps (half == 0 ? base0 : base1, signedSpread), maxDelayV);
            __m128 p = _mm_sub_ps (writePosition, d);
            p = _mm_add_ps (p, _mm_and_ps (_mm_cmplt_ps (p, _mm_setzero_ps()), lengthV)); // p < 0: p += length

            __m128i j = _mm_cvttps_epi32 (p);
            fraction[half] = _mm_sub_ps (p, _mm_cvtepi32_ps (j));
            const __m128i atStart = _mm_cmpeq_epi32 (j, _mm_setzero_si128());
            const __m128i a = _mm_or_si128 (_mm_and_si128 (atStart, lastI), _mm_andnot_si128 (atStart, _mm_sub_epi32 (j, oneI)));
            j = _mm_sub_epi32 (j, _mm_andnot_si128 (_mm_cmplt_epi32 (j, lengthI), lengthI)); // j >= length: j -= length

            _mm_store_si128 (reinterpret_cast<__m128i*> (upper + half * 4), j);
            _mm_store_si128 (reinterpret_cast<__m128i*> (lower + half * 4), a);
        }

        alignas (16) float atJ[numLines], atA[numLines];

        for (int k = 0; k < numLines; ++k)
        {
            // SSE2 has no gather, so the sixteen reads are scalar.
            atJ[k] = buffers[k][upper[k]];
            atA[k] = buffers[k][lower[k]];
        }

        // The value read lies one sample before p.
        alignas (16) float y[numLines];

        for (int half = 0; half < 2; ++half)
        {
            const __m128 va = _mm_load_ps (atA + half * 4);
            _mm_store_ps (y + half * 4, _mm_add_ps (va, _mm_mul_ps (_mm_sub_ps (_mm_load_ps (atJ + half * 4), va), fraction[half])));
        }

        if (++writeIndex == length)
            writeIndex = 0;

        highPassState = cdsp::flush (highPassState + (y[0] - highPassState) * highPassCoefficient);
        const float v = y[0] - highPassState;
        lowPassState = cdsp::flush (lowPassState + (v - lowPassState) * lowPassCoefficient);
        y[0] = lowPassState;

        // The taps stay in vector registers across samples and go back to the array only after the
        // loop.
        tap0 = flushLanes (_mm_load_ps (y));
        tap1 = flushLanes (_mm_load_ps (y + 4));

        samples[i] = y[0] * 0.35f;
    }

    _mm_storeu_ps (taps, tap0);
    _mm_storeu_ps (taps + 4, tap1);
}
#endif
