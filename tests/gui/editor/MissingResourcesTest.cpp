// Without a resource container the editor keeps its natural size and shows
// the missing-resource panel over the whole instrument.

#include "tests/gui/support/EditorFixture.h"
#include "tests/gui/support/RecordingOpener.h"
#include "tests/support/MessagePump.h"

// Checks how the editor behaves with and without its GUI asset container. The fixture opens the
// editor without the container. The first test checks sizing and scale, the panel's coverage and
// stacking, and click routing, then clicks support and waits for the recording opener to catch one
// URL. The second test installs a present asset source before opening and checks the panel is
// never parented.
struct MissingResources : lyrntest::EditorFixture
{
    // Passing false gives the missing-container state that the first test asserts.
    MissingResources() : EditorFixture (false) {}
};

TEST_F (MissingResources, ThePanelCoversTheGuiAndTheEditorKeepsItsNaturalSize)
{
    ASSERT_TRUE (assets.isContainerMissing());
    lyrntest::RecordingOpener opener;
    auto editor = openEditor();
    auto& gui = guiOf (*editor);
    auto& panel = gui.getMissingResourcePanel();

    EXPECT_FALSE (gui.getBackgroundImage().isValid());
    EXPECT_EQ (editor->getNaturalWidth(), 2600.0f);
    EXPECT_EQ (editor->getNaturalHeight(), 1753.0f);
    // Natural size times 0.4: 2600 becomes 1040, and 1753 becomes 701.2, truncated to 701.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1040, 701));
    EXPECT_FLOAT_EQ (editor->getScaleTransform().mat00, 0.4f);

    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getParentComponent(), &gui);
    EXPECT_EQ (panel.getBounds(), gui.getLocalBounds());
    // A higher child index sits in front, so the panel hides the patch browser.
    EXPECT_GT (gui.getIndexOfChildComponent (&panel), gui.getIndexOfChildComponent (&gui.getPatchBrowser()));

    // A click anywhere on the instrument lands on the panel.
    auto* under = gui.getComponentAt (1300, 300);
    EXPECT_TRUE (under == &panel || panel.isParentOf (under));

    // 1300 is half of 2600, so the scale becomes 0.5.
    editor->setBoundsConstrained ({ 0, 0, 1300, 876 });
    EXPECT_FLOAT_EQ (editor->getScaleTransform().mat00, 0.5f);

    panel.getSupportButton().triggerClick();
    // The URL arrives through the message loop, so the test pumps until exactly one is recorded.
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return opener.urls.size() == 1; }));
}

TEST_F (MissingResources, WithTheContainerThereIsNoPanel)
{
    GuiAssetSource present (lyrntest::GuiContainer::file().getFullPathName());
    // The scoped instance must exist before openEditor so that the GUI sees the container.
    const GuiAssetSource::ScopedInstance scoped (present);
    auto editor = openEditor();
    EXPECT_EQ (guiOf (*editor).getMissingResourcePanel().getParentComponent(), nullptr);
}
