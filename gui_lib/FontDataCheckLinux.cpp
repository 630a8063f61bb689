/*
 * Tries the data in a FreeType library created and freed within this one call, so nothing stays
 * loaded. It succeeds only when face 0 opens and has at least one character map.
 */
#include "gui_lib/FontDataCheck.h"

#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace corvane::gui
{
bool systemFontEngineOpens (const void* data, size_t size)
{
    FT_Library library = nullptr;

    // A size beyond FT_Long's range would be cut down by the cast, so it is refused.
    if (size > (size_t) std::numeric_limits<FT_Long>::max() || FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const bool opens = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0
                       && face != nullptr && face->num_charmaps > 0;

    // A failed open may leave face null, and only a face that exists is freed.
    if (face != nullptr)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return opens;
}
} // namespace corvane::gui
