#include "tools/ArtPainter.h"

#include <functional>

namespace content
{
namespace
{
using FramePainter = std::function<void (juce::Graphics&, juce::Rectangle<float>, int frame, int numFrames)>;

const juce::Colour panel { 0xff23262b };
const juce::Colour ink { 0xffe8e4da };

juce::Image strip (int w, int h, int frames, bool vertical, const FramePainter& paint)
{
    juce::Image image (juce::Image::ARGB, vertical ? w : w * frames, vertical ? h * frames : h, true);
    juce::Graphics g (image);

    for (int f = 0; f < frames; ++f)
    {
        const juce::Rectangle<float> r ((float) (vertical ? 0 : f * w), (float) (vertical ? f * h : 0), (float) w, (float) h);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (r.toNearestInt());
        paint (g, r, f, frames);
    }

    return image;
}

FramePainter knob (juce::Colour accent)
{
    return [accent] (juce::Graphics& g, juce::Rectangle<float> r, int frame, int frames)
    {
        const auto b = r.reduced (r.getWidth() * 0.08f);
        const auto centre = b.getCentre();
        const auto radius = b.getWidth() * 0.5f;
        const auto start = juce::MathConstants<float>::pi * 1.25f;
        const auto sweep = juce::MathConstants<float>::pi * 1.5f;
        const auto angle = start + sweep * (float) frame / (float) juce::jmax (1, frames - 1);

        juce::Path track;
        track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, start + sweep, true);
        g.setColour (ink.withAlpha (0.25f));
        g.strokePath (track, juce::PathStrokeType (radius * 0.1f));

        juce::Path value;
        value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, angle, true);
        g.setColour (accent);
        g.strokePath (value, juce::PathStrokeType (radius * 0.1f));

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4f57), centre.x, b.getY(),
                                                 juce::Colour (0xff1b1d21), centre.x, b.getBottom(), false));
        g.fillEllipse (b.reduced (radius * 0.2f));

        const auto tip = centre.getPointOnCircumference (radius * 0.65f, angle);
        g.setColour (ink);
        g.drawLine ({ centre.getPointOnCircumference (radius * 0.25f, angle), tip }, juce::jmax (1.5f, radius * 0.08f));
    };
}

FramePainter labelled (juce::Colour accent, juce::StringArray labels)
{
    return [accent, labels] (juce::Graphics& g, juce::Rectangle<float> r, int frame, int)
    {
        g.setColour (juce::Colour (0xff101214));
        g.fillRoundedRectangle (r.reduced (1.0f), 4.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (r.reduced (1.5f), 4.0f, 1.0f);
        g.setFont (r.getHeight() * 0.5f);
        g.drawText (labels[frame % juce::jmax (1, labels.size())], r, juce::Justification::centred);
    };
}

// Off and on (halves), or off, off hovered, on, on hovered (quarters).
FramePainter toggle (juce::Colour accent, juce::String label)
{
    return [accent, label] (juce::Graphics& g, juce::Rectangle<float> r, int frame, int frames)
    {
        const bool on = frame >= frames / 2;
        const bool hover = frames == 4 && (frame % 2) == 1;
        const auto body = r.reduced (2.0f);
        g.setColour (on ? accent : juce::Colour (0xff3a3e45).brighter (hover ? 0.3f : 0.0f));
        g.fillRoundedRectangle (body, 5.0f);
        g.setColour (ink.withAlpha (on ? 1.0f : 0.6f));
        g.drawRoundedRectangle (body, 5.0f, 1.2f);

        if (label.isNotEmpty())
        {
            g.setFont (r.getHeight() * 0.55f);
            g.drawText (label, r, juce::Justification::centred);
        }
    };
}

FramePainter thumb (juce::Colour accent)
{
    return [accent] (juce::Graphics& g, juce::Rectangle<float> r, int, int)
    {
        g.setColour (accent);
        g.fillRoundedRectangle (r.reduced (1.0f), 3.0f);
        g.setColour (ink);
        g.drawRoundedRectangle (r.reduced (1.5f), 3.0f, 1.0f);
    };
}

FramePainter key (bool white, bool down)
{
    return [white, down] (juce::Graphics& g, juce::Rectangle<float> r, int, int)
    {
        const auto base = white ? juce::Colour (0xfff4f1ea) : juce::Colour (0xff17181a);
        g.setGradientFill (juce::ColourGradient (base.darker (down ? 0.25f : 0.0f), r.getX(), r.getY(),
                                                 base.darker (down ? 0.1f : 0.3f), r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r.reduced (1.0f, 0.0f), 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (r.reduced (1.0f, 0.0f), 3.0f, 1.0f);
    };
}

juce::Image background (int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2d3036), 0.0f, 0.0f,
                                             juce::Colour (0xff15171a), 0.0f, (float) h, false));
    g.fillAll();

    // Panel outlines: two layer columns and the effect row.
    g.setColour (ink.withAlpha (0.12f));
    g.drawRoundedRectangle (juce::Rectangle<float> (20.0f, 20.0f, w * 0.5f - 30.0f, h * 0.62f), 10.0f, 2.0f);
    g.drawRoundedRectangle (juce::Rectangle<float> (w * 0.5f + 10.0f, 20.0f, w * 0.5f - 30.0f, h * 0.62f), 10.0f, 2.0f);
    g.drawRoundedRectangle (juce::Rectangle<float> (20.0f, h * 0.62f + 40.0f, w - 40.0f, h * 0.38f - 60.0f), 10.0f, 2.0f);

    // A faint tape-reel motif.
    for (auto cx : { w * 0.25f, w * 0.75f })
    {
        g.setColour (ink.withAlpha (0.05f));
        g.drawEllipse (cx - 160.0f, h * 0.31f - 160.0f, 320.0f, 320.0f, 6.0f);
        g.fillEllipse (cx - 30.0f, h * 0.31f - 30.0f, 60.0f, 60.0f);
    }

    return image;
}

