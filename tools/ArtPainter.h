#pragma once

#include "tools/ArtManifest.h"

#include <functional>
#include <vector>

namespace content
{
/** Draws our own editor artwork, every image of the art manifest: knob and
    display film strips, buttons, keys, icons, the logos and the background,
    which it lays out from the editor's box table. Output is deterministic:
    the same manifest, fonts and labels give the same pixels. */
class ArtPainter
{
public:
    struct Asset
    {
        juce::String name;
        juce::Image image;
    };

    /** The value text of a parameter's k-th value (k from 0); empty when unknown. */
    using LabelSource = std::function<juce::String (const juce::String& parameterId, int k)>;

    /** The typefaces the art prints with: Oswald for titles and labels. */
    struct Typefaces
    {
        juce::Typeface::Ptr regular, semiBold, bold;
    };

    /** Oswald from the fonts package; a missing file leaves that face empty
        and the painter uses JUCE's default face instead. */
    static Typefaces loadTypefaces (const juce::File& fontPackageFolder = getFontPackageFolder());

    /** The folder the fonts package installs into (resources/fonts/node_modules/@expo-google-fonts). */
    static juce::File getFontPackageFolder();

    explicit ArtPainter (LabelSource labels = {}, Typefaces typefaces = loadTypefaces());

    /** The texts a labelled row prints, frame by frame. */
    juce::StringArray getFrameLabels (const ArtManifest::Entry& entry) const;

    /** Paints one row: a strip of width x (height x frames). */
    juce::Image paint (const ArtManifest::Entry& entry) const;

    /** Every row of a place, in manifest order. Each picture is checked
        against its row; a failure leaves the list empty and says why. */
    std::vector<Asset> paintAll (ArtManifest::Place place, juce::String& error) const;

    /** Why a picture does not fit its row (wrong size, a blank frame); empty when it fits. */
    static juce::String check (const ArtManifest::Entry& entry, const juce::Image& image);

    /** A line of text the art prints: the box it belongs to, where its
        capitals stand and where its glyphs' outlines reach (a Q's tail
        included), in the pixels of the picture it is in, and how far it is
        narrowed to fit (its drawn width over its face's own at that height). */
    struct TextPlace
    {
        juce::String box, text;
        juce::Rectangle<float> capitals, outline;
        float horizontalScale = 1.0f;
    };

    /** Every panel's title. */
    std::vector<TextPlace> getTitlePlaces() const;

    /** Every control caption, the voices label's in its own box included. */
    std::vector<TextPlace> getCaptionPlaces() const;

    /** Every line of text a button or a screen of the art prints, frame by
        frame: box is the image's name, capitals where the line's capitals
        stand within the frame. */
    std::vector<TextPlace> getPictureTextPlaces() const;

    /** How tall the font's capitals stand, measured on the outline of its "H". */
    static float capitalHeight (const juce::Font& font);

    /** A panel's frame as the background draws it. */
    static juce::Rectangle<float> getPanelFrame (const juce::String& panelBox);

    /** The other screen of the pair a screen box is drawn with (both print
        in one size, the taller one's rows on the other's), or empty. */
    static juce::String getScreenPartner (const juce::String& screenBox);

    /** Where the art of a picture box (a knob, slider, screen, button...) reaches. */
    static juce::Rectangle<float> getDrawnArea (const juce::String& pictureBox);

    /** PNG bytes of an image (embedded images). */
    static juce::MemoryBlock encodePng (const juce::Image& image);

private:
    /** A text's lines, told apart by their baselines. */
    static std::vector<TextPlace> linesOf (const juce::String& box, const juce::GlyphArrangement& glyphs, const juce::Font& face);

    juce::Font font (float height, int weight) const;
    juce::Font screenFont (const ArtManifest::Entry& entry) const;
    juce::Font toggleFont() const;

    LabelSource labelSource;
    Typefaces faces;
};
} // namespace content
