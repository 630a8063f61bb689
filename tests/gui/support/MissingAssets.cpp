/*
 * Turns every image name that the given asset source or the embedded-image lookup recorded as
 * unserved into a gtest failure listing those names, then clears both records.
 */
#include "tests/gui/support/MissingAssets.h"

#include "gui_lib/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace lyrntest
{
void expectNoMissingAssets (GuiAssetSource& source)
{
    const auto fromContainer = source.getMissingNames();
    const auto embedded = corvane::gui::EmbeddedImages::getMissingNames();

    EXPECT_TRUE (fromContainer.isEmpty()) << "not served by the asset source: " << fromContainer.joinIntoString (", ");
    EXPECT_TRUE (embedded.isEmpty()) << "not embedded: " << embedded.joinIntoString (", ");

    // Cleared after the expectations, so each miss is reported once and not again at the next
    // check.
    forgetMissingAssets (source);
}

void forgetMissingAssets (GuiAssetSource& source)
{
    source.clearMissingNames();
    corvane::gui::EmbeddedImages::clearMissingNames();
}
} // namespace lyrntest
