#include "editor/ErrorAlertDisplay.h"

namespace corvane::gui
{
ErrorAlertDisplay::ErrorAlertDisplay (corvane::ErrorChannel& channelToShow, std::function<void (const juce::String&)> show)
    : channel (channelToShow), showAlert (std::move (show))
{
    showCollected();
    channel.addListener (this);
}

ErrorAlertDisplay::~ErrorAlertDisplay()
{
    channel.removeListener (this);
    cancelPendingUpdate();
}

juce::String ErrorAlertDisplay::composeMessage (const juce::StringArray& messages)
{
    juce::StringArray lines;

    for (const auto& m : messages)
        lines.addIfNotAlreadyThere (m);

    if (lines.size() <= maxLines)
        return lines.joinIntoString ("\n");

    const auto more = lines.size() - maxLines;
    lines.removeRange (maxLines, more);
    lines.add ("and " + juce::String (more) + " more");
    return lines.joinIntoString ("\n");
}

void ErrorAlertDisplay::errorReported (const juce::String&)
{
    triggerAsyncUpdate();
}

void ErrorAlertDisplay::handleAsyncUpdate()
{
    showCollected();
}

void ErrorAlertDisplay::showCollected()
{
    const auto messages = channel.takeMessages();

    if (! messages.isEmpty() && showAlert)
        showAlert (composeMessage (messages));
}
} // namespace corvane::gui
