#pragma once

#include "core/GuiAssetSource.h"
#include "tests/gui/support/GuiContainer.h"

namespace lyrntest
{
/** Puts an asset source on the fixture's resource container in place of the
    process-wide one while it lives, so widgets find the editor's images. */
struct ContainerAssets
{
    GuiAssetSource source { GuiContainer::file().getFullPathName() };
    GuiAssetSource::ScopedInstance forWidgets { source };
};
} // namespace lyrntest
