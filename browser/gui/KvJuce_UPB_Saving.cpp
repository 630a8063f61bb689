/*
 * Builds the save panel: four tag pickers with add-tag fields, plus text fields for the name, the
 * author, the notes and four macro labels, all mirrored into the save-panel state tree. Text edits
 * write their property through the onTextChange lambdas. Picker selection changes arrive as
 * ValueTree property callbacks, and pickerRowChanged turns them into state. loadState and
 * fillFromPatch push a state tree or a library entry back into the widgets. The panel listens to
 * the metadata library, the patch manager, each picker's rows and the add-tag bars, and removes
 * every one of those listeners in the destructor. A custom traverser sets the tab order, and the
 * layout is proportional to the panel's size.
 */
#include "browser/gui/KvJuce_UPB_Saving.h"

#include "browser/BrowserKeys.h"
#include "browser/KvJuce_UPB_SavePanelState.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_List.h"
#include "gui_lib/EmbeddedImages.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

namespace
{
void setIconImages (juce::ImageButton& button, const juce::String& imageName, bool keyedOverlays)
{
    // The same image serves the normal, over and down states; only the overlay colours differ.
    const auto image = corvane::gui::EmbeddedImages::get (imageName);

    // The browser's look turns these key colours into its own.
    if (keyedOverlays)
        button.setImages (false, true, true, image, 1.0f, juce::Colour (0xffff0000), image, 1.0f, juce::Colour (0xff008000),
                          image, 1.0f, juce::Colour (0xff0000ff));
    else
        button.setImages (false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
}

/** r reduced by d on every side, never below zero. */
juce::Rectangle<int> reducedBy (juce::Rectangle<int> r, int d)
{
    // For example, (0, 0, 10, 6) reduced by 4 gives (4, 4, 2, 0): the width is 10 - 8 = 2, and the
    // height -2 is clamped to 0.
    return { r.getX() + d, r.getY() + d, juce::jmax (0, r.getWidth() - 2 * d), juce::jmax (0, r.getHeight() - 2 * d) };
}
} // namespace

//==============================================================================
KvJuce_UPB_Saving::KvJuce_UPB_Saving (juce::Array<juce::File>&, std::shared_ptr<juce::ValueTree>& guiProps,
                                      KvJuce_UniversalPatchManager& patches, KvJuce_UPB_AlertManager& alerts)
    : alertManager (alerts),
      patchManager (patches),
      metadataLibrary (&patches.getLibrary()),
      guiProperties (guiProps),
      collectionPicker ("Edit_Col_VT", &patches, metadataLibrary),
      categoryPicker ("Edit_Cat_VT", &patches, metadataLibrary),
      typesPicker ("Edit_Type_VT", &patches, metadataLibrary),
      timbresPicker ("Edit_Timbre_VT", &patches, metadataLibrary)
{
    for (auto* title : { "Collection", "Category", "Types", "Timbres" })
        pickerHeaders.add (new KvJuce_UPB_ListHeader (title));
    // Headers read "Macro 1" to "Macro 4".
    for (int i = 1; i <= 4; ++i)
        macroHeaders.add (new KvJuce_UPB_ListHeader ("Macro " + juce::String (i)));

    for (int k = 0; k < 4; ++k)
    {
        // Index k matches across pickers(), pickerHeaders and addNew, in the order collection,
        // category, types, timbres.
        addAndMakeVisible (pickers()[(size_t) k]);
        addAndMakeVisible (pickerHeaders[k]);
    }

    for (auto* header : { &metadataHeader, &nameHeader, &authorHeader, &notesHeader })
        addAndMakeVisible (header);
    for (auto* header : macroHeaders)
        addAndMakeVisible (header);

    // Collection and category hold one tag each; types and timbres can hold several.
    collectionPicker.setMultipleChoice (false);
    categoryPicker.setMultipleChoice (false);
    typesPicker.setMultipleChoice (true);
    timbresPicker.setMultipleChoice (true);
    collectionPicker.columnPosition = -1;
    timbresPicker.columnPosition = 1;

    const auto last = patchManager.getUPBProps()->getChildWithName ("LastDirectorySaved")["state"].toString();
    // A stored path that is not absolute, or no stored path, leaves saveLocation as a default
    // File.
    saveLocation = juce::File::isAbsolutePath (last) ? juce::File (last) : juce::File();

    const char* tagPlaceholders[] = { "Add Collection Tag", "Add Category Tag", "Add Type Tag", "Add Timbre Tag" };
    for (int k = 0; k < 4; ++k)
        initAddNewComp (addNew[k], *pickers()[(size_t) k], tagPlaceholders[k]);

    // Each field gets its own lambda, which restyles the field and writes its whole text under key
    // into whatever tree state holds at the time.
    const auto writeTo = [this] (TextBar& bar, const char* key)
    {
        return [this, &bar, key]
        {
            bar.refreshTextStyle();
            state.setProperty (key, bar.getText(), nullptr);
        };
    };

    initTextBar (nameField, "Add Patch Name", writeTo (nameField, "name"));
    initTextBar (authorField, "Add Author", writeTo (authorField, "author"));

    // The one-line fields centre their text in their height; the notes,
    // several lines, start at the top.
    nameField.setJustification (juce::Justification::centredLeft);
    authorField.setJustification (juce::Justification::centredLeft);
    initTextBar (notesField, "Add Notes", writeTo (notesField, "notes"));
    const char* macroKeys[] = { "macro_label1", "macro_label2", "macro_label3", "macro_label4" };
    for (int i = 0; i < 4; ++i)
        initTextBar (macroFields[i], "Add Macro", writeTo (macroFields[i], macroKeys[i]));

    authorAutoFill.menu.itemHeight = 30.0f;
    authorAutoFill.triangle.pointingDown = true;
    authorAutoFill.triangle.updateShape();
    authorAutoFill.triangle.onClick = [this] { showAuthorMenu(); };
    addAndMakeVisible (authorAutoFill.triangle);

    setIconImages (refreshButton, "refresh_icon.PNG", false);
    setIconImages (folderButton, "folder_icon.png", false);
    addAndMakeVisible (refreshButton);
    addAndMakeVisible (folderButton);
    addAndMakeVisible (whiteBorder);

    // The state child is created on first use. Loading runs before any listener is added, so the
    // selection changes it makes are not fed back through pickerRowChanged.
    loadState (guiProperties->getOrCreateChildWithName (KvJuce_UPB_SavePanelState::stateType, nullptr));

    metadataLibrary->addListener (this);
    patchManager.addListener (this);
    // Each picker's rows tree reports selection flags to valueTreePropertyChanged.
    for (auto* picker : pickers())
        picker->getRows().addListener (this);
    for (auto& component : addNew)
        component.bar.addListener (this);
}

KvJuce_UPB_Saving::~KvJuce_UPB_Saving()
{
    metadataLibrary->removeListener (this);
    patchManager.removeListener (this);
    for (auto* picker : pickers())
        picker->getRows().removeListener (this);
    for (auto& component : addNew)
        component.bar.removeListener (this);
}

void KvJuce_UPB_Saving::initTextBar (TextBar& bar, const juce::String& placeholder, std::function<void()> onChange)
{
    addAndMakeVisible (bar);
    // The look draws the focus outline of components of this name.
    bar.setName ("textbar");
    bar.setWantsKeyboardFocus (true);
    bar.setHasFocusOutline (true);
    bar.setPlaceholderText (placeholder);
    // The change handler runs on each edit of the bar's text.
    bar.onTextChange = std::move (onChange);
}

void KvJuce_UPB_Saving::initAddNewComp (AddNewComp& component, KvJuce_UPB_EditList& picker, const juce::String& placeholder)
{
    // Add-tag bars only restyle on change; they write nothing to the state.
    initTextBar (component.bar, placeholder, [&component] { component.bar.refreshTextStyle(); });
    component.bar.setJustification (juce::Justification::centredLeft);
    addAndMakeVisible (component.button);
    setIconImages (component.button, "plus_icon.PNG", true);
    // Capturing by reference works because both the component and the picker are members of this
    // panel.
    component.button.onClick = [this, &component, &picker] { addNewTag (component, picker); };
}

std::vector<TextBar*> KvJuce_UPB_Saving::allTextBars()
{
    // The order is name, author, notes, the four macro fields, then the four add-tag bars.
    std::vector<TextBar*> bars { &nameField, &authorField, &notesField };
    for (auto& field : macroFields)
        bars.push_back (&field);
    for (auto& component : addNew)
        bars.push_back (&component.bar);
    return bars;
}

//==============================================================================
void KvJuce_UPB_Saving::loadState (juce::ValueTree stateTree)
{
    // The pickers are refilled from the library before the new state is read, so indexOf can find
    // its tags.
    rebuildTagPickers();
    state = stateTree;

    for (auto* picker : pickers())
        picker->sortRows();

    selectPickerRows (false, "collection", collectionPicker);
    selectPickerRows (false, "category", categoryPicker);
    selectPickerRows (true, "types", typesPicker);
    selectPickerRows (true, "timbres", timbresPicker);
    refreshEditLists();

    // setText with notification fires onTextChange, which writes the same value back into state.
    nameField.setText (state[BrowserKeys::name].toString(), true);
    authorField.setText (state["author"].toString(), true);
    notesField.setText (state["notes"].toString(), true);
    for (int i = 0; i < 4; ++i)
        macroFields[i].setText (state["macro_label" + juce::String (i + 1)].toString(), true);
}

void KvJuce_UPB_Saving::selectPickerRows (bool several, const juce::String& property, KvJuce_UPB_EditList& picker)
{
    // Flushed so the rows match the model before indexOf is used.
    picker.flushPendingUpdate();
    picker.unselectAll();

    if (several)
    {
        bool any = false;

        // Reads property0 up to the highest index below maxTags. For example, types0 "Bass" with
        // the rest empty marks only Bass's row, and if no value is found, row 0 is marked.
        for (int i = 0; i < KvJuce_UPB_SavePanelState::maxTags; ++i)
        {
            const auto value = state[juce::Identifier (property + juce::String (i))].toString();

            if (const auto row = value.isNotEmpty() ? picker.getModel().indexOf (value) : -1; row >= 0)
            {
                picker.selectAndMark (row, false);
                any = true;
            }
        }

        if (! any)
            picker.selectAndMark (0, false);
    }
    else
    {
        const auto value = state[juce::Identifier (property)].toString();
        // An empty value or "Init" selects row 0; any other value selects the row indexOf finds
        // for it.
        picker.selectAndMark (value.isNotEmpty() && value != "Init" ? picker.getModel().indexOf (value) : 0, true);
    }

    // Scrolls so the last selected row is in view.
    const auto& selection = picker.getModel().getSelection();
    if (! selection.isEmpty())
        picker.scrollToEnsureRowIsOnscreen (selection.getLast());
}

void KvJuce_UPB_Saving::rebuildTagPickers()
{
    const auto& library = metadataLibrary->getLibraryTree();
    // The final argument is false for single-tag columns and true for multi-tag ones.
    collectionPicker.populateFromLibrary (library, "collection", false);
    categoryPicker.populateFromLibrary (library, "category", false);
    typesPicker.populateFromLibrary (library, "types", true);
    timbresPicker.populateFromLibrary (library, "timbres", true);

    for (auto* picker : pickers())
        picker->restoreSelection();
}

void KvJuce_UPB_Saving::clearTextFields()
{
    // Emptied with notification, so the matching state properties are emptied too.
    nameField.setText ({}, true);
    authorField.setText ({}, true);
    notesField.setText ({}, true);
    for (auto& field : macroFields)
        field.setText ({}, true);
}

void KvJuce_UPB_Saving::selectNoTags()
{
    for (auto* picker : pickers())
        picker->selectNoTag();
}

void KvJuce_UPB_Saving::refreshEditLists()
{
    for (auto* picker : pickers())
        picker->triggerAsyncUpdate();
}

void KvJuce_UPB_Saving::refreshTextBars()
{
    for (auto* bar : allTextBars())
        bar->refreshTextStyleAsync();
}

void KvJuce_UPB_Saving::setPopupItemHeight (float height)
{
    authorAutoFill.menu.itemHeight = height;
}

//==============================================================================
void KvJuce_UPB_Saving::pickerRowChanged (const juce::ValueTree& row)
{
    // The row's parent tree tells which picker it belongs to.
    const auto tree = row.getParent();
    const bool on = row[BrowserKeys::selected].toString().getIntValue() != 0;
    const bool noTag = row.getType().toString() == KvJuce_UPB_TagPickerModel::noTag;

    if (tree == collectionPicker.getRows())
    {
        // Only a row turning on writes. A chosen no-tag row stores "Init" as the collection, while
        // for the category (next branch) it stores an empty string.
        if (on)
            state.setProperty (BrowserKeys::collection, noTag ? juce::String ("Init") : row.getType().toString(), nullptr);
    }
    else if (tree == categoryPicker.getRows())
    {
        if (on)
            state.setProperty (BrowserKeys::category, noTag ? juce::String() : row.getType().toString(), nullptr);
    }
    else if (tree == typesPicker.getRows() || tree == timbresPicker.getRows())
    {
        // Every selected row in the tree is gathered, unless the changed row is the no-tag row, in
        // which case the tag list is written empty.
        juce::StringArray chosen;

        if (! noTag)
            for (const auto& child : tree)
                if ((bool) child[BrowserKeys::selected])
                    chosen.add (child.getType().toString());

        KvJuce_UPB_SavePanelState::setTags (state, tree == typesPicker.getRows() ? "types" : "timbres", chosen);
    }
}

void KvJuce_UPB_Saving::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only rows inside a picker tree have a parent, which filters out changes on the rows tree
    // itself.
    if (property == BrowserKeys::selected && tree.getParent().isValid())
        pickerRowChanged (tree);
}

