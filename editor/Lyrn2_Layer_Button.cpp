/*
 * Loads the button's off and on images from the edit mode's layer folder and binds the button,
 * through an attachment, to the same table entry of both layers. Images are reloaded, on binding
 * and on look-and-feel changes, when the attachment's image mode differs from the loaded one. This
 * happens only while an off image is present; without one, paintButton draws a tick box.
 */
#include "editor/Lyrn2_Layer_Button.h"

#include "core/GuiAssetSource.h"

Lyrn2_Layer_Button::Lyrn2_Layer_Button (const juce::String& name)
    : corvane::gui::ImageButton (juce::Image(), juce::Image()),
      Lyrn2_MidiMappable_GUI_Base (static_cast<juce::Component&> (*this)),
      imageName (name)
{
    // imageMode starts at 0, which would make the load below return at once; -1 forces the first
    // load.
    imageMode = -1;
    loadImagesForEditMode (0);
    imageMode = 0;
}

Lyrn2_Layer_Button::~Lyrn2_Layer_Button()
{
    attachment.reset();
}

void Lyrn2_Layer_Button::attachToLayerParameter (juce::Component& panel, juce::AudioProcessorValueTreeState& tree,
                                                 juce::ValueTree perInstanceSettings, int index)
{
    setClickingTogglesState (true);
    // Cleared before placement so a failed placement leaves no earlier binding behind.
    attachment.reset();

    if (! placeForLayerIndex (panel, index))
        return;

    layerIndex = index;
    attachment = Lyrn2LayerAttachmentBase::create<Lyrn2LayerButtonAttachment> (tree, getParameterID (0), getParameterID (1), *this, std::move (perInstanceSettings));

    if (attachment != nullptr && getOffImage().isValid())
        loadImagesForEditMode (attachment->getImageMode());
}

bool Lyrn2_Layer_Button::loadImagesForEditMode (int mode)
{
    if (mode == imageMode)
        return true;

    // A folder without the image leaves none: the plain button (paintButton)
    // rather than another mode's colours.
    const auto image = GuiAssetSource::getInstance().getLayerImage (imageName, mode);
    const auto w = image.getWidth(), h = image.getHeight();

    // Example: a vertical strip 100 wide and 400 tall gives rows 100 to 200 as the on image and
    // rows 0 to 100 as the off image.
    if (horizontal)
        setOnOffImages (cut (image, { w / 2, 0, w / 2, h }), cut (image, { 0, 0, w / 2, h }));
    else
        setOnOffImages (cut (image, { 0, h / 4, w, h / 4 }), cut (image, { 0, 0, w, h / 4 }));

    // The mode is recorded even when the image is missing, so a repeat call for the same mode
    // returns at once.
    imageMode = mode;
    return image.isValid();
}

void Lyrn2_Layer_Button::lookAndFeelChanged()
{
    corvane::gui::ImageButton::lookAndFeelChanged();

    // As the layer slider: once an image was missing, the plain button stays.
    if (attachment != nullptr && getOffImage().isValid())
        loadImagesForEditMode (attachment->getImageMode());
}

void Lyrn2_Layer_Button::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (getOffImage().isValid())
    {
        corvane::gui::ImageButton::paintButton (g, highlighted, down);
    }
    else
    {
        // Without its images: JUCE's plain tick box, so the switch still shows and works.
        const auto side = (float) juce::jmin (getWidth(), getHeight()) * 0.6f;
        // Example: a button 40 by 30 gets an 18-pixel box in its centre.
        const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (side, side);
        getLookAndFeel().drawTickBox (g, *this, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                      getToggleState(), isEnabled(), highlighted, down);
    }

    if (isMidiLearning())
        drawMidiCCLabels (g, getLocalBounds().toFloat(), (float) getHeight() / 2.1f);
}
