#include "gui_lib/ExternalOpener.h"

#include <windows.h>
#include <shellapi.h>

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
} // namespace corvane::gui
