#include "core/FileReplace.h"

#include <windows.h>

namespace corvane
{
bool replaceWithTemporary (const juce::TemporaryFile& temp)
{
    const auto from = temp.getFile().getFullPathName(), to = temp.getTargetFile().getFullPathName();

    // A reader that opened the target without sharing its deletion holds the
    // rename off until it closes; readers keep files open for moments only.
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        if (MoveFileExW (from.toWideCharPointer(), to.toWideCharPointer(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;

        const auto error = GetLastError();

        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)
            return false;

        Sleep (10);
    }

    return false;
}
} // namespace corvane
