/*
 * Moves files to the shell's recycle bin, or, while a data root is set, into that root's Trash
 * folder under a free name, creating the folder first.
 */
#include "core/Trash.h"

#include "core/DataFolders.h"

namespace corvane
{
juce::File getDataRootTrashFolder()
{
    const auto root = getDataRoot();
    return root == juce::File() ? juce::File() : root.getChildFile ("Trash");
}

bool moveFileToUserTrash (const juce::File& file)
{
    // The shell's recycle bin, which can put the file back.
    return file.exists() && file.moveToTrash() && ! file.exists();
}

bool moveFileToTrash (const juce::File& file)
{
    if (! file.exists())
        return false;

    const auto bin = getDataRootTrashFolder();

    if (bin == juce::File())
        return moveFileToUserTrash (file);

    if (! bin.createDirectory())
        return false;

    // An existing name in the bin gets a number added rather than being replaced.
    return file.moveFileTo (bin.getNonexistentChildFile (file.getFileNameWithoutExtension(), file.getFileExtension(), false));
}
} // namespace corvane
