/*
 * Keeps row and rowTree bound to a child of the owner's rows tree, and updateRow rebinds them when
 * the list box reuses the component. The heart's toggle is read from that child's favourite
 * property, and a heart click writes it back. In program-change mode, mouseDown sets or clears the
 * multidrag property on rows and moves the owner's anchor. mouseDrag then asks describeDrag what a
 * drag would carry, and startRowDrag draws the image and starts it; the program-change slot rows
 * call that same static helper.
 */
#include "browser/gui/PatchListboxRowComponent.h"

#include "browser/BrowserKeys.h"
#include "browser/gui/KvJuce_UPB_PatchList.h"
#include "gui_lib/EmbeddedImages.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

// A heart that takes no clicks is never hit, so clicks on it fall through to the row. Otherwise
// only a centred strip answers: a width of 40 gives cw 22 and left 9, so x from 9 to 30 hits.
bool PatchListboxRowComponent::FavButton::hitTest (int x, int y)
{
    bool takesClicks = false, childrenTakeClicks = false;
    getInterceptsMouseClicks (takesClicks, childrenTakeClicks);

    if (! takesClicks)
        return false;

    const int w = getWidth(), h = getHeight();
    const int cw = (int) ((float) w * 0.55f);
    const int left = (w - cw) / 2;
    return x >= left && x < left + cw && y >= 0 && y < h;
}

// The heart starts with white over colours, which matches wasFirstSelected being false; updateRow
// then recolours it if this row is already the first selected.
PatchListboxRowComponent::PatchListboxRowComponent (KvJuce_UPB_PatchList& list, int newRow)
    : owner (list),
      heartImage (corvane::gui::EmbeddedImages::get ("heart_icon.png")),
      heartOutlineImage (corvane::gui::EmbeddedImages::get ("heart_outline_icon.png"))
{
    addAndMakeVisible (heart);
    heart.setBufferedToImage (true);
    heart.setClickingTogglesState (true);
    setHeartImages (juce::Colour (0xffffffff));
    heart.onClick = [this]
    {
        // The library view hears the change and writes it into the entry and the patch file.
        if (rowTree.isValid())
            rowTree.setProperty (BrowserKeys::favourite, heart.getToggleState(), nullptr);
    };

    updateRow (newRow);
}

PatchListboxRowComponent::~PatchListboxRowComponent() = default;

void PatchListboxRowComponent::setHeartImages (juce::Colour overColour)
{
    // The images rescale with the button and keep their proportions. The filled heart is the down
    // image, shown while the button is pressed or toggled on as a favourite; the outline shows
    // otherwise, grey when idle and overColour when hovered.
    heart.setImages (false, true, true,
                     heartOutlineImage, 1.0f, juce::Colour (0xff808080),
                     heartOutlineImage, 1.0f, overColour,
                     heartImage, 1.0f, overColour, 0.0f);
}

bool PatchListboxRowComponent::isFirstSelected() const
{
    // With nothing selected this is false, so the heart keeps its white over colours.
    return owner.getNumSelectedRows() > 0 && owner.getSelectedRow (0) == row;
}

void PatchListboxRowComponent::updateRow (int newRow)
{
    row = newRow;
    rowTree = owner.rows.getChild (row);
    // The row itself takes clicks only in program-change mode, but its children always do, so the
    // heart stays clickable in both modes.
    setInterceptsMouseClicks (owner.progChangeMode, true);

    const bool first = isFirstSelected();

    // The heart's images are rebuilt only when first-selected status flips: black over colours on
    // the first selected row, white elsewhere.
    if (first != wasFirstSelected)
        setHeartImages (first ? juce::Colour (0xff000000) : juce::Colour (0xffffffff));

    // A tree without the property reads as false. Setting the toggle without a notification keeps
    // onClick from writing the value straight back.
    heart.setToggleState ((bool) rowTree[BrowserKeys::favourite], juce::dontSendNotification);
    wasFirstSelected = first;
    repaint();
}

void PatchListboxRowComponent::resized()
{
    // The heart covers 85 % to 95 % of the width and 10 % to 90 % of the height.
    heart.setBoundsRelative (0.85f, 0.1f, 0.1f, 0.8f);
}

