#pragma once

#include "gui_lib/DrawableButton.h"
#include "gui_lib/HeaderComponent_LookAndFeel.h"
#include "gui_lib/PatchBrowserSettings.h"
#include "library/KvJuce_UniversalPatchManager.h"

#include <memory>

namespace corvane::gui
{
/** The bar across the top of the editor: the maker's logo, the favourite and
    Browse buttons, the parameter read-out in the middle, previous and next
    patch, Save and the settings button.

    The patch browser is shown and hidden only through "isBrowserVisible" of
    the per-instance settings tree (written without undo): Browse opens and
    closes it, or leaves its save panel for the list; Save opens it on its
    save panel, switches an open browser to the panel, or closes it from
    there; Ctrl+Save quick-saves and does nothing else. Browse is lit while
    the browser lists patches, Save while it shows its save panel.

    The favourite button follows "favourite" of the current patch's
    "metadata"; clicking it writes the flag there and, for the library entry
    of the current patch's name (names are unique in the library), into its
    file through the browser, whose patch list is then rebuilt. While the
    library has no entry of the loaded patch's name (it was deleted; what
    plays stays loaded under its name) the heart is off and greyed out:
    there is nothing to mark.

    ParameterDisplay is built on the parameter tree and has
    showSliderValue (juce::Slider&); PatchBrowser is a component with the
    save-panel, quick-save, favourite, patch-list, stepping, font-scale and
    bottom-bar operations used below. Call setSettingsTree, setPatchBrowser and
    setPatchManager in that order. Message thread. */
template <typename ParameterDisplay, typename PatchBrowser>
class PluginHeaderComponent : public juce::Component,
                              public juce::ValueTree::Listener,
                              public KvJuce_UniversalPatchManager::Listener,
                              public KvJuce_UPB_MDL_Manager::Listener
{
public:
    explicit PluginHeaderComponent (juce::AudioProcessorValueTreeState& parameterTree)
        : parameters (parameterTree),
          settingsButton (EmbeddedImages::getData ("gear.svg"), juce::Colours::white, foreground(), foreground()),
          browseButton (EmbeddedImages::getData ("browse.svg"), juce::Colours::white, foreground(), foreground()),
          saveButton (EmbeddedImages::getData ("save.svg"), juce::Colours::white, foreground(), foreground()),
          favouriteButton (EmbeddedImages::getData ("heart.svg"), foreground(), EmbeddedImages::getData ("heart-outline.svg"), foreground()),
          readOut (std::make_unique<ParameterDisplay> (parameterTree)),
          previousButton (EmbeddedImages::getData ("triangle-up.svg"), juce::Colours::white, foreground(), foreground()),
          nextButton (EmbeddedImages::getData ("triangle-down.svg"), juce::Colours::white, foreground(), foreground())
    {
        setLookAndFeel (&lookAndFeel);

        logo.setImage (EmbeddedImages::get ("Kv-logo-grey.png"), juce::RectanglePlacement::centred);
        addAndMakeVisible (logo);

        settingsButton.setTooltip ("Settings");
        addAndMakeVisible (settingsButton);
        addAndMakeVisible (*readOut);

        previousButton.setName ("PrevPatch");
        nextButton.setName ("NextPatch");

        addMouseListener (this, true);
    }

    ~PluginHeaderComponent() override
    {
        removeMouseListener (this);

        if (patchManager != nullptr)
        {
            patchManager->getLibrary().removeListener (this);
            patchManager->removeListener (this);
        }

        currentPatch.removeListener (this);

        if (settings != nullptr)
            settings->removeListener (this);

        setLookAndFeel (nullptr);
    }

    void setSettingsTree (juce::ValueTree& perInstanceSettings)
    {
        settings = &perInstanceSettings;
        settings->addListener (this);
    }

    void setPatchBrowser (PatchBrowser& browser)
    {
        patchBrowser = &browser;
        browser.setVisible (isBrowserWanted());

        browseButton.onClick = [this] { browseClicked(); };
        browseButton.setTooltip ("Browse");
        addAndMakeVisible (browseButton);

        saveButton.onClick = [this] { saveClicked (juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown()); };
        saveButton.setTooltip ("Save");
        addAndMakeVisible (saveButton);

        favouriteButton.setClickingTogglesState (true);
        addAndMakeVisible (favouriteButton);

        previousButton.onClick = [this] { patchBrowser->selectPreviousPatch(); };
        addAndMakeVisible (previousButton);
        nextButton.onClick = [this] { patchBrowser->selectNextPatch(); };
        addAndMakeVisible (nextButton);

        browser.getCloseButton().onClick = [this] { setBrowserWanted (false); };
        browser.getInitPatchButton().onClick = [this]
        {
            patchBrowser->loadInitPatch();
            setBrowserWanted (false);
        };

        // Normally absent here, so 1.0; the editor sets the stored choice next.
        browser.setFontScale (PatchBrowserSettings::fontScaleFor (settings != nullptr ? settings->getProperty (PatchBrowserSettings::fontSize, 0) : juce::var (0)));

        updateToggles();
        resized();
    }

    void setPatchManager (KvJuce_UniversalPatchManager& manager)
    {
        patchManager = &manager;
        manager.addListener (this);
        manager.getLibrary().addListener (this);
        listenToCurrentPatch();
        favouriteButton.onClick = [this] { favouriteClicked(); };
        PluginHeaderComponent::patchLoaded();
    }

    juce::Button& getSettingsButton() noexcept            { return settingsButton; }
    ParameterDisplay& getParameterDisplay() noexcept      { return *readOut; }
    juce::Button& getBrowseButton() noexcept              { return browseButton; }
    juce::Button& getSaveButton() noexcept                { return saveButton; }
    juce::Button& getFavouriteButton() noexcept           { return favouriteButton; }
    juce::Button& getPreviousButton() noexcept            { return previousButton; }
    juce::Button& getNextButton() noexcept                { return nextButton; }
    juce::ImageComponent& getLogo() noexcept              { return logo; }

    /** The Browse button's action.

        Whether the browser opens or closes is decided before its panels
        change: leaving the directories panel may start a scan, and an alert
        raised over a hidden browser shows it while it is open and hides it
        again when it closes. So an opening browser is shown first (the scan
        and its answers then leave it open), and a closing one is hidden
        first (the scan's alerts then show it only while they are open). */
    void browseClicked()
    {
        if (patchBrowser == nullptr)
            return;

        const bool open = patchBrowser->isVisible();

        if (open && patchBrowser->isSaveMenuVisible())
        {
            patchBrowser->hideSaveMenu();
            updateToggles();
            return;
        }

        setBrowserWanted (! open);
        patchBrowser->hideSaveMenu();
        updateToggles();
    }

    /** The Save button's action; Ctrl held quick-saves. */
    void saveClicked (bool withCtrl)
    {
        if (patchBrowser == nullptr)
            return;

        if (withCtrl)
        {
            patchBrowser->doQuickSave();
            return;
        }

        // Decided first, as for Browse.
        const bool open = patchBrowser->isVisible();

        if (open && ! patchBrowser->isSaveMenuVisible())
        {
            patchBrowser->showSaveMenu();
            updateToggles();
            return;
        }

        setBrowserWanted (! open);
        patchBrowser->showSaveMenu();
        updateToggles();
    }

    void paint (juce::Graphics& g) override
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();

        g.fillAll (juce::Colour (0xff333335));

        juce::ColourGradient gradient (juce::Colour (0xff454546), 2.0f, 5.0f, juce::Colour (0xff1e2527), 2.0f, h - 5.0f, false);
        gradient.addColour (0.6, juce::Colour (0xff333334));
        g.setGradientFill (gradient);
        g.fillRect (1.0f, 4.0f, w - 2.0f, h - 8.0f);

        const auto fav = favouriteButton.getBounds();
        const auto next = nextButton.getBounds();
        const auto display = readOut->getBounds();
        g.setColour (juce::Colour (0xff4f4e4e));
        g.fillRoundedRectangle ((float) (juce::jmin (fav.getX(), next.getRight()) - 15), (float) display.getY(),
                                (float) (juce::jmax (0, next.getRight() - fav.getX()) + 30), (float) display.getHeight(), 9.0f);
    }

