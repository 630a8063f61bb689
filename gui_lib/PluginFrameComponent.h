#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::gui
{
/** The editor's frame: a header bar above and a footer bar below whatever the
    editor lays between them, and the header's soft shadow over the top of
    that content. It covers the whole editor in front of the content but takes
    only the clicks on its two bars.

    The shadow is rendered once per layout into an image and only blitted when
    painting. Header and Footer are built on the parameter tree. */
template <typename Header, typename Footer>
class PluginFrameComponent : public juce::Component
{
public:
    explicit PluginFrameComponent (juce::AudioProcessorValueTreeState& parameters)
        : header (parameters), footer (parameters)
    {
        addAndMakeVisible (header);
        addAndMakeVisible (footer);
    }

    virtual int getHeaderHeight() const { return 73; }
    virtual int getFooterHeight() const { return 40; }

    Header& getHeader() noexcept { return header; }
    Footer& getFooter() noexcept { return footer; }

    void resized() override
    {
        const int w = getWidth();
        const int h = getHeight();
        const int f = juce::jmin (h, getFooterHeight());
        header.setBounds (0, 0, w, juce::jmin (h, getHeaderHeight()));
        footer.setBounds (0, h - f, w, f);

        // The shadow reaches only its radius below the header, so the image
        // covers that band of the frame rather than all of it.
        const int band = juce::jmin (h, header.getBottom() + shadowRadius);
        shadow = {};

        if (w > 0 && band > 0)
        {
            shadow = juce::Image (juce::Image::ARGB, w, band, true);
            juce::Graphics g (shadow);
            juce::DropShadow (juce::Colour (0xff000000), shadowRadius, {}).drawForRectangle (g, header.getBounds());
        }
    }

    void paint (juce::Graphics& g) override
    {
        if (shadow.isValid() && ! g.getClipBounds().isEmpty())
            g.drawImageAt (shadow, 0, 0);
    }

    /** Only the two bars take clicks; everything else reaches the content behind. */
    bool hitTest (int x, int y) override
    {
        return header.getBounds().contains (x, y) || footer.getBounds().contains (x, y);
    }

    const juce::Image& getShadowImage() const noexcept { return shadow; }

    static constexpr int shadowRadius = 30;

private:
    Header header;
    Footer footer;
    juce::Image shadow;

    JUCE_DECLARE_NON_COPYABLE (PluginFrameComponent)
};
} // namespace corvane::gui
