#pragma once

#include <juce_core/juce_core.h>

/** The one rule for a patch's name, which is also its file's name
    ("<name>.xml" in a patch folder): what a save, an import or a conversion
    may use, and what the user is told when a name is changed or refused.

    Surrounding spaces and trailing dots are dropped (some systems drop
    them from file names, which would part a file from its patch's name);
    a name that is empty then, longer than maxLength, holds a slash,
    backslash, control character or any of < > : " | ? *, or is a device
    name of Windows is refused. Any thread. */
class PatchNameRule
{
public:
    enum class Verdict
    {
        kept,    ///< usable as typed
        changed, ///< usable as `name`, which differs from what was typed
        refused  ///< unusable; `name` is empty
    };

    struct Result
    {
        Verdict verdict = Verdict::refused;
        /** The name the patch and its file get; empty when refused. */
        juce::String name;
        /** For a changed or refused name, what to tell the user (quoting
            the name as typed); empty when kept. */
        juce::String message;

        bool isUsable() const noexcept { return verdict != Verdict::refused; }
    };

    static Result check (const juce::String& typed);

    static constexpr int maxLength = 200;
};
