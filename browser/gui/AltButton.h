#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The browser's Save button: it reads "Quick Save" while the mouse moves
    over it with Ctrl held, and "Save" otherwise. The click handler reads
    isQuickSave at click time. Pressing or releasing Ctrl without moving the
    mouse changes nothing until the next move. Message thread only. */
class AltButton : public juce::TextButton
{
public:
    AltButton();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    bool isQuickSave = false;

    static constexpr const char* saveText = "Save";
    static constexpr const char* quickSaveText = "Quick Save";
};
