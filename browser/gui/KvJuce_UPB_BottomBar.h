#pragma once

#include "browser/gui/AltButton.h"
#include "browser/gui/MidiNoteSlider.h"

/** The strip of buttons under the patch browser, in one of three sets: browse
    (the library view), save (the save panel) or directories (only "Close").
    The bar builds, lays out and shows the buttons; the browser shell and the
    header install what they do. "Close" is always shown. Without the
    program-change view (VST3) "Prog Change" exists but is never shown.
    Message thread only. */
class KvJuce_UPB_BottomBar : public juce::Component
{
public:
    explicit KvJuce_UPB_BottomBar (bool withProgramChange = true);

    virtual void showBrowseButtons();
    virtual void showSaveButtons();
    virtual void showDirectoryButtons();

    void paint (juce::Graphics&) override;
    void resized() override;

    bool hasProgramChangeButton() const noexcept { return withProgChange; }

    juce::TextButton prevButton { "Prev" }, nextButton { "Next" }, initPatchButton { "Init Patch" },
                     closeButton { "Close" }, randomButton { "Random" }, auditionButton { "Audition" };
    MidiNoteSlider noteSlider;
    juce::TextButton progChangeButton;
    AltButton saveButton;
    juce::TextButton clearBoxesButton { "Clear Boxes" };

private:
    void showSet (bool browse, bool save);

    const bool withProgChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_BottomBar)
};