void KvJuce_UPB_Saving::fillFromPatch (const juce::ValueTree& entry)
{
    // The panel is emptied first; an "Init" entry leaves it that way.
    for (auto* picker : pickers())
        picker->unselectAll();

    clearTextFields();

    if (entry[BrowserKeys::name].toString() == "Init")
        return;

    nameField.setText (entry[BrowserKeys::name].toString(), true);
    authorField.setText (entry["author"].toString(), true);
    notesField.setText (entry["notes"].toString(), true);
    for (int i = 0; i < 4; ++i)
        macroFields[i].setText (entry["macro_label" + juce::String (i + 1)].toString(), true);

    // Copied straight into state, where the onTextChange writes already put the same name and the
    // other text values.
    for (auto* key : { "name", "path", "author", "collection", "category", "favourite" })
        state.setProperty (key, entry[key], nullptr);

    // Every tag slot up to maxTags is overwritten, so tags left over from the previous patch are
    // cleared.
    for (int i = 0; i < KvJuce_UPB_SavePanelState::maxTags; ++i)
        for (auto* key : { "types", "timbres" })
        {
            const juce::Identifier slot (key + juce::String (i));
            state.setProperty (slot, entry[slot].toString(), nullptr);
        }

    for (int i = 1; i <= 4; ++i)
        state.setProperty ("macro_label" + juce::String (i), entry["macro_label" + juce::String (i)].toString(), nullptr);

    // Shown as chosen; the state already holds them, so no flag is written.
    const auto show = [] (KvJuce_UPB_EditList& picker, const juce::String& value)
    {
        if (value.isNotEmpty())
            if (const auto row = picker.getModel().indexOf (value); row >= 0)
                picker.selectQuietly (row);
    };

    show (collectionPicker, state[BrowserKeys::collection].toString());
    show (categoryPicker, state[BrowserKeys::category].toString());

    // Reads types0, types1 and so on, for as many indices as the picker has rows; missing
    // properties are empty and skipped.
    for (auto* picker : { &typesPicker, &timbresPicker })
        for (int j = 0; j < picker->getNumRows(); ++j)
            show (*picker, state[juce::Identifier ((picker == &typesPicker ? "types" : "timbres") + juce::String (j))].toString());
}

