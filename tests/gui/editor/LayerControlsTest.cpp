// Layer controls on the instrument's parameters: which layer a control shows
// and writes in each edit mode, and the image folder its strip comes from
// (or the plain control, when that folder lacks it).

#include "core/AudioThread.h"
#include "core/LayerParameterIDs.h"
#include "editor/controls/Layer_Knob_Small.h"
#include "editor/controls/Layer_Sync_Button.h"
#include "tests/gui/support/InstrumentControls.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

struct LayerControls : lyrntest::InstrumentControls
{
    juce::RangedAudioParameter& parameter (int layer, int index) { return InstrumentControls::parameter (layerParameterIDs[layer][index]); }
    float value (int layer, int index) { return InstrumentControls::value (layerParameterIDs[layer][index]); }
    void set (int layer, int index, float v) { InstrumentControls::set (layerParameterIDs[layer][index], v); }
};

TEST_F (LayerControls, AKnobShowsAndWritesTheLayersOfTheEditModeAndTakesItsFolder)
{
    using LayerParam::Tune;
    Lyrn2_GUI_Helpers::Layer_Knob_Small knob (panel, tree, settings, Tune);
    EXPECT_EQ (knob.getName(), "LayerATune");
    EXPECT_EQ (knob.getParentComponent(), &panel);
    ASSERT_NE (knob.getAttachment(), nullptr);

    set (0, Tune, 2.0f);
    set (1, Tune, -3.0f);
    const auto stripOf = [&] (int mode) { return assets.source.getLayerImage ("small-knob.png", mode); };

    struct Case
    {
        const char* what;
        int mode;
        double shown;      // before the move
        float move, a, b;  // after it
        int folder;
    };

    // In order: each row starts where the one before left the parameters.
    const Case cases[] = {
        { "layer A", 0, 2.0, 5.0f, 5.0f, -3.0f, 0 },
        { "layer B", 1, -3.0, 4.0f, 5.0f, 4.0f, 1 },
        { "link", 2, 5.0, 1.0f, 1.0f, 1.0f, 2 },
        { "a damaged state: nothing shown, written or reloaded", 7, 1.0, 6.0f, 1.0f, 1.0f, 2 },
        { "no mode yet", -1, 1.0, 6.0f, 1.0f, 1.0f, 2 },
        { "offset", 3, 1.0, 3.0f, 3.0f, 3.0f, 3 },
        { "layer A again", 0, 3.0, 0.0f, 0.0f, 3.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setEditMode (c.mode);
        EXPECT_DOUBLE_EQ (knob.getValue(), c.shown);
        EXPECT_TRUE (knob.getStrip() == stripOf (c.folder)) << "strip of folder " << c.folder;

        knob.setValue (c.move, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (value (0, Tune), c.a);
        EXPECT_FLOAT_EQ (value (1, Tune), c.b);
        EXPECT_DOUBLE_EQ (knob.getValue(), LayerEditModel::isEditMode (c.mode) ? c.move : c.shown) << "a mode that writes nothing moves nothing";
    }
}

// Parameter changes from anywhere reach a layer control only from the layer
// it shows: in link mode, layer B alone moves nothing.
TEST_F (LayerControls, OnlyTheShownLayersChangesMoveTheControl)
{
    using LayerParam::Level;
    Lyrn2_GUI_Helpers::Layer_Knob_Small knob (panel, tree, settings, Level);

    struct Case
    {
        int mode, layer;
        float to;
        bool moves;
    };

    for (const auto& c : { Case { 2, 1, 0.3f, false }, Case { 2, 0, 0.4f, true }, Case { 1, 0, 0.6f, false },
                           Case { 1, 1, 0.7f, true }, Case { 3, 1, 0.2f, false }, Case { 0, 1, 0.1f, false } })
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.layer));
        setEditMode (c.mode);
        const auto before = knob.getValue();

        // From the audio thread, as host automation or a learned controller.
        std::thread host ([&]
        {
            const corvane::AudioThread::ScopedMark audio;
            set (c.layer, Level, c.to);
        });
        host.join();

        if (c.moves)
        {
            EXPECT_TRUE (lyrntest::pumpUntil ([&] { return std::abs (knob.getValue() - c.to) < 1.0e-4; }));
        }
        else
        {
            lyrntest::pumpMessages();
            EXPECT_EQ (knob.getValue(), before);
        }
    }
}

