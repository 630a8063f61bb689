#pragma once

#include "library/Lyrn2_BankManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KvJuce_UPB_AlertManager;

/** The panel in which the user picks the sample bank a layer plays; the
    instrument GUI opens it below a layer's bank selector and keeps its size.

    Stand-in: it carries the operations and the size constrainer the
    instrument GUI uses, and its four (empty) lists; the bank browser issue
    replaces it in place (see the notes on stand-ins). */
class Lyrn2_BankBrowser : public juce::Component,
                          public Lyrn2_BankManager::Listener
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

        void resizeEnd() override;
        void applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds) override;

        static constexpr int minimumWidth = 920;
        static constexpr int minimumHeight = 479;

    private:
        juce::Rectangle<int> limit;
    };

    Lyrn2_BankBrowser (Lyrn2_BankManager& bankManager, juce::ValueTree& perInstanceSettings);
    ~Lyrn2_BankBrowser() override;

    /** The layer the panel serves: 0 (A) or 1 (B). */
    void setLayer (int layer);
    int getLayer() const noexcept { return layer; }

    Constrainer& getSizeConstrainer() noexcept { return constrainer; }

    /** The instrument GUI's alert manager, for the load-error alert. */
    void setAlertManager (KvJuce_UPB_AlertManager* manager) noexcept { alertManager = manager; }

    /** The tag columns and the bank list, whose row heights follow the
        browser font scale. */
    juce::Array<juce::ListBox*> getLists();

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    Lyrn2_BankManager& bankManager;
    juce::ValueTree perInstanceSettings;
    int layer = 0;
    Constrainer constrainer;
    juce::Colour highlightColour { 0xfffaebd7 };
    KvJuce_UPB_AlertManager* alertManager = nullptr;
    juce::ListBox collectionList { "collection" }, categoryList { "category" }, tagList { "timbres" }, bankList { "bank" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_BankBrowser)
};