    void resized() override
    {
        const int w = getWidth(), h = getHeight();

        const int displayWidth = juce::roundToInt (w * 0.25), displayHeight = juce::roundToInt (h * 0.6);
        readOut->setBounds (w / 2 - (displayWidth - 1) / 2, h / 2 - (displayHeight - 1) / 2, displayWidth, displayHeight);

        const int bandY = juce::roundToInt (h * 0.15);
        const juce::Rectangle<int> band (0, bandY, w, juce::jmax (0, h - 2 * bandY));
        auto left = band.withLeft (juce::jmin (2 * margin, readOut->getX())).withRight (readOut->getX());
        auto right = band.withLeft (readOut->getRight()).withRight (juce::jmax (readOut->getRight(), w - margin));
        const int slot = juce::roundToInt (h * 0.8);

        logo.setBounds (left.removeFromLeft ((int) (block * 1.2)).reduced (0, 5));
        favouriteButton.setBounds (left.removeFromRight (slot).reduced (margin, 0));
        left.removeFromRight (10);
        browseButton.setBounds (left.removeFromRight (slot).reduced (margin, 7));

        previousButton.setBounds (right.removeFromLeft ((int) (block * 0.2)));
        right.removeFromLeft (10);
        nextButton.setBounds (right.removeFromLeft ((int) (block * 0.2)));
        right.removeFromLeft (margin + 10);
        saveButton.setBounds (right.removeFromLeft (slot).reduced (margin, 0));
        settingsButton.setBounds (right.removeFromRight (slot).reduced (margin, 0));
    }

