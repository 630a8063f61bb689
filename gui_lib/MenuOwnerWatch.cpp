#include "gui_lib/MenuOwnerWatch.h"

namespace
{
/** Rides on the menu window's modal state: it lives exactly as long as the
    menu is up and listens to the owner meanwhile. */
class OwnerListener : public juce::ModalComponentManager::Callback,
                      private juce::ComponentListener
{
public:
    OwnerListener (juce::Component& ownerToWatch, juce::Component& menuWindow)
        : owner (&ownerToWatch), window (&menuWindow)
    {
        owner->addComponentListener (this);
    }

    ~OwnerListener() override { stopListening(); }

    void modalStateFinished (int) override { stopListening(); }

private:
    void componentBeingDeleted (juce::Component&) override
    {
        stopListening();

        // Hidden as well: a hidden menu takes no click while JUCE deletes it
        // after the callbacks have run.
        if (window != nullptr)
        {
            window->exitModalState (0);
            window->setVisible (false);
        }
    }

    void stopListening()
    {
        if (owner != nullptr)
            owner->removeComponentListener (this);

        owner = nullptr;
    }

    juce::Component::SafePointer<juce::Component> owner, window;
};
} // namespace

void MenuOwnerWatch::showMenuAsync (juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                    juce::Component& owner, std::function<void (int)> callback)
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    const auto modalBefore = modal.getNumModalComponents();

    menu.showMenuAsync (options, std::move (callback));

    // The menu's window enters its modal state before showMenuAsync returns,
    // on top of the stack; an empty menu shows no window.
    if (modal.getNumModalComponents() > modalBefore)
        if (auto* window = modal.getModalComponent (0))
            modal.attachCallback (window, new OwnerListener (owner, *window));
}
