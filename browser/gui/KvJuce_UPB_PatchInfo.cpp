/*
 * Shows the name, author, notes and tag pills of the entry the metadata library reports as
 * selected, and re-reads or clears them after a deletion. showPatch always empties everything
 * first, records the shown name, then fills the labels and pills. setTagPills relayouts so pill
 * widths follow the text. Hovering the notes label swaps in the full-notes overlay over the tag
 * area, but only while the note is wider than its label. handleAsyncUpdate refetches every font,
 * repaints and relayouts.
 */
#include "browser/gui/KvJuce_UPB_PatchInfo.h"

#include "browser/BrowserKeys.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

#include <cmath>

namespace
{
juce::Font patchInfoValueFont()
{
    // A fresh style sheet is built on each call, and its default font is returned.
    return UPB_StyleSheet().getDefaultFont();
}
} // namespace

KvJuce_UPB_PatchInfo::KvJuce_UPB_PatchInfo (KvJuce_UPB_MDL_Manager* libraryToUse)
    : library (libraryToUse)
{
    addPair (nameTitle, "Patch Name", nameValue);
    addPair (authorTitle, "Patch Author", authorValue);
    addPair (notesTitle, "Patch Notes", notesValue);

    // Added hidden; it appears only while a cut note is hovered.
    addChildComponent (fullNotes);
    fullNotes.setFont (patchInfoValueFont());
    fullNotes.setJustificationType (juce::Justification::topLeft);
    fullNotes.multiLine = true;
    // The overlay lies over the notes label. Because it takes no mouse events, the pointer stays
    // over the label, so the exit that hides the overlay comes only when the pointer leaves the
    // label.
    fullNotes.setInterceptsMouseClicks (false, false);

    notesValue.hoverCallbacksEnabled = true;
    notesValue.onMouseEnter = [this] { showFullNotes(); };
    notesValue.onMouseExit = [this] { hideFullNotes(); };

    addAndMakeVisible (tagsTitle);
    tagsTitle.setText ("Patch Tags", juce::dontSendNotification);
    tagsTitle.setFont (KvJuce_UPB_LookAndFeel::getBrowserOswaldFont());

    for (auto& pill : pills)
    {
        addAndMakeVisible (pill);
        pill.setFont (patchInfoValueFont());
    }

    // Registered only when a library is given; the destructor mirrors this.
    if (library != nullptr)
        library->addListener (this);
}

KvJuce_UPB_PatchInfo::~KvJuce_UPB_PatchInfo()
{
    cancelPendingUpdate();

    if (library != nullptr)
        library->removeListener (this);
}

void KvJuce_UPB_PatchInfo::addPair (juce::Label& title, const juce::String& text, InfoLabel& value)
{
    addAndMakeVisible (title);
    title.setText (text, juce::dontSendNotification);
    title.setFont (KvJuce_UPB_LookAndFeel::getBrowserOswaldFont());
    addAndMakeVisible (value);
    value.setFont (patchInfoValueFont());
}

void KvJuce_UPB_PatchInfo::applyFonts()
{
    for (auto* title : { &nameTitle, &authorTitle, &notesTitle, &tagsTitle })
        title->setFont (KvJuce_UPB_LookAndFeel::getBrowserOswaldFont());

    for (auto* value : { &nameValue, &authorValue, &notesValue, &fullNotes })
        value->setFont (patchInfoValueFont());

    for (auto& pill : pills)
        pill.setFont (patchInfoValueFont());
}

//==============================================================================
void KvJuce_UPB_PatchInfo::patchSelected (juce::ValueTree& entry)
{
    if ((bool) entry.getProperty (BrowserKeys::selected))
        showPatch (entry);
}

void KvJuce_UPB_PatchInfo::patchesDeleted (juce::ValueTree&)
{
    // The entry handed over is looked up after the removal: never read it.
    // What is shown stays while the library still has it (another patch or
    // collection went); its entry is read again, as the library may have
    // been reloaded.
    const auto entry = library != nullptr && shownName.isNotEmpty()
                         ? library->getLibraryTree().getChildWithProperty (BrowserKeys::name, shownName)
                         : juce::ValueTree();

    if (entry.isValid())
        showPatch (entry);
    else
        clearInfo();
}

void KvJuce_UPB_PatchInfo::showPatch (const juce::ValueTree& entry)
{
    // Cleared first because setTagPills writes only as many pills as there are tags; otherwise
    // pills from a previous entry with more tags would remain.
    clearInfo();
    shownName = entry[BrowserKeys::name].toString();
    nameValue.setText (shownName, juce::sendNotification);
    authorValue.setText (entry["author"].toString(), juce::sendNotification);
    notesValue.setText (entry["notes"].toString(), juce::sendNotification);
    fullNotes.setText (entry["notes"].toString(), juce::sendNotification);

    // Category and types always take the first two pills, even when empty. Then "types0"–"types9"
    // and "timbres0"–"timbres9" follow when present. Category "Bass", types "" and types0 "Pluck"
    // give "Bass", "", "Pluck".
    juce::StringArray tags { entry[BrowserKeys::category].toString(), entry[BrowserKeys::types].toString() };

    for (const auto* key : { "types", "timbres" })
        for (int i = 0; i < 10; ++i)
            if (const auto id = juce::Identifier (key + juce::String (i)); entry.hasProperty (id))
                tags.add (entry[id].toString());

    setTagPills (tags);
}

