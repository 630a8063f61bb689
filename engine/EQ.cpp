/*
 * Splits each sample into low, mid and high parts with chains of one-pole filters, applies each
 * band's gain with its saturation, and adds dither scaled to the output's float exponent. process
 * replaces non-finite input with silence and near-silent input with a seed-driven guard, then runs
 * its own per-channel loop or, for stereo with SSE2, processStereoTogether, which repeats the same
 * operations in two lanes and may hand sample pairs to shapePairsAvx2. All paths share the
 * per-channel ChannelState, flip, counter and seeds, so successive blocks may take different
 * paths. skip advances only flip and counter; silence zeroes the filters but keeps the seeds.
 */
#include "engine/EQ.h"

#include "core/LayerParameterIDs.h"
#include "engine/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 // Marks that SSE2 intrinsics are available; only then does process have the two-lane stereo path.
 #define LYRN_EQ_SSE2 1
 #include <emmintrin.h>
#endif

namespace
{
// Both the clamp and the scaling of the saturation argument use this rounded value, so any |v| of
// 1 or more reaches the top of the shaping curve.
constexpr double halfPi = 1.57079633;

// A seed of 2^32 - r, r in [1, 2^31 - 1], drawn from this instance's address,
// so instances on parallel threads share no generator.
std::uint32_t makeSeed (const void* owner, int channel) noexcept
{
    // The channel index shifts the address by a different multiple of the constant, so the two
    // channels of one instance start from different seeds.
    auto z = (std::uint64_t) reinterpret_cast<std::uintptr_t> (owner) + 0x9e3779b97f4a7c15ull * (std::uint64_t) (channel + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // z % (2^31 - 1) lies in [0, 2^31 - 2], so r is in [1, 2^31 - 1] and 0u - r wraps to 2^32 - r,
    // never 0, which matters because a zero seed would stay zero under xorshift.
    const auto r = (std::uint32_t) (z % 2147483647u) + 1u;
    return 0u - r;
}

// 2^(e + 62), e being the exponent frexp gives for x (0 for zero), read from
// the float's bits on the common path.
double ditherScale (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    const auto field = (int) ((bits >> 23) & 0xffu);
    int exponent = 0;

    // A normal float with field F has mantissa in [0.5, 1) and frexp exponent F - 126: 1.0f has
    // field 127, exponent 1, scale 2^63.
    if (field != 0 && field != 0xff)
        exponent = field - 126;
    else
        std::frexp (x, &exponent);   // zero, denormal, infinity or NaN

    // The double is assembled from its biased exponent with a zero mantissa; for finite floats the
    // exponent runs from -148 to 128, so the field stays between 937 and 1213, a normal double.
    const auto doubleBits = (std::uint64_t) (exponent + 62 + 1023) << 52;
    double scale;
    std::memcpy (&scale, &doubleBits, sizeof scale);
    return scale;
}

// sin (r) and 1 - cos (r) on [0, pi / 2] by their series, within 5e-14 of the
// library functions and several times faster; 1 - cos keeps its precision
// near 0, where the subtraction would lose it.
double sineOnQuarter (double r) noexcept
{
    const double x = r * r;
    return r * (1.0 + x * (-1.0 / 6.0 + x * (1.0 / 120.0 + x * (-1.0 / 5040.0 + x * (1.0 / 362880.0
             + x * (-1.0 / 39916800.0 + x * (1.0 / 6227020800.0 + x * (-1.0 / 1307674368000.0
             + x * (1.0 / 355687428096000.0)))))))));
}

double oneMinusCosineOnQuarter (double r) noexcept
{
    const double x = r * r;
    // Even Taylor terms from r^2 through r^18 with the signs of 1 - cos, so no subtraction from 1
    // takes place.
    return x * (0.5 + x * (-1.0 / 24.0 + x * (1.0 / 720.0 + x * (-1.0 / 40320.0 + x * (1.0 / 3628800.0
             + x * (-1.0 / 479001600.0 + x * (1.0 / 87178291200.0 + x * (-1.0 / 20922789888000.0
             + x * (1.0 / 6402373705728000.0)))))))));
}

struct Band
{
    double density, amount;

    // density is the linear gain minus 1 and amount its magnitude: 0 dB gives 0 and 0, so apply
    // returns v unchanged; -6 dB gives density of about -0.499.
    explicit Band (float gainDecibels) noexcept
        : density (std::pow (10.0, (double) gainDecibels / 20.0) - 1.0), amount (std::abs (density)) {}

    // Gain with a saturation share of |density|: a sine-shaped curve on a boost, 1 - cos on a cut.
    double apply (double v) const noexcept
    {
        v *= density + 1.0;

        if (amount == 0.0)
            return v;

        // Example at -6 dB, v = 0.5: v becomes 0.2506, r = 0.3936, 1 - cos r = 0.0765, result
        // 0.2506 * 0.501 + 0.0765 * 0.499 = 0.1637.
        double r = std::min (std::abs (v) * halfPi, halfPi);
        r = density > 0.0 ? sineOnQuarter (r) : oneMinusCosineOnQuarter (r);
        // The shaped term is never negative, so it is given the sign of v; v = 0 takes the second
        // branch, where r is 0 as well.
        return v > 0.0 ? v * (1.0 - amount) + r * amount
                       : v * (1.0 - amount) - r * amount;
    }
};
} // namespace

EQ::EQ (juce::AudioProcessorValueTreeState& parameterTree, float rate, int layerIndex)
    : AudioProcessorBase (parameterTree, rate), layer (layerIndex)
{
    const auto* ids = layerParameterIDs[layer];

    // These setters are the only writers of the five gain and crossover members that process
    // reads.
    initialiseParameter (lowGainParameter, [this] (float v) { lowGain = v; }, ids[LayerParam::EQLowGain]);
    initialiseParameter (midGainParameter, [this] (float v) { midGain = v; }, ids[LayerParam::EQMidGain]);
    initialiseParameter (highGainParameter, [this] (float v) { highGain = v; }, ids[LayerParam::EQHighGain]);
    initialiseParameter (lowCrossoverParameter, [this] (float v) { lowCrossover = v; }, ids[LayerParam::EQLowCrossover]);
    initialiseParameter (highCrossoverParameter, [this] (float v) { highCrossover = v; }, ids[LayerParam::EQHighCrossover]);

    // Seeds differ per instance and per channel and are never 0.
    for (int ch = 0; ch < 2; ++ch)
        channels[ch].seed = makeSeed (this, ch);
}

EQ::~EQ() = default;

void EQ::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool startsStep)
{
    if (startsStep)
        updateAllParameters (numSamples);

    // The range is clipped to the buffer and to at most two channels; an empty result returns with
    // all state untouched.
    startSample = std::max (0, startSample);
    numSamples = std::min (numSamples, buffer.getNumSamples() - startSample);
    const int numChannels = std::min (2, buffer.getNumChannels());

    if (numSamples <= 0 || numChannels <= 0)
        return;

    // A non-positive or non-finite rate falls back to 44100 Hz so the coefficients stay finite.
    const double fs = sampleRate > 0.0f && std::isfinite (sampleRate) ? (double) sampleRate : 44100.0;
    const Band high (highGain), mid (midGain), low (lowGain);
    // With all three gains at 0 dB the filters are skipped, but input sanitising, previous, the
    // rotation and the dither still run.
    const bool engaged = ! (lowGain == 0.0f && midGain == 0.0f && highGain == 0.0f);
    const double hc = highCrossover, lc = lowCrossover;
    // Coefficients from the crossover values: at 0.4 and 44100 Hz, a = (0.16 * 15 + 1) * 1000 /
    // 44100 = 0.0771 and b = (0.16 * 1570 + 30) * 10 / 44100 = 0.0638.
    const double a = (hc * hc * 15.0 + 1.0) * 1000.0 / fs;
    const double b = (lc * lc * 1570.0 + 30.0) * 10.0 / fs;
    const double intensity = -high.density;

    // With one channel both pointers name channel 0, but the loops only touch data[0].
    float* data[2] = { buffer.getWritePointer (0, startSample),
                       buffer.getWritePointer (numChannels > 1 ? 1 : 0, startSample) };

#if LYRN_EQ_SSE2
    // Both paths load from and store back to channels, flip and counter, so the next call may take
    // either path.
    if (numChannels == 2 && channelsTogether)
    {
        processStereoTogether (data[0], data[1], numSamples, engaged, a, b, intensity, lowGain, midGain, highGain);
        return;
    }
#endif

    for (int i = 0; i < numSamples; ++i)
    {
        // All channels are sanitised first so that the rotation below advances once per sample,
        // shared by both channels.
        double x[2], p[2];

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& s = channels[ch];
            double in = data[ch][i];

            // A non-finite input would poison the filters for good: treat it as silence.
            if (! std::isfinite (in))
                in = 0.0;

            // Near-silence becomes a positive guard of seed * 1.18e-17, between about 1.2e-17 and
            // 5.1e-8, keeping the one-pole states away from denormals.
            if (std::abs (in) < 1.18e-23)
                in = (double) s.seed * 1.18e-17;

            p[ch] = s.previous;
            s.previous = in;
            x[ch] = in;
        }

        flip = ! flip;
        // counter runs 1, 2, 3, 1, ...; a starting 0 or any out-of-range value restarts it at 1.
        if (++counter > 3 || counter < 1)
            counter = 1;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& s = channels[ch];
            double out = x[ch];

            if (engaged)
            {
                const double in = x[ch];
                const double f = p[ch] - in;
                double highPart, bass;

                // Each sample updates one of three filter sets in turn, so each set's one-poles
                // step only every third sample; the current set's t gains f while the set behind
                // it loses f.
                switch (counter)
                {
                    case 1:
                        s.t1 += f; s.t3 -= f; s.correction = s.t1 * intensity;
                        // One-pole lowpass of the input; the high part is the input minus it.
                        s.h1 = (1.0 - a) * s.h1 + a * in; highPart = in - s.h1;
                        s.l1 = (1.0 - b) * s.l1 + b * in; bass = s.l1;
                        break;
                    case 2:
                        s.t2 += f; s.t1 -= f; s.correction = s.t2 * intensity;
                        s.h2 = (1.0 - a) * s.h2 + a * in; highPart = in - s.h2;
                        s.l2 = (1.0 - b) * s.l2 + b * in; bass = s.l2;
                        break;
                    default:
                        s.t3 += f; s.t2 -= f; s.correction = s.t3 * intensity;
                        s.h3 = (1.0 - a) * s.h3 + a * in; highPart = in - s.h3;
                        s.l3 = (1.0 - b) * s.l3 + b * in; bass = s.l3;
                        break;
                }

                // All three accumulators halve on every sample, so each f's contribution decays by
                // half per sample.
                s.t1 *= 0.5; s.t2 *= 0.5; s.t3 *= 0.5;
                highPart += s.correction;

                // The a and b sets alternate, each stepping every other sample.
                if (flip)
                {
                    s.ha = (1.0 - a) * s.ha + a * highPart; highPart -= s.ha;
                    s.la = (1.0 - b) * s.la + b * bass;     bass = s.la;
                }
                else
                {
                    s.hb = (1.0 - a) * s.hb + a * highPart; highPart -= s.hb;
                    s.lb = (1.0 - b) * s.lb + b * bass;     bass = s.lb;
                }

                // The final pair steps on every sample; each high stage subtracts its lowpass, and
                // each low stage smooths the previous low output.
                s.hf = (1.0 - a) * s.hf + a * highPart; highPart -= s.hf;
                s.lf = (1.0 - b) * s.lf + b * bass;     bass = s.lf;

                // The mid part is whatever the high and low parts leave, so before the gains the
                // three parts sum to the input.
                const double midPart = in - bass - highPart;
                out = mid.apply (midPart) + high.apply (highPart) + low.apply (bass);
            }

            // Dither scaled to the output's float exponent.
            s.seed ^= s.seed << 13;
            s.seed ^= s.seed >> 17;
            s.seed ^= s.seed << 5;
            // After a xorshift step (13, 17, 5), which keeps a nonzero seed nonzero, seed - (2^31
            // - 1) gives noise of about ±2^31; near out = 1 the scale is 2^63 and the dither spans
            // about ±1.1e-7, at exactly 0 about ±5.4e-8.
            out += ditherScale ((float) out) * ((double) s.seed - 2147483647.0) * 5.5e-36;

            const auto result = (float) out;
            // A value beyond float range becomes infinity in the cast and is written as 0.
            data[ch][i] = std::isfinite (result) ? result : 0.0f;
        }
    }
}

