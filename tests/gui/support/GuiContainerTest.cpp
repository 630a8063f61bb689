#include "core/GuiAssetSource.h"
#include "tests/gui/support/GuiContainer.h"

#include <gtest/gtest.h>

// The fixture's container is the installed one: enciphered, holding the
// editor's images, read through the asset source the widgets use.
TEST (GuiContainer, ServesTheEditorsImagesToTheWidgetsSource)
{
    GuiAssetSource source (lyrntest::GuiContainer::file().getFullPathName());
    const GuiAssetSource::ScopedInstance forWidgets (source);

    auto& widgets = GuiAssetSource::getInstance();
    ASSERT_TRUE (widgets.hasContainer()) << widgets.getContainerError();

    for (int mode = 0; mode < GuiAssetSource::numLayerFolders; ++mode)
    {
        SCOPED_TRACE (mode);
        EXPECT_TRUE (widgets.getLayerImage ("sync.png", mode).isValid());
    }
}
