/*
 * Decides a quick save's outcome from its inputs alone. The checks run in a fixed order and the
 * first one that fires returns, so a missing file wins over a name mismatch, which wins over the
 * question. Each warning carries its alert's title, text and labels, and a plain save carries
 * none.
 */
#include "browser/KvJuce_UPB_QuickSaveCheck.h"

KvJuce_UPB_QuickSaveCheck::Outcome KvJuce_UPB_QuickSaveCheck::check (bool alertOpen, const juce::String& currentPath,
                                                                       const juce::String& currentName,
                                                                       const juce::String& panelName, bool askBeforeOverwriting)
{
    // The default Outcome has action ignore, so a press made while an alert is open does nothing.
    if (alertOpen)
        return {};

    const juce::StringArray okOnly { "OK", "", "" };

    // A path that is not absolute fails before the disk is touched.
    if (! juce::File::isAbsolutePath (currentPath) || ! juce::File (currentPath).existsAsFile())
        return { Action::warnFileNotFound, "WARNING", "'" + currentPath + "'\nFile not found", okOnly };

    if (currentName != panelName)
    {
        // An emptied name field would leave '' in the text, which reads like a typo.
        const auto shown = panelName.isEmpty() ? juce::String (" ") : panelName;
        return { Action::warnNameMismatch, "WARNING",
                 "Could not find file to overwrite.\nIf you want to create a new patch, press Save without the Ctrl key.\n"
                 "The current patch '" + currentName + ".xml' does not match '" + shown + "'",
                 okOnly };
    }

    // The three labels line up with the Answer indices 0, 1 and 2.
    if (askBeforeOverwriting)
        return { Action::askFirst, "WARNING",
                 "This action will overwrite the currently selected patch. Do you want to continue?\n"
                 "Select OK & Hide to not show this message again when this plugin is reopened.",
                 { "OK", "OK & Hide", "Cancel" } };

    return { Action::save, {}, {}, {} };
}