void EQ::skip (int numSamples, bool startsStep)
{
    if (startsStep)
        updateAllParameters (numSamples);

    if (numSamples <= 0)
        return;

    // The rotation process steps once per sample: flip alternates, counter runs 1, 2, 3.
    flip = (numSamples & 1) != 0 ? ! flip : flip;
    const int from = counter >= 1 && counter <= 3 ? counter : 0;
    // Steps counter c by n samples as process would: from 2 with n = 4 gives (2 + 0) % 3 + 1 = 3,
    // as in 2, 3, 1, 2, 3; from 0 with n = 1 gives 1. Filters, previous inputs and seeds stay as
    // they are.
    counter = (from + (numSamples - 1) % 3) % 3 + 1;
}

void EQ::silence() noexcept
{
    // flip and counter are not reset, so the rotation phase carries on.
    for (auto& s : channels)
    {
        const auto seed = s.seed;
        s = {};
        s.seed = seed;
    }
}

//==============================================================================
#if LYRN_EQ_SSE2
namespace
{
// Lane 0 is the left channel, lane 1 the right; every operation is the one the scalar loop
// does, in the same order, so both channels come out as they would one at a time.
inline __m128d select (__m128d mask, __m128d a, __m128d b) noexcept // mask ? a : b
{
    return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b));
}

