#pragma once

#include "editor/Lyrn2_MidiMappable_GUI_Base.h"
#include "gui_lib/MidiMappable_GUI_Base.h"

#include <vector>

namespace lyrntest
{
/** Every control under a component that learns MIDI controllers, with the
    shared mix-in or the layer controls' two-key one. */
inline std::vector<juce::Component*> learnableControls (juce::Component& c)
{
    std::vector<juce::Component*> found;

    for (auto* child : c.getChildren())
    {
        if (dynamic_cast<Lyrn2_MidiMappable_GUI_Base*> (child) != nullptr
            || dynamic_cast<corvane::gui::MidiMappable_GUI_Base*> (child) != nullptr)
        {
            found.push_back (child);
        }
        else
        {
            const auto below = learnableControls (*child);
            found.insert (found.end(), below.begin(), below.end());
        }
    }

    return found;
}
} // namespace lyrntest
