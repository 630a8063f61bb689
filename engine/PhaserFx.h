#pragma once

#include "core/AudioProcessorBase.h"
#include "core/TimeInfo.h"

/** The phaser, free running or synchronised to the tempo. */
class PhaserFx : public corvane::AudioProcessorBase
{
public:
    PhaserFx (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, double sampleRate);

    /** The sync switch as the phaser holds it. */
    bool isSynchronised() const;

private:
    kvl::TimeInfo& time;
};
