#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Moves a file (or folder) to the user's trash, never deleting it for good:
    on Linux the desktop's trash as freedesktop.org describes it (files/ and
    info/ under $XDG_DATA_HOME/Trash, a .trashinfo naming the original path
    and the deletion date, so the desktop can put it back), on Windows the
    recycle bin. With a data root set (tests, generated content) the bin is
    the root's "Trash" folder, so nothing reaches the user's own. False when
    the file stayed where it was. */
bool moveFileToTrash (const juce::File& file);

/** The folder trashed files land in while a data root is set. */
juce::File getDataRootTrashFolder();

/** The user's own trash, whatever the data root: what moveFileToTrash uses
    when none is set. */
bool moveFileToUserTrash (const juce::File& file);
} // namespace corvane
