#include "tests/gui/support/ReferenceImages.h"

#include "LyrnGuiResources.h"

#include <gtest/gtest.h>

namespace
{
/** The embedded up triangle, drawn as a button draws it: fitted, centred, on white. */
class UpIconComponent : public juce::Component
{
public:
    UpIconComponent() : icon (juce::Drawable::createFromImageData (LyrnGuiResources::triangleup_svg, LyrnGuiResources::triangleup_svgSize)) {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::white);

        if (icon != nullptr)
            icon->drawWithin (g, getLocalBounds().toFloat().reduced (4.0f), juce::RectanglePlacement::centred, 1.0f);
    }

    const std::unique_ptr<juce::Drawable> icon;
};
} // namespace

// Antialiased edges differ by a step or two between renderers' rounding; shapes do not.
TEST (EmbeddedIcon, DrawsAsItsReferenceAtOneAndTwoTimesScale)
{
    UpIconComponent component;
    ASSERT_NE (component.icon, nullptr);
    component.setSize (32, 32);

    const auto references = lyrntest::ReferenceImages::committed();
    EXPECT_TRUE (references.matches (lyrntest::ReferenceImages::snapshot (component, 1.0f), "up-icon"));
    EXPECT_TRUE (references.matches (lyrntest::ReferenceImages::snapshot (component, 2.0f), "up-icon@2x"));
}
