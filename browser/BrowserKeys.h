#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Property names of the trees the browser's files share: the patch
    library's entries, the rows of its columns and pickers, the
    program-change slots and the browser's GUI properties. Spelled once, so
    the file that writes a key and the one that reads it cannot drift apart. */
namespace BrowserKeys
{
// A library entry; a patch column's row carries path and favourite too.
inline const juce::Identifier name { "name" };
inline const juce::Identifier path { "path" };
inline const juce::Identifier favourite { "favourite" };
inline const juce::Identifier collection { "collection" };
inline const juce::Identifier category { "category" };
inline const juce::Identifier types { "types" };
inline const juce::Identifier timbres { "timbres" };

// A row of a column or picker.
inline const juce::Identifier selected { "selected" };
inline const juce::Identifier colOrder { "colOrder" };
inline const juce::Identifier multidrag { "multidrag" };

// A program-change slot.
inline const juce::Identifier assignedPatch { "assigned_patch" };

// The browser's GUI properties.
inline const juce::Identifier searchBarText { "searchBarText" };
inline const juce::Identifier showProgChange { "showProgChange" };
inline const juce::Identifier saveMenuVisible { "saveMenuVisible" };
inline const juce::Identifier addCollectionVisible { "addCollectionVisible" };
/** The directory list (full paths) as the directories panel found it when it
    opened, until it closes: kept with the view state, so that a panel still
    open when its browser goes is checked when the next browser closes it. */
inline const juce::Identifier directoriesWhenOpened { "directoriesWhenOpened" };
} // namespace BrowserKeys
