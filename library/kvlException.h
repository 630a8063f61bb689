/*
 * Carries an archive error as a message, the source module and line that raised it, and an int
 * code that is either one of the named constants or the nonzero result of a failed fseeko.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace corvane::kvl
{
/** The archive reader's error: a message, where it was raised and a code. */
class Exception
{
public:
    Exception (juce::String messageText, juce::String sourceFile, int sourceLine, int errorCode)
        : message (std::move (messageText)), file (std::move (sourceFile)), line (sourceLine), code (errorCode) {}

    Exception (const Exception&) = default;
    Exception& operator= (const Exception&) = default;
    virtual ~Exception() = default;

    const juce::String& getMessage() const noexcept { return message; }
    const juce::String& getFile() const noexcept    { return file; }
    int getLine() const noexcept                    { return line; }
    int getCode() const noexcept                    { return code; }

    // cannotOpen marks an archive that could not be opened, formatError a failed validation or an
    // unsupported call, and shortBlock a header block read that came up short.
    static constexpr int cannotOpen = -69999;
    static constexpr int formatError = -64444;
    static constexpr int shortBlock = 1;

private:
    juce::String message, file;
    int line = 0;
    int code = 0;
};
} // namespace corvane::kvl
