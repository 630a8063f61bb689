// The settings dialogue: rows that store the index of the chosen item, their
// layout, the title naming the plug-in format, and the look's dropdown marker.

#include "gui_lib/PluginSettingsDialogue.h"
#include "gui_lib/WebAddresses.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/RecordingOpener.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using corvane::gui::PluginSettingsComponent;
using corvane::gui::PluginSettingsDialogue;

// Each row offers the same four choices, is labelled "Row i" and is stored under the identifier
// rowi.
std::vector<PluginSettingsComponent::Setting> makeRows (int count)
{
    std::vector<PluginSettingsComponent::Setting> rows;

    for (int i = 0; i < count; ++i)
        rows.emplace_back (juce::StringArray { "Low", "Medium", "High", "Higher" }, "Row " + juce::String (i),
                           juce::Identifier ("row" + juce::String (i)));

    return rows;
}

// Counts the property writes a tree hears.
struct WriteCounter : juce::ValueTree::Listener
{
    // Listens from construction until destruction, so it counts only writes made while it exists.
    explicit WriteCounter (juce::ValueTree& treeToWatch) : tree (treeToWatch) { tree.addListener (this); }
    ~WriteCounter() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++writes; }

    juce::ValueTree& tree;
    int writes = 0;
};
} // namespace

TEST (SettingsDialogue, RowsReadTheirIndexOnceAndWriteOnlyAChangedChoice)
{
    auto settings = std::make_shared<juce::ValueTree> ("user");
    settings->setProperty ("row0", 1, nullptr);
    settings->setProperty ("row1", 9, nullptr);     // beyond the choices: nothing selected
    settings->setProperty ("row2", "All", nullptr); // a text reads as 0
    // row3 is missing: the first choice, and nothing is written for it

    PluginSettingsComponent component (settings, makeRows (4));
    // Created after the component, so it counts only the writes that later picks cause.
    WriteCounter counter (*settings);

    // Expected selections: 1 as stored, -1 for 9 because no item has that index, 0 for the text,
    // and 0 for the missing row3.
    const int selected[] = { 1, -1, 0, 0 };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        auto& row = component.getRow (i);
        EXPECT_EQ (row.getSelectedItemIndex(), selected[i]);
        EXPECT_EQ (row.getNumItems(), 4);
        // The first item has id 1, because JUCE combo boxes do not accept an id of 0.
        EXPECT_EQ (row.getItemId (0), 1);
        EXPECT_EQ (row.getLabel().getText(), "Row " + juce::String (i) + ":");
        EXPECT_EQ (row.getLabel().getJustificationType(), juce::Justification (juce::Justification::centredRight));
        EXPECT_EQ (row.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    }

    // The missing row3 shows its first choice but is not written back to the tree.
    EXPECT_FALSE (settings->hasProperty ("row3"));

    // The user picks the third entry: the integer 2, at once, without undo.
    component.getRow (0).setSelectedItemIndex (2, juce::sendNotificationSync);
    // isInt checks that the index is stored as an integer, not as a double or as text.
    EXPECT_TRUE ((*settings)["row0"].isInt());
    EXPECT_EQ ((int) (*settings)["row0"], 2);
    EXPECT_EQ (counter.writes, 1);
    EXPECT_EQ (component.getRow (0).getCurrentIndex(), 2);

    // Picking it again writes nothing, even when the tree holds it as a double.
    settings->setProperty ("row0", 2.0, nullptr);
    counter.writes = 0;
    // Moves away silently so the next synchronous pick of 2 is a real change for the combo box;
    // the row must then see that the stored 2.0 equals 2 and write nothing.
    component.getRow (0).setSelectedItemIndex (1, juce::dontSendNotification);
    component.getRow (0).setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (counter.writes, 0);

    // Changes made elsewhere are not shown.
    settings->setProperty ("row0", 3, nullptr);
    // The row still shows 2 after the tree holds 3, because rows read their index only once, at
    // construction.
    EXPECT_EQ (component.getRow (0).getSelectedItemIndex(), 2);
}

