// The patch information: tag pills, cut texts, both layers' banks, hidden
// while saving; and the browser at rest as drawn.

#include "tests/gui/browser/PatchBrowserFixture.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/ReferenceImages.h"

#include <cmath>

// The panel gets its own library and look-and-feel. At 4000 pixels wide it is laid out roomily
// before the later narrow pass shrinks it.
TEST (PatchInfo, PillsShowCategoryTypesThenTimbresAtMostTwentyWithoutCommas)
{
    KvJuce_UPB_MDL_Manager library ({}, nullptr);
    KvJuce_UPB_LookAndFeel lf (std::make_unique<UPB_StyleSheet>());
    KvJuce_UPB_PatchInfo info (&library);
    info.setLookAndFeel (&lf);
    info.setSize (4000, 200);

    // The category "Pad, Soft" stays one pill: the expected "Pad Soft" has its comma dropped, not
    // split into two pills.
    juce::ValueTree entry ("Patch", { { "name", "Glass" }, { "author", "Me" }, { "notes", "Bright" }, { "category", "Pad, Soft" } });
    // Gaps are read across: "types3" counts although "types2" is missing.
    entry.setProperty ("types0", "Warm", nullptr);
    // Both the surrounding spaces and the inner comma go: " Slow,Wide " is expected as the single
    // pill "SlowWide".
    entry.setProperty ("types1", " Slow,Wide ", nullptr);
    entry.setProperty ("types3", "Dark", nullptr);

    // Ten timbres fill slots 5 to 14, after the category, the empty gap and three types. That
    // leaves slots 15 to 19 of the twenty empty.
    for (int i = 0; i < 10; ++i)
        entry.setProperty ("timbres" + juce::String (i), "T" + juce::String (i), nullptr);

    // The entry is flagged as selected before patchSelected is called with it.
    entry.setProperty ("selected", true, nullptr);
    info.patchSelected (entry);

    // Slot order is the category, the empty gap, the types in index order, then the timbres;
    // unused slots hold empty strings so the array is always twenty long.
    const juce::StringArray expected { "Pad Soft", "", "Warm", "SlowWide", "Dark", "T0", "T1", "T2", "T3", "T4",
                                       "T5", "T6", "T7", "T8", "T9", "", "", "", "", "" };
    EXPECT_EQ (info.getPillTexts(), expected);
    EXPECT_EQ (info.nameValue.getText(), "Glass");
    EXPECT_EQ (info.pills[1].getWidth(), 10) << "the empty second pill is a 10-pixel gap";

    // Twenty-five tags passed straight to setTagPills: only the first twenty are kept, so slot 19
    // is "Tag19" and Tag20 to Tag24 are dropped.
    juce::StringArray many;
    for (int i = 0; i < 25; ++i)
        many.add ("Tag" + juce::String (i));

    info.setTagPills (many);
    EXPECT_EQ (info.getPillTexts()[19], "Tag19");
    EXPECT_EQ (info.getPillTexts().size(), 20);

    // Narrow: the first pill that does not fit and all after it leave the display.
    info.setSize (700, 200);
    // A pill counts as shown only when it lies wholly inside the panel and has a nonzero width. At
    // 700 pixels some, but not all twenty, qualify, and the last slot is zero-width.
    int shown = 0;
    for (auto& pill : info.pills)
        shown += info.getLocalBounds().contains (pill.getBounds()) && pill.getWidth() > 0 ? 1 : 0;

    EXPECT_GT (shown, 0);
    EXPECT_LT (shown, 20);
    EXPECT_EQ (info.pills.back().getWidth(), 0);

    // Deleting the entry on show empties the name and every pill text.
    info.patchesDeleted (entry);
    EXPECT_EQ (info.nameValue.getText(), "");
    EXPECT_EQ (info.getPillTexts().joinIntoString (""), "");
    info.setLookAndFeel (nullptr);
}

// Each pair is a note and whether it is expected to be cut at 800 pixels. Only a cut note brings
// up the full-notes overlay in place of the tags title and first pill.
TEST (PatchInfo, HoveringACutNoteShowsItWholeOverTheTagsAndANoteThatFitsShowsNothing)
{
    KvJuce_UPB_MDL_Manager library ({}, nullptr);
    KvJuce_UPB_PatchInfo info (&library);
    info.setSize (800, 200);

    for (const auto& [notes, cut] : { std::pair<const char*, bool> { "Short", false },
                                      { "A very long note about strings, choirs and a slow sweep that goes on", true } })
    {
        SCOPED_TRACE (notes);
        info.showPatch (juce::ValueTree ("Patch", { { "name", "N" }, { "notes", notes }, { "category", "Pad" } }));
        // The hover is sent straight to the label with a synthetic event from the shared mouse
        // helpers.
        info.notesValue.mouseEnter (lyrntest::mouseEvent (info.notesValue, {}));
        EXPECT_EQ (info.fullNotes.isVisible(), cut);
        EXPECT_EQ (info.tagsTitle.isVisible(), ! cut);
        EXPECT_EQ (info.pills[0].isVisible(), ! cut);
        // The label's hideText flag is true only while the overlay for a cut note is up.
        EXPECT_EQ (info.notesValue.hideText, cut);
        // Leaving the label restores the tags in both cases, cut or not.
        info.notesValue.mouseExit (lyrntest::mouseEvent (info.notesValue, {}));
        EXPECT_FALSE (info.fullNotes.isVisible());
        EXPECT_TRUE (info.pills[0].isVisible());
    }
}

