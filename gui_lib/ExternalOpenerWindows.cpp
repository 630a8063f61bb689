#include "gui_lib/ExternalOpener.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace corvane::gui
{
// The shell opens the address or folder itself, with no command line that
// anything parses: Explorer for a folder, the default browser for an address.
bool ExternalOpener::launch (const juce::String& argument)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (argument.isEmpty())
        return false;

    const auto result = ShellExecuteW (nullptr, L"open", argument.toWideCharPointer(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR> (result) > 32;
}

// As Explorer's "/select", without its command line: the file or folder
// selected in a window of its folder. (COM is up: JUCE's message manager
// initialises it.)
bool ExternalOpener::reveal (const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* item = ILCreateFromPathW (file.getFullPathName().toWideCharPointer());

    if (item == nullptr)
        return false;

    const auto result = SHOpenFolderAndSelectItems (item, 0, nullptr, 0);
    ILFree (item);
    return SUCCEEDED (result);
}
} // namespace corvane::gui
