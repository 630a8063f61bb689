#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class Lyrn2_BankBrowser;

/** The outline that ties the open bank browser to its layer's bank selector:
    one closed path round the selector and the browser hanging below it, in
    the layer's colour. It covers the instrument GUI and takes no clicks. */
class Border : public juce::Component,
               public juce::ValueTree::Listener
{
public:
    /** outlined: the layer's bank selector, then the bank browser. */
    Border (int layer, std::array<juce::Component*, 2> outlined, Lyrn2_BankBrowser& bankBrowser);

    void paint (juce::Graphics& g) override;
    bool hitTest (int, int) override { return false; }
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Rebuilds the outline from the selector's and the browser's bounds. */
    void updatePath();
    const juce::Path& getPath() const noexcept { return path; }
    int getLayer() const noexcept { return layer; }
    /** Whether paint strokes the outline: the bank browser is open, for this layer. */
    bool isOutlineShown() const;

    static constexpr float thickness = 6.0f;

private:
    std::array<juce::Component*, 2> components;
    juce::Path path;
    bool bankBrowserOpen = false;
    const int layer;
    Lyrn2_BankBrowser& bankBrowser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Border)
};
