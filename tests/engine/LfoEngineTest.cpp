/*
 * Tests the LFO building blocks. The individual shapes are checked against reference values and
 * for their phase and setting rules, and the red noise for its hold and clamp behaviour. LfoOsc is
 * checked for shape switching and glide, LfoFadeIn for its rise, and TimeUnit for its tempo rules.
 * TavLfoQueueable is checked for its activation threshold and shape-code mapping. Shapes are
 * created through a small factory whose index order matches the value columns of the golden table.
 */
#include "engine/LfoFadeIn.h"
#include "engine/LfoOsc.h"
#include "engine/TavLfoQueueable.h"
#include "engine/TimeUnit.h"
#include "support/LayerParameterTree.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace corvane::tav::dsp;

namespace
{
// Indices 0–3 give sine, square, unipolar square and saw; any other index gives red noise.
std::unique_ptr<LfoOscInterface> makeShape (int index)
{
    switch (index)
    {
        case 0:  return std::make_unique<LfoOscSin>();
        case 1:  return std::make_unique<LfoOscSquare>();
        case 2:  return std::make_unique<LfoOscUnipolarSqr>();
        case 3:  return std::make_unique<LfoOscSaw>();
        default: return std::make_unique<LfoOscNoiseRed>();
    }
}
} // namespace

// Period 0.37 s, advanced one sample at a time; values from an independent
// double / single-precision model of the shapes.
TEST (LfoShapes, GoldenValuesAtTwoRates)
{
    struct Row { float rate; int samples; float values[5]; };   // sine, square, half-square, saw, red noise
    // Within each rate the sample counts increase, so the loop below can advance a single
    // oscillator forward from one row to the next.
    const Row rows[] = {
        { 44100.0f,     1, { 0.000385061372f,  1.0f, 1.0f, -0.999877453f,  0.0f } },
        { 44100.0f,  9000, { -0.314243048f,   -1.0f, 0.0f,  0.103143945f,  0.698964953f } },
        { 44100.0f, 20000, { 0.986907721f,     1.0f, 1.0f, -0.548569024f, -0.35990116f } },
        { 44100.0f, 31000, { -0.578900218f,   -1.0f, 0.0f,  0.799718022f,  0.315789044f } },
        { 44100.0f, 77777, { -0.993806899f,   -1.0f, 0.0f,  0.533247411f, -1.03564048f } },
        { 96000.0f,     1, { 0.000176889676f,  1.0f, 1.0f, -0.999943674f,  0.0f } },
        { 96000.0f,  9000, { 0.999740064f,     1.0f, 1.0f, -0.493243247f,  0.187873423f } },
        { 96000.0f, 20000, { -0.380337954f,   -1.0f, 0.0f,  0.126126111f,  0.236072227f } },
        { 96000.0f, 31000, { -0.706261218f,   -1.0f, 0.0f,  0.745495498f,  0.031855911f } },
        { 96000.0f, 77777, { 0.922796071f,     1.0f, 1.0f, -0.620664477f, -1.07528245f } },
    };

    for (int shapeIndex = 0; shapeIndex < 5; ++shapeIndex)
    {
        for (float rate : { 44100.0f, 96000.0f })
        {
            auto shape = makeShape (shapeIndex);
            shape->setSampleRate (rate);
            shape->setPeriod (0.37f);
            // Counts the samples already advanced for this shape and rate. At 44.1 kHz the second
            // row adds 8999 samples to reach 9000.
            int done = 0;

            for (const auto& row : rows)
            {
                // Rows of the other rate are skipped without advancing.
                if (row.rate != rate)
                    continue;

                for (; done < row.samples; ++done)
                    shape->advance (1);

                // EXPECT_FLOAT_EQ allows a difference of four units in the last place.
                EXPECT_FLOAT_EQ (shape->getValue(), row.values[shapeIndex])
                    << "shape " << shapeIndex << " at " << rate << " Hz after " << row.samples;
            }
        }
    }
}

