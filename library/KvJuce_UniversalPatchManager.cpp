#include "library/KvJuce_UniversalPatchManager.h"

KvJuce_UniversalPatchManager::KvJuce_UniversalPatchManager (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree),
      browserState (std::make_shared<juce::ValueTree> ("UPB_Props")),
      programChangeReceiver (browserState)
{
}

KvJuce_UniversalPatchManager::~KvJuce_UniversalPatchManager() = default;

void KvJuce_UniversalPatchManager::addListener (Listener* listener)    { listeners.addIfNotAlreadyThere (listener); }
void KvJuce_UniversalPatchManager::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

bool KvJuce_UniversalPatchManager::selectPatchByName (const juce::String&) { return false; }
void KvJuce_UniversalPatchManager::stepPatch (int) {}

juce::ValueTree KvJuce_UniversalPatchManager::getParameterData() const
{
    juce::ValueTree data ("parameter_data");

    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            data.appendChild (juce::ValueTree ("PARAM", { { "id", ranged->getParameterID() },
                                                          { "value", ranged->convertFrom0to1 (ranged->getValue()) } }),
                              nullptr);

    return data;
}

void KvJuce_UniversalPatchManager::applyPatch (const juce::ValueTree& patch)
{
    const auto data = patch.getChildWithName ("parameter_data");

    for (const auto& param : data)
    {
        if (! param.hasType ("PARAM"))
            continue;

        if (auto* p = parameters.getParameter (param["id"].toString()))
        {
            const auto value = (float) (double) param["value"];

            if (std::isfinite (value))
                p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
    }
}
