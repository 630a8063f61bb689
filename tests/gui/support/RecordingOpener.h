#pragma once

#include "gui_lib/ExternalOpener.h"

namespace lyrntest
{
/** Records what the GUI asks to open, and starts nothing, while it lives. */
struct RecordingOpener : corvane::gui::ExternalOpener
{
    RecordingOpener() : scoped (*this) {}

    bool openUrl (const juce::String& url) override
    {
        urls.add (url);
        return true;
    }

    bool revealFile (const juce::File& file) override
    {
        revealed.add (file);
        return true;
    }

    juce::StringArray urls;
    juce::Array<juce::File> revealed;

private:
    ScopedInstance scoped;
};
} // namespace lyrntest
