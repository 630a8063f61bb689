#pragma once

#include "core/ErrorChannel.h"

#include <functional>

namespace corvane::gui
{
/** Shows what the instance reports on its error channel (failed saves, trash
    moves, imports and conversions, unreadable settings) as in-window alerts
    titled "ERROR" with one "OK" button.

    At construction it takes what collected before any editor existed; then
    every report schedules one take on the next message-loop turn, so a burst
    becomes one alert. A message taken is gone from the channel: no alert,
    of this editor or a later one, shows it again. Message thread. */
class ErrorAlertDisplay : private corvane::ErrorChannel::Listener,
                          private juce::AsyncUpdater
{
public:
    /** showAlert (message) puts up one alert; the owner gives it its alert manager. */
    ErrorAlertDisplay (corvane::ErrorChannel& channel, std::function<void (const juce::String& message)> showAlert);
    ~ErrorAlertDisplay() override;

    /** One alert's text: each distinct line once, in the order first
        reported; past six lines, "and n more". */
    static juce::String composeMessage (const juce::StringArray& messages);

    static constexpr const char* title = "ERROR";
    static constexpr const char* button = "OK";
    static constexpr int maxLines = 6;

private:
    void errorReported (const juce::String&) override;
    void handleAsyncUpdate() override;
    void showCollected();

    corvane::ErrorChannel& channel;
    std::function<void (const juce::String&)> showAlert;

    JUCE_DECLARE_NON_COPYABLE (ErrorAlertDisplay)
};
} // namespace corvane::gui