inline __m128d absolute (__m128d v) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), v); }

template <int numTerms>
inline __m128d horner (__m128d x, const double (&c)[numTerms]) noexcept
{
    // c[0] + x (c[1] + x (c[2] + ...)), evaluated from the innermost term out
    __m128d r = _mm_set1_pd (c[numTerms - 1]);

    // Runs from the highest coefficient down to c[0], the same nesting as the scalar series.
    for (int k = numTerms - 2; k >= 0; --k)
        r = _mm_add_pd (_mm_set1_pd (c[k]), _mm_mul_pd (x, r));

    return r;
}

inline __m128d sineOnQuarterLanes (__m128d r) noexcept
{
    static constexpr double c[] { 1.0, -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0, -1.0 / 39916800.0,
                                  1.0 / 6227020800.0, -1.0 / 1307674368000.0, 1.0 / 355687428096000.0 };
    return _mm_mul_pd (r, horner (_mm_mul_pd (r, r), c));
}

inline __m128d oneMinusCosineOnQuarterLanes (__m128d r) noexcept
{
    static constexpr double c[] { 0.5, -1.0 / 24.0, 1.0 / 720.0, -1.0 / 40320.0, 1.0 / 3628800.0, -1.0 / 479001600.0,
                                  1.0 / 87178291200.0, -1.0 / 20922789888000.0, 1.0 / 6402373705728000.0 };
    const __m128d x = _mm_mul_pd (r, r);
    return _mm_mul_pd (x, horner (x, c));
}

