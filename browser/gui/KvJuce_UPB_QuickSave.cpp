#include "browser/gui/KvJuce_UPB_QuickSave.h"

#include "browser/BrowserKeys.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "library/KvJuce_UniversalPatchManager.h"

using Check = KvJuce_UPB_QuickSaveCheck;

KvJuce_UPB_QuickSave::KvJuce_UPB_QuickSave (KvJuce_UniversalPatchManager& patches, KvJuce_UPB_AlertManager& alerts)
    : patchManager (patches), alertManager (alerts)
{
}

KvJuce_UPB_QuickSave::~KvJuce_UPB_QuickSave() = default;

juce::ValueTree KvJuce_UPB_QuickSave::confirmationState()
{
    return patchManager.getUPBProps()->getChildWithName (Check::confirmationKey);
}

Check::Outcome KvJuce_UPB_QuickSave::check (const juce::ValueTree& saveInput, bool alertOpen, bool ask)
{
    return Check::check (alertOpen, patchManager.getCurrentPatchPath(), patchManager.getCurrentPatchName(),
                         saveInput[BrowserKeys::name].toString(), ask);
}

void KvJuce_UPB_QuickSave::quickSave (const juce::ValueTree& saveInput)
{
    const auto ask = confirmationState().getProperty ("state", true);
    act (check (saveInput, ! alertManager.getPanels().empty(), (bool) ask), saveInput);
}

void KvJuce_UPB_QuickSave::act (const Check::Outcome& outcome, const juce::ValueTree& saveInput)
{
    switch (outcome.action)
    {
        case Check::Action::ignore:
            return;

        case Check::Action::save:
            // A failed save has been reported on the error channel already.
            if (save != nullptr)
                save (juce::File (patchManager.getCurrentPatchPath()).getParentDirectory().getFullPathName());
            return;

        case Check::Action::warnFileNotFound:
        case Check::Action::warnNameMismatch:
        case Check::Action::askFirst:
            break;
    }

    std::function<void (int)> callback;

    if (outcome.action == Check::Action::askFirst)
    {
        callback = [self = juce::WeakReference<KvJuce_UPB_QuickSave> (this), saveInput] (int button)
        {
            if (auto* quickSaver = self.get())
                quickSaver->answered (button, saveInput);
        };
    }

    const auto& b = outcome.buttons;
    alertManager.createAndShowAlert (callback, outcome.title, outcome.message, b[0], b[1], b[2], false, false);
}

void KvJuce_UPB_QuickSave::answered (int button, const juce::ValueTree& saveInput)
{
    if (button != Check::okButton && button != Check::okAndHideButton)
        return;

    if (button == Check::okAndHideButton)
        confirmationState().setProperty ("state", false, nullptr);

    // Checked again without asking: the patch or the panel's name may have
    // changed while the question was open.
    act (check (saveInput, false, false), saveInput);
}

bool KvJuce_UPB_QuickSave::setFavourite (bool favourite, const juce::ValueTree& entry)
{
    const auto name = patchManager.setPatchFavourite (entry, favourite);

    if (name.isEmpty())
        return false;

    if (onFavouriteWritten != nullptr)
        onFavouriteWritten (name, favourite);

    return true;
}
