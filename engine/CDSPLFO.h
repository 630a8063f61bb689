#pragma once

#include "engine/CDSPBase.h"

/** Common part of the modulation sources: a frequency and the bounds the output stays between. */
class CDSPLFO : public CDSPBase
{
public:
    CDSPLFO() = default;
    ~CDSPLFO() override;

    virtual float getFrequency() const;
    virtual void setFrequency (float hz) = 0;
    virtual float getMinimum() const;
    /** Changes only when different; keeps the range consistent. */
    virtual void setMinimum (float value);
    virtual float getMaximum() const;
    virtual void setMaximum (float value);
    /** Sets both bounds and the range unconditionally. */
    virtual void setRange (float newMinimum, float newMaximum);
    /** The phase the source restarts from on reset, folded into [-1, 1). */
    virtual void setStartPhase (float phase);
    /** The value for the present position, then advances by numSamples. */
    virtual float getNextValue (std::int32_t numSamples) = 0;
    virtual double getNextValueDouble (std::int32_t numSamples);
    /** array[i] += value, one step per element. */
    virtual void addTo (float* values, std::int32_t count);
    virtual void addTo (double* values, std::int32_t count);
    /** left[i] += value; right[i] += its mirror image within the bounds. */
    virtual void addToStereo (float* left, float* right, std::int32_t count);
    virtual void addToStereo (double* left, double* right, std::int32_t count);

    float getRange() const noexcept { return range; }

protected:
    /** Folds a phase into [-1, 1) (any number of periods). */
    static float wrapPhase (float phase) noexcept;

    float frequency = -1.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float range = 1.0f;
    float startPhase = -0.5f;
};