TEST (LfoShapes, ValuesAtQuarterPhases)
{
    struct Case { int shape; double phase; float expected; };
    const Case cases[] = {
        { 0, 0.0, 0.0f }, { 0, 0.25, 1.0f }, { 0, 0.5, 0.0f }, { 0, 0.75, -1.0f },
        { 1, 0.0, 1.0f }, { 1, 0.5, -1.0f },
        { 2, 0.0, 1.0f }, { 2, 0.5, 0.0f },
        { 3, 0.0, -1.0f }, { 3, 0.5, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto shape = makeShape (c.shape);
        // No rate or period is set: the value depends only on the phase placed here.
        shape->setPhase (c.phase);
        EXPECT_NEAR (shape->getValue(), c.expected, 1.0e-6f) << c.shape << " at " << c.phase;
    }
}

TEST (LfoShapes, PhaseWrapsByItsWholePartAndIgnoresBadSettings)
{
    LfoOscSaw saw;
    // 44100 single steps at the default increment of 1/44100 make one whole cycle.
    for (int i = 0; i < 44100; ++i)
        saw.advance (1);

    // Rounding may leave the phase just above 0 or just below 1, so the distance to the nearer end
    // is taken.
    const double distance = std::min (saw.getPhase(), 1.0 - saw.getPhase());
    EXPECT_LT (distance, 1.0e-9);

    // One big step over several cycles keeps the fraction.
    saw.setPhase (0.0);
    // 3 × 44100 + 11025 samples is 3.25 cycles, so only the 0.25 fraction should remain.
    saw.advance (3 * 44100 + 11025);
    EXPECT_NEAR (saw.getPhase(), 0.25, 1.0e-12);

    // Zero, negative and non-finite periods and rates would make the increment infinite.
    for (float bad : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // Each bad value is rejected, so the increment stays at the 1/44100 it had before.
        saw.setPeriod (bad);
        saw.setSampleRate (bad);
        saw.advance (100);
        EXPECT_TRUE (std::isfinite (saw.getValue())) << bad;
        EXPECT_DOUBLE_EQ (saw.getIncrement(), 1.0 / 44100.0) << bad;
    }
}

TEST (LfoShapes, RedNoiseHoldsForTicksRepeatsAfterResetAndClampsItsCutoff)
{
    LfoOscNoiseRed noise;
    noise.setSampleRate (48000.0f);
    noise.setPeriod (0.5f);

    std::vector<float> first;
    for (int i = 0; i < 256 * 20; ++i)
    {
        noise.advance (1);
        first.push_back (noise.getValue());
    }

    // The first 255 values are zero; the first new value appears at index 255.
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ (first[(size_t) i], 0.0f) << i;

    // From there the value changes every 256 samples and is held in between. The loop stops before
    // a group that would run past the end.
    for (size_t tick = 255; tick + 256 < first.size(); tick += 256)
    {
        EXPECT_NE (first[tick], first[tick - 1]) << tick;
        for (size_t i = 1; i < 256; ++i)
            EXPECT_EQ (first[tick + i], first[tick]) << tick + i;
    }

    // After reset the same sequence comes back sample for sample, so reset also restarts the noise
    // source.
    noise.reset();
    for (size_t i = 0; i < first.size(); ++i)
    {
        noise.advance (1);
        ASSERT_EQ (noise.getValue(), first[i]) << i;
    }

    // Periods shorter than 256 * 16 / (7 * rate) behave as that limit.
    const float limit = 256.0f * 16.0f / (7.0f * 48000.0f);
    LfoOscNoiseRed atLimit, shorter;
    for (auto* n : { &atLimit, &shorter })
        n->setSampleRate (48000.0f);
    atLimit.setPeriod (limit);
    shorter.setPeriod (limit * 0.01f);
    // A period one hundred times shorter gives the same coefficient and scale as the limit, which
    // shows it is clamped.
    EXPECT_FLOAT_EQ (shorter.getCoefficient(), atLimit.getCoefficient());
    EXPECT_FLOAT_EQ (shorter.getScale(), atLimit.getScale());
}

TEST (LfoShapes, RedNoiseCoefficientsFiniteAtEveryRate)
{
    for (float rate : { 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
        for (float period : { 0.1f, 1.0f, 8.0f })
        {
            LfoOscNoiseRed noise;
            noise.setSampleRate (rate);
            noise.setPeriod (period);
            // The coefficient must lie strictly between 0 and 1 for every rate and period.
            EXPECT_GT (noise.getCoefficient(), 0.0f) << rate << " " << period;
            EXPECT_LT (noise.getCoefficient(), 1.0f) << rate << " " << period;
            EXPECT_TRUE (std::isfinite (noise.getScale())) << rate << " " << period;
        }
}

TEST (LfoOsc, ShapeChangeKeepsPhaseAndGlidesWithoutAllocating)
{
    LfoOsc osc;
    osc.setSampleRate (48000.0f);
    osc.setPeriod (1.0f);
    osc.setSmoothing (0.1f);

    for (int i = 0; i < 36000; ++i)   // three quarters: the sine is near its bottom
        osc.advance (1);
    const float before = osc.getValue();
    const double phase = osc.getShape().getPhase();

    {
        // Only the three shape changes are inside the check, so switching between classes must not
        // allocate.
        lyrntest::RealtimeCheck check;
        osc.setShapeClass (LfoOsc::saw);
        osc.setShapeClass (LfoOsc::redNoise);
        osc.setShapeClass (LfoOsc::unipolarSquare);
        EXPECT_EQ (check.allocations(), 0u);
    }

    EXPECT_LT (before, -0.9f);
    EXPECT_EQ (osc.getShapeClass(), LfoOsc::unipolarSquare);
    // The phase reached before the switches is kept by the new shape.
    EXPECT_DOUBLE_EQ (osc.getShape().getPhase(), phase);
    EXPECT_FLOAT_EQ (osc.getValue(), before);   // the glide carries on from where it was

    // The half-square is at 0 here; the glide covers about 98 % of the step
    // within smoothing x period (4800 samples).
    for (int i = 0; i < 4800; ++i)
        osc.advance (1);
    // A ratio of 1.5–2.5 % of the starting value left means roughly 98 % of the step toward 0 has
    // been covered.
    EXPECT_GT (osc.getValue() / before, 0.015f);
    EXPECT_LT (osc.getValue() / before, 0.025f);

    // Asking for the class already held changes nothing.
    LfoOsc noise;
    // This oscillator keeps its defaults; it only checks that a repeated class request does not
    // reset the noise.
    noise.setShapeClass (LfoOsc::redNoise);
    noise.advance (2560);
    const float held = noise.getValue();
    noise.setShapeClass (LfoOsc::redNoise);
    EXPECT_EQ (noise.getValue(), held);
}

TEST (LfoOsc, GlideCoefficient)
{
    LfoOsc osc;
    osc.setSampleRate (48000.0f);
    osc.setPeriod (1.0f);
    osc.setSmoothing (0.5f);
    EXPECT_TRUE (osc.isSmoothingActive());
    // With smoothing 0.5, period 1 s and 48 kHz, the smoothing spans 24000 samples, which matches
    // the divisor here.
    EXPECT_FLOAT_EQ (osc.getSmoothingCoefficient(), LfoOsc::fastPow2 (-5.75f / 24000.1f));
    EXPECT_LT (osc.getSmoothingCoefficient(), 1.0f);
    EXPECT_GT (osc.getSmoothingCoefficient(), 0.9997f);

    // A smoothing of 0 switches the glide off and sets the coefficient to exactly 0.
    osc.setSmoothing (0.0f);
    EXPECT_FALSE (osc.isSmoothingActive());
    EXPECT_EQ (osc.getSmoothingCoefficient(), 0.0f);

    // Whole exponents must match std::exp2 exactly, fractional ones within 0.4 %, and a very
    // negative exponent underflows to exactly 0.
    for (float x : { -3.0f, -1.0f, 0.0f, 2.0f })
        EXPECT_EQ (LfoOsc::fastPow2 (x), std::exp2 (x)) << x;
    for (float x : { -0.5f, -2.3f, 0.7f })
        EXPECT_NEAR (LfoOsc::fastPow2 (x) / std::exp2 (x), 1.0f, 0.004f) << x;
    EXPECT_EQ (LfoOsc::fastPow2 (-1000.0f), 0.0f);
}

TEST (LfoFadeIn, RisesFromMinus60dBOverItsTime)
{
    LfoFadeIn fade;
    fade.setSampleRate (48000.0f);
    fade.setTime (1.0f);
    fade.restart();
    // The fade starts at 0.001, which is -60 dB.
    EXPECT_FLOAT_EQ ((float) fade.getLevel(), 0.001f);

    for (int i = 0; i < 24000; ++i)
        fade.step();
    // Halfway through the time the level is sqrt(0.001) ≈ 0.0316. This shows a constant per-sample
    // multiplier, so the rise is linear in dB.
    EXPECT_NEAR (fade.getLevel(), std::sqrt (0.001), 1.0e-6);   // halfway: -30 dB

    for (int i = 0; i < 24000; ++i)
        fade.step();
    EXPECT_NEAR (fade.getLevel(), 1.0, 1.0e-6);
    // One step past the end leaves the level at exactly 1, so the rise stops there.
    fade.step();
    EXPECT_EQ (fade.getLevel(), 1.0);

    // Shorter than a sample, negative or not a number: full level at once.
    for (float t : { 0.0f, 1.0e-6f, -2.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        // For example, 1e-6 s at 48 kHz is 0.048 samples, so the level and the coefficient both go
        // straight to 1.
        fade.setTime (t);
        fade.restart();
        EXPECT_EQ (fade.getLevel(), 1.0) << t;
        EXPECT_EQ (fade.getCoefficient(), 1.0) << t;
    }
}

TEST (TimeUnit, TempoStaysAt120UnlessFollowing)
{
    corvane::tav::mppi::TimeUnit unit;
    unit.setTempo (97.0);
    // Without tempo following, the effective tempo stays 120 while the requested 97 is stored. So
    // 2 beats take exactly 1 s.
    EXPECT_EQ (unit.getTempo(), 120.0);
    EXPECT_EQ (unit.getRequestedTempo(), 97.0);
    EXPECT_EQ (unit.beatsToSeconds (2.0), 1.0);

    for (double bad : { 0.0, -60.0, std::nan ("") })
    {
        // Zero, negative and NaN tempos are ignored, and the request stays at 97.
        unit.setTempo (bad);
        EXPECT_EQ (unit.getRequestedTempo(), 97.0) << bad;
    }

    unit.setFollowsTempo (true);
    EXPECT_EQ (unit.getTempo(), 97.0);
    // Once following, the stored 97 is used: one beat is 60/97 ≈ 0.619 s.
    EXPECT_NEAR (unit.beatsToSeconds (1.0), 60.0 / 97.0, 1.0e-12);
}

TEST (TavLfoQueueable, AmountThresholdActivatesAndRestartsAtPhaseZero)
{
    lyrntest::LayerParameterTree tree;
    corvane::TavLfoQueueable lfo (tree.tree);
    float out[64];

    // With the default amount the LFO is inactive and renders zeros.
    lfo.render (out, 64);
    EXPECT_FALSE (lfo.isActive());
    for (float v : out)
        EXPECT_EQ (v, 0.0f);

    // An amount this small stays below the activation threshold.
    lfo.setAmount (0.0005f);
    lfo.render (out, 64);
    EXPECT_FALSE (lfo.isActive());
    EXPECT_EQ (out[63], 0.0f);

    lfo.setPhase (0.6f);
    // Going from inactive to active restarts the oscillator at phase 0, discarding the 0.6 set
    // just before.
    lfo.setAmount (1.0f);
    EXPECT_TRUE (lfo.isActive());
    EXPECT_EQ (lfo.getOscillator().getShape().getPhase(), 0.0);

    // Raised again while above the threshold: no restart.
    lfo.setPhase (0.6f);
    lfo.setAmount (0.8f);
    // The phase is compared as the double form of 0.6f, since the float 0.6f is what was stored.
    EXPECT_DOUBLE_EQ (lfo.getOscillator().getShape().getPhase(), (double) 0.6f);

    // Shape codes: unknown codes give the sine, equal classes change nothing.
    struct Case { float code; int shapeClass; };
    // 2.9 maps to the same class as 2. Codes with no class of their own, including negatives and
    // NaN, give the sine.
    const Case cases[] = {
        { 0.0f, LfoOsc::sine }, { 2.0f, LfoOsc::square }, { 2.9f, LfoOsc::square }, { 3.0f, LfoOsc::saw },
        { 10.0f, LfoOsc::redNoise }, { 11.0f, LfoOsc::unipolarSquare }, { 5.0f, LfoOsc::sine },
        { 40.0f, LfoOsc::sine }, { -3.0f, LfoOsc::sine }, { std::nanf (""), LfoOsc::sine },
    };

    for (const auto& c : cases)
    {
        lfo.setShape (c.code);
        EXPECT_EQ (lfo.getOscillator().getShapeClass(), c.shapeClass) << c.code;
    }
}