void KvJuce_UPB_Saving::patchSelected (juce::ValueTree& entry)
{
    // Only a selection turning on fills the panel.
    if ((bool) entry[BrowserKeys::selected])
        fillFromPatch (entry);
}

void KvJuce_UPB_Saving::patchesDeleted (juce::ValueTree&)
{
    // Deleted patches may take tags with them, so the pickers are rebuilt and the fields emptied.
    rebuildTagPickers();
    clearTextFields();
}

//==============================================================================
void KvJuce_UPB_Saving::addNewTag (AddNewComp& component, KvJuce_UPB_EditList& picker)
{
    // Kept as typed (spaces and all), but never empty and never holding the
    // separator the patch files use between tags.
    const auto text = component.bar.getText();

    // isValidTagName enforces the rule stated above.
    if (! KvJuce_UPB_List::isValidTagName (text))
    {
        alertManager.createAndShowAlert (nullptr, "WARNING", "Invalid text, please use valid characters.", "OK", "", "", false, false);
        return;
    }

    // A tag that already exists is not added again, but focus still returns to the bar.
    if (picker.getModel().indexOf (text) < 0)
    {
        // The new row's type is the tag text.
        picker.getRows().appendChild (juce::ValueTree (juce::Identifier (text)), nullptr);
        picker.sortRows();
        picker.flushPendingUpdate();
        // Sorted and flushed first, so indexOf gives the new row's final position.
        picker.selectAndMark (picker.getModel().indexOf (text), false);
        component.bar.setText ({}, true);
    }

    // Focus is taken only while the bar is on screen.
    if (component.bar.isShowing())
        component.bar.grabKeyboardFocus();
}

