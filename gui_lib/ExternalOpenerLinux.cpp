#include "gui_lib/ExternalOpener.h"

#include <memory>
#include <vector>

namespace corvane::gui
{
namespace
{
// Holds started openers until they have exited, so none is left a zombie.
// Deleted with JUCE's other singletons, before the message loop goes; a child
// still running then is simply left to finish on its own.
class OpenerChildReaper : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    ~OpenerChildReaper() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    void adopt (std::unique_ptr<juce::ChildProcess> child)
    {
        children.push_back (std::move (child));
        startTimer (pollMs);
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (OpenerChildReaper)

private:
    void timerCallback() override
    {
        // isRunning() waits for the child without blocking, which reaps it.
        children.erase (std::remove_if (children.begin(), children.end(),
                                        [] (const auto& c) { return ! c->isRunning(); }),
                        children.end());

        if (children.empty())
            stopTimer();
    }

    static constexpr int pollMs = 250;
    std::vector<std::unique_ptr<juce::ChildProcess>> children;
};

JUCE_IMPLEMENT_SINGLETON (OpenerChildReaper)
} // namespace

bool ExternalOpener::launch (const juce::String& argument)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (argument.isEmpty())
        return false;

    auto child = std::make_unique<juce::ChildProcess>();

    // No output pipe: nobody reads it, and a full pipe would stall the child.
    if (! child->start (juce::StringArray { "xdg-open", argument }, 0))
        return false;

    OpenerChildReaper::getInstance()->adopt (std::move (child));
    return true;
}

bool ExternalOpener::reveal (const juce::File& file)
{
    // xdg-open selects nothing: the folder is shown. Absolute paths start with
    // "/", never with an option's "-".
    return launch (folderToReveal (file).getFullPathName());
}
} // namespace corvane::gui