TEST (SettingsDialogue, LaysOutRowsThirtySixApartInsideTheFrame)
{
    auto settings = std::make_shared<juce::ValueTree> ("user");
    PluginSettingsDialogue dialogue (settings, makeRows (7), nullptr);

    // As the editor sizes it: 600 wide, the rows' height + 24, + 134.
    auto& window = dialogue.getSettingsWindow();
    // Seven rows at 36 apart need 7 × 36 = 252.
    EXPECT_EQ (window.getRequiredHeight(), 252);
    dialogue.setSize (600, 700);
    // The window becomes 252 + 24 = 276 high, and the dialogue then becomes 276 + 134 = 410 high.
    window.setSize (window.getWidth(), window.getRequiredHeight() + 24);
    dialogue.setSize (600, window.getHeight() + 134);

    EXPECT_EQ (dialogue.getHeight(), 410);
    // The dialogue lays the window out with a 24 margin: x 24, width 600 − 48 = 552, top 134, and
    // height 410 − 134 − 24 = 252.
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (24, 134, 552, 252));
    EXPECT_EQ (dialogue.getTitle().getBounds(), juce::Rectangle<int> (218, 24, 358, 30));
    EXPECT_EQ (dialogue.getManualButton().getBounds(), juce::Rectangle<int> (487, 54, 89, 28));

    auto& rows = window.getSettingsComponent();

    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (i);
        // Row i sits at y 36 × i, 24 high, with its label ending exactly where the box begins.
        EXPECT_EQ (rows.getRow (i).getBounds(), juce::Rectangle<int> (276, 36 * i, 248, 24));
        EXPECT_EQ (rows.getRow (i).getLabel().getRight(), 276);
    }

    // Too little room: rows squeeze to nothing, never below.
    rows.setSize (100, 50);
    // With a height of 50, row 1 at y 36 keeps only 50 − 36 = 14, and row 2 at y 50 keeps 0.
    EXPECT_EQ (rows.getRow (1).getBounds(), juce::Rectangle<int> (50, 36, 45, 14));
    EXPECT_EQ (rows.getRow (2).getBounds(), juce::Rectangle<int> (50, 50, 45, 0));

    dialogue.setSize (20, 20);
    // The window's width and height stop at 0 instead of going negative.
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (24, 44, 0, 0));
}

TEST (SettingsDialogue, TitleNamesTheFormat)
{
    // Index 8, like -1 below, has no format name and yields empty text.
    const char* const names[] = { "Undefined", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity", "" };

    for (int type = 0; type <= 8; ++type)
    {
        SCOPED_TRACE (type);
        EXPECT_EQ (corvane::gui::getPluginFormatName (type), names[type]);
    }

    EXPECT_EQ (corvane::gui::getPluginFormatName (-1), "");
    // The title puts the format name in brackets between the product name and the version.
    EXPECT_EQ (PluginSettingsDialogue::makeTitle (juce::AudioProcessor::wrapperType_VST3), "Lyrn IV (VST3) - v1.0.0");
    EXPECT_EQ (PluginSettingsDialogue::makeTitle (juce::AudioProcessor::wrapperType_AAX), "Lyrn IV (AAX) - v1.0.0");
}

TEST (SettingsDialogue, ManualOpensTheManualsAddressThroughTheOpener)
{
    lyrntest::RecordingOpener opener;
    PluginSettingsDialogue dialogue (std::make_shared<juce::ValueTree> ("user"), makeRows (1), nullptr);

    dialogue.getManualButton().triggerClick();
    // Pumps messages until the opener has recorded an address, so the test works whether the open
    // happens inside the click or later on the message thread.
    lyrntest::pumpUntil ([&] { return ! opener.urls.isEmpty(); });
    EXPECT_EQ (opener.urls, juce::StringArray (corvane::gui::WebAddresses::manual));
    // The manual's address is the site address followed by a fixed path.
    EXPECT_EQ (juce::String (corvane::gui::WebAddresses::manual), juce::String (corvane::gui::WebAddresses::site) + "user-manuals/Lyrn-IV");
}

TEST (SettingsDialogue, ADropdownMarksItsCurrentChoiceWithAnOrangeDot)
{
    corvane::gui::DialogLF look;
    juce::Image image (juce::Image::ARGB, 200, 30, true);

    {
        juce::Graphics g (image);
        // The same item is drawn ticked in the left half and unticked in the right. The flags are:
        // not a separator, active, not highlighted, ticked or not, no submenu.
        look.drawPopupMenuItem (g, { 0, 0, 100, 30 }, false, true, false, true, false, "Medium", {}, nullptr, nullptr);
        look.drawPopupMenuItem (g, { 100, 0, 100, 30 }, false, true, false, false, false, "Medium", {}, nullptr, nullptr);
    }

    // The icon box: 28 square at (1, 1), reduced by 11 on every side.
    EXPECT_EQ (image.getPixelAt (15, 15), juce::Colour (corvane::gui::DialogLF::accentArgb));
    // The unticked item leaves the matching point fully transparent.
    EXPECT_EQ (image.getPixelAt (115, 15).getAlpha(), 0);
}

TEST (SettingsDialogue, LooksAsDrawn)
{
    // JUCE asks the default look-and-feel for typefaces; in the editor that
    // is the instrument's, which resolves the same names.
    corvane::gui::DialogLF typefaces;
    // Clearing the cache makes typefaces resolve through this look-and-feel instead of through
    // faces cached earlier. The end of the test undoes both so later tests see the default again.
    juce::LookAndFeel::setDefaultLookAndFeel (&typefaces);
    juce::Typeface::clearTypefaceCache();

    auto settings = std::make_shared<juce::ValueTree> ("user");
    settings->setProperty ("row1", 2, nullptr);
    PluginSettingsDialogue dialogue (settings, makeRows (3), nullptr);
    // The editor's sizing for three rows: 3 × 36 + 24 + 134 = 266.
    dialogue.setSize (600, 3 * 36 + 24 + 134);

    EXPECT_TRUE (lyrntest::ReferenceImages::committed().matches (lyrntest::ReferenceImages::snapshot (dialogue),
                                                                 "settings-dialogue"));
    lyrntest::expectNoMissingAssets();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
