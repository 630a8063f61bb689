#pragma once

#include "browser/gui/KvJuce_UPB_ListHeader.h"
#include "browser/gui/Lyrn2_BankBrowser_FilteredList.h"
#include "browser/gui/Lyrn2_BankBrowser_List.h"
#include "browser/gui/Lyrn2_BankFilterModel.h"
#include "gui_lib/UPB_StyleSheet.h"
#include "library/Lyrn2_BankManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KvJuce_UPB_AlertManager;

/** The panel in which the user picks the sample bank a layer plays; the
    instrument GUI opens it below a layer's bank selector and keeps its size.

    Three tag columns (Collection, Category, Tag) narrow the bank column,
    which a search box narrows further; the bank column's order is also the
    order the bank selectors' arrows step through. "Clear Loaded Bank" empties
    the layer. While banks load, an endless progress bar on a dark overlay
    covers the middle. The handle at a corner resizes the panel; its contents
    are laid out at the natural width and drawn scaled to the panel's width,
    so they fill it at any size. Message thread only. */
class Lyrn2_BankBrowser : public juce::Component,
                          public Lyrn2_BankManager::Listener,
                          public juce::TextEditor::Listener
{
public:
    /** Keeps the panel between its minimum size and the limit rectangle the
        instrument GUI sets, at the aspect ratio the GUI sets; tells its
        listeners when a resize by the handle ends. */
    class Constrainer : public juce::ComponentBoundsConstrainer,
                        public juce::ChangeBroadcaster
    {
    public:
        void setLimit (juce::Rectangle<int> newLimit) noexcept { limit = newLimit; }
        juce::Rectangle<int> getLimit() const noexcept         { return limit; }
        void setBrowser (Lyrn2_BankBrowser* owner) noexcept     { browser = owner; }

        void resizeEnd() override;
        void applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds) override;

        static constexpr int minimumWidth = 920;
        static constexpr int minimumHeight = 479;

    private:
        juce::Rectangle<int> limit;
        Lyrn2_BankBrowser* browser = nullptr;
    };

    /** The resize handle: vertical drags grow or shrink the panel, the
        constrainer's aspect ratio sets the width; for layer B the right edge
        stays under its selector. */
    class ResizableComponent : public juce::Component
    {
    public:
        ResizableComponent (Lyrn2_BankBrowser& owner, Constrainer& constrainer);

        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        juce::ImageComponent& getImage() noexcept { return image; }

    private:
        Lyrn2_BankBrowser& owner;
        Constrainer& constrainer;
        juce::Rectangle<int> startBounds;
        juce::ImageComponent image;
        bool dragging = false;
    };

    /** A column title on the style sheet's background. */
    class Header : public KvJuce_UPB_ListHeader
    {
    public:
        using KvJuce_UPB_ListHeader::KvJuce_UPB_ListHeader;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        UPB_StyleSheet styleSheet;
    };

    Lyrn2_BankBrowser (Lyrn2_BankManager& bankManager, juce::ValueTree& perInstanceSettings);
    ~Lyrn2_BankBrowser() override;

    /** The layer the panel serves: 0 (A) or 1 (B). Selects the layer's bank
        and gives every scroll bar thumb of the look-and-feel in force the
        layer's colour. */
    void setLayer (int layer);
    int getLayer() const noexcept { return layer; }

    Constrainer& getSizeConstrainer() noexcept { return constrainer; }

    /** The instrument GUI's alert manager, for the load-error alert. */
    void setAlertManager (KvJuce_UPB_AlertManager* manager) noexcept { alertManager = manager; }

    /** The tag columns and the bank list, whose row heights follow the
        browser font scale. */
    juce::Array<juce::ListBox*> getLists();

    /** Refills the tag columns from the bank library ("ALL" selected). */
    void initListComponents();

    //==============================================================================
    Lyrn2_BankBrowser_List& getTagList (int column) noexcept { return *tagLists[column]; }
    Lyrn2_BankBrowser_FilteredList& getBankList() noexcept   { return bankList; }
    Header& getHeader (int column) noexcept                  { return *headers[column]; }
    juce::TextEditor& getSearchBar() noexcept                { return bankHeader.searchBar; }
    juce::TextButton& getClearButton() noexcept              { return clearButton; }
    ResizableComponent& getResizeHandle() noexcept           { return resizeHandle; }
    juce::Component& getContent() noexcept                   { return content; }
    juce::Component& getOverlay() noexcept                   { return overlay; }
    juce::ProgressBar* getProgressBar() const noexcept       { return progressBar.get(); }
    juce::Rectangle<float> getButtonArea() const noexcept    { return buttonArea; }
    juce::Colour getHighlightColour() const noexcept         { return highlightColour; }
    const Lyrn2_BankFilterModel& getFilterModel() const noexcept { return filterModel; }

    static constexpr int naturalWidth = 1452;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor&) override;

    void bankLoadStarted (Lyrn2_BankManager*) override;
    void onLoadError (Lyrn2_BankManager*) override;
    void bankLibraryChanged() override;
    void bankLoadsFinished (Lyrn2_BankManager*) override;

private:
    /** A tag column's new selection: filter, refill the bank column and the columns to its right. */
    void tagSelectionChanged (int column, const juce::Array<juce::Identifier>& values);
    /** The bank column shows the model's banks under the search; the selectors step through them. */
    void showFilteredBanks();
    /** Lays the contents out at the natural width and the given height. */
    void layOutContent (int height);
    void placeProgressBar();

    /** Dims the panel below the progress bar. */
    class LoadOverlay : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    Lyrn2_BankManager& bankManager;
    juce::ValueTree perInstanceSettings;

    int layer = 0;
    bool firstLayout = true;
    Constrainer constrainer;
    ResizableComponent resizeHandle { *this, constrainer };
    juce::Component content;
    juce::TextButton clearButton { "Clear Loaded Bank" };
    juce::Rectangle<float> buttonArea;
    int margin = 5;
    juce::Colour highlightColour { 0xfffaebd7 };

    Header collectionHeader { "Collection" }, categoryHeader { "Category" }, tagHeader { "Tag" }, bankHeader { "Bank" };
    Lyrn2_BankBrowser_List collectionList { "collection" }, categoryList { "category" }, tagList { "timbres" };
    Lyrn2_BankBrowser_FilteredList bankList;
    std::array<Lyrn2_BankBrowser_List*, 3> tagLists { &collectionList, &categoryList, &tagList };
    std::array<Header*, 4> headers { &collectionHeader, &categoryHeader, &tagHeader, &bankHeader };
    Lyrn2_BankFilterModel filterModel;

    juce::String searchText;
    double progress = -1.0;
    std::unique_ptr<juce::ProgressBar> progressBar;
    LoadOverlay overlay;
    KvJuce_UPB_AlertManager* alertManager = nullptr;
    UPB_StyleSheet styleSheet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_BankBrowser)
};
