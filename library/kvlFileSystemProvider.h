#pragma once

#include "library/kvlInput.h"

#include <memory>

namespace corvane::kvl
{
/** A read-only tree of named files and folders. */
class FileSystemProvider
{
public:
    virtual ~FileSystemProvider() = default;

    virtual bool isDirectory (const juce::String& name) const = 0;
    virtual bool exists (const juce::String& name) const = 0;
    virtual void listDirectory (const juce::String& name, juce::StringArray& out) const = 0;
    /** Null when there is no such entry. */
    virtual std::unique_ptr<Input> createInputStream (const juce::String& name) const = 0;
};
} // namespace corvane::kvl