    /** A click on a control named after a parameter shows its value. */
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (e.eventComponent))
            if (parameters.getParameter (slider->getName()) != nullptr)
                readOut->showSliderValue (*slider);
    }

    /** A click that starts and ends on the read-out runs Browse. */
    void mouseUp (const juce::MouseEvent& e) override
    {
        const auto event = e.getEventRelativeTo (this);

        if (readOut->getBounds().contains (event.getMouseDownPosition()) && readOut->getBounds().contains (event.getPosition()))
            browseClicked();
    }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        if (property == favouriteId && tree.hasType ("metadata"))
        {
            showFavourite();
        }
        else if (property == PatchBrowserSettings::browserVisible && settings != nullptr && tree == *settings)
        {
            if (patchBrowser != nullptr)
                patchBrowser->setVisible ((bool) tree[property]);

            updateToggles();
        }
    }

    void patchLoaded() override
    {
        if (patchManager == nullptr)
            return;

        listenToCurrentPatch();
        currentMetadata = patchManager->getCurrentMetadata();
        showFavourite();
    }

    // The library's changes that can add or remove the current patch's entry.
    void patchesDeleted (juce::ValueTree&) override     { libraryChanged(); }
    void entryChanged (juce::ValueTree&) override       { libraryChanged(); }
    void patchSelected (juce::ValueTree&) override      { libraryChanged(); }

    /** A patch is loaded whose name the library does not list (its file was
        deleted): its heart has nothing to mark. */
    bool isCurrentPatchUnlisted() const
    {
        return patchManager != nullptr && currentMetadata.isValid() && currentMetadata["name"].toString().isNotEmpty()
               && ! patchManager->getLibraryTree().getChildWithProperty ("name", currentMetadata["name"]).isValid();
    }

protected:
    static juce::Colour foreground() { return juce::Colour (HeaderComponent_LookAndFeel::foregroundArgb); }

    bool isBrowserWanted() const { return settings != nullptr && (bool) settings->getProperty (PatchBrowserSettings::browserVisible, false); }

    void setBrowserWanted (bool shouldBeVisible)
    {
        if (settings != nullptr)
            settings->setProperty (PatchBrowserSettings::browserVisible, shouldBeVisible, nullptr);
    }

    /** Browse lit while the browser lists patches, Save while it shows its save panel. */
    void updateToggles()
    {
        const bool open = isBrowserWanted();
        const bool savePanel = patchBrowser != nullptr && patchBrowser->isSaveMenuVisible();
        browseButton.setToggleState (open && ! savePanel, juce::dontSendNotification);
        saveButton.setToggleState (open && savePanel, juce::dontSendNotification);
    }

    void libraryChanged()
    {
        // The library changes on the message thread; anything else is shown from there.
        if (juce::MessageManager::existsAndIsCurrentThread())
            showFavourite();
        else
            juce::MessageManager::callAsync ([self = juce::Component::SafePointer<PluginHeaderComponent> (this)]
                                             {
                                                 if (self != nullptr)
                                                     self->showFavourite();
                                             });
    }

    void showFavourite()
    {
        const bool unlisted = isCurrentPatchUnlisted();
        favouriteButton.setEnabled (! unlisted);
        favouriteButton.setToggleState (! unlisted && (bool) currentMetadata[favouriteId], juce::dontSendNotification);
    }

    void favouriteClicked()
    {
        if (patchManager == nullptr)
            return;

        const bool favourite = favouriteButton.getToggleState();
        auto metadata = patchManager->getCurrentMetadata();
        metadata.setProperty (favouriteId, favourite, nullptr);

        // Names are unique in the library; the browser rewrites the file, then
        // lists its patches again, so a favourites-first order follows.
        auto entry = patchManager->getLibraryTree().getChildWithProperty ("name", metadata["name"]);

        if (patchBrowser != nullptr && entry.isValid())
        {
            patchBrowser->setPatchFavState (favourite, entry);
            patchBrowser->rebuildPatchList();
        }
    }

    void listenToCurrentPatch()
    {
        // The manager makes its current-patch tree on the first load.
        const auto tree = patchManager->getCurrentPatch();

        if (tree == currentPatch)
            return;

        currentPatch.removeListener (this);
        currentPatch = tree;
        currentPatch.addListener (this);
    }

    inline static const juce::Identifier favouriteId { "favourite" };

    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree* settings = nullptr;
    HeaderComponent_LookAndFeel lookAndFeel;
    DrawableButton settingsButton;
    juce::ImageComponent logo;
    PatchBrowser* patchBrowser = nullptr;
    DrawableButton browseButton, saveButton, favouriteButton;
    std::unique_ptr<ParameterDisplay> readOut;
    KvJuce_UniversalPatchManager* patchManager = nullptr;
    juce::ValueTree currentPatch, currentMetadata;
    DrawableButton previousButton, nextButton;
    const int block = 150, margin = 12;

private:
    JUCE_DECLARE_NON_COPYABLE (PluginHeaderComponent)
};
} // namespace corvane::gui
