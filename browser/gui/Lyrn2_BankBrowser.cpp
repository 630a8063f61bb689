/*
 * Implements the bank browser panel. Selections in the three tag columns go into the filter model,
 * whose banks, narrowed by the search text, fill the bank column and the manager's browse list.
 * The Constrainer clamps the panel between a minimum size and the limit rectangle. The
 * ResizableComponent feeds it vertical drags, keeping the right edge fixed on layer 1. The
 * contents are laid out at naturalWidth and drawn through a scale transform, while bank manager
 * callbacks show and remove a progress bar on a dimming overlay.
 */
#include "browser/gui/Lyrn2_BankBrowser.h"

#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "core/GuiAssetSource.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

namespace
{
// The layer colours of the instrument GUI: A, B.
const juce::Colour bankBrowserLayerColours[] = { juce::Colour (0xffbceacb), juce::Colour (0xffff9497) };

// A scroll bar reads its own colour or its look-and-feel's, not its parents'.
void colourScrollBarsBelow (juce::Component& root, juce::Colour colour)
{
    // Walks the whole subtree depth-first, the root included, so every scroll bar below the root
    // gets the thumb colour.
    if (auto* bar = dynamic_cast<juce::ScrollBar*> (&root))
        bar->setColour (juce::ScrollBar::thumbColourId, colour);

    for (auto* child : root.getChildren())
        colourScrollBarsBelow (*child, colour);
}
} // namespace

//==============================================================================
void Lyrn2_BankBrowser::Constrainer::resizeEnd()
{
    // The handle's mouseUp ends here, so listeners get one change message per finished drag.
    sendChangeMessage();
}

void Lyrn2_BankBrowser::Constrainer::applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds)
{
    // jmin comes last, so the limit wins over the minimum. For example, width 800 with limit width
    // 1000 gives 920, while limit width 900 gives 900.
    const int w = juce::jmin (juce::jmax (bounds.getWidth(), minimumWidth), limit.getWidth());
    const int h = juce::jmin (juce::jmax (bounds.getHeight(), minimumHeight), limit.getHeight());
    // Under layer B's selector the right edge stays when the minimum widens the panel.
    const int wantedX = browser != nullptr && browser->getLayer() == 1 ? bounds.getRight() - w : bounds.getX();
    // A panel as wide as the limit is pinned to its left edge; otherwise it is moved back inside.
    // For example, with limit x 0..1000, w 920 and wantedX 200, jlimit (0, 80, 200) gives 80.
    const int x = w >= limit.getWidth() ? limit.getX() : juce::jlimit (limit.getX(), limit.getRight() - w, wantedX);
    // Vertically the requested top is kept unless it would push the panel out of the limit.
    const int y = h >= limit.getHeight() ? limit.getY() : juce::jlimit (limit.getY(), limit.getBottom() - h, bounds.getY());
    component.setBounds (x, y, w, h);
}

//==============================================================================
Lyrn2_BankBrowser::ResizableComponent::ResizableComponent (Lyrn2_BankBrowser& browser, Constrainer& sizeConstrainer)
    : owner (browser), constrainer (sizeConstrainer)
{
    // The icon is centred in whatever size the handle gets.
    image.setImage (GuiAssetSource::getInstance().getImage ("ResizeIcon.png"), juce::RectanglePlacement::centred);
    // The image fills the handle; its clicks are the handle's.
    image.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (image);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void Lyrn2_BankBrowser::ResizableComponent::resized()
{
    image.setBounds (getLocalBounds());
}

void Lyrn2_BankBrowser::ResizableComponent::mouseDown (const juce::MouseEvent&)
{
    // The start bounds are taken at the press, so each drag offset is applied to the original
    // bounds rather than accumulated.
    startBounds = owner.getBounds();
    dragging = true;
    constrainer.resizeStart();
}

void Lyrn2_BankBrowser::ResizableComponent::mouseDrag (const juce::MouseEvent& e)
{
    // A drag with no press on the handle first changes nothing.
    if (! dragging)
        return;

    // Only vertical movement counts; the aspect ratio then sets the width.
    const auto dy = juce::roundToInt (e.getOffsetFromDragStart().toFloat().y);
    // The same offset grows both sides; for example, 1000x500 dragged down by 40 asks for 1040x540
    // before the ratio is applied.
    const auto width = juce::jmax (0, startBounds.getWidth() + dy);
    const auto height = juce::jmax (0, startBounds.getHeight() + dy);
    const auto x = owner.getLayer() == 1 ? startBounds.getRight() - width : startBounds.getX();

    // For layer B the aspect ratio must move the left edge, not the right.
    const bool keepRight = owner.getLayer() == 1;
    // The flags say the top stays, the bottom moves, and the left edge (layer B) or the right edge
    // (layer A) moves.
    constrainer.setBoundsForComponent (&owner, { x, startBounds.getY(), width, height }, false, keepRight, true, ! keepRight);
}

void Lyrn2_BankBrowser::ResizableComponent::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    constrainer.resizeEnd();
}

