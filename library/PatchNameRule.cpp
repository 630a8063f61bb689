/*
 * Checks a typed patch name by trimming spaces and trailing dots, then refusing it when it is
 * empty, too long, holds a forbidden character or is a device name; otherwise it is kept or
 * reported as changed.
 */
#include "library/PatchNameRule.h"

namespace
{
bool isDeviceName (const juce::String& name)
{
    // Only the part before the first dot counts, trimmed and upper-cased: "com3.txt" is refused as
    // COM3, while COM0 and COM10 pass.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trim().toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;

    return (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.length() == 4
           && juce::CharacterFunctions::isDigit (stem[3]) && stem[3] != '0';
}

bool hasForbiddenCharacter (const juce::String& name)
{
    if (name.containsAnyOf ("/\\<>:\"|?*"))
        return true;

    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return true;

    return false;
}

PatchNameRule::Result refuse (const juce::String& message)
{
    return { PatchNameRule::Verdict::refused, {}, message };
}
} // namespace

PatchNameRule::Result PatchNameRule::check (const juce::String& typed)
{
    auto name = typed.trim();

    // A loop, because dropping a dot can expose a space: "a . ." becomes "a . ", then "a .", then
    // "a".
    while (name.endsWithChar ('.') || name.endsWithChar (' '))
        name = name.dropLastCharacters (1).trimEnd();

    if (name.isEmpty())
        return refuse (typed.isEmpty() ? juce::String ("Please enter a name for the patch.")
                                       : typed.quoted() + " cannot be used as a patch name: it is made of spaces and dots only.");

    if (name.length() > maxLength)
        return refuse ("This name is too long: a patch name can have at most " + juce::String (maxLength) + " characters, and it has "
                       + juce::String (name.length()) + ".");

    if (hasForbiddenCharacter (name))
        return refuse (typed.quoted() + " cannot be used as a patch name: use no slashes, control characters or any of < > : \" | ? *.");

    if (isDeviceName (name))
        return refuse (typed.quoted() + " cannot be used as a patch name: the system keeps " + name.upToFirstOccurrenceOf (".", false, false).trim().quoted()
                       + " for a device.");

    // Kept only when nothing was removed: " Pad" is changed to "Pad", with a message.
    if (name == typed)
        return { Verdict::kept, name, {} };

    return { Verdict::changed, name,
             "A patch name cannot start or end with a space, nor end with a dot: " + typed.quoted() + " becomes " + name.quoted() + "." };
}
