#pragma once

#include "browser/BrowserFileChooser.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <memory>
#include <vector>

namespace lyrntest
{
/** A file chooser that answers with queued answers and records every request
    (mode, title, start, patterns). A request with no queued answer stays open
    until answer() or cancel(). Answers arrive asynchronously, like a real
    dialog's, so pump messages (pumpUntil) before looking at what they did.
    Message thread. */
struct ScriptedFileChooser : BrowserFileChooser
{
    /** Queues the next answer (or answers the open request). */
    void answer (const juce::Array<juce::File>& files)
    {
        if (open != nullptr)
            post (files);
        else
            queued.push_back (files);
    }

    void answer (const juce::File& file) { answer (juce::Array<juce::File> { file }); }
    void cancel() { answer (juce::Array<juce::File>()); }

    void launch (const Request& request, Callback callback) override
    {
        asked.push_back (request);
        open = std::move (callback);
        token = std::make_shared<int> (0);

        if (! queued.empty())
        {
            auto files = queued.front();
            queued.pop_front();
            post (files);
        }
    }

    bool isOpen() const noexcept { return open != nullptr; }
    const Request& lastRequest() const { return asked.back(); }

    std::vector<Request> asked;
    int answered = 0;

private:
    void post (const juce::Array<juce::File>& files)
    {
        auto callback = std::exchange (open, nullptr);
        juce::MessageManager::callAsync ([this, weak = std::weak_ptr<int> (token), callback, files]
        {
            if (weak.lock() == nullptr)
                return;

            ++answered;
            callback (files);
        });
    }

    std::deque<juce::Array<juce::File>> queued;
    Callback open;
    std::shared_ptr<int> token;
};
} // namespace lyrntest
