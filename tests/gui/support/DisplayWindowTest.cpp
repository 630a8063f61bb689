/*
 * Puts a 64 by 64 component of one colour on the X display as a window with no style flags. It
 * then pumps messages until the pixel read back at its centre matches that colour. A failure shows
 * the last colour read, or that no pixel could be read. The test skips when DISPLAY is unset.
 */
#include "tests/gui/support/WindowPixels.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
class SolidWindowContent : public juce::Component
{
public:
    explicit SolidWindowContent (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }

private:
    const juce::Colour colour;
};
} // namespace

// A real window on the X display shows what its component paints.
TEST (DisplayWindow, ShowsWhatItsComponentPaints)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    const juce::Colour colour (0xff2080c0);
    SolidWindowContent content (colour);
    content.setBounds (40, 40, 64, 64);
    content.addToDesktop (0);
    content.setVisible (true);
    ASSERT_NE (content.getPeer(), nullptr);

    std::optional<juce::Colour> pixel;
    EXPECT_TRUE (lyrntest::pumpUntil ([&]
    {
        // The pixel is read again on every pump, because the window maps and paints some time
        // after addToDesktop returns.
        pixel = lyrntest::WindowPixels::read (content, { 32, 32 });
        return pixel == colour;
    })) << (pixel ? pixel->toDisplayString (false) : juce::String ("no pixel")).toStdString();
}