void KvJuce_UPB_Saving::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Pressing Return in an add-tag bar acts like its plus button.
    for (auto& component : addNew)
        if (&component.bar == &editor)
            component.button.triggerClick();
}

juce::StringArray KvJuce_UPB_Saving::collectAuthors() const
{
    const auto& directories = patchManager.getDirectoryList();
    // The first directory in the list is treated as the factory folder; with no directories there
    // is none.
    const auto factory = directories.isEmpty() ? juce::File() : directories.getReference (0);
    juce::StringArray authors;

    for (const auto& entry : metadataLibrary->getLibraryTree())
    {
        const auto path = entry[BrowserKeys::path].toString();
        const bool isFactory = factory != juce::File() && juce::File::isAbsolutePath (path) && juce::File (path).isAChildOf (factory);

        // Entries under the factory folder are skipped unless their collection is "User"; entries
        // elsewhere are always read.
        if (entry[BrowserKeys::collection].toString() != "User" && isFactory)
            continue;

        // Each author is kept once, in the order first found.
        if (const auto author = entry["author"].toString(); author.isNotEmpty())
            authors.addIfNotAlreadyThere (author);
    }

    return authors;
}

void KvJuce_UPB_Saving::showAuthorMenu()
{
    auto& fill = authorAutoFill;
    // Both lists are rebuilt on every opening from the current library.
    fill.values.clear();
    fill.menu.clear();

    for (const auto& author : collectAuthors())
        fill.values.push_back (author);

    for (size_t i = 0; i < fill.values.size(); ++i)
        fill.menu.addItem ((int) i + 1, fill.values[i], true, false);

    juce::Component::SafePointer<KvJuce_UPB_Saving> self (this);
    fill.menu.show ([self] (int result)
    {
        // The panel may be gone when the menu returns, hence the weak pointer.
        if (self == nullptr || result <= 0 || (size_t) result > self->authorAutoFill.values.size())
            return;

        if (const auto& value = self->authorAutoFill.values[(size_t) result - 1]; value.isNotEmpty())
            self->authorField.setText (value, true);
    }, this);
}