//==============================================================================
void Lyrn2_BankBrowser::Header::paint (juce::Graphics& g)
{
    g.setColour (styleSheet.getBackgroundColour());
    g.fillRect (getLocalBounds().expanded (1));
    drawTitle (g);
}

void Lyrn2_BankBrowser::Header::resized()
{
    // Only a header with showSearch gets a placed search bar, in proportion to the header. For
    // example, 300x60 gives (120, 15, 165, 30).
    if (showSearch)
        searchBar.setBounds ((juce::Rectangle<float> (0.4f, 0.25f, 0.55f, 0.5f) * juce::Point<float> ((float) getWidth(), (float) getHeight())).toNearestInt());
}

void Lyrn2_BankBrowser::LoadOverlay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
}

//==============================================================================
Lyrn2_BankBrowser::Lyrn2_BankBrowser (Lyrn2_BankManager& manager, juce::ValueTree& perInstance)
    : bankManager (manager),
      perInstanceSettings (perInstance),
      bankList ("bank", manager),
      filterModel (manager.getLibrary())
{
    // applyBoundsToComponent reads the layer through this pointer.
    constrainer.setBrowser (this);
    initListComponents();

    setOpaque (true);
    addAndMakeVisible (content);

    for (int i = 0; i < 3; ++i)
    {
        content.addAndMakeVisible (*headers[(size_t) i]);
        content.addAndMakeVisible (*tagLists[(size_t) i]);
        // Only the first tag column gets -1; the others get 0 and the bank list gets 1.
        tagLists[(size_t) i]->columnPosition = i == 0 ? -1 : 0;
    }

    content.addAndMakeVisible (bankHeader);
    content.addAndMakeVisible (bankList);
    content.addAndMakeVisible (clearButton);
    bankList.columnPosition = 1;

    // The overlay starts hidden; bankLoadStarted shows it.
    addChildComponent (overlay);

    bankHeader.showSearch = true;
    bankHeader.searchBar.addListener (this);
    bankHeader.searchBar.setColour (juce::TextEditor::backgroundColourId, styleSheet.getBackgroundColour().brighter (0.4f));

    // A double-click writes false into the per-instance tree's BankBrowserVisible property.
    bankList.onDoubleClick = [this] { perInstanceSettings.setProperty ("BankBrowserVisible", false, nullptr); };
    clearButton.onClick = [this]
    {
        // An empty bank selection for the current layer.
        bankManager.selectBank ({}, {}, layer);
        // The layer plays nothing now: no row may look loaded.
        bankList.showNoBankLoaded();
    };

    bankManager.addListener (this);
    // The bank list receives this panel's component events.
    addComponentListener (&bankList);

    // The handle is added last, so it sits above the content.
    addAndMakeVisible (resizeHandle);
}

Lyrn2_BankBrowser::~Lyrn2_BankBrowser()
{
    // Unregisters the same three listeners the constructor added.
    bankManager.removeListener (this);
    removeComponentListener (&bankList);
    bankHeader.searchBar.removeListener (this);
}

juce::Array<juce::ListBox*> Lyrn2_BankBrowser::getLists()
{
    // The three tag columns first, then the bank list.
    return { &collectionList, &categoryList, &tagList, &bankList };
}

