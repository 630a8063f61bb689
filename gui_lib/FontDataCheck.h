#pragma once

#include <cstddef>

namespace corvane::gui
{
/** Whether the system's font engine opens this font file data as a face JUCE
    can use: JUCE 7.0.5 hands the data on and uses the face without checking,
    so data the engine refuses, or a face without any character map, would
    crash there. One source per platform (FreeType on Linux, GDI on Windows). */
bool systemFontEngineOpens (const void* data, size_t size);
} // namespace corvane::gui
