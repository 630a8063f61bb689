/*
 * Reads a whole file through openRegularFile in 64 KiB chunks. On any failure it leaves content
 * empty and puts a message quoting the path in error.
 */
#include "core/RegularFile.h"

#include <cerrno>
#include <cstdio>

namespace corvane
{
bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content, juce::String& error)
{
    content.reset();
    const auto quoted = file.getFullPathName().quoted();
    auto* handle = openRegularFile (file.getFullPathName());

    if (handle == nullptr)
    {
        // EINVAL from openRegularFile marks a non-regular file; any other errno is reported as
        // "cannot be opened".
        const auto notRegular = errno == EINVAL;
        error = quoted + (notRegular ? " is not a regular file" : " cannot be opened");
        return false;
    }

    char buffer[65536];
    bool tooLarge = false, failed = false;

    for (;;)
    {
        const auto n = std::fread (buffer, 1, sizeof (buffer), handle);

        if (n > 0)
        {
            // Checked before appending, so a file of exactly maxBytes passes: with a limit of
            // 100000, chunks of 65536 and then 34464 bytes fit, but 34465 would not.
            if ((juce::int64) (content.getSize() + n) > maxBytes)
            {
                tooLarge = true;
                break;
            }

            content.append (buffer, n);
        }

        // A short read ends the loop at end of file or on error, and ferror tells which.
        if (n < sizeof (buffer))
        {
            failed = std::ferror (handle) != 0;
            break;
        }
    }

    std::fclose (handle);

    if (tooLarge || failed)
    {
        content.reset();
        error = quoted + (tooLarge ? " is larger than " + juce::File::descriptionOfSizeInBytes (maxBytes) : juce::String (" could not be read"));
        return false;
    }

    return true;
}
} // namespace corvane