juce::Image lock (bool closed)
{
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (image);
    g.setColour (ink);
    g.fillRoundedRectangle (5.0f, 11.0f, 14.0f, 11.0f, 2.0f);
    juce::Path shackle;
    shackle.addCentredArc (closed ? 12.0f : 16.0f, 10.0f, 5.0f, 6.0f, 0.0f,
                           -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.strokePath (shackle, juce::PathStrokeType (2.0f));
    return image;
}

juce::Image resizeIcon()
{
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (image);
    g.setColour (ink.withAlpha (0.8f));
    for (int i = 0; i < 3; ++i)
        g.drawLine (8.0f + 5.0f * i, 22.0f, 22.0f, 8.0f + 5.0f * i, 1.5f);
    return image;
}
} // namespace

std::vector<ArtPainter::Asset> ArtPainter::paintAll()
{
    std::vector<Asset> assets;
    auto add = [&assets] (juce::String name, juce::Image image) { assets.push_back ({ std::move (name), std::move (image) }); };

    const std::pair<const char*, juce::Colour> layers[] = {
        { "Layer A/", juce::Colour (0xffe8913a) }, { "Layer B/", juce::Colour (0xff3ab5b0) },
        { "Link/", juce::Colour (0xffa77bd6) }, { "Offset/", juce::Colour (0xff9aa0a8) } };

    for (auto& [folder, accent] : layers)
    {
        const juce::String f (folder);
        add (f + "small-knob.png", strip (56, 56, 127, true, knob (accent)));
        add (f + "big-knob.png", strip (96, 96, 127, true, knob (accent)));
        add (f + "slider-vertical.png", strip (30, 16, 1, true, thumb (accent)));
        add (f + "slider-horizontal.png", strip (16, 30, 1, false, thumb (accent)));
        add (f + "lfo-shape.png", strip (120, 40, 5, true, labelled (accent, { "SINE", "TRI", "SAW", "SQUARE", "S&H" })));
        add (f + "lfo-destination.png", strip (120, 40, 4, true, labelled (accent, { "PITCH", "FILTER", "AMP", "PAN" })));
        add (f + "filter-type.png", strip (90, 36, 2, true, labelled (accent, { "TRW", "OB" })));
        add (f + "filter-mode.png", strip (90, 36, 3, true, labelled (accent, { "LP", "BP", "HP" })));
        add (f + "bend-range.png", strip (60, 36, 13, true, labelled (accent, { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" })));
        add (f + "sync.png", strip (60, 30, 2, true, toggle (accent, "SYNC")));
        add (f + "slider-keyboard.png", strip (24, 40, 1, true, thumb (accent)));
    }

    const juce::Colour white (0xfff0ede6), orange (0xffe8913a), teal (0xff3ab5b0), green (0xff58c060), red (0xffd9534f);

    add ("lyrn4-background.png", background (2600, 1300));
    add ("voices-label.png", strip (200, 40, 1, true, labelled (white, { "VOICES" })));
    add ("ResizeIcon.png", resizeIcon());
    add ("Lock-closed.png", lock (true));
    add ("Lock-open.png", lock (false));
    add ("led.png", strip (24, 24, 2, true, [] (juce::Graphics& g, juce::Rectangle<float> r, int frame, int)
    {
        g.setColour (frame == 0 ? juce::Colour (0xff402018) : juce::Colour (0xffff5a2a));
        g.fillEllipse (r.reduced (4.0f));
    }));
    add ("icon-width-off.png", strip (40, 40, 2, true, toggle (white, "<>")));
    add ("icon-width-on.png", strip (40, 40, 2, true, toggle (orange, "<>")));
    add ("keys/white-key-up.png", strip (48, 240, 1, true, key (true, false)));
    add ("keys/white-key-down.png", strip (48, 240, 1, true, key (true, true)));
    add ("keys/black-key-up.png", strip (28, 150, 1, true, key (false, false)));
    add ("keys/black-key-down.png", strip (28, 150, 1, true, key (false, true)));
    add ("knobs/knob-effects.png", strip (72, 72, 127, true, knob (teal)));
    add ("knobs/small-knob-white.png", strip (48, 48, 127, true, knob (white)));
    add ("sliders/slider-balance.png", strip (16, 30, 1, false, thumb (white)));
    add ("displays/phaser-mode.png", strip (120, 40, 2, true, labelled (teal, { "4 STAGE", "8 STAGE" })));
    add ("displays/chorus-mode.png", strip (120, 40, 4, true, labelled (teal, { "I", "II", "I+II", "WIDE" })));
    add ("displays/ensemble-voices.png", strip (120, 40, 4, true, labelled (teal, { "2", "3", "4", "6" })));
    add ("displays/reverb-preset.png", strip (120, 40, 5, true, labelled (teal, { "SLAP", "SMALL", "MEDIUM", "LARGE", "HUGE" })));
    add ("buttons/a-small.png", strip (40, 24, 4, true, toggle (orange, "A")));
    add ("buttons/b-small.png", strip (40, 24, 4, true, toggle (teal, "B")));
    add ("buttons/sync-white.png", strip (40, 24, 4, true, toggle (white, "SYNC")));
    add ("buttons/width.png", strip (60, 30, 2, true, toggle (white, "WIDTH")));
    add ("buttons/ensemble-type.png", strip (60, 30, 2, true, toggle (teal, "TYPE")));
    add ("buttons/copy.png", strip (60, 24, 4, true, toggle (white, "COPY")));
    add ("buttons/paste.png", strip (60, 24, 4, true, toggle (white, "PASTE")));
    add ("buttons/a-big.png", strip (80, 40, 4, true, toggle (orange, "A")));
    add ("buttons/b-big.png", strip (80, 40, 4, true, toggle (teal, "B")));
    add ("buttons/link.png", strip (80, 40, 4, true, toggle (juce::Colour (0xffa77bd6), "LINK")));
    add ("buttons/s-green.png", strip (40, 40, 4, true, toggle (green, "S")));
    add ("buttons/s-red.png", strip (40, 40, 4, true, toggle (red, "S")));

    return assets;
}

juce::MemoryBlock ArtPainter::encodePng (const juce::Image& image)
{
    juce::MemoryBlock data;
    juce::MemoryOutputStream out (data, false);
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    out.flush();
    data.setSize (out.getDataSize());
    return data;
}
} // namespace content
