#pragma once

namespace corvane { class AudioProcessorBase; }

/** Ensemble 2, with its vintage mode. */
class CDSPEnsemble
{
public:
    CDSPEnsemble() = default;
    virtual ~CDSPEnsemble() = default;

    void initialiseParamameters (corvane::AudioProcessorBase& unit);
    virtual void setParameter (int index, float value);

private:
    bool vintage = false;
};