void KvJuce_UPB_PatchInfo::clearInfo()
{
    // With the name cleared, a later deletion notice looks nothing up. The full-notes overlay
    // keeps its text until the next showPatch.
    shownName.clear();

    for (auto* value : { &nameValue, &authorValue, &notesValue })
        value->setText ({}, juce::sendNotification);

    for (auto& pill : pills)
        pill.setText ({}, juce::dontSendNotification);
}

void KvJuce_UPB_PatchInfo::setTagPills (const juce::StringArray& tags)
{
    for (int i = 0; i < numPills && i < tags.size(); ++i)
        pills[(size_t) i].setText (tags[i].removeCharacters (",").trim(), juce::dontSendNotification);

    resized();
}

juce::StringArray KvJuce_UPB_PatchInfo::getPillTexts() const
{
    juce::StringArray texts;

    for (const auto& pill : pills)
        texts.add (pill.getText());

    return texts;
}

bool KvJuce_UPB_PatchInfo::notesAreCut() const
{
    // The text width is rounded up before comparing: a label 150 wide holding text 150.2 wide
    // (rounded to 151) counts as cut.
    return (float) notesValue.getWidth() < std::ceil (notesValue.getFont().getStringWidthFloat (notesValue.getText()));
}

void KvJuce_UPB_PatchInfo::showFullNotes() { setFullNotesShown (true); }
void KvJuce_UPB_PatchInfo::hideFullNotes() { setFullNotesShown (false); }

void KvJuce_UPB_PatchInfo::setFullNotesShown (bool shown)
{
    // A note that fits has nothing more to show.
    if (! notesAreCut())
        return;

    fullNotes.setVisible (shown);
    // The label stops drawing its text beneath the overlay. The tags title and pills are hidden
    // because the overlay covers their area.
    notesValue.hideText = shown;
    notesValue.repaint();
    tagsTitle.setVisible (! shown);

    for (auto& pill : pills)
        pill.setVisible (! shown);
}

//==============================================================================
void KvJuce_UPB_PatchInfo::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (getLocalBounds().expanded (1));
}

void KvJuce_UPB_PatchInfo::resized()
{
    // Fractions of this component's size. In a 400 x 100 view, nameValue sits at (100, 20), 94 x
    // 25. The overlay spans from 10 % to 105 % of the height, over the tag row.
    const struct
    {
        juce::Component* child;
        float x, y, w, h;
    } places[] = {
        { &nameTitle, 0.25f, 0.0f, 0.235f, 0.2f },   { &nameValue, 0.25f, 0.2f, 0.235f, 0.25f },
        { &authorTitle, 0.25f, 0.5f, 0.235f, 0.2f }, { &authorValue, 0.25f, 0.7f, 0.235f, 0.25f },
        { &notesTitle, 0.5f, 0.0f, 0.4f, 0.2f },     { &notesValue, 0.5f, 0.2f, 0.5f, 0.25f },
        { &fullNotes, 0.5f, 0.1f, 0.5f, 0.95f },     { &tagsTitle, 0.5f, 0.5f, 0.4f, 0.2f },
    };

    for (const auto& p : places)
        p.child->setBoundsRelative (p.x, p.y, p.w, p.h);

    layoutPills();
}

void KvJuce_UPB_PatchInfo::layoutPills()
{
    const int w = getWidth(), h = getHeight();
    const int y = (int) (0.7f * (float) h), pillHeight = (int) (0.25f * (float) h);
    // The first pill starts at half the width and 70 % of the height, at its bare pill width; each
    // later pill gets 10 px more.
    pills[0].setBounds ((int) (0.5f * (float) w), y, pills[0].getPillWidth(), pillHeight);

    for (size_t i = 1; i < pills.size(); ++i)
    {
        const int left = pills[i - 1].getRight(), width = pills[i].getPillWidth();

        // The first pill that does not fit, and every one after it, goes out of sight.
        if (left + width + 10 > w)
            pills[i].setBoundsRelative (2.0f, 2.0f, 0.0f, 0.0f);
        else
            pills[i].setBounds (left, y, width + 10, pillHeight);
    }
}

void KvJuce_UPB_PatchInfo::handleAsyncUpdate()
{
    applyFonts();

    for (auto* c : getChildren())
        c->repaint();

    // Relayout runs last so the pills are measured with the new fonts.
    resized();
}