//==============================================================================
void KvJuce_UPB_Saving::chooseDirectory()
{
    folderChooser.chooseDirectory (chooserTitle, [this] (const juce::File& folder)
    {
        // Cancelled, or a drive root: nothing changes. (JUCE names a Windows
        // root "C:", with no separator: a root is its own parent everywhere.)
        if (folder.getFullPathName().isEmpty() || folder.getParentDirectory() == folder)
            return;

        saveLocation = folder;
        // The path is stored under "LastDirectorySaved", which the constructor reads back.
        patchManager.getUPBProps()->getOrCreateChildWithName ("LastDirectorySaved", nullptr)
            .setProperty ("state", folder.getFullPathName(), nullptr);

        if (onDirectoryChosen != nullptr)
            onDirectoryChosen (folder.getFullPathName());
    });
}

void KvJuce_UPB_Saving::showInvalidLocationWarning()
{
    alertManager.createAndShowAlert (nullptr, "WARNING", "Invalid save location!", "OK", "", "", false, false);
}

//==============================================================================
std::vector<juce::Component*> KvJuce_UPB_Saving::getFocusOrder()
{
    std::vector<juce::Component*> order;

    // Each tag bar is followed by its plus button, at indices 0 to 7; the name, author and notes
    // fields come next at 8 to 10, then the macros at 11 to 14.
    for (auto& component : addNew)
    {
        order.push_back (&component.bar);
        order.push_back (&component.button);
    }

    for (auto* field : { &nameField, &authorField, &notesField })
        order.push_back (field);
    for (auto& field : macroFields)
        order.push_back (&field);

    return order;
}

