#include "core/RegularFile.h"

#include <cerrno>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace corvane
{
bool isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

std::FILE* openRegularFile (const juce::String& path)
{
   #if JUCE_WINDOWS
    if (! isRegularFile (juce::File (path)))
    {
        errno = EINVAL;
        return nullptr;
    }

    return _wfopen (path.toWideCharPointer(), L"rb");
   #else
    // Non-blocking, so that a FIFO does not wait for a writer; the descriptor
    // itself is checked, so a file swapped in after a look at the name cannot
    // slip through.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return nullptr;

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        errno = EINVAL;
        return nullptr;
    }

    const int flags = ::fcntl (fd, F_GETFL);

    if (flags >= 0)
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);

    auto* handle = ::fdopen (fd, "rb");

    if (handle == nullptr)
        ::close (fd);

    return handle;
   #endif
}

bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content, juce::String& error)
{
    content.reset();
    const auto quoted = file.getFullPathName().quoted();
    auto* handle = openRegularFile (file.getFullPathName());

    if (handle == nullptr)
    {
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
            if ((juce::int64) (content.getSize() + n) > maxBytes)
            {
                tooLarge = true;
                break;
            }

            content.append (buffer, n);
        }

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
