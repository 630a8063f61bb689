#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Moves a file to the recycle bin, never deleting it for good. With a data
    root set (tests, generated content) the bin is the root's "Trash" folder,
    so nothing reaches the user's own. False when the file stayed. */
bool moveFileToTrash (const juce::File& file);

/** The bin used while a data root is set. */
juce::File getDataRootTrashFolder();
} // namespace corvane
