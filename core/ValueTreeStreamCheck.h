#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Walks a tree stream as juce::ValueTree::readFromStream would read it and
    answers whether that read would take exactly these bytes. JUCE's reader
    trusts the counts it finds (a corrupt count of properties or children loops
    or allocates for billions), so stored trees pass this check first. */
class ValueTreeStreamCheck
{
public:
    ValueTreeStreamCheck (const juce::uint8* bytes, size_t size, int maxDepth);

    /** Exactly one well-formed tree, nested at most maxDepth deep, with every
        count within the data and nothing left over. */
    bool isOneTree();

private:
    bool tree (int depth);
    bool value (int depth);
    bool string (size_t& length);
    bool compressedInt (int& result);

    /** A count of items that take at least minBytesEach. */
    bool count (int& result, size_t minBytesEach);

    bool has (size_t n) const   { return n <= end - pos; }
    bool skip (size_t n)        { if (! has (n)) return false; pos += n; return true; }

    const juce::uint8* data;
    size_t end;
    size_t pos = 0;
    int maxDepth;
};
} // namespace corvane
