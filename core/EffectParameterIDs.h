#pragma once

#include <juce_core/juce_core.h>

/** Every host parameter of each effect, its on/off state included, in host order.
    An effect lock blocks exactly these. */
juce::StringArray makePhaserParameterIDs();
juce::StringArray makeChorusParameterIDs();
juce::StringArray makeEnsembleParameterIDs();
juce::StringArray makeReverbParameterIDs();
