/*
 * Drives a standalone multiple-choice KvJuce_UPB_EditList, filled from a twelve-patch library,
 * with simulated clicks and arrow keys. It checks the selection rules: at most ten tags chosen,
 * "NO TAG" clearing the others and returning when nothing is left, and the arrow keys stopping at
 * the ends.
 */
#include "browser/gui/KvJuce_UPB_EditList.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// Patch i writes "Type" + i under types(i % 10), so Type10 and Type11 reuse keys types0 and
// types1. That gives twelve distinct tags, two more than the limit.
juce::ValueTree makeTypesLibrary()
{
    juce::ValueTree library ("MD_LIB");
    for (int i = 0; i < 12; ++i)
        library.appendChild (juce::ValueTree ("Patch", { { "name", "P" + juce::String (i) }, { "types" + juce::String (i % 10), "Type" + juce::String (i) } }), nullptr);
    return library;
}
} // namespace

/** The Types picker of the save panel, clicked as a user clicks its rows. */
TEST (TagPicker, ClicksFollowTheRulesAndTheListShowsTheModel)
{
    // Needed for components here, since no fixture starts JUCE for this test.
    juce::ScopedJuceInitialiser_GUI juce;
    KvJuce_UPB_LookAndFeel lf { std::make_unique<UPB_StyleSheet>() };
    KvJuce_UPB_EditList picker ("Edit_Type_VT", nullptr, nullptr);
    picker.setLookAndFeel (&lf);
    picker.setMultipleChoice (true);
    picker.setBounds (0, 0, 200, 2000);
    picker.setVisible (true);
    // The flag passed as true here, then restoreSelection and a flush, are all done before rows
    // are read, so the view matches the model at once.
    picker.populateFromLibrary (makeTypesLibrary(), "types", true);
    picker.restoreSelection();
    picker.flushPendingUpdate();

    const auto shown = [&picker]
    {
        juce::StringArray texts;
        for (int i = 0; i < picker.getNumSelectedRows(); ++i)
            texts.add (picker.getRowText (picker.getSelectedRow (i)));
        return texts.joinIntoString (",");
    };

    const auto rowOf = [&picker] (const juce::String& text) { return picker.getModel().indexOf (text); };
    EXPECT_EQ (shown(), "NO TAG");

    for (int i = 0; i < 11; ++i)
        lyrntest::ListClicks::click (picker, rowOf ("Type" + juce::String (i)));

    // Eleven tags clicked, ten kept: the eleventh click is refused, not swapped in.
    EXPECT_EQ (picker.getNumSelectedRows(), 10);
    EXPECT_FALSE (picker.isRowSelected (rowOf ("Type10")));

    // Row 0 is "NO TAG". Clicking it clears the tags in the view and in the rows' "selected"
    // properties.
    lyrntest::ListClicks::click (picker, 0);
    EXPECT_EQ (shown(), "NO TAG");
    EXPECT_FALSE ((bool) picker.getRows().getChild (rowOf ("Type3"))["selected"]);

    lyrntest::ListClicks::click (picker, rowOf ("Type3"));
    EXPECT_EQ (shown(), "Type3");
    // Ctrl-clicking the only chosen tag deselects it, and the picker falls back to "NO TAG",
    // marking row 0 selected.
    lyrntest::ListClicks::click (picker, rowOf ("Type3"), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (shown(), "NO TAG");
    EXPECT_TRUE ((bool) picker.getRows().getChild (0)["selected"]);

    // Up from the first tag reaches "NO TAG"; down on the last row stays there.
    lyrntest::ListClicks::click (picker, 1);
    // Up from row 1 moves to "NO TAG" and reports the key as handled.
    EXPECT_TRUE (picker.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (shown(), "NO TAG");
    lyrntest::ListClicks::click (picker, picker.getNumRows() - 1);
    // Down on the last row keeps it as the single selection.
    picker.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (picker.getSelectedRow (0), picker.getNumRows() - 1);
    EXPECT_EQ (picker.getNumSelectedRows(), 1);

    // Detaches lf before it goes out of scope.
    picker.setLookAndFeel (nullptr);
}