std::unique_ptr<juce::ComponentTraverser> KvJuce_UPB_Saving::createKeyboardFocusTraverser()
{
    return std::make_unique<Kv_FocusTraverser> (getFocusOrder());
}

KvJuce_UPB_Saving::Kv_FocusTraverser::Kv_FocusTraverser (std::vector<juce::Component*> entries)
    : order (std::move (entries))
{
}

juce::Component* KvJuce_UPB_Saving::Kv_FocusTraverser::getDefaultComponent (juce::Component*)
{
    // Traversal starts from whatever already has focus.
    return juce::Component::getCurrentlyFocusedComponent();
}

juce::Component* KvJuce_UPB_Saving::Kv_FocusTraverser::getNextComponent (juce::Component* current)
{
    return step (current, true);
}

juce::Component* KvJuce_UPB_Saving::Kv_FocusTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, false);
}

juce::Component* KvJuce_UPB_Saving::Kv_FocusTraverser::step (juce::Component* current, bool forwards) const
{
    const auto found = std::find (order.begin(), order.end(), current);
    // A component not in the order gets -1, so moving forwards goes to index 0.
    const int index = found == order.end() ? -1 : (int) std::distance (order.begin(), found);
    // A tag field's plus button is passed over on the way forwards.
    const int distance = index >= 0 && index < 7 && dynamic_cast<TextBar*> (current) != nullptr ? 2 : 1;
    // For example, from the tag bar at index 4, forwards gives 6 and backwards gives 2, passing
    // each plus button.
    const int next = index + (forwards ? distance : -distance);

    // A step past either end keeps focus where it is.
    return juce::isPositiveAndBelow (next, (int) order.size()) ? order[(size_t) next] : current;
}

