/*
 * Runs the quick-save check on the current patch, then does nothing, saves at once, or shows the
 * check's alert. For the confirmation question, the patch and its target file are taken before the
 * alert opens and held in the callback. A later answer therefore writes exactly those, through the
 * save callback. Favourite changes go through the patch manager and are reported to
 * onFavouriteWritten when a name comes back.
 */
#include "browser/gui/KvJuce_UPB_QuickSave.h"

#include "browser/BrowserKeys.h"
#include "browser/KvJuce_UPB_SavePanelState.h"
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
    // May be an invalid tree when the child is missing.
    return patchManager.getUPBProps()->getChildWithName (Check::confirmationKey);
}

Check::Outcome KvJuce_UPB_QuickSave::check (const juce::ValueTree& saveInput, bool alertOpen, bool ask)
{
    return Check::check (alertOpen, patchManager.getCurrentPatchPath(), patchManager.getCurrentPatchName(),
                         saveInput[BrowserKeys::name].toString(), ask);
}

void KvJuce_UPB_QuickSave::quickSave (const juce::ValueTree& saveInput)
{
    // A missing property, or a missing child, yields the true default, so the question is asked
    // until someone chooses to hide it.
    const auto ask = confirmationState().getProperty ("state", true);
    // Any open alert panel counts as an alert being open for the check.
    const auto outcome = check (saveInput, ! alertManager.getPanels().empty(), (bool) ask);

    switch (outcome.action)
    {
        case Check::Action::ignore:
            return;

        case Check::Action::save:
            write (takeSave (saveInput));
            return;

        case Check::Action::warnFileNotFound:
        case Check::Action::warnNameMismatch:
        // These three show an alert below; only askFirst attaches an action to its answer.
        case Check::Action::askFirst:
            break;
    }

    // Left empty for the two warnings, whose buttons do nothing.
    std::function<void (int)> callback;

    if (outcome.action == Check::Action::askFirst)
    {
        // The answer writes what was asked about: a patch loaded while the
        // question is open (a program change) neither changes what is saved
        // nor where.
        callback = [self = juce::WeakReference<KvJuce_UPB_QuickSave> (this), taken = takeSave (saveInput)] (int button)
        {
            if (auto* quickSaver = self.get())
                quickSaver->answered (button, taken);
        };
    }

    const auto& b = outcome.buttons;
    // The check supplies the three button labels in alert order.
    alertManager.createAndShowAlert (callback, outcome.title, outcome.message, b[0], b[1], b[2], false, false);
}

KvJuce_UPB_QuickSave::TakenSave KvJuce_UPB_QuickSave::takeSave (const juce::ValueTree& saveInput)
{
    // The loaded patch's own file, whatever its name: "<name>.xml" beside it
    // may be another patch.
    return { patchManager.makePatchToSave (KvJuce_UPB_SavePanelState::makeSaveInput (saveInput)),
             juce::File (patchManager.getCurrentPatchPath()) };
}

void KvJuce_UPB_QuickSave::write (const TakenSave& taken)
{
    // A failed save has been reported on the error channel already.
    if (save != nullptr)
        save (taken.patch, taken.file);
}

void KvJuce_UPB_QuickSave::answered (int button, const TakenSave& taken)
{
    // Any other button, such as cancel, ends the save here.
    if (button != Check::okButton && button != Check::okAndHideButton)
        return;

    if (button == Check::okAndHideButton)
        confirmationState().setProperty ("state", false, nullptr);

    write (taken);
}

bool KvJuce_UPB_QuickSave::setFavourite (bool favourite, const juce::ValueTree& entry)
{
    const auto name = patchManager.setPatchFavourite (entry, favourite);

    // An empty name means the patch manager wrote nothing, so no listener is told.
    if (name.isEmpty())
        return false;

    if (onFavouriteWritten != nullptr)
        onFavouriteWritten (name, favourite);

    return true;
}