void Lyrn2_BankBrowser::initListComponents()
{
    // The model is re-pointed first, so a changed library is filtered from here on.
    filterModel.setLibrary (bankManager.getLibrary());

    for (int column = 0; column < 3; ++column)
    {
        auto& list = *tagLists[(size_t) column];
        // The callback is cleared while setItems refills the column, so refilling does not run
        // tagSelectionChanged; it is set again afterwards.
        list.onSelection = nullptr;

        juce::Array<juce::Identifier> values;

        for (const auto& value : bankManager.getBankPropertyValues (Lyrn2_BankFilterModel::getProperty (column)))
            values.add (value);

        list.setItems (values);
        list.onSelection = [this, column] (juce::Array<juce::Identifier> selected) { tagSelectionChanged (column, selected); };
    }

    showFilteredBanks();
}

void Lyrn2_BankBrowser::tagSelectionChanged (int column, const juce::Array<juce::Identifier>& values)
{
    juce::StringArray selection;

    for (const auto& value : values)
        selection.add (value.toString());

    filterModel.select (column, selection);
    showFilteredBanks();

    // The columns to the right offer what the new selection leaves; refilling
    // one selects its "ALL", which the model has already put back.
    for (int right = column + 1; right < 3; ++right)
    {
        auto& list = *tagLists[(size_t) right];
        // The callback is moved out and put back for the same reason as in initListComponents.
        const auto callback = std::move (list.onSelection);
        list.onSelection = nullptr;

        juce::Array<juce::Identifier> offered;

        for (const auto& value : filterModel.getColumnValues (right))
            offered.add (value);

        list.setItems (offered);
        list.onSelection = callback;
    }
}

void Lyrn2_BankBrowser::showFilteredBanks()
{
    // The model's banks under the current search replace the bank column's rows.
    bankList.setBankTree (filterModel.getBanks (searchText));
    // The bank selectors' arrows step through the column's own order.
    bankManager.getBrowseList() = bankList.rows;
}

void Lyrn2_BankBrowser::textEditorTextChanged (juce::TextEditor& editor)
{
    // Leading and trailing whitespace is dropped before filtering.
    searchText = editor.getText().trim();
    showFilteredBanks();
}

void Lyrn2_BankBrowser::setLayer (int newLayer)
{
    // Any value other than 1 becomes 0, so the colour array index stays 0 or 1.
    layer = newLayer == 1 ? 1 : 0;
    bankList.layer = layer;
    // The bank list marks the bank this layer has selected.
    bankList.currentEntry = bankManager.getSelectedBank (layer);

    highlightColour = bankBrowserLayerColours[layer];

    // Every scroll bar of this instrument GUI, and of no other editor, takes
    // the layer's colour: through the GUI's own look-and-feel, or, where the
    // look-and-feel in force is the process-wide one every editor shares,
    // through the GUI component itself.
    auto& lookAndFeel = getLookAndFeel();

    if (&lookAndFeel != &juce::LookAndFeel::getDefaultLookAndFeel())
        lookAndFeel.setColour (juce::ScrollBar::thumbColourId, highlightColour);
    else
        colourScrollBarsBelow (getParentComponent() != nullptr ? *getParentComponent() : *this, highlightColour);

    // The parent repaints too, since its scroll bars may have taken the new colour.
    if (auto* gui = getParentComponent())
        gui->repaint();

    repaint();
}

//==============================================================================
void Lyrn2_BankBrowser::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void Lyrn2_BankBrowser::layOutContent (int height)
{
    const int W = naturalWidth, H = height, m = margin;
    content.setBounds (0, 0, W, H);

    // The area inside two margins on each side. For example, margin 5 and 1452x700 give w 1432 and
    // h 680.
    const int w = juce::jmax (0, W - 4 * m), h = juce::jmax (0, H - 4 * m);
    // The button strip is 12% of h: 680 gives 81.
    const int s = juce::jmin (h, (int) ((float) h * 0.12f));
    juce::Rectangle<int> columns (2 * m, 2 * m, w, h - s);
    // The strip sits under the columns: y = 680 + 10 - 81 = 609, and the columns get height 599.
    buttonArea = { (float) (2 * m), (float) (h + 2 * m - s), (float) w, (float) s };

    // A 250-wide button centred in the strip, 20 px below its top. With w 1432 and s 81 it is at
    // (601, 629) and 41 high; below s = 41 its height is 0.
    clearButton.setBounds ((w - 250) / 2 + 2 * m, (int) buttonArea.getY() + 20, 250, s >= 41 ? s - 40 : 0);

    // Each tag column is w / 4.5 wide, so 1432 gives 318 each, and the bank column keeps the
    // remaining 478, about one and a half columns.
    const float columnWidth = (float) w / 4.5f;
    const float headerHeight = (float) (h - s) * 0.125f;

    for (int i = 0; i < 3; ++i)
    {
        // The jmin keeps each strip within the width left at small sizes.
        auto strip = columns.removeFromLeft (juce::jmin (columns.getWidth(), (int) columnWidth));
        headers[(size_t) i]->setBounds (strip.removeFromTop (juce::jmin (strip.getHeight(), (int) headerHeight)));
        tagLists[(size_t) i]->setBounds (strip);
    }

    bankHeader.setBounds (columns.removeFromTop (juce::jmin (columns.getHeight(), (int) headerHeight)));
    bankList.setBounds (columns);
}