void PatchListboxRowComponent::paint (juce::Graphics& g)
{
    // Selection is looked up by where rowTree sits in rows now, not by the stored row number.
    const bool selected = owner.isRowSelected (owner.rows.indexOf (rowTree));

    // Under any other look-and-feel, the overlay with the row's text is not drawn.
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&owner.getLookAndFeel()))
        lf->drawPatchRowOverlay (g, getWidth(), getHeight(), owner.progChangeMode, selected, rowTree.getType().toString());

    if ((bool) rowTree[BrowserKeys::multidrag] && owner.progChangeMode)
    {
        g.setColour (juce::Colour (0xffffffff));
        // The outline is inset 3 px on each side. jmax keeps its size from going negative on rows
        // smaller than 6 px.
        g.drawRoundedRectangle (3.0f, 3.0f, (float) juce::jmax (0, getWidth() - 6), (float) juce::jmax (0, getHeight() - 6), 8.0f, 2.0f);
    }
}

void PatchListboxRowComponent::markRows (int from, int to)
{
    // The range is inclusive and may run either way: from 5 to 2 marks rows 2, 3, 4 and 5. Marks
    // outside the range are left as they were.
    for (int i = juce::jmin (from, to); i <= juce::jmax (from, to); ++i)
        owner.rows.getChild (i).setProperty (BrowserKeys::multidrag, true, nullptr);
}

void PatchListboxRowComponent::mouseDown (const juce::MouseEvent& e)
{
    // Only in program-change mode: marks rows for a drag, loads nothing.
    const bool marked = rowTree[BrowserKeys::multidrag];

    // Ctrl toggles this row alone. Shift extends from the anchor, or from this row if there is no
    // anchor, when marks exist; with no marks it marks everything from row 0. A plain click on an
    // unmarked row makes it the only mark, while a plain click on a marked row keeps the whole set
    // so a drag can carry it. For example, anchor 3 and a Shift-click on row 7 marks rows 3 to 7.
    if (e.mods.isCtrlDown())
    {
        rowTree.setProperty (BrowserKeys::multidrag, ! marked, nullptr);
    }
    else if (e.mods.isShiftDown())
    {
        if (owner.hasMultiDragMarks())
        {
            markRows (owner.multiDragAnchor >= 0 ? owner.multiDragAnchor : row, row);
        }
        else
        {
            owner.clearMultiDragMarks();
            markRows (0, row);
        }
    }
    else if (! marked)
    {
        owner.clearMultiDragMarks();
        rowTree.setProperty (BrowserKeys::multidrag, true, nullptr);
    }

    // Every click moves the anchor here, including a Ctrl-click that unmarks the row.
    owner.multiDragAnchor = row;
    owner.triggerAsyncUpdate();
}

PatchListboxRowComponent::DragContent PatchListboxRowComponent::describeDrag() const
{
    const auto marks = owner.countMultiDragMarks();
    const auto text = rowTree.getType().toString();

    // When other rows are marked but this one is not, the empty result stops mouseDrag from
    // starting anything.
    if (marks > 0 && ! (bool) rowTree[BrowserKeys::multidrag])
        return {};

    // Three marks including a row of type "Pad" give "ProgramChangeMulti" with the text "Pad + 2
    // more".
    if (marks > 1)
        return { "ProgramChangeMulti", text + " + " + juce::String (marks - 1) + " more" };

    return { "ProgramChange", text };
}

void PatchListboxRowComponent::mouseDrag (const juce::MouseEvent&)
{
    const auto content = describeDrag();

    if (content.description.isEmpty())
        return;

    dragDescription = content.description;
    startRowDrag (*this, dragDescription, content.imageText);
}

void PatchListboxRowComponent::startRowDrag (juce::Component& source, const juce::String& description, const juce::String& imageText)
{
    // Nothing starts without a container, while a drag is already active (mouseDrag keeps firing
    // during the gesture), or for a zero-sized source.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&source);
    const auto w = source.getWidth(), h = source.getHeight();

    if (container == nullptr || container->isDragAndDropActive() || w <= 0 || h <= 0)
        return;

    juce::Image image (juce::Image::RGB, w, h, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff000000));
        g.setColour (juce::Colour (0xffffffff));
        // The text is 0.8 of the row's height, left-justified, and shortened with an ellipsis if
        // it does not fit.
        g.setFont ((float) image.getHeight() * 0.8f);
        g.drawText (imageText, image.getBounds(), juce::Justification::left, true);
    }

    // Each side is at least 1 px: a 200 by 30 row gives a 180 by 27 image.
    const auto scaled = image.rescaled (juce::jmax (1, (int) (0.9f * (float) w)), juce::jmax (1, (int) (0.9f * (float) h)));
    container->startDragging (description, &source, juce::ScaledImage (scaled, 2.0), false);
}