inline __m128d applyBand (const Band& band, __m128d v) noexcept
{
    v = _mm_mul_pd (v, _mm_set1_pd (band.density + 1.0));

    // The branch is taken per band, not per lane, since density and amount are the same in both
    // lanes.
    if (band.amount == 0.0)
        return v;

    const __m128d limit = _mm_set1_pd (halfPi);
    __m128d r = _mm_min_pd (limit, _mm_mul_pd (absolute (v), limit)); // std::min (|v| halfPi, halfPi)
    r = band.density > 0.0 ? sineOnQuarterLanes (r) : oneMinusCosineOnQuarterLanes (r);
    const __m128d kept = _mm_mul_pd (v, _mm_set1_pd (1.0 - band.amount));
    const __m128d shaped = _mm_mul_pd (r, _mm_set1_pd (band.amount));
    // A lane equal to 0 takes the subtracting branch, as in Band::apply.
    return select (_mm_cmpgt_pd (v, _mm_setzero_pd()), _mm_add_pd (kept, shaped), _mm_sub_pd (kept, shaped));
}

// ditherScale of (float) v in lanes 0 and 1: read from the exponent fields when both are
// normal, the common case; otherwise lane by lane
inline __m128d ditherScaleLanes (__m128d v) noexcept
{
    // Converting to float first gives the exponent of (float) out, as the scalar path reads it.
    const __m128i bits = _mm_castps_si128 (_mm_cvtpd_ps (v));
    const __m128i field = _mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff));
    const __m128i unusual = _mm_or_si128 (_mm_cmpeq_epi32 (field, _mm_setzero_si128()),
                                          _mm_cmpeq_epi32 (field, _mm_set1_epi32 (0xff)));

    // The conversion leaves the upper two float lanes 0, whose field 0 would count as unusual, so
    // only the low eight mask bits, lanes 0 and 1, are tested.
    if ((_mm_movemask_epi8 (unusual) & 0xff) != 0)
    {
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, v);
        return _mm_setr_pd (ditherScale (static_cast<float> (lanes[0])), ditherScale (static_cast<float> (lanes[1])));
    }

    // 2^(field - 126 + 62) as a double: its exponent field is field - 126 + 62 + 1023
    const __m128i wide = _mm_unpacklo_epi32 (field, _mm_setzero_si128());
    // Widens the two fields to 64-bit lanes, adds 62 + 1023 - 126 = 959, and shifts the sum into
    // the exponent position with a zero mantissa.
    return _mm_castsi128_pd (_mm_slli_epi64 (_mm_add_epi64 (wide, _mm_set1_epi64x (62 + 1023 - 126)), 52));
}

