#pragma once

#include "browser/gui/KvJuce_UPB_PatchList.h"
#include "browser/gui/PatchListboxRowComponent.h"
#include "library/Lyrn2_BankManager.h"

/** The bank browser's bank column: copies of the banks the tag columns and
    the search let through, in display-name order, with A and B marks on the
    banks the two layers play. A click, Return or the popup ("Load to A",
    "Load to B", "Load to both") loads the current row's bank; with no current
    row (an empty column, or the selection moved past an end) nothing is
    loaded, so a layer is never emptied by accident. A bank that cannot be
    selected makes the manager report a load error, and the selection stays.

    Message thread, except layerBankLoaded, which the pool thread calls and
    which only triggers the asynchronous update. */
class Lyrn2_BankBrowser_FilteredList : public KvJuce_UPB_PatchList,
                                       public Lyrn2_BankManager::Listener,
                                       public juce::ComponentListener
{
public:
    Lyrn2_BankBrowser_FilteredList (const juce::String& name, Lyrn2_BankManager& bankManager);
    ~Lyrn2_BankBrowser_FilteredList() override;

    /** Shows copies of the tree's banks, sorted, the first one selected and current. */
    void setBankTree (const juce::ValueTree& banks);
    /** Loads the current row's bank into the layer (0 A, 1 B); nothing without a current row. */
    void loadCurrentBank (int layer);
    /** Loads the row's bank into the layer; nothing for an invalid row. */
    void loadBank (const juce::ValueTree& row, int layer);
    /** Whether the library's bank with the row's "path" is the layer's. */
    bool isBankOnLayer (const juce::ValueTree& row, int layer) const;
    /** Selects the first row whose bank the layer plays; keeps the selection
        when that bank is filtered out, and selects nothing when the layer
        plays no bank. */
    void selectLoadedBank();
    /** Whether the library has a bank on the layer. */
    bool layerHasBank (int layer) const;
    /** No row selected or current: the list shows that its layer plays nothing. */
    void showNoBankLoaded();

    /** The row's "display-name". */
    juce::String getDisplayName (int row) const;

    /** A and B marks in place of the heart. */
    class RowComponent : public PatchListboxRowComponent
    {
    public:
        RowComponent (Lyrn2_BankBrowser_FilteredList& owner, int row);

        void updateRow (int newRow) override;
        void resized() override;

        juce::ImageButton& getMark (int layer) noexcept { return layer == 0 ? markA : markB; }

    private:
        void setMarkImages (juce::Colour overlay);
        void placeMarks();

        Lyrn2_BankBrowser_FilteredList& bankList;
        juce::ImageButton markA, markB;
        bool marksColoured = false;
    };

    //==============================================================================
    void onRowSelected (int row) override;
    void sortRows (int type) override;
    void initListPopup() override;

    bool keyPressed (const juce::KeyPress&) override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRow) override;

    void layerBankLoaded (Lyrn2_BankManager*, int layer) override;
    void bankLoadsFinished (Lyrn2_BankManager*) override;
    void componentVisibilityChanged (juce::Component&) override;

    /** The layer the browser serves: 0 A, 1 B. */
    int layer = 0;

protected:
    std::unique_ptr<PatchListboxRowComponent> createRowComponent (int row) override;

private:
    Lyrn2_BankManager& bankManager;

    static constexpr int loadAItemId = 1, loadBItemId = 2, loadBothItemId = 3;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_BankBrowser_FilteredList)
};
