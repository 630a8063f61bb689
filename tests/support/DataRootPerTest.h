#pragma once

#include "core/DataFolders.h"

#include <gtest/gtest.h>

namespace lyrntest
{
/** Gives every test a data root of its own below a parent folder, so that
    settings a test saves (the props file, the library) never reach the tests
    run after it in the same process. Appended to gtest's listeners by a test
    main. */
class DataRootPerTest : public testing::EmptyTestEventListener
{
public:
    explicit DataRootPerTest (juce::File parentFolder) : parent (std::move (parentFolder)) {}

    /** Sets a fresh temporary parent folder (unique: ctest runs test
        processes side by side) as the data root and appends the listener.
        The caller removes the returned folder after the run. */
    static juce::File install (const juce::String& prefix)
    {
        const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + juce::Uuid().toString());
        corvane::setDataRoot (root);
        testing::UnitTest::GetInstance()->listeners().Append (new DataRootPerTest (root));
        return root;
    }

    void OnTestStart (const testing::TestInfo&) override
    {
        current = parent.getChildFile (juce::Uuid().toString());
        corvane::setDataRoot (current);
    }

    void OnTestEnd (const testing::TestInfo&) override
    {
        corvane::setDataRoot (parent);
        current.deleteRecursively();
    }

private:
    const juce::File parent;
    juce::File current;
};
} // namespace lyrntest