// (double) seed for the two unsigned seeds in lanes 0 and 1
inline __m128d seedsAsDouble (__m128i seeds) noexcept
{
    // The conversion is signed, so flipping the top bit subtracts 2^31 and the add restores it:
    // 0xffffffff becomes 2147483647, then 4294967295.
    const __m128i flipped = _mm_xor_si128 (seeds, _mm_set1_epi32 (static_cast<int> (0x80000000u)));
    return _mm_add_pd (_mm_cvtepi32_pd (flipped), _mm_set1_pd (2147483648.0));
}
} // namespace

void EQ::processStereoTogether (float* left, float* right, int numSamples, bool engaged, double a, double b,
                                double intensity, float lowGainDb, float midGainDb, float highGainDb) noexcept
{
    const Band high (highGainDb), mid (midGainDb), low (lowGainDb);
    // Gathers one ChannelState field from both channels into lanes 0 and 1.
    auto pair = [this] (double ChannelState::* field) { return _mm_setr_pd (channels[0].*field, channels[1].*field); };

    __m128d previous = pair (&ChannelState::previous);
    __m128d t[3] = { pair (&ChannelState::t1), pair (&ChannelState::t2), pair (&ChannelState::t3) };
    __m128d hs[3] = { pair (&ChannelState::h1), pair (&ChannelState::h2), pair (&ChannelState::h3) };
    __m128d ls[3] = { pair (&ChannelState::l1), pair (&ChannelState::l2), pair (&ChannelState::l3) };
    __m128d ha = pair (&ChannelState::ha), hb = pair (&ChannelState::hb), la = pair (&ChannelState::la), lb = pair (&ChannelState::lb);
    __m128d hf = pair (&ChannelState::hf), lf = pair (&ChannelState::lf), correction = pair (&ChannelState::correction);
    // Lanes 2 and 3 start at 0 and stay 0 under xorshift; only lanes 0 and 1 are written back.
    __m128i seeds = _mm_setr_epi32 (static_cast<int> (channels[0].seed), static_cast<int> (channels[1].seed), 0, 0);

    const __m128d keepA = _mm_set1_pd (1.0 - a), takeA = _mm_set1_pd (a);
    const __m128d keepB = _mm_set1_pd (1.0 - b), takeB = _mm_set1_pd (b);
    const __m128d halfV = _mm_set1_pd (0.5), intensityV = _mm_set1_pd (intensity);
    const __m128d largest = _mm_set1_pd (std::numeric_limits<double>::max());

    // In pieces: first the recursion, sample by sample, leaving each sample's three bands (or
    // its input, not engaged) and its dither noise; then the bands' gains and the dither, which
    // depend on nothing but those, over the whole piece.
    alignas (16) double parts[3][pieceLength][2], noise[pieceLength][2];
    const double bands[3][2] { { mid.density, mid.amount }, { high.density, high.amount }, { low.density, low.amount } };
    // The AVX2 helper is used only when it is enabled and the processor reports AVX2.
    const bool wide = wideLanes && CpuFeatures::avx2();

    // Pieces of pieceLength samples keep the stack buffers at 4096 bytes; the last piece may be
    // shorter.
    for (int done = 0; done < numSamples; done += pieceLength)
    {
        const int n = std::min (pieceLength, numSamples - done);

        for (int i = 0; i < n; ++i)
        {
            // The next two lines zero non-finite lanes, since |in| <= DBL_MAX is false for
            // infinities and NaN, and put the guard into near-silent lanes from the seeds before
            // this sample's xorshift, as the scalar loop does.
            __m128d in = _mm_setr_pd (static_cast<double> (left[done + i]), static_cast<double> (right[done + i]));
            in = _mm_and_pd (_mm_cmple_pd (absolute (in), largest), in);                             // non-finite: silence
            in = select (_mm_cmplt_pd (absolute (in), _mm_set1_pd (1.18e-23)),
                         _mm_mul_pd (seedsAsDouble (seeds), _mm_set1_pd (1.18e-17)), in);            // the guard
            const __m128d p = previous;
            previous = in;

            flip = ! flip;
            if (++counter > 3 || counter < 1)
                counter = 1;

            if (engaged)
            {
                const __m128d f = _mm_sub_pd (p, in);
                // behind is the set the scalar switch subtracts from: k = 0 subtracts from t[2], k
                // = 1 from t[0], k = 2 from t[1].
                const int k = counter - 1, behind = (k + 2) % 3;
                t[k] = _mm_add_pd (t[k], f);
                t[behind] = _mm_sub_pd (t[behind], f);
                correction = _mm_mul_pd (t[k], intensityV);
                hs[k] = _mm_add_pd (_mm_mul_pd (keepA, hs[k]), _mm_mul_pd (takeA, in));
                __m128d highPart = _mm_sub_pd (in, hs[k]);
                ls[k] = _mm_add_pd (_mm_mul_pd (keepB, ls[k]), _mm_mul_pd (takeB, in));
                __m128d bass = ls[k];

                for (auto& tk : t)
                    tk = _mm_mul_pd (tk, halfV);

                highPart = _mm_add_pd (highPart, correction);
                // References pick the a or b set by flip, so only that set is written on this
                // sample.
                auto& hAlt = flip ? ha : hb;
                auto& lAlt = flip ? la : lb;
                hAlt = _mm_add_pd (_mm_mul_pd (keepA, hAlt), _mm_mul_pd (takeA, highPart));
                highPart = _mm_sub_pd (highPart, hAlt);
                lAlt = _mm_add_pd (_mm_mul_pd (keepB, lAlt), _mm_mul_pd (takeB, bass));
                bass = lAlt;

                hf = _mm_add_pd (_mm_mul_pd (keepA, hf), _mm_mul_pd (takeA, highPart));
                highPart = _mm_sub_pd (highPart, hf);
                lf = _mm_add_pd (_mm_mul_pd (keepB, lf), _mm_mul_pd (takeB, bass));
                bass = lf;

                _mm_store_pd (parts[0][i], _mm_sub_pd (_mm_sub_pd (in, bass), highPart));
                _mm_store_pd (parts[1][i], highPart);
                _mm_store_pd (parts[2][i], bass);
            }
            else
            {
                // When not engaged only parts[0] is filled; the second pass reads parts[1] and
                // parts[2] only when engaged.
                _mm_store_pd (parts[0][i], in);
            }

            seeds = _mm_xor_si128 (seeds, _mm_slli_epi32 (seeds, 13));
            seeds = _mm_xor_si128 (seeds, _mm_srli_epi32 (seeds, 17));
            seeds = _mm_xor_si128 (seeds, _mm_slli_epi32 (seeds, 5));
            _mm_store_pd (noise[i], _mm_sub_pd (seedsAsDouble (seeds), _mm_set1_pd (2147483647.0)));
        }

        for (int i = 0; i < n; ++i)
        {
            if (wide)
            {
                // shapePairsAvx2 finishes pairs from i and returns how many samples it did; if it
                // stops early, sample i goes through the two-lane code below and the next
                // iteration tries pairs again.
                i += shapePairsAvx2 (parts, noise, i, n, engaged, bands, left + done, right + done);

                if (i == n)
                    break;
            }

            __m128d out = _mm_load_pd (parts[0][i]);

            if (engaged)
                out = _mm_add_pd (_mm_add_pd (applyBand (mid, out), applyBand (high, _mm_load_pd (parts[1][i]))),
                                  applyBand (low, _mm_load_pd (parts[2][i])));

            // Dither scaled to the output's float exponent.
            const __m128d scale = ditherScaleLanes (out);
            out = _mm_add_pd (out, _mm_mul_pd (_mm_mul_pd (scale, _mm_load_pd (noise[i])), _mm_set1_pd (5.5e-36)));

            // The conversion fills four floats, the upper two 0; only the first two are written
            // out.
            alignas (16) float results[4];
            _mm_store_ps (results, _mm_cvtpd_ps (out));
            left[done + i] = std::isfinite (results[0]) ? results[0] : 0.0f;
            right[done + i] = std::isfinite (results[1]) ? results[1] : 0.0f;
        }
    }

    // Writes each vector back to both channels' state, so the next call, on either path, continues
    // from it.
    auto store = [this] (__m128d v, double ChannelState::* field)
    {
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, v);
        channels[0].*field = lanes[0];
        channels[1].*field = lanes[1];
    };

    store (previous, &ChannelState::previous);
    store (t[0], &ChannelState::t1);
    store (t[1], &ChannelState::t2);
    store (t[2], &ChannelState::t3);
    store (hs[0], &ChannelState::h1);
    store (hs[1], &ChannelState::h2);
    store (hs[2], &ChannelState::h3);
    store (ls[0], &ChannelState::l1);
    store (ls[1], &ChannelState::l2);
    store (ls[2], &ChannelState::l3);
    store (ha, &ChannelState::ha);
    store (hb, &ChannelState::hb);
    store (la, &ChannelState::la);
    store (lb, &ChannelState::lb);
    store (hf, &ChannelState::hf);
    store (lf, &ChannelState::lf);
    store (correction, &ChannelState::correction);

    alignas (16) std::uint32_t seedLanes[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (seedLanes), seeds);
    channels[0].seed = seedLanes[0];
    channels[1].seed = seedLanes[1];
}
#endif
