#pragma once

#include <juce_core/juce_core.h>

/** What a quick save does, decided before anything is shown or written, in
    this order: an open alert or notification ignores the press; a current
    patch without a file gets the file-not-found warning; a name in the save
    panel other than the current patch's gets the mismatch warning; with
    "QsConfimationState" on the user is asked; otherwise it saves. */
class KvJuce_UPB_QuickSaveCheck
{
public:
    enum class Action
    {
        ignore,
        warnFileNotFound,
        warnNameMismatch,
        askFirst,
        save
    };

    struct Outcome
    {
        Action action = Action::ignore;
        /** The alert to show for the warnings and the question. */
        juce::String title, message;
        juce::StringArray buttons;
    };

    static Outcome check (bool alertOpen, const juce::String& currentPath, const juce::String& currentName,
                          const juce::String& panelName, bool askBeforeOverwriting);

    /** The question's answers by button index. */
    enum Answer
    {
        okButton = 0,
        okAndHideButton = 1,
        cancelButton = 2
    };

    static constexpr const char* confirmationKey = "QsConfimationState";
};
