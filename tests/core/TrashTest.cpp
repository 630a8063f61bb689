// The trash: files go where the desktop's trash can put them back, each with
// its own name, and a file that cannot go stays where it was.

#include "core/Trash.h"
#include "tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if JUCE_LINUX
#include <sys/stat.h>

namespace
{
/** Sets an environment variable for the scope, then puts the old value back. */
struct ScopedEnvironment
{
    ScopedEnvironment (const char* nameToSet, const juce::String& value) : name (nameToSet)
    {
        if (const auto* old = std::getenv (name))
        {
            previous = juce::String::fromUTF8 (old);
            hadValue = true;
        }

        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (hadValue)
            setenv (name, previous.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    juce::String previous;
    bool hadValue = false;
};

juce::String localNow()
{
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S");
}

/** The three lines of a .trashinfo, or what the file holds instead. */
struct TrashInfo
{
    explicit TrashInfo (const juce::File& file)
    {
        lines = juce::StringArray::fromLines (file.loadFileAsString().trimEnd());
    }

    juce::String value (const juce::String& key) const
    {
        for (const auto& line : lines)
            if (line.startsWith (key + "="))
                return line.fromFirstOccurrenceOf ("=", false, false);

        return {};
    }

    juce::StringArray lines;
};

int modeOf (const juce::File& folder)
{
    struct stat info {};
    return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}
} // namespace

// A fresh account has no trash folder at all: the first delete makes it, as
// $XDG_DATA_HOME says (never the real user's: the variable points into the
// test's own folder).
TEST (Trash, MovesIntoTheFreedesktopTrashUnderXdgDataHomeMakingItFirst)
{
    lyrntest::TempDataRoot root;
    const auto dataHome = root.folder.getChildFile ("home/.local/share");
    const ScopedEnvironment xdg ("XDG_DATA_HOME", dataHome.getFullPathName());
    const auto trash = dataHome.getChildFile ("Trash");
    ASSERT_FALSE (dataHome.exists());

    // The path in the info is percent-encoded UTF-8; the test folder's own
    // path is plain, so the expected text can be written out.
    ASSERT_TRUE (root.folder.getFullPathName().containsOnly ("/-_.~abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    const auto folder = root.folder.getChildFile (juce::String::fromUTF8 ("My Patches \xc3\xbc%"));
    const auto encodedFolder = root.folder.getFullPathName() + "/My%20Patches%20%C3%BC%25";
    ASSERT_TRUE (folder.createDirectory());

    struct Row
    {
        const char* what;
        const char* content;
        const char* trashedAs;
    };

    const Row rows[] = {
        { "the first keeps its name", "first", "Soft Strings.xml" },
        { "a second of the same name gets a number", "second", "Soft Strings.2.xml" },
        { "a name taken in files/ without its info is skipped", "fourth", "Soft Strings.4.xml" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);

        if (juce::String (row.trashedAs) == "Soft Strings.4.xml")
        {
            ASSERT_TRUE (trash.getChildFile ("files/Soft Strings.3.xml").replaceWithText ("left behind"));
        }

        const auto file = folder.getChildFile ("Soft Strings.xml");
        ASSERT_TRUE (file.replaceWithText (row.content));
        const auto before = localNow();
        ASSERT_TRUE (corvane::moveFileToUserTrash (file));
        const auto after = localNow();

        EXPECT_FALSE (file.exists());
        EXPECT_EQ (trash.getChildFile ("files").getChildFile (row.trashedAs).loadFileAsString(), row.content);

        const TrashInfo info (trash.getChildFile ("info").getChildFile (juce::String (row.trashedAs) + ".trashinfo"));
        ASSERT_EQ (info.lines.size(), 3);
        EXPECT_EQ (info.lines[0], "[Trash Info]");
        EXPECT_EQ (info.value ("Path"), encodedFolder + "/Soft%20Strings.xml");
        const auto date = info.value ("DeletionDate");
        EXPECT_TRUE (date.length() == 19 && date >= before && date <= after) << date << " not within " << before << " .. " << after;
    }

    EXPECT_EQ (modeOf (trash), 0700);
    EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (juce::File::findFiles), 3) << "the skipped name left no info behind";

    // Nothing to move, or a trash that cannot be made: false, nothing left behind, the file where it was.
    EXPECT_FALSE (corvane::moveFileToUserTrash (folder.getChildFile ("Never There.xml")));
    const auto kept = folder.getChildFile ("Kept.xml");
    ASSERT_TRUE (kept.replaceWithText ("kept"));
    const auto blockedHome = root.folder.getChildFile ("blocked");
    ASSERT_TRUE (blockedHome.getChildFile ("Trash").createDirectory());
    ASSERT_TRUE (blockedHome.getChildFile ("Trash/files").replaceWithText ("not a folder"));
    const ScopedEnvironment blocked ("XDG_DATA_HOME", blockedHome.getFullPathName());
    EXPECT_FALSE (corvane::moveFileToUserTrash (kept));
    EXPECT_EQ (kept.loadFileAsString(), "kept");
    EXPECT_EQ (blockedHome.getChildFile ("Trash/info").getNumberOfChildFiles (juce::File::findFiles), 0);
}

// Across file systems a rename cannot move the file: it is copied in and
// then removed, and the info names where it was.
TEST (Trash, AFileOnAnotherFileSystemIsCopiedInThenRemoved)
{
    lyrntest::TempDataRoot root;
    const auto shm = juce::File ("/dev/shm");
    struct stat here {}, there {};

    if (! shm.isDirectory() || ::stat (root.folder.getFullPathName().toRawUTF8(), &here) != 0
        || ::stat (shm.getFullPathName().toRawUTF8(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move from";

    const auto elsewhere = shm.getChildFile ("lyrn-trash-" + juce::Uuid().toString());
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto file = elsewhere.getChildFile ("Pad.xml");
    ASSERT_TRUE (file.replaceWithText ("across"));
    const ScopedEnvironment xdg ("XDG_DATA_HOME", root.folder.getFullPathName());

    const bool moved = corvane::moveFileToUserTrash (file);
    const bool stillThere = file.exists();
    elsewhere.deleteRecursively();

    EXPECT_TRUE (moved);
    EXPECT_FALSE (stillThere);
    EXPECT_EQ (root.folder.getChildFile ("Trash/files/Pad.xml").loadFileAsString(), "across");
    EXPECT_EQ (TrashInfo (root.folder.getChildFile ("Trash/info/Pad.xml.trashinfo")).value ("Path"),
               elsewhere.getFullPathName() + "/Pad.xml");
}
#endif

// With a data root, the trash is the root's own: the user's is never touched.
TEST (Trash, ADataRootKeepsItsOwnTrash)
{
    lyrntest::TempDataRoot root;
#if JUCE_LINUX
    const auto dataHome = root.folder.getChildFile ("xdg");
    const ScopedEnvironment xdg ("XDG_DATA_HOME", dataHome.getFullPathName());
#endif
    const auto file = root.folder.getChildFile ("Pad.xml");

    for (const auto* content : { "one", "two" })
    {
        ASSERT_TRUE (file.replaceWithText (content));
        ASSERT_TRUE (corvane::moveFileToTrash (file));
        EXPECT_FALSE (file.exists());
    }

    const auto bin = corvane::getDataRootTrashFolder();
    ASSERT_TRUE (bin.isAChildOf (root.folder));
    EXPECT_EQ (bin.getChildFile ("Pad.xml").loadFileAsString(), "one");
    EXPECT_EQ (bin.getNumberOfChildFiles (juce::File::findFiles), 2);
#if JUCE_LINUX
    EXPECT_TRUE (bin.getSiblingFile ("info").getChildFile ("Pad.xml.trashinfo").existsAsFile());
    EXPECT_FALSE (dataHome.exists());
#endif
}