void Lyrn2_BankBrowser::placeProgressBar()
{
    if (progressBar == nullptr)
        return;

    // The bar is 100x100, centred in the panel's own coordinates and outside the scaled content,
    // so it is not scaled; the overlay extends 15 px past it, to 130x130.
    progressBar->setBounds (juce::Rectangle<int> (100, 100).withCentre ({ getWidth() / 2, getHeight() / 2 }));
    overlay.setBounds (progressBar->getBounds().expanded (15));
}

void Lyrn2_BankBrowser::resized()
{
    // The GUI first sets the panel's size, then collapses it to height 0.
    const int W = getWidth(), H = getHeight();

    // A zero size would make the scale 0 and divide H by zero below.
    if (W <= 0 || H <= 0)
        return;

    // The contents are laid out at the natural width, as high as the panel's
    // shape asks, and drawn scaled to the panel's width: they fill it at any
    // size, also at a stored size other than the natural one.
    const auto scale = (float) W / (float) naturalWidth;
    // For example, W 1089 gives scale 0.75, and H 525 then gives a content height of 700.
    const int height = juce::roundToInt ((float) H / scale);

    // The content is laid out again only when its unscaled size changes.
    if (content.getWidth() != naturalWidth || content.getHeight() != height)
        layOutContent (height);

    content.setTransform (juce::AffineTransform::scale (scale));
    placeProgressBar();

    if (firstLayout)
    {
        // The first layout puts an up to 100x50 handle at the bottom-right corner and fixes the
        // aspect ratio from this first size.
        resizeHandle.setBounds (W - juce::jmin (W, 100), H - juce::jmin (H, 50), juce::jmin (W, 100), juce::jmin (H, 50));
        constrainer.setFixedAspectRatio ((double) W / (double) H);
        // Listeners are told once the first size and ratio are set.
        constrainer.sendChangeMessage();
        firstLayout = false;
        return;
    }

    const int handle = juce::jmin (H, 40);
    // Later layouts put the handle 15 px in from the bottom-left corner, at most 40x40.
    resizeHandle.setBounds (15, H - handle - 15, juce::jmin (W, 40), handle);
}

//==============================================================================
void Lyrn2_BankBrowser::bankLoadStarted (Lyrn2_BankManager*)
{
    // A start while a bar exists is ignored, so overlapping loads share one bar.
    if (progressBar != nullptr)
        return;

    // progress stays -1, outside 0..1, so the bar shows an endless animation.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    addAndMakeVisible (*progressBar);
    overlay.setVisible (true);
    // The overlay, then the bar, are brought to the front, so the bar sits above the overlay above
    // the content and handle.
    overlay.toFront (false);
    progressBar->toFront (false);
    placeProgressBar();
}

void Lyrn2_BankBrowser::onLoadError (Lyrn2_BankManager*)
{
    // With no alert manager set, the error shows no alert.
    if (alertManager != nullptr)
        alertManager->createAndShowAlert ([] (int) {}, "Error!", "Tape banks failed to load. Please restart Lyrn IV.",
                                          "OK", "", "", false, false);
}

void Lyrn2_BankBrowser::bankLibraryChanged()
{
    initListComponents();
}

void Lyrn2_BankBrowser::bankLoadsFinished (Lyrn2_BankManager*)
{
    // The overlay is hidden even if no bar exists.
    overlay.setVisible (false);

    if (progressBar != nullptr)
    {
        // The bar is taken out of the panel, then destroyed; the next load start creates a new
        // one.
        removeChildComponent (progressBar.get());
        progressBar.reset();
    }
}
