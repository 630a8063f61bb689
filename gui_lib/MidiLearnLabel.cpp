#include "gui_lib/MidiLearnLabel.h"

#include "gui_lib/Fonts.h"
#include "gui_lib/ReadableText.h"

#include <cmath>

namespace corvane::gui
{
juce::String MidiLearnLabel::getText (int controller)
{
    return controller < 0 ? juce::String ("--") : juce::String (controller);
}

juce::Font MidiLearnLabel::makeFont (float height)
{
    static const auto face = Fonts::find (juce::Font ("Sintony", 12.0f, juce::Font::plain));
    return face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height);
}

float MidiLearnLabel::leastHeight()
{
    static const auto least = ReadableText::heightForCapitals (makeFont (12.0f), leastCapitals);
    return least;
}

std::optional<juce::Font> MidiLearnLabel::fitFont (const juce::String& text, float boxWidth, float startHeight, float step)
{
    if (! (boxWidth > 0.0f) || ! (startHeight > 0.0f) || ! (step > 0.0f))
        return {};

    const auto least = leastHeight();
    const auto start = juce::jmax (least, startHeight);

    // Height k steps down from the start, and whether the text fits at it.
    const auto heightAt = [&] (int k) { return juce::jmax (least, start - (float) k * step); };
    const auto fits = [&] (int k) { return std::ceil (makeFont (heightAt (k)).getStringWidthFloat (text)) <= boxWidth; };
    const int lastStep = (int) std::ceil ((start - least) / step);

    // Text width grows with the height, so the first fitting step lies near
    // the proportional estimate: start there and walk, instead of measuring
    // every step from the top (a thousand for a tall, narrow box).
    const auto startWidth = makeFont (start).getStringWidthFloat (text);
    int k = 0;

    if (startWidth > boxWidth)
        k = juce::jlimit (0, lastStep, (int) ((start - start * boxWidth / startWidth) / step) - 1);

    while (k > 0 && fits (k - 1))
        --k;

    while (k < lastStep && ! fits (k))
        ++k;

    return makeFont (heightAt (k));
}

juce::String MidiLearnLabel::fitText (const juce::String& text, const juce::Font& font, float boxWidth)
{
    const auto fits = [&] (const juce::String& t) { return std::ceil (font.getStringWidthFloat (t)) <= boxWidth; };

    if (fits (text))
        return text;

    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

    for (auto length = text.length() - 1; length > 0; --length)
        if (fits (text.substring (0, length) + ellipsis))
            return text.substring (0, length) + ellipsis;

    return ellipsis;
}

void MidiLearnLabel::draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float startHeight, float step)
{
    const auto font = fitFont (text, box.getWidth(), startHeight, step);

    if (! font.has_value())
        return;

    const auto shown = fitText (text, *font, box.getWidth());
    g.setFont (*font);
    // Wide enough for what is shown, so that JUCE cuts nothing more: an
    // ellipsis wider than the box stands centred over it.
    g.drawText (shown, box.withSizeKeepingCentre (juce::jmax (box.getWidth(), std::ceil (font->getStringWidthFloat (shown)) + 1.0f), box.getHeight()),
                juce::Justification::centred, false);
}
} // namespace corvane::gui
