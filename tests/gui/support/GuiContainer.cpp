/*
 * Finds and writes the GUI tests' resource container below a data root. fileBelow asks the core
 * for the container's path by pointing the process-wide data root at the given folder and then
 * restoring it. file() uses the root named by the environment when that is set, and otherwise
 * writes a container once into a uniquely named temporary folder.
 */
#include "tests/gui/support/GuiContainer.h"

#include "core/DataFolders.h"
#include "tools/ContentGenerator.h"

#include <cstdlib>

namespace lyrntest
{
juce::File GuiContainer::fileBelow (const juce::File& dataRoot)
{
    const auto previous = corvane::getDataRoot();
    corvane::setDataRoot (dataRoot);
    const juce::File container (corvane::getGuiAssetContainerFile());
    corvane::setDataRoot (previous);
    return container;
}

bool GuiContainer::write (const juce::File& dataRoot)
{
    const auto container = fileBelow (dataRoot);
    container.getParentDirectory().createDirectory();
    // Enciphered with the installed set's seed, as the instrument meets it.
    return content::ContentGenerator::writeResourceContainer (container, true, 0xA55E7u);
}

juce::File GuiContainer::file()
{
    if (const auto* root = std::getenv (dataRootVariable))
        return fileBelow (juce::File (juce::String::fromUTF8 (root)));

    // Built on the first call only; its destructor runs at program exit and removes the folder.
    static const struct TemporaryRoot
    {
        TemporaryRoot() { write (folder); }
        ~TemporaryRoot() { folder.deleteRecursively(); }

        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("lyrn-gui-container-" + juce::Uuid().toString());
    } temporary;

    return fileBelow (temporary.folder);
}
} // namespace lyrntest
