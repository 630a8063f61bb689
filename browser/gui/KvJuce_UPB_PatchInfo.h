#pragma once

#include "browser/gui/InfoLabel.h"
#include "browser/gui/UnderlinedLabel.h"
#include "library/KvJuce_UPB_MDL_Manager.h"

#include <array>

/** The browser's read-out of the selected library entry: name, author, notes
    (cut to one line; hovering a cut note shows all of it over the tags) and
    up to 20 tag pills (category, types, timbres). It follows the metadata
    library's selection and is emptied when the patch it shows is deleted.
    Message thread only. */
class KvJuce_UPB_PatchInfo : public juce::Component,
                             public juce::AsyncUpdater,
                             public KvJuce_UPB_MDL_Manager::Listener
{
public:
    explicit KvJuce_UPB_PatchInfo (KvJuce_UPB_MDL_Manager* library);
    ~KvJuce_UPB_PatchInfo() override;

    void showPatch (const juce::ValueTree& entry);
    void clearInfo();
    /** Commas removed and trimmed; the first 20 become the pills' texts. */
    void setTagPills (const juce::StringArray& tags);
    void showFullNotes();
    void hideFullNotes();

    /** The pills' texts in order, empty ones included. */
    juce::StringArray getPillTexts() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;

    void patchSelected (juce::ValueTree& entry) override;
    void patchesDeleted (juce::ValueTree&) override;

    static constexpr int numPills = 20;

    UnderlinedLabel nameTitle, authorTitle, notesTitle, tagsTitle;
    InfoLabel nameValue, authorValue, notesValue, fullNotes;
    std::array<InfoLabel, numPills> pills;

protected:
    /** Gives a title and its value their fonts and adds both. */
    void addPair (juce::Label& title, const juce::String& text, InfoLabel& value);
    /** Re-applies the fonts at the browser font scale. */
    virtual void applyFonts();
    void layoutPills();

private:
    bool notesAreCut() const;
    void setFullNotesShown (bool shown);

    KvJuce_UPB_MDL_Manager* library;
    juce::String shownName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_PatchInfo)
};
