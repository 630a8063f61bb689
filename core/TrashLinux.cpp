#include "core/Trash.h"

#include "core/DataFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane
{
namespace
{
/** The trash a data root stands in for the user's: "<root>/Trash". */
juce::File dataRootTrashHome()
{
    const auto root = getDataRoot();
    return root == juce::File() ? juce::File() : root.getChildFile ("Trash");
}

/** $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when the variable is unset,
    empty or not an absolute path. */
juce::File userTrashHome()
{
    const auto* value = std::getenv ("XDG_DATA_HOME");
    const auto dataHome = value != nullptr ? juce::String::fromUTF8 (value) : juce::String();

    if (juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

/** A folder of the trash: only its owner may look into it. */
bool makeTrashFolder (const juce::File& folder)
{
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0)
        return true;

    return errno == EEXIST && folder.isDirectory();
}

/** The path as the trash info records it: UTF-8, every byte but the
    unreserved ones and "/" percent-encoded. */
juce::String encodePath (const juce::String& path)
{
    juce::String encoded;

    for (const auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;

        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_'
            || c == '.' || c == '~')
            encoded << (char) c;
        else
            encoded << '%' << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }

    return encoded;
}

/** The local time now as YYYY-MM-DDThh:mm:ss. */
juce::String deletionDate()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char text[64];
    std::snprintf (text, sizeof (text), "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

/** The name a file takes in the trash at the n-th try: its own, then
    "name.2.xml", "name.3.xml" and so on. */
juce::String trashName (const juce::File& file, int attempt)
{
    if (attempt == 1)
        return file.getFileName();

    return file.getFileNameWithoutExtension() + "." + juce::String (attempt) + file.getFileExtension();
}

bool writeAll (int fd, const juce::String& text)
{
    const auto* data = text.toRawUTF8();
    auto remaining = text.getNumBytesAsUTF8();

    while (remaining > 0)
    {
        const auto written = ::write (fd, data, remaining);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        remaining -= (size_t) written;
    }

    return true;
}

/** A trash on another file system than the file: a regular file is copied
    in and then removed from its place; whatever fails leaves the file where
    it was. */
bool copyAcross (const juce::File& file, const juce::File& target)
{
    if (! file.existsAsFile() || file.isSymbolicLink())
        return false;

    if (! file.copyFileTo (target) || target.getSize() != file.getSize())
    {
        target.deleteFile();
        return false;
    }

    if (! file.deleteFile())
    {
        target.deleteFile();
        return false;
    }

    return true;
}

/** Moves file into the trash at home. The info file is made first, with
    O_EXCL, so that the name it claims is this move's alone; it goes again
    when the file could not follow. */
bool moveIntoTrash (const juce::File& file, const juce::File& home)
{
    if (! file.exists() || home == juce::File())
        return false;

    if (! home.getParentDirectory().createDirectory() || ! makeTrashFolder (home))
        return false;

    const auto files = home.getChildFile ("files"), info = home.getChildFile ("info");

    if (! makeTrashFolder (files) || ! makeTrashFolder (info))
        return false;

    const auto content = "[Trash Info]\nPath=" + encodePath (file.getFullPathName()) + "\nDeletionDate=" + deletionDate() + "\n";

    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        const auto name = trashName (file, attempt);
        const auto infoFile = info.getChildFile (name + ".trashinfo");
        const auto infoPath = infoFile.getFullPathName();
        const int fd = ::open (infoPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return false;
        }

        const auto target = files.getChildFile (name);
        struct stat existing {};

        // A file left in files/ without its info still owns its name.
        if (::lstat (target.getFullPathName().toRawUTF8(), &existing) == 0)
        {
            ::close (fd);
            ::unlink (infoPath.toRawUTF8());
            continue;
        }

        const bool written = writeAll (fd, content);

        if (::close (fd) != 0 || ! written)
        {
            ::unlink (infoPath.toRawUTF8());
            return false;
        }

        if (::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        if (errno == EXDEV && copyAcross (file, target))
            return true;

        ::unlink (infoPath.toRawUTF8());
        return false;
    }

    return false;
}
} // namespace

juce::File getDataRootTrashFolder()
{
    const auto home = dataRootTrashHome();
    return home == juce::File() ? juce::File() : home.getChildFile ("files");
}

bool moveFileToUserTrash (const juce::File& file)
{
    return moveIntoTrash (file, userTrashHome());
}

bool moveFileToTrash (const juce::File& file)
{
    const auto home = dataRootTrashHome();
    return moveIntoTrash (file, home == juce::File() ? userTrashHome() : home);
}
} // namespace corvane
