#include "core/FileReplace.h"

namespace corvane
{
bool replaceWithTemporary (const juce::TemporaryFile& temp)
{
    // JUCE renames over the target here.
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace corvane
