/*
 * Copies one layer's 42 normalised parameter values, and optionally its selected bank, into a
 * ValueTree, and pastes them onto either layer through the parameter tree and the bank manager.
 */
#include "core/LayerStateStore.h"

#include "core/LayerParameterIDs.h"
#include "library/Lyrn2_BankManager.h"

namespace
{
juce::Identifier storedValueID (int index)
{
    // Index 7 is stored as "P7".
    return "P" + juce::String (index);
}

bool isLayer (int layer) noexcept
{
    return layer == 0 || layer == 1;
}
} // namespace

LayerStateStore::LayerStateStore (juce::AudioProcessorValueTreeState& parameterTree, Lyrn2_BankManager& bankManager)
    : parameters (parameterTree), banks (bankManager)
{
}

void LayerStateStore::copyLayer (int layer, bool withBank)
{
    if (! isLayer (layer))
        return;

    // Both properties and children go, so a bank from an earlier copy does not survive a copy
    // without one.
    store.removeAllProperties (nullptr);
    store.removeAllChildren (nullptr);

    for (int i = 0; i < LayerParam::numLayerParameters; ++i)
        if (auto* p = parameters.getParameter (layerParameterIDs (layer, i)))
            store.setProperty (storedValueID (i), (double) p->getValue(), nullptr);

    if (! withBank)
        return;

    const juce::Identifier flag (layer == 1 ? "selected-b" : "selected-a");

    for (const auto& bank : banks.getLibrary())
    {
        // Only the first library bank flagged for this layer is kept.
        if ((bool) bank[flag])
        {
            store.appendChild (bank.createCopy(), nullptr);
            break;
        }
    }
}

void LayerStateStore::pasteLayer (int layer)
{
    if (! isLayer (layer) || isEmpty())
        return;

    // setValueNotifyingHost tells the host of each change, as an edit from the editor would.
    for (int i = 0; i < LayerParam::numLayerParameters; ++i)
        if (auto* p = parameters.getParameter (layerParameterIDs (layer, i)))
            p->setValueNotifyingHost ((float) (double) store[storedValueID (i)]);

    const auto bank = store.getChildWithName ("bank");

    // A bank whose archive has gone is the bank manager's to report.
    if (bank.isValid())
        banks.selectBank (bank["cpt"].toString(), bank["path"].toString(), layer);
}
