/*
 * Runs a state-variable filter twice per input sample and outputs the average of the two passes,
 * as low-pass, high-pass, band-pass or a gliding dry/low-pass mix. prepareBlock turns the cutoff,
 * the resonance and the first modulation value into f and q, caching the sine and the root.
 * process then runs the recursion over the block. processMany queues filters in modes 0 to 2 by
 * mode and runs them in vector lanes that repeat process's arithmetic and write the same state
 * back.
 */
#include "engine/TrwVCF.h"

#include "engine/CDSPFlush.h"
#include "engine/TrwVCFLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace
{
constexpr int mixGlideSamples = 64;
constexpr float bandLimit = 4.0f;
constexpr double pi = 3.141592653589793238462643383279502884;
} // namespace

TrwVCF::TrwVCF (juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : FilterBase (parameterTree, rate)
{
}

TrwVCF::~TrwVCF() = default;

void TrwVCF::setSampleRate (float newSampleRate)
{
    FilterBase::setSampleRate (newSampleRate);
}

void TrwVCF::setCutoff (float hz) { cutoff = hz; }
void TrwVCF::setResonance (float newResonance) { resonance = newResonance; }
void TrwVCF::setMode (int newMode) { mode = static_cast<float> (newMode); }

void TrwVCF::setMix (float mix)
{
    // Squaring favours the low-pass: mix 0.5 gives dry 0.25 and low-pass 0.75. From a dry weight
    // of 1 the step is -0.75 / 64. The steps advance only in mode 3, and the last one snaps to the
    // targets.
    dryTarget = mix * mix;
    lowTarget = 1.0f - dryTarget;
    dryStep = (dryTarget - dryWeight) / static_cast<float> (mixGlideSamples);
    lowStep = (lowTarget - lowWeight) / static_cast<float> (mixGlideSamples);
    mixStepsLeft = mixGlideSamples;
}

float TrwVCF::nextNoise() noexcept
{
    // A linear congruential step that wraps modulo 2^32; the vector lanes compute the same
    // sequence from the same state.
    noiseState = noiseState * 1234567u + 890123u;
    // random sign, magnitude 2^-67..2^-66
    const std::uint32_t bits = (noiseState & 0x9E7F0000u) | 0x1E000000u;
    float noise;
    std::memcpy (&noise, &bits, sizeof noise);
    return noise;
}

bool TrwVCF::prepareBlock (int numSamples, float& f, float& q, int& m) noexcept
{
    if (input == nullptr || output == nullptr || numSamples <= 0)
        return false;

    // Coefficients once per sub-block, from its first modulation value; a piece
    // that continues a grid step keeps the step's.
    if (! continuesStep)
    {
        float c = cutoff * keyTrack();
        c = ! (c >= 20.0f) ? 20.0f : std::min (c, 20000.0f); // NaN -> 20 Hz
        c *= centsToRatio (modulation != nullptr ? modulationCents (modulation[0]) : 0);
        c = ! (c >= 20.0f) ? 20.0f : std::min (c, 19000.0f);
        effectiveCutoff = c;

        // The sine and the root are the costly part, and the cutoff and resonance mostly
        // hold from one step to the next: recompute them only when their inputs change.
        if (c != cachedCutoff || sampleRate != cachedRate)
        {
            const double rate = sampleRate > 0.0f ? static_cast<double> (sampleRate) : 44100.0;
            // Measured against twice the rate because of the two passes: 1000 Hz at 44100 Hz gives
            // w ≈ 0.0113 and f ≈ 0.0712. From w = 1/6, a cutoff of a third of the rate, f reaches
            // 1 and the clamp holds it there.
            const double w = std::min (static_cast<double> (c) / (2.0 * rate), 0.25);
            cachedF = std::clamp (static_cast<float> (2.0 * std::sin (pi * w)), 0.0f, 1.0f);
            cachedCutoff = c;
            cachedRate = sampleRate;
        }

        const float r = std::clamp (resonance, 0.0f, 1.0f);

        if (! (r == cachedResonance))
        {
            // Resonance 0 gives 2, resonance 0.5 gives about 0.318, and resonance 1 gives 0.
            cachedDamping = 2.0f * (1.0f - std::pow (r, 0.25f));
            cachedResonance = r;
        }

        const float fc = cachedF;
        frequencyCoefficient = fc;
        // q also stays at or below 2/f - f/2. That bound is 1.5 at f = 1, and it falls below 2
        // only once f passes about 0.83.
        dampingCoefficient = std::min ({ 2.0f, 2.0f / fc - 0.5f * fc, cachedDamping });
    }

    f = frequencyCoefficient;
    q = dampingCoefficient;

    m = static_cast<int> (mode);
    // A mode of 2.5 truncates to 2 but fails the equality, so nothing runs. The coefficients and
    // the effective cutoff are updated anyway.
    return m >= 0 && m <= 3 && mode == static_cast<float> (m);
}

void TrwVCF::process (int numSamples)
{
    float f, q;
    int m;

    if (! prepareBlock (numSamples, f, q, m))
        return;

    float lo = low, bp = band, hp = high;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = input[i];
        float y = 0.0f;

        if (m == 3 && mixStepsLeft > 0)
        {
            if (--mixStepsLeft == 0)
            {
                dryWeight = dryTarget;
                lowWeight = lowTarget;
            }
            else
            {
                dryWeight += dryStep;
                lowWeight += lowStep;
            }
        }

        // Both passes see the same x, and each adds half its output, so y is the average of the
        // two passes.
        for (int pass = 0; pass < 2; ++pass)
        {
            // Order matters here: lo takes the previous band, hp takes the new lo, and the band
            // takes the new hp, with one noise value per pass. The lanes repeat this order.
            lo = lo + f * bp + nextNoise();
            hp = x - q * bp - lo;
            bp = bp + f * hp - 0.05f * bp * bp * bp;
            // Full-scale input at a steady setting keeps the band below 3; a cutoff jump can throw
            // it past 6, where the cubic term overshoots and the state runs away. Hold it at 4.
            bp = std::clamp (bp, -bandLimit, bandLimit);

            switch (m)
            {
                case 0:  y += 0.5f * lo; break;
                case 1:  y += 0.5f * hp; break;
                case 2:  y += 0.5f * bp; break;
                default: y += 0.5f * (lowWeight * lo + dryWeight * x); break;
            }
        }

        output[i] = y;
    }

    low = cdsp::flush (lo);
    band = cdsp::flush (bp);
    high = cdsp::flush (hp);
}

