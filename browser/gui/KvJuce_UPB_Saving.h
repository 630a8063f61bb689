#pragma once

#include "browser/gui/BrowserPopupMenu.h"
#include "browser/gui/KvJuce_UPB_EditList.h"
#include "browser/gui/KvJuce_UPB_ListHeader.h"
#include "browser/gui/NativeBrowserFileChooser.h"
#include "browser/gui/TextBar.h"
#include "gui_lib/TriangleButton.h"
#include "library/KvJuce_UniversalPatchManager.h"

#include <functional>
#include <memory>
#include <vector>

class KvJuce_UPB_AlertManager;

/** The save panel: the metadata the next Save As writes, kept in "IVT_State"
    of the browser's GUI properties so that it outlives hiding the panel, and
    the folder it writes into. Four tag pickers (one collection, one category,
    up to ten types and ten timbres) with a field each to add a new tag; name,
    author (with the library's authors offered), notes and four macro labels.
    Selecting a library entry copies its metadata in. The panel writes no
    file: the browser's save reads the state and the save location.
    Message thread only. */
class KvJuce_UPB_Saving : public juce::Component,
                          public juce::ValueTree::Listener,
                          public KvJuce_UniversalPatchManager::Listener,
                          public juce::TextEditor::Listener,
                          public KvJuce_UPB_MDL_Manager::Listener
{
public:
    /** The folder list is accepted for the browser's sake and not used. */
    KvJuce_UPB_Saving (juce::Array<juce::File>& directories, std::shared_ptr<juce::ValueTree>& guiProperties,
                       KvJuce_UniversalPatchManager& patchManager, KvJuce_UPB_AlertManager& alertManager);
    ~KvJuce_UPB_Saving() override;

    /** A field to type a new tag into and its plus button. */
    struct AddNewComp
    {
        TextBar bar;
        juce::ImageButton button;
    };

    /** The triangle that offers values for a field, and its menu. */
    struct AutoFillComponent
    {
        TriangleButton triangle;
        std::vector<juce::String> values;
        BrowserPopupMenu menu;
    };

    /** The line along the right edge of the Timbres picker; takes no clicks. */
    class WhiteBorder : public juce::Component
    {
    public:
        WhiteBorder() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    };

    /** Tab and Shift+Tab over the panel's fields in a fixed order; Tab from a
        tag field skips its plus button. */
    class Kv_FocusTraverser : public juce::ComponentTraverser
    {
    public:
        explicit Kv_FocusTraverser (std::vector<juce::Component*> order);

        juce::Component* getDefaultComponent (juce::Component*) override;
        juce::Component* getNextComponent (juce::Component*) override;
        juce::Component* getPreviousComponent (juce::Component*) override;
        std::vector<juce::Component*> getAllComponents (juce::Component*) override { return order; }

    private:
        juce::Component* step (juce::Component* current, bool forwards) const;

        std::vector<juce::Component*> order;
    };

    //==============================================================================
    /** The folder chooser; a chosen folder becomes the save location and is
        stored as "LastDirectorySaved". */
    void chooseDirectory();
    void showInvalidLocationWarning();
    /** Empties the seven metadata fields (and so their state properties). */
    void clearTextFields();
    /** Every tag picker back on "NO TAG". */
    void selectNoTags();
    /** Asynchronous re-layout of the pickers and the fields after a font change. */
    void refreshEditLists();
    void refreshTextBars();
    /** Refills the pickers from the library, keeping their selections. */
    void rebuildTagPickers();
    void loadState (juce::ValueTree stateTree);
    /** The item height of the panel's auto-fill menu. */
    void setPopupItemHeight (float height);
    /** The input starts from the library entry (only emptied for "Init"). */
    void fillFromPatch (const juce::ValueTree& entry);
    /** Adds the field's text as a tag of the picker and selects it. */
    void addNewTag (AddNewComp& component, KvJuce_UPB_EditList& picker);
    /** The authors the author menu offers: each once, in library order,
        leaving out factory patches outside the "User" collection. */
    juce::StringArray collectAuthors() const;
    void showAuthorMenu();
    /** The fifteen entries Tab walks, in order. */
    std::vector<juce::Component*> getFocusOrder();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void patchSelected (juce::ValueTree& entry) override;
    void patchesDeleted (juce::ValueTree&) override;

    /** A picker row's "selected" flag changed: the state follows. */
    void pickerRowChanged (const juce::ValueTree& row);

    //==============================================================================
    std::function<void (juce::String)> onDirectoryChosen;
    KvJuce_UPB_AlertManager& alertManager;
    KvJuce_UniversalPatchManager& patchManager;
    KvJuce_UPB_MDL_Manager* metadataLibrary;
    std::shared_ptr<juce::ValueTree>& guiProperties;
    juce::ValueTree state;

    KvJuce_UPB_EditList collectionPicker, categoryPicker, typesPicker, timbresPicker;
    juce::OwnedArray<KvJuce_UPB_ListHeader> pickerHeaders;
    KvJuce_UPB_ListHeader metadataHeader { "Metadata" }, nameHeader { "Name" }, authorHeader { "Author" }, notesHeader { "Notes" };
    juce::OwnedArray<KvJuce_UPB_ListHeader> macroHeaders;
    TextBar nameField, authorField, notesField;
    TextBar macroFields[4];
    AutoFillComponent authorAutoFill;
    AddNewComp addNew[4];
    juce::File saveLocation;
    NativeBrowserFileChooser folderChooser;
    juce::ImageButton refreshButton, folderButton;
    WhiteBorder whiteBorder;

    static constexpr const char* chooserTitle = "Select a directory to save your patch...";

private:
    std::array<KvJuce_UPB_EditList*, 4> pickers() { return { &collectionPicker, &categoryPicker, &typesPicker, &timbresPicker }; }
    std::vector<TextBar*> allTextBars();
    void initTextBar (TextBar& bar, const juce::String& placeholder, std::function<void()> onChange);
    void initAddNewComp (AddNewComp& component, KvJuce_UPB_EditList& picker, const juce::String& placeholder);
    void selectPickerRows (bool several, const juce::String& property, KvJuce_UPB_EditList& picker);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_Saving)
};