//==============================================================================
void KvJuce_UPB_Saving::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // Each channel is scaled to 80%; for example, 200 becomes 160.
    const auto dim = [] (juce::uint8 c) { return (juce::uint8) ((float) c * 0.8f); };

    g.setColour (background);
    // Expanded by one pixel so no edge is left unpainted.
    g.fillRect (getLocalBounds().expanded (1));
    g.setColour (juce::Colour (dim (background.getRed()), dim (background.getGreen()), dim (background.getBlue()), background.getAlpha()));
    // The darker areas are the add-tag strip under the pickers, from 89% of the height down, and
    // the whole metadata column, from 74% of the width across.
    g.fillRect (juce::Rectangle<float> (0.0f, 0.89f * h, 0.74f * w, 0.11f * h));
    g.fillRect (juce::Rectangle<float> (0.74f * w, 0.0f, 0.26f * w, h));
}

void KvJuce_UPB_Saving::WhiteBorder::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffffffff));
    // A 2-pixel line drawn 2 pixels in from the right edge.
    g.drawLine ((float) getWidth() - 2.0f, 0.0f, (float) getWidth() - 2.0f, (float) getHeight(), 2.0f);
}

void KvJuce_UPB_Saving::resized()
{
    const int W = getWidth(), H = getHeight();
    const auto of = [] (float factor, int size) { return (int) (factor * (float) size); };
    const int r = of (0.1f, H);
    // Each picker column is 18.5% of the width; for example, W = 1000 gives c = 185 and M = 260.
    const int c = (int) ((float) W * 0.2f * 0.925f);
    const int M = W - 4 * c;
    // The picker lists fill 80% of the height, between a header row of 10% and the add-tag row.
    const int L = (int) ((float) H - 0.2f * (float) H);
    // The inset follows the fields' size before this layout (none at first).
    const int d = (int) (0.05f * (float) nameField.getHeight());

    int headerX = 0;
    for (int k = 0; k < 4; ++k)
    {
        pickerHeaders[k]->setBounds (headerX, 0, c, r);
        headerX = pickerHeaders[k]->getRight();
        pickers()[(size_t) k]->setBounds (k * c, r, c, L);
        addNew[k].bar.setBounds (reducedBy ({ k * c, of (0.9f, H), c, r }, d));
        // The plus button sits 80% of the way across its column; for k = 1 and c = 185, that is x
        // = 333.
        addNew[k].button.setBounds ((int) ((float) c * ((float) k + 0.8f)), of (0.925f, H), of (0.04f, W), of (0.05f, H));
    }

    metadataHeader.setBounds (4 * c, 0, M, r);
    nameHeader.setBounds (4 * c, of (0.1f, H), M, of (0.1f, H));
    nameField.setBounds (reducedBy ({ 4 * c, of (0.2f, H), M, of (0.1f, H) }, d));
    authorHeader.setBounds (4 * c, of (0.3f, H), M, of (0.1f, H));
    authorField.setBounds (reducedBy ({ 4 * c, of (0.4f, H), M, of (0.1f, H) }, d));
    // The author menu triangle sits at 92.5% across the metadata column, on the author header row.
    authorAutoFill.triangle.setBounds ((int) (0.925f * (float) M + (float) (4 * c)), of (0.3f, H), of (0.05f, M), of (0.05f, H));
    notesHeader.setBounds (4 * c, of (0.5f, H), M, of (0.1f, H));
    notesField.setBounds (reducedBy ({ 4 * c, of (0.6f, H), M, of (0.3f, H) }, d));
    folderButton.setBoundsRelative (0.00925f, 0.025f, 0.05f, 0.05f);
    refreshButton.setBoundsRelative (0.124875f, 0.025f, 0.05f, 0.05f);
    // The border spans the fourth picker column from r down for L + H/10 = 0.9H, reaching the
    // bottom; its line therefore divides the pickers from the metadata column.
    whiteBorder.setBounds (3 * c, r, c, L + H / 10);
}

void KvJuce_UPB_Saving::lookAndFeelChanged()
{
    // Fonts change only under the browser's own look and feel.
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
    {
        const auto font = lf->getStyleSheet().getDefaultFont();

        for (auto* bar : allTextBars())
        {
            bar->setFont (font);
            // setFont alone affects only later text, so the text already present is re-fonted as
            // well.
            bar->applyFontToAllText (font);
        }
    }
}
