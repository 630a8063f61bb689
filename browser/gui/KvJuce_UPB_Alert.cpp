/*
 * Shows a modal box with up to three buttons, built from the labels that are not empty, plus an
 * optional text field or progress bar. A press, whether a click or a key that answerFor maps to a
 * button, passes the field's text to textCallback, then the button's index to callback, then
 * dismisses the alert if it still exists. The text field's Return and Escape hooks feed the same
 * keyPressed path. resized derives panelArea from the component's size and the browser font scale,
 * and places every child at fractions of that area through placeRelative. paint leaves drawing the
 * box to the look-and-feel.
 */
#include "browser/gui/KvJuce_UPB_Alert.h"

#include "gui_lib/EditorModality.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

KvJuce_UPB_Alert::KvJuce_UPB_Alert (PanelList* list, juce::Component* parent, std::function<void (int)> onButton,
                                    const juce::String& title, const juce::String& message,
                                    const juce::String& button1, const juce::String& button2, const juce::String& button3,
                                    bool parentWasHidden, bool showProgressBar, bool showTextField)
    : KvJuce_NotificationComponent (list, parent, title, message, parentWasHidden),
      callback (std::move (onButton)),
      withProgressBar (showProgressBar),
      withTextField (showTextField)
{
    initButton (b1, button1, "b1");
    initButton (b2, button2, "b2");
    initButton (b3, button3, "b3");
}

KvJuce_UPB_Alert::~KvJuce_UPB_Alert() = default;

void KvJuce_UPB_Alert::initButton (juce::TextButton& button, const juce::String& label, const juce::String& name)
{
    if (label.isEmpty())
        return;

    addAndMakeVisible (button);
    button.setButtonText (label);
    button.setName (name);
    // The constructor only passes "b1", "b2" and "b3", so this gives 0, 1 or 2. Any other name
    // would also map to 2.
    const int index = name == "b1" ? 0 : (name == "b2" ? 1 : 2);
    // The buttons are members, so they never outlive the `this` this lambda captures.
    button.onClick = [this, index] { buttonPressed (index); };
}

void KvJuce_UPB_Alert::buttonPressed (int index)
{
    // The SafePointer becomes null if a callback deletes this alert. Each later step checks it
    // before touching members.
    const juce::Component::SafePointer<KvJuce_UPB_Alert> self (this);

    // The text goes out before the index, so a caller can store it before it acts on the answer.
    if (withTextField && textField != nullptr && textCallback != nullptr)
        textCallback (textField->getText());

    if (self != nullptr && callback != nullptr)
        callback (index);

    // The callbacks may have closed the owner and its manager with it.
    if (self != nullptr)
        dismiss();
}

void KvJuce_UPB_Alert::addTextField (const juce::String& text)
{
    withTextField = true;
    // Assigning the unique_ptr destroys any earlier field before the new one is added.
    textField = std::make_unique<TextBar>();
    // One line: centred in the field's height, not pinned to its top.
    textField->setJustification (juce::Justification::centredLeft);
    addAndMakeVisible (*textField);

    // The style sheet's font is used only when the look-and-feel is a KvJuce_UPB_LookAndFeel.
    // Otherwise the field keeps its own font.
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        textField->setFont (lf->getStyleSheet().getDefaultFont());

    textField->setText (text, true);
    // In the alert's field Return and Escape answer the alert, as over its buttons.
    textField->onReturnKey = [this] { keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); };
    textField->onEscapeKey = [this] { keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };
    // This lays out the new field at once, for an alert that already has its size.
    resized();
}

void KvJuce_UPB_Alert::addProgressBar()
{
    withProgressBar = true;
    // The bar is built over the `progress` member, so later setProgress calls show on the bar
    // without touching it.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    addAndMakeVisible (*progressBar);
    resized();
}

void KvJuce_UPB_Alert::showPanel()
{
    shown = true;
    // The alert takes keyboard focus, has no modal callback and is not deleted when it leaves the
    // modal state, because the manager owns it.
    enterModalState (true, nullptr, false);
    setVisible (true);
    toFront (true);
}

int KvJuce_UPB_Alert::answerFor (const juce::KeyPress& key) const
{
    // A busy alert with a bar answers no key, so only dismiss() ends it.
    if (withProgressBar && progressBar != nullptr)
        return -1;

    int first = -1, last = -1;

    for (int i = 0; i < 3; ++i)
    {
        const auto& b = i == 0 ? b1 : (i == 1 ? b2 : b3);

        // A button with an empty label was never added as a child, so the parent check skips it.
        if (b.getParentComponent() != this || ! b.isVisible())
            continue;

        // Return on a focused button answers with that button at once, before first and last are
        // settled.
        if (key.isKeyCode (juce::KeyPress::returnKey) && b.hasKeyboardFocus (false))
            return i;

        first = first < 0 ? i : first;
        last = i;
    }

    // With only b1 and b3 and nothing focused, Return gives 0 and Escape gives 2. With b1 alone
    // both give 0. With no buttons both give -1.
    if (key.isKeyCode (juce::KeyPress::returnKey))
        return first;

    return key.isKeyCode (juce::KeyPress::escapeKey) ? last : -1;
}

