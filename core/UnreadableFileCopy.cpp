#include "core/UnreadableFileCopy.h"

#include "core/RegularFile.h"

namespace corvane
{
namespace
{
constexpr juce::int64 maxComparedBytes = 256 * 1024 * 1024;

bool readWhole (const juce::File& file, juce::MemoryBlock& content)
{
    juce::String error;
    return readRegularFile (file, maxComparedBytes, content, error);
}
} // namespace

juce::File keepUnreadableCopy (const juce::File& file)
{
    juce::MemoryBlock damaged;

    if (! file.existsAsFile() || ! readWhole (file, damaged))
        return {};

    // Earlier copies are "<name>.unreadable", "<name>2.unreadable", ...
    const auto pattern = file.getFileName() + "*.unreadable";

    for (const auto& earlier : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, pattern))
    {
        juce::MemoryBlock kept;

        if (earlier.getSize() == (juce::int64) damaged.getSize() && readWhole (earlier, kept) && kept == damaged)
            return earlier;
    }

    const auto copy = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false);
    return copy.replaceWithData (damaged.getData(), damaged.getSize()) ? copy : juce::File();
}
} // namespace corvane
