#pragma once

#include "core/Lyrn2AudioProcessor.h"
#include "tests/support/RealtimeCheck.h"

#include <vector>

namespace lyrntest
{
/** The locks JUCE itself takes while it delivers one parameter change: each
    parameter's own listener list (sendValueChangedMessageToListeners) and the
    parameter tree's listener list for it. Found by address: registering a
    listener takes exactly that lock. For RealtimeCheck::excuseLock. */
inline std::vector<const void*> parameterDeliveryLocks (Lyrn2AudioProcessor& processor)
{
    struct NoListener : juce::AudioProcessorParameter::Listener, juce::AudioProcessorValueTreeState::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool) override {}
        void parameterChanged (const juce::String&, float) override {}
    };

    std::vector<const void*> found;
    NoListener probe;
    RealtimeCheck finder;

    for (auto* p : processor.getParameters())
    {
        p->addListener (&probe);
        found.push_back (finder.lastLock());
        p->removeListener (&probe);

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            processor.getValueTreeState().addParameterListener (ranged->paramID, &probe);
            found.push_back (finder.lastLock());
            processor.getValueTreeState().removeParameterListener (ranged->paramID, &probe);
        }
    }

    return found;
}
} // namespace lyrntest