TEST_F (LayerControls, ASyncButtonClickWritesTheModesLayersAndTakesItsFolder)
{
    using LayerParam::LFOSync;
    Lyrn2_GUI_Helpers::Layer_Sync_Button sync (panel, tree, settings);
    EXPECT_EQ (sync.getName(), "LayerALFOSync");

    struct Case
    {
        int mode;
        bool a, b;
        juce::Colour tick;
    };

    // Each row clicks once, starting from both layers off.
    for (const auto& c : { Case { 0, true, false, juce::Colour (0xff0000ff) }, Case { 1, false, true, juce::Colour (0xff008000) },
                           Case { 2, true, true, juce::Colour (0xffffff00) }, Case { 3, true, true, juce::Colour (0xffffa500) } })
    {
        SCOPED_TRACE (c.mode);
        set (0, LFOSync, 0);
        set (1, LFOSync, 0);
        setEditMode (c.mode);
        EXPECT_FALSE (sync.getToggleState());
        EXPECT_EQ (sync.findColour (juce::ToggleButton::tickColourId), c.tick);
        EXPECT_EQ (sync.getImageMode(), c.mode);

        sync.triggerClick();
        lyrntest::pumpMessages(); // triggerClick delivers asynchronously
        EXPECT_EQ (value (0, LFOSync) >= 0.5f, c.a);
        EXPECT_EQ (value (1, LFOSync) >= 0.5f, c.b);
        EXPECT_TRUE (sync.getToggleState());
    }

    // A damaged mode: the click writes nothing and the button shows what it showed.
    set (0, LFOSync, 0);
    set (1, LFOSync, 0);
    setEditMode (0);
    setEditMode (9);
    sync.triggerClick();
    lyrntest::pumpMessages();
    EXPECT_FALSE (sync.getToggleState());
    EXPECT_EQ (value (0, LFOSync) + value (1, LFOSync), 0.0f);
    EXPECT_EQ (sync.getImageMode(), 0);
}

// An image missing from one edit mode's folder gives the plain control,
// never another mode's image (in another layer's colours), and the plain
// control stays: later modes reload nothing, even those whose folder holds it.
TEST_F (LayerControls, AnImageMissingFromOneFolderLeavesThePlainControlFromThenOn)
{
    // Loose images in every folder but "Link/", each folder's in a colour of its own.
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, {}, juce::Colours::blue };
    const juce::File images (corvane::getImagesFolder());
    juce::PNGImageFormat png;

    for (int mode : { 0, 1, 3 })
    {
        for (const auto& [name, frames] : { std::pair { "small-knob.png", 127 }, std::pair { "sync.png", 4 } })
        {
            juce::Image strip (juce::Image::ARGB, 4, 4 * frames, false);
            strip.clear (strip.getBounds(), colours[mode]);
            const auto file = images.getChildFile (GuiAssetSource::layerFolders[mode] + juce::String (name));
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk() && png.writeImageToStream (strip, out));
        }
    }

    GuiAssetSource loose ({}, false);
    GuiAssetSource::ScopedInstance looseImages (loose);
    Lyrn2_GUI_Helpers::Layer_Knob_Small knob (panel, tree, settings, LayerParam::Level);
    Lyrn2_GUI_Helpers::Layer_Sync_Button sync (panel, tree, settings);
    knob.setBounds (0, 0, 140, 147);
    sync.setBounds (0, 0, 56, 60);

    struct Case
    {
        int mode;
        juce::Colour shown; // transparent: the plain control
    };

    for (const auto& c : { Case { 0, colours[0] }, Case { 1, colours[1] }, Case { 3, colours[3] }, Case { 2, {} },
                           Case { 1, {} }, Case { 0, {} }, Case { 3, {} } })
    {
        SCOPED_TRACE (c.mode);
        setEditMode (c.mode);
        const bool plain = c.shown.isTransparent();
        EXPECT_EQ (knob.getStrip().isValid(), ! plain);
        EXPECT_EQ (sync.getOffImage().isValid(), ! plain);

        if (! plain)
        {
            EXPECT_EQ (knob.getStrip().getPixelAt (1, 1), c.shown);
            EXPECT_EQ (sync.getOffImage().getPixelAt (1, 1), c.shown);
        }

        // Either way both paint something: the images, or JUCE's slider and tick box.
        for (juce::Component* control : { static_cast<juce::Component*> (&knob), static_cast<juce::Component*> (&sync) })
        {
            const auto shown = lyrntest::ReferenceImages::snapshot (*control);
            EXPECT_LT (lyrntest::countPixels (shown, shown.getBounds(), juce::Colour()), shown.getWidth() * shown.getHeight());
        }
    }

    EXPECT_TRUE (loose.getMissingNames().contains ("Link/small-knob.png"));
    EXPECT_EQ (loose.getMissingNames().size(), 2) << "the plain controls looked for no other image";
}

// An index outside the table binds nothing: the control stays inert.
TEST_F (LayerControls, AnIndexOutsideTheTableLeavesTheControlUnbound)
{
#if JUCE_DEBUG
    GTEST_SKIP() << "asserts in debug builds";
#endif
    const auto before = value (0, 0);
    Lyrn2_GUI_Helpers::Layer_Knob_Small knob (panel, tree, settings, LayerParam::numLayerParameters);
    EXPECT_EQ (knob.getAttachment(), nullptr);
    knob.setValue (knob.getMaximum(), juce::sendNotificationSync);
    setEditMode (1);
    EXPECT_EQ (value (0, 0), before);
}