// fitText is static and is given the text, a font and a width in pixels.
TEST (PatchInfo, ALongTextIsCutWithDotsAndAFontOfNoWidthCutsWithoutDividingByZero)
{
    const juce::Font font (20.0f);
    const juce::String text ("A rather long patch name that cannot fit");

    // Text that fits the width comes back unchanged, without dots.
    EXPECT_EQ (InfoLabel::fitText ("Short", font, 500), "Short");
    const auto cut = InfoLabel::fitText (text, font, 100);
    EXPECT_TRUE (cut.endsWith ("..."));
    EXPECT_LT (cut.length(), text.length());
    // The cut keeps a prefix: with the three dots removed, what is left is the start of the
    // original text.
    EXPECT_TRUE (text.startsWith (cut.dropLastCharacters (3)));

    // Narrower than one pixel per character: the average width would be 0.
    const juce::Font tiny (1.5f);
    // The 1.5-point width is rounded up. The asserts keep it between 10 and the text's 40
    // characters, so each character averages under one pixel.
    const auto tinyWidth = (int) std::ceil (tiny.getStringWidthFloat (text));
    ASSERT_GT (tinyWidth, 10);
    ASSERT_LT (tinyWidth, text.length());
    // A zero width leaves only the dots.
    EXPECT_EQ (InfoLabel::fitText (text, tiny, 0), "...");
    // At 10 pixels the expected cut is exactly "A rathe", the first seven characters, before the
    // dots.
    EXPECT_EQ (InfoLabel::fitText (text, tiny, 10), text.substring (0, 7) + "...");
}

// The fixture reaches the full browser's info display and the manager's bank manager.
struct PatchInfoInBrowser : lyrntest::PatchBrowserFixture
{
    Lyrn2_PatchBrowser_PatchInfoDisplay& info() { return browser->getInfoDisplay(); }
    Lyrn2_BankManager& banks()                  { return manager().getBankManager(); }

    // Returns the "display-name" of the first library child whose flag property is true. With no
    // such child the lookup is on an invalid tree and yields an empty string.
    static juce::String selectedName (const juce::ValueTree& library, const char* flag)
    {
        return library.getChildWithProperty (flag, true)["display-name"].toString();
    }
};

TEST_F (PatchInfoInBrowser, TheLayerNamesFollowEveryBankLoadStart)
{
    // Layer names follow bank loads, so pending jobs are drained before the first read.
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return banks().getNumPendingJobs() == 0; }));
    EXPECT_EQ (info().layerAValue.getText(), selectedName (banks().getLibrary(), "selected-a"));

    // After a bank is chosen, layer A shows the child flagged "selected-a" and layer B the one
    // flagged "selected-b".
    ASSERT_TRUE (banks().selectBank ("Library", "Library/Strata/Bass", 0));
    const auto shownA = selectedName (banks().getLibrary(), "selected-a");
    ASSERT_TRUE (shownA.isNotEmpty());
    EXPECT_EQ (info().layerAValue.getText(), shownA);
    EXPECT_EQ (info().layerBValue.getText(), selectedName (banks().getLibrary(), "selected-b"));

    // Empty arguments leave layer A with no text and a zero-width pill. The closing pump drains
    // any jobs this started before the fixture is torn down.
    ASSERT_TRUE (banks().selectBank ({}, {}, 0));
    EXPECT_EQ (info().layerAValue.getText(), "");
    EXPECT_EQ (info().layerAValue.getPillWidth(), 0);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return banks().getNumPendingJobs() == 0; }));
}

TEST_F (PatchInfoInBrowser, HiddenWhileTheSavePanelShows)
{
    // The info display is visible at rest, hides while the save menu shows and returns once it is
    // hidden.
    EXPECT_TRUE (info().isVisible());
    browser->showSaveMenu();
    EXPECT_FALSE (info().isVisible());
    browser->hideSaveMenu();
    EXPECT_TRUE (info().isVisible());
    EXPECT_FALSE (browser->getMacroSection().isShowing()) << "built, never shown";
    EXPECT_EQ (browser->getMacroSection().getParentComponent(), nullptr);
}

TEST_F (PatchInfoInBrowser, EveryPanelFindsItsImagesAndTheBrowserAtRestLooksAsDrawn)
{
    KvJuce_UPB_LookAndFeel typefaces (std::make_unique<UPB_StyleSheet>()); // JUCE asks the default look for typefaces
    // The typeface cache is cleared so typefaces resolved under an earlier default look are not
    // reused.
    juce::LookAndFeel::setDefaultLookAndFeel (&typefaces);
    juce::Typeface::clearTypefaceCache();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return banks().getNumPendingJobs() == 0; }));
    // bankLoadStarted is called directly once jobs are done, so the layer names are settled before
    // the snapshot.
    info().bankLoadStarted (&banks());
    lyrntest::pumpMessages();

    // Only the at-rest snapshot is compared. The save-menu and directories snapshots are taken so
    // that the missing-asset check covers those panels too.
    const auto atRest = lyrntest::ReferenceImages::snapshot (*browser);

    browser->showSaveMenu();
    lyrntest::ReferenceImages::snapshot (*browser);
    browser->hideSaveMenu();
    browser->openDirectoriesPanel();
    lyrntest::ReferenceImages::snapshot (*browser);
    lyrntest::expectNoMissingAssets();

    EXPECT_TRUE (lyrntest::ReferenceImages::committed().matches (atRest, "patch-browser", { 2, 60 }));

    // The browser goes before the default look is reset, and the cache is cleared again so later
    // tests do not inherit these typefaces.
    browser.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
