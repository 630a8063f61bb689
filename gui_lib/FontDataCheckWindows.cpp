#include "gui_lib/FontDataCheck.h"

#include <limits>

#include <windows.h>

namespace corvane::gui
{
// JUCE draws these faces through GDI: GDI must install the data as at least one font.
bool systemFontEngineOpens (const void* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<DWORD>::max())
        return false;

    DWORD installed = 0;
    auto handle = AddFontMemResourceEx (const_cast<void*> (data), (DWORD) size, nullptr, &installed);

    if (handle == nullptr)
        return false;

    RemoveFontMemResourceEx (handle);
    return installed > 0;
}
} // namespace corvane::gui