void TrwVCF::processMany (TrwVCF* const* filters, int count, int numSamples, Lanes lanes) noexcept
{
    constexpr int maxSamples = 64; // a voice's block; longer calls run one filter at a time
    using Lane = TrwVCFLanes::Lane;

    if (lanes == Lanes::fastest)
        lanes = TrwVCFLanes::avx2Available() ? Lanes::eight : Lanes::four;

    // Single lanes go through process filter by filter. So do blocks longer than the 64-sample
    // silence and scratch buffers that the padding lanes use.
    if (lanes == Lanes::one || numSamples > maxSamples)
    {
        for (int i = 0; i < count; ++i)
            filters[i]->process (numSamples);

        return;
    }

    // Each lane does exactly the scalar arithmetic of process: the same bits.
    const int width = lanes == Lanes::eight ? 8 : 4;
    const int groupSize = TrwVCFLanes::maxVectors * width;
    constexpr int maxGroup = TrwVCFLanes::maxVectors * 8;

    static const float silence[maxSamples] {};
    float scratch[maxSamples];
    Lane groups[3][maxGroup];
    int filled[3] {};

    auto run = [&] (int m, int used)
    {
        Lane* group = groups[m];
        // Rounds up to whole vectors: 10 filters four wide give 3 vectors, 2 lanes of which are
        // padding.
        const int vectors = (used + width - 1) / width;

        for (int k = used; k < vectors * width; ++k) // padding: silence in, results dropped
            group[k] = { silence, scratch, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1u };

        if (width == 8)
            TrwVCFLanes::runEightWide (m, vectors, group, numSamples);
        else
            TrwVCFLanes::runFourWide (m, vectors, group, numSamples);

        for (int k = 0; k < used; ++k)
        {
            const auto& l = group[k];
            l.filter->low = cdsp::flush (l.lo);
            l.filter->band = cdsp::flush (l.bp);
            l.filter->high = cdsp::flush (l.hp);
            l.filter->noiseState = l.noise;
        }
    };

    for (int i = 0; i < count; ++i)
    {
        auto* filter = filters[i];
        float f, q;
        int m;

        if (! filter->prepareBlock (numSamples, f, q, m))
            continue;

        if (m == 3)
        {
            filter->process (numSamples); // the mix glide, which no voice uses
            continue;
        }

        groups[m][filled[m]] = { filter->input, filter->output, filter, f, q,
                                 filter->low, filter->band, filter->high, filter->noiseState };

        // A full group runs at once, so filters finish grouped by mode rather than in the given
        // order.
        if (++filled[m] == groupSize)
        {
            run (m, groupSize);
            filled[m] = 0;
        }
    }

    for (int m = 0; m < 3; ++m)
        if (filled[m] > 0)
            run (m, filled[m]);
}
