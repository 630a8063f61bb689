#include "engine/CDSPEnsemble.h"

void CDSPEnsemble::initialiseParamameters (corvane::AudioProcessorBase&) {}

void CDSPEnsemble::setParameter (int index, float value)
{
    if (index == 0)
        vintage = value >= 0.5f;
}
