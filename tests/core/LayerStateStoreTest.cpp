/*
 * Tests the per-layer copy and paste store. Copying a layer captures its normalised parameter
 * positions, and optionally its selected bank as a child tree. Pasting writes them onto a target
 * layer, repeatably, while out-of-range layers and pastes before any copy change nothing. The
 * fixture makes a processor inside a temporary data root and can rebuild it over a small generated
 * bank library.
 */
#include "core/CompressedValueTree.h"
#include "core/LayerParameterIDs.h"
#include "core/Lyrn2AudioProcessor.h"
#include "tests/support/MessagePump.h"
#include "TestFolders.h"
#include "tools/ContentGenerator.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using Values = std::array<float, LayerParam::numLayerParameters>;

struct LayerStore : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;
    // Declared after root, so the processor is built once the temporary data root exists.
    std::unique_ptr<Lyrn2AudioProcessor> processor = std::make_unique<Lyrn2AudioProcessor>();

    juce::RangedAudioParameter& parameter (int layer, int index)
    {
        return *processor->getValueTreeState().getParameter (layerParameterIDs (layer, index));
    }

    /** Moves every parameter of the layer to a legal position of its own. */
    void scatter (int layer, float offset)
    {
        for (int i = 0; i < LayerParam::numLayerParameters; ++i)
        {
            auto& p = parameter (layer, i);
            const auto& range = p.getNormalisableRange();
            // Spreads positions by 0.137 per index, wrapped into 0 to 1: offset 0.05 gives index 2
            // the position 0.324.
            const float x = std::fmod (offset + (float) i * 0.137f, 1.0f);
            // Snapping to a legal value first gives a position the parameter can hold exactly, so
            // whole arrays can be compared with plain equality.
            p.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (x))));
        }
    }

    /** A fresh processor over a small generated bank library. */
    void installBanks()
    {
        // The old processor goes before the library is written, and the new one is built only
        // after the catalogue is saved; pending messages are then pumped.
        processor.reset();
        content::ContentGenerator::Options small;
        small.loopSeconds = 0.005;
        small.numNotes = 3;
        const auto archives = content::ContentGenerator::standardArchives();

        for (auto& a : archives)
            ASSERT_TRUE (content::ContentGenerator::writeBankArchive (a, root.libraryFolder().getChildFile (a.fileStem + ".cpt2"), small));

        ASSERT_TRUE (corvane::saveCompressedValueTree (content::ContentGenerator::makeCatalogue (archives), corvane::getBankCatalogueFile()));
        processor = std::make_unique<Lyrn2AudioProcessor>();
        lyrntest::pumpMessages();
    }

    juce::String selectedPath (int layer)
    {
        return processor->getBankManager().getSelectedBank (layer)["path"].toString();
    }

    Values values (int layer)
    {
        Values v {};
        for (int i = 0; i < LayerParam::numLayerParameters; ++i)
            v[(size_t) i] = parameter (layer, i).getValue();
        return v;
    }
};
} // namespace

TEST_F (LayerStore, PasteGivesTheCopiedPositionsAndCanBeRepeated)
{
    auto& store = processor->getLayerStore();
    scatter (0, 0.05f);
    scatter (1, 0.61f);
    const auto layerA = values (0);
    const auto layerB = values (1);
    ASSERT_NE (layerA, layerB);

    // Copied without its bank: one property per parameter and no child tree.
    store.copyLayer (1, false);
    EXPECT_EQ (store.getStore().getNumProperties(), LayerParam::numLayerParameters);
    EXPECT_EQ (store.getStore().getNumChildren(), 0);

    scatter (1, 0.3f);   // later changes of the source do not reach the store
    store.pasteLayer (0);
    EXPECT_EQ (values (0), layerB);

    scatter (0, 0.8f);
    // Pasting again restores the same positions, so a paste does not consume the store.
    store.pasteLayer (0);
    EXPECT_EQ (values (0), layerB);

    store.pasteLayer (1);
    EXPECT_EQ (values (1), layerB);
}

TEST_F (LayerStore, PasteBeforeAnyCopyOrOntoNoLayerDoesNothing)
{
    auto& store = processor->getLayerStore();
    scatter (0, 0.2f);
    const auto before = values (0);

    store.pasteLayer (0);
    EXPECT_EQ (values (0), before);
    EXPECT_TRUE (store.isEmpty());

    // Layers 2 and -1 are refused without touching the store.
    store.copyLayer (2, true);
    store.copyLayer (-1, false);
    EXPECT_TRUE (store.isEmpty());

    store.copyLayer (0, true);   // no bank selected: parameters only
    EXPECT_EQ (store.getStore().getNumChildren(), 0);
    // Layer 7 is out of range, so nothing is written.
    store.pasteLayer (7);
    EXPECT_EQ (values (0), before);
}

TEST_F (LayerStore, TheBankTravelsOnlyWhenCopiedWithIt)
{
    installBanks();
    auto& banks = processor->getBankManager();
    auto& store = processor->getLayerStore();
    ASSERT_TRUE (banks.selectBank ("Library", "Library/Strata/Bass", 0));
    ASSERT_TRUE (banks.selectBank ("Dusk_Tapes", "Dusk/Tape Organ", 1));

    store.copyLayer (1, false);
    store.pasteLayer (0);
    // Copied without its bank, so layer 0 keeps the bank it already had.
    EXPECT_EQ (selectedPath (0), "Library/Strata/Bass");

    store.copyLayer (0, true);
    ASSERT_EQ (store.getStore().getNumChildren(), 1);
    const auto copied = store.getStore().getChild (0);
    EXPECT_TRUE (copied.isEquivalentTo (banks.getSelectedBank (0)));
    EXPECT_FALSE (copied.isEquivalentTo (banks.getSelectedBank (1)));

    scatter (0, 0.4f);
    const auto layerA = values (0);
    store.copyLayer (0, true);
    store.pasteLayer (1);
    EXPECT_EQ (values (1), layerA);
    EXPECT_EQ (selectedPath (1), "Library/Strata/Bass");
    // The source layer keeps its bank after the paste.
    EXPECT_EQ (selectedPath (0), "Library/Strata/Bass");

    // A stored bank whose archive has gone: the parameters still arrive.
    store.getStore().getChild (0).setProperty ("path", "Gone/Away", nullptr);
    // Parameters and bank are applied separately: a bank path that no longer resolves still lets
    // the positions through.
    scatter (1, 0.9f);
    store.pasteLayer (1);
    EXPECT_EQ (values (1), layerA);
}
