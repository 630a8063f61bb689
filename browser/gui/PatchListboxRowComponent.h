#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KvJuce_UPB_PatchList;

/** The part of a patch row the list does not draw: the favourite heart, and
    in program-change mode the row's text, its mark and the drag onto the
    program-change slots. Outside program-change mode clicks pass through to
    the list's row (the heart always takes its own). Message thread. */
class PatchListboxRowComponent : public juce::Component
{
public:
    PatchListboxRowComponent (KvJuce_UPB_PatchList& owner, int row);
    ~PatchListboxRowComponent() override;

    /** Binds the component to the row after the list box reused it. */
    virtual void updateRow (int newRow);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The heart answers only in the middle 55 % of its width. */
    class FavButton : public juce::ImageButton
    {
    public:
        bool hitTest (int x, int y) override;
    };

    /** What a drag from this row would carry: "ProgramChange" or
        "ProgramChangeMulti", and the text drawn into its image. Empty when a
        drag would not start (other rows are marked, this one is not). */
    struct DragContent
    {
        juce::String description, imageText;
    };
    DragContent describeDrag() const;

    FavButton& getHeart() noexcept { return heart; }
    KvJuce_UPB_PatchList& getOwner() const noexcept { return owner; }

    /** Starts a drag from a browser row within its drag-and-drop container:
        the image is the text in white on black, at 0.9 of the row's size. */
    static void startRowDrag (juce::Component& source, const juce::String& description, const juce::String& imageText);

    int row = -1;
    juce::ValueTree rowTree;

protected:
    void setHeartImages (juce::Colour overColour);
    bool isFirstSelected() const;

    KvJuce_UPB_PatchList& owner;
    juce::String dragDescription { "ProgramChange" };
    FavButton heart;
    juce::Image heartImage, heartOutlineImage;
    bool wasFirstSelected = false;

private:
    void markRows (int from, int to);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchListboxRowComponent)
};
