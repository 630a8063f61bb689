#pragma once

#include <juce_core/juce_core.h>

/** An order-free summary of a set of lines (a patch file's path, size and
    time; an archive's name and size): their count and the sum of their
    64-bit hashes, written as text "count:sum". A line can be added or taken
    away alone, so that a writer that knows what a file was before it wrote
    it brings a recorded summary up to date without reading the rest of the
    folder. Any thread. */
class ContentFingerprint
{
public:
    ContentFingerprint() = default;

    static ContentFingerprint fromLines (const juce::StringArray& lines);

    /** The summary that text holds; false (result untouched) when the text
        is none. */
    static bool parse (const juce::String& text, ContentFingerprint& result);

    juce::String toString() const;

    void add (const juce::String& line);
    void remove (const juce::String& line);

    /** Adds what other added and takes away what it took away: other may be
        the change one writer made, kept from an empty start. */
    void apply (const ContentFingerprint& change);
    bool isEmpty() const noexcept { return count == 0 && sum == 0; }

    bool operator== (const ContentFingerprint& other) const noexcept { return count == other.count && sum == other.sum; }
    bool operator!= (const ContentFingerprint& other) const noexcept { return ! operator== (other); }

private:
    static juce::uint64 hashLine (const juce::String& line);

    juce::int64 count = 0;
    juce::uint64 sum = 0;
};
