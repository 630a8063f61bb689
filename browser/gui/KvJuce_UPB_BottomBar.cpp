/*
 * The bar adds all its buttons as children once, with "Prog Change" only when program changes are
 * wanted. showSet then switches which of them are visible for the browse, save or directory set.
 * resized places each child at a fixed fraction of the bar's width, in the middle half of its
 * height. Two pairs share a slot: "Random" with "Clear Boxes", and "Prog Change" with "Save". No
 * set shows both buttons of either pair.
 */
#include "browser/gui/KvJuce_UPB_BottomBar.h"

KvJuce_UPB_BottomBar::KvJuce_UPB_BottomBar (bool withProgramChange)
    : withProgChange (withProgramChange)
{
    for (auto* c : std::initializer_list<juce::Component*> { &prevButton, &nextButton, &initPatchButton, &randomButton,
                                                             &auditionButton, &noteSlider })
        addAndMakeVisible (c);

    // Without program changes the button is never added, and both showSet and resized skip it.
    if (withProgChange)
    {
        progChangeButton.setButtonText ("Prog Change");
        addAndMakeVisible (progChangeButton);
    }

    addAndMakeVisible (closeButton);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (clearBoxesButton);
}

void KvJuce_UPB_BottomBar::showSet (bool browse, bool save)
{
    for (auto* c : std::initializer_list<juce::Component*> { &randomButton, &auditionButton, &noteSlider })
        c->setVisible (browse);

    // `browse && withProgChange` keeps the button hidden whenever it has no parent.
    progChangeButton.setVisible (browse && withProgChange);
    saveButton.setVisible (save);
    clearBoxesButton.setVisible (save);

    // Navigation shows in the browse and save sets and hides in the directory set.
    for (auto* c : std::initializer_list<juce::Component*> { &initPatchButton, &nextButton, &prevButton })
        c->setVisible (browse || save);

    closeButton.setVisible (true);
}

void KvJuce_UPB_BottomBar::showBrowseButtons()    { showSet (true, false); }
void KvJuce_UPB_BottomBar::showSaveButtons()      { showSet (false, true); }
void KvJuce_UPB_BottomBar::showDirectoryButtons() { showSet (false, false); }

void KvJuce_UPB_BottomBar::paint (juce::Graphics& g)
{
    const auto c = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // Each channel is scaled to 80 % and cut, so 200 becomes 160. Alpha is kept.
    const auto dim = [] (juce::uint8 v) { return (juce::uint8) ((float) v * 0.8f); };
    g.setColour (juce::Colour (dim (c.getRed()), dim (c.getGreen()), dim (c.getBlue()), c.getAlpha()));
    g.fillRect (getLocalBounds().expanded (1));
}

void KvJuce_UPB_BottomBar::resized()
{
    // Fractions of the bar's width: at 800 px wide, "Init Patch" starts at 20 and is 60 wide.
    const struct
    {
        juce::Component* child;
        float x, width;
    } places[] = {
        { &initPatchButton, 0.025f, 0.075f }, { &prevButton, 0.1f, 0.0375f },   { &nextButton, 0.1375f, 0.0375f },
        { &closeButton, 0.4625f, 0.075f },    { &auditionButton, 0.65f, 0.075f }, { &noteSlider, 0.725f, 0.05f },
        { &randomButton, 0.8f, 0.075f },      { &clearBoxesButton, 0.8f, 0.075f }, { &progChangeButton, 0.9f, 0.075f },
        { &saveButton, 0.9f, 0.075f },
    };

    // "Prog Change" is not a child when the host cannot send program changes.
    for (const auto& p : places)
        if (p.child->getParentComponent() == this)
            p.child->setBoundsRelative (p.x, 0.25f, p.width, 0.5f);
}
