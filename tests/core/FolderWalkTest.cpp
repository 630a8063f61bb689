#include "core/FolderWalk.h"
#include "tests/TestFolders.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace
{
/** A small tree with patches, other files, hidden files and folders. */
juce::File makeTree (const juce::File& root)
{
    const auto tree = root.getChildFile ("Tree");

    for (const auto* path : { "a.xml", "b.dorn", "notes.txt", ".hidden.xml", "Sub/c.xml", "Sub/Deeper/d.XML", "Sub/e.wav",
                              ".Secret/f.xml", "Empty/", "Z/g.aupreset" })
    {
        const auto file = tree.getChildFile (path);

        if (juce::String (path).endsWithChar ('/'))
            file.createDirectory();
        else
            file.create();
    }

    return tree;
}
} // namespace

// The walk lists what JUCE's recursive search lists, in the same order, for
// the patterns and hidden-file rules the library's scans use.
TEST (FolderWalk, ListsWhatARecursiveSearchListsInItsOrder)
{
    lyrntest::TempDataRoot root;
    const auto tree = makeTree (root.folder);

    struct Case { const char* wildcards; bool includeHidden; };

    for (const auto& c : { Case { "*.xml", false }, Case { "*.dorn;*.xml;*.aupreset", false }, Case { "*.xml", true }, Case { "*", true } })
    {
        SCOPED_TRACE (juce::String (c.wildcards) + (c.includeHidden ? ", hidden too" : ""));
        const auto expected = tree.findChildFiles (juce::File::findFiles | (c.includeHidden ? 0 : juce::File::ignoreHiddenFiles), true, c.wildcards);
        juce::Array<juce::File> walked;
        EXPECT_TRUE (corvane::FolderWalk::listFiles (tree, c.wildcards, c.includeHidden, {}, walked));
        EXPECT_EQ (walked, expected);
    }

    juce::Array<juce::File> none;
    EXPECT_TRUE (corvane::FolderWalk::listFiles (root.folder.getChildFile ("Missing"), "*", true, {}, none));
    EXPECT_TRUE (none.isEmpty());
}

// A stop is asked for at every entry met, matching or not, file or folder,
// hidden or not: asked to stop at the k-th, the walk reads no further entry.
TEST (FolderWalk, AStopIsHeardAtEveryEntry)
{
    lyrntest::TempDataRoot root;

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> fill;
    };

    const Case cases[] = {
        { "other files", [] (const juce::File& f) { for (int i = 0; i < 300; ++i) f.getChildFile (juce::String (i) + ".wav").create(); } },
        { "hidden files", [] (const juce::File& f) { for (int i = 0; i < 300; ++i) f.getChildFile ("." + juce::String (i) + ".xml").create(); } },
        { "folders alone", [] (const juce::File& f) { for (int i = 0; i < 100; ++i) f.getChildFile ("Dir " + juce::String (i)).getChildFile ("In").createDirectory(); } },
        { "patches", [] (const juce::File& f) { for (int i = 0; i < 300; ++i) f.getChildFile (juce::String (i) + ".xml").create(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = root.folder.getChildFile (c.name);
        folder.createDirectory();
        c.fill (folder);

        for (const int k : { 1, 7, 50 })
        {
            SCOPED_TRACE (k);
            int asked = 0, found = 0;
            const bool whole = corvane::FolderWalk::walk (folder, "*.xml", false, [&] { return ++asked >= k; },
                                                          [&] (const juce::DirectoryEntry&) { ++found; });
            EXPECT_FALSE (whole);
            EXPECT_EQ (asked, k);
            EXPECT_LT (found, k);
        }
    }
}

#if ! JUCE_WINDOWS
// A link back to a folder already walked is not walked again.
TEST (FolderWalk, ALinkToAWalkedFolderEndsThere)
{
    lyrntest::TempDataRoot root;
    const auto tree = makeTree (root.folder);
    juce::Array<juce::File> before, walked;
    ASSERT_TRUE (corvane::FolderWalk::listFiles (tree, "*.xml", false, {}, before));
    ASSERT_EQ (symlink (tree.getFullPathName().toRawUTF8(), tree.getChildFile ("Sub/Loop").getFullPathName().toRawUTF8()), 0);

    EXPECT_TRUE (corvane::FolderWalk::listFiles (tree, "*.xml", false, {}, walked));
    EXPECT_EQ (walked, before);
}
#endif
