#include "library/KvJuce_UPB_ProgChangeReciever.h"

KvJuce_UPB_ProgChangeReciever::KvJuce_UPB_ProgChangeReciever (std::shared_ptr<juce::ValueTree> browserState)
    : state (std::move (browserState))
{
}

KvJuce_UPB_ProgChangeReciever::~KvJuce_UPB_ProgChangeReciever()
{
    cancelPendingUpdate();
}

void KvJuce_UPB_ProgChangeReciever::processMidi (juce::MidiBuffer&) {}

void KvJuce_UPB_ProgChangeReciever::handleAsyncUpdate() {}
