// The editor's states as the hosted window shows them, drawn in process at
// its first size: fast feedback without a display, every image served.

#include "tests/gui/support/EditorStates.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/ReferenceImages.h"

#include <gtest/gtest.h>

TEST (EditorStates, EachStateMatchesItsReference)
{
    for (const auto& state : lyrntest::EditorStates::states())
    {
        SCOPED_TRACE (state.name);
        lyrntest::EditorStates::Opened opened (state);
        EXPECT_TRUE (lyrntest::ReferenceImages::committed().matches (lyrntest::ReferenceImages::snapshot (*opened.editor),
                                                                     juce::String ("editor-") + state.name));

        if (state.withContainer)
            lyrntest::expectNoMissingAssets (*opened.assets);
        else
            lyrntest::forgetMissingAssets (*opened.assets);
    }
}