bool KvJuce_UPB_Alert::keyPressed (const juce::KeyPress& key)
{
    // Returning false for a finished alert or a key with modifiers lets the key travel on to other
    // handlers.
    if (isFinished() || key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto index = answerFor (key);

    if (index < 0)
        return false;

    buttonPressed (index);
    return true;
}

bool KvJuce_UPB_Alert::canModalEventBeSentToComponent (const juce::Component* target)
{
    return EditorModality::letsThrough (*this, target);
}

void KvJuce_UPB_Alert::dismiss()
{
    if (isFinished())
        return;

    // Drops any update still queued by triggerAsyncUpdate, so it cannot run after the alert has
    // closed.
    cancelPendingUpdate();
    exitModalState (1);

    if (parentWasHidden())
        if (auto* owner = getParent())
            owner->setVisible (false);

    finish();
}

void KvJuce_UPB_Alert::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawAlertBox (g, getLocalBounds(), getTitle(), getMessage());
}

void KvJuce_UPB_Alert::placeRelative (juce::Component& c, double fx, double fy, double fw, double fh) const
{
    // In double: 400 x 0.525 must give 210, not 209.
    const auto w = (double) panelArea.getWidth(), h = (double) panelArea.getHeight();
    // The casts cut toward zero. In a 400 x 300 panel at (200, 150), the fractions 0.2375, 0.4375,
    // 0.525, 0.125 give (295, 281, 210, 37).
    c.setBounds ((int) (panelArea.getX() + w * fx), (int) (panelArea.getY() + h * fy), (int) (w * fw), (int) (h * fh));
}

void KvJuce_UPB_Alert::resized()
{
    // An 800 x 600 alert gives a 400 x 300 panel at (200, 150). At scale 1.25 this becomes 500 x
    // 375; x moves by -100 / 2 to 150 and y by -75 / 2, cut to -37, to 113.
    int w = getWidth() / 2, h = getHeight() / 2;
    int x = (getWidth() - w) / 2, y = (getHeight() - h) / 2;

    if (browserFontScale != 1.0f)
    {
        const int scaledW = (int) (w * (double) browserFontScale), scaledH = (int) (h * (double) browserFontScale);
        x += (w - scaledW) / 2;
        y += (h - scaledH) / 2;
        w = scaledW;
        h = scaledH;
    }

    panelArea = { x, y, w, h };

    if (withProgressBar && progressBar != nullptr)
    {
        placeRelative (*progressBar, 0.2375, 0.4375, 0.525, 0.125);
        return;
    }

    if (withTextField && textField != nullptr)
        placeRelative (*textField, 0.2375, 0.5875, 0.525, 0.125);

    // changeWidthToFitText keeps the left edge and changes only the width.
    const auto fitTextKeepingLeft = [] (juce::TextButton& b) { b.changeWidthToFitText (b.getHeight()); };
    // Visibility stands for "has a label", since only labelled buttons were made visible. b1 is
    // laid out in every case.
    const bool two = b2.isVisible(), three = b3.isVisible();

    if (two && three)
    {
        // For w = 400 each slot is 133.332 wide. jmin keeps the last slot inside whatever width is
        // left.
        const double third = w * 0.33333;
        const int top = (int) (y + h * 0.7875), height = (int) (h * 0.125);
        double slotStart = 0.0, remaining = w;

        for (auto* b : { &b1, &b2, &b3 })
        {
            const double slot = juce::jmin (remaining, third);
            // Each button gets a 10 px margin on both sides of its slot, and jmax keeps the width
            // from going negative on a narrow panel.
            b->setBounds ((int) (x + slotStart + 10.0), top, juce::jmax (0, (int) (slot - 20.0)), height);
            // The slot's centre is taken before the width is fitted to the text and restored after
            // it, so the button grows or shrinks around the middle of its slot.
            const auto centre = b->getBounds().getCentre();
            fitTextKeepingLeft (*b);
            b->setCentrePosition (centre);
            slotStart += slot;
            remaining -= slot;
        }
    }
    else if (two || three)
    {
        // b1 with b2, or b1 with b3: the two-button positions; each keeps its index.
        auto& right = two ? b2 : b3;
        // In a 400-wide panel b1 starts 135 px in and the other button 215 px in, each 50 px wide
        // before fitting its text.
        placeRelative (b1, 0.3375, 0.7875, 0.125, 0.125);
        placeRelative (right, 0.5375, 0.7875, 0.125, 0.125);
        fitTextKeepingLeft (b1);
        fitTextKeepingLeft (right);
    }
    else
    {
        // 0.4375 + 0.125 / 2 = 0.5, so a lone button is centred horizontally.
        placeRelative (b1, 0.4375, 0.7875, 0.125, 0.125);
    }
}
