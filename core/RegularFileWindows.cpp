#include "core/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace corvane
{
namespace
{
// Readers share the file for deletion too: a writer replacing it (a rename
// over it) is never refused because someone is reading it.
constexpr DWORD shareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isDiskFile (HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info {};
    return GetFileType (handle) == FILE_TYPE_DISK && GetFileInformationByHandle (handle, &info)
           && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
} // namespace

bool isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), 0, shareEverything, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    const auto regular = isDiskFile (handle);
    CloseHandle (handle);
    return regular;
}

std::FILE* openRegularFile (const juce::String& path)
{
    // Folders open too (backup semantics), so that the handle itself tells a
    // folder, a device or a pipe from a file, as on Linux.
    const auto handle = CreateFileW (path.toWideCharPointer(), GENERIC_READ, shareEverything, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
    {
        const auto error = GetLastError();
        errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ? ENOENT : EACCES;
        return nullptr;
    }

    if (! isDiskFile (handle))
    {
        CloseHandle (handle);
        errno = EINVAL;
        return nullptr;
    }

    const int fd = _open_osfhandle ((intptr_t) handle, _O_RDONLY | _O_BINARY);

    if (fd < 0)
    {
        CloseHandle (handle);
        return nullptr;
    }

    auto* file = _fdopen (fd, "rb");

    if (file == nullptr)
        _close (fd);

    return file;
}
} // namespace corvane
