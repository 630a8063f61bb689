#include "core/UnreadableFileCopy.h"

namespace corvane
{
juce::File keepUnreadableCopy (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto copy = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false);
    return file.copyFileTo (copy) ? copy : juce::File();
}
} // namespace corvane
