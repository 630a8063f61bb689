#include "core/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane
{
bool isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::FILE* openRegularFile (const juce::String& path)
{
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
}
} // namespace corvane
