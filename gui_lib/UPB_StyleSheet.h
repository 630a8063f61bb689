#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** Scale of the browser's fonts (1.0 to 1.5): one value for the whole process,
    shared by every open instance, read whenever a font is made. Written only
    by the patch browser's font-size setting; message thread. */
extern float browserFontScale;

/** The colours and fonts a look-and-feel paints with: a plain record whose
    getters a sheet subclass may override one by one. Look-and-feels turn it
    into JUCE colour ids and read it while drawing; they never change it. */
class UPB_StyleSheet
{
public:
    virtual ~UPB_StyleSheet() = default;

    virtual juce::Colour getAccentColour() const     { return accentColour; }
    virtual juce::Colour getBackgroundColour() const { return backgroundColour; }
    virtual juce::Colour getControlColour() const    { return controlColour; }
    virtual juce::Colour getSecondaryColour() const  { return secondaryColour; }
    virtual juce::Colour getTextColour() const       { return juce::Colour (0xffffffff); }

    /** "Sintony", plain, 29 x browserFontScale. */
    virtual juce::Font getDefaultFont() const;
    virtual juce::Font getSecondaryFont() const      { return getDefaultFont(); }

    juce::Colour accentColour { 0xfffe5000 };
    juce::Colour backgroundColour { 0xff2b2b2b };
    juce::Colour controlColour { 0xff383838 };
    juce::Colour secondaryColour { 0xffe3e3e3 };

    /** Set by the look-and-feel holding the sheet: call it after changing a
        field, and the look-and-feel rewrites its colour ids. */
    std::function<void()> onChange;

    static constexpr float defaultFontHeight = 29.0f;
};
