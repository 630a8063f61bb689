// The host state chunk: any bytes must restore or be ignored, and the state
// the instrument then reports must restore to itself.

#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/FuzzWorld.h"
#include "tests/support/ShortTexts.h"

namespace lyrnfuzz
{
namespace
{
juce::MemoryBlock stateOf (Lyrn2AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (Lyrn2AudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
    world::pump();
}

/** The chunk framing around XML text, as the host stores it. */
juce::MemoryBlock frame (const void* text, std::size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Seed pair of a chunk: as it is, and its XML text alone to be framed here. */
void addChunkSeeds (std::vector<juce::MemoryBlock>& seeds, const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock raw ("\0", 1);
    raw.append (chunk.getData(), chunk.getSize());
    seeds.push_back (raw);

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()))
    {
        juce::MemoryBlock text ("\1", 1);
        text.append (xml->toString().toRawUTF8(), xml->toString().getNumBytesAsUTF8());
        seeds.push_back (text);
    }
}
} // namespace

void setUp()
{
    world::setUp();
}

std::vector<juce::MemoryBlock> seeds()
{
    auto& p = world::processor();
    std::vector<juce::MemoryBlock> result;
    addChunkSeeds (result, stateOf (p));

    // One with an expansion bank, changed settings and a soloed layer.
    p.getPatchManager().selectPatchByName ("Dusk Organ Drift");
    world::pump();
    p.getPerInstanceSettings().setProperty ("SOLO_MODE", 1, nullptr);
    p.getPerInstanceSettings().setProperty ("ReverbLock", true, nullptr);
    addChunkSeeds (result, stateOf (p));
    restore (p, result.front());

    // Chunks whose text stops short, with nothing after it.
    for (const auto& t : lyrntest::shortTexts())
    {
        const auto chunk = lyrntest::chunkAround (t.bytes);
        result.emplace_back ("\0", 1);
        result.back().append (chunk.data(), chunk.size());
    }

    return result;
}

void fuzzOne (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;

    // First byte even: the chunk as it is; odd: XML text framed here, so
    // mutations reach the state and not only the framing.
    const auto chunk = (data[0] & 1) == 0 ? juce::MemoryBlock (data + 1, size - 1)
                                          : frame (data + 1, size - 1);
    auto& p = world::processor();
    restore (p, chunk);

    const auto first = stateOf (p);
    restore (p, first);

    if (stateOf (p) != first)
        fail ("the reported state does not restore to itself");
}
} // namespace lyrnfuzz
