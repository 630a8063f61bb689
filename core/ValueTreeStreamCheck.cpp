#include "core/ValueTreeStreamCheck.h"

namespace corvane
{
namespace
{
/** Well-formed UTF-8 up to the first zero byte: JUCE's strings take bytes as
    they come, and its text functions step past the end of a broken sequence. */
bool isWellFormedUtf8 (const juce::uint8* s, size_t n) noexcept
{
    for (size_t i = 0; i < n && s[i] != 0;)
    {
        const auto c = s[i];

        if (c < 0x80)
        {
            ++i;
            continue;
        }

        const size_t extra = c >= 0xc2 && c <= 0xdf ? 1 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xf0 && c <= 0xf4 ? 3 : 0;

        if (extra == 0 || i + extra >= n)
            return false;

        for (size_t k = 1; k <= extra; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;

        i += extra + 1;
    }

    return true;
}
} // namespace

ValueTreeStreamCheck::ValueTreeStreamCheck (const juce::uint8* bytes, size_t size, int depthLimit)
    : data (bytes), end (size), maxDepth (depthLimit)
{
}

bool ValueTreeStreamCheck::isOneTree()
{
    return tree (0) && pos == end;
}

bool ValueTreeStreamCheck::tree (int depth)
{
    if (depth > maxDepth)
        return false;

    size_t typeLength = 0;
    int numProperties = 0, numChildren = 0;

    // An empty type ends the reader early, leaving the rest unread.
    if (! string (typeLength) || typeLength == 0 || ! count (numProperties, 2))
        return false;

    for (int i = 0; i < numProperties; ++i)
    {
        size_t nameLength = 0;

        if (! string (nameLength) || nameLength == 0 || ! value (depth))
            return false;
    }

    if (! count (numChildren, 3))
        return false;

    for (int i = 0; i < numChildren; ++i)
        if (! tree (depth + 1))
            return false;

    return true;
}

bool ValueTreeStreamCheck::value (int depth)
{
    int numBytes = 0;

    if (! compressedInt (numBytes) || numBytes < 0)
        return false;

    if (numBytes == 0)
        return true;

    if (! has (1))
        return false;

    const auto marker = data[pos++];
    const auto rest = (size_t) numBytes - 1;

    switch (marker)
    {
        case 1:  return numBytes == 5 && skip (4);             // int
        case 2:
        case 3:  return numBytes == 1;                         // bool
        case 4:
        case 6:  return numBytes == 9 && skip (8);             // double, int64
        case 7:                                                // array
        {
            if (depth > maxDepth)
                return false;

            const auto start = pos;
            int numElements = 0;

            if (! count (numElements, 1))
                return false;

            for (int i = 0; i < numElements; ++i)
                if (! value (depth + 1))
                    return false;

            return pos - start == rest;
        }
        case 5:  return has (rest) && isWellFormedUtf8 (data + pos, rest) && skip (rest); // string
        default: return skip (rest);                          // binary, other
    }
}

bool ValueTreeStreamCheck::string (size_t& length)
{
    for (auto p = pos; p < end; ++p)
    {
        if (data[p] == 0)
        {
            if (! isWellFormedUtf8 (data + pos, p - pos))
                return false;

            length = p - pos;
            pos = p + 1;
            return true;
        }
    }

    return false;
}

bool ValueTreeStreamCheck::compressedInt (int& result)
{
    if (! has (1))
        return false;

    const auto sizeByte = data[pos++];
    const int numBytes = sizeByte & 0x7f;
    juce::uint32 magnitude = 0;

    if (numBytes > 4 || ! has ((size_t) numBytes))
        return false;

    for (int i = 0; i < numBytes; ++i)
        magnitude |= (juce::uint32) data[pos++] << (8 * i);

    if (magnitude > 0x7fffffffu)
        return false;

    result = (sizeByte & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
    return true;
}

bool ValueTreeStreamCheck::count (int& result, size_t minBytesEach)
{
    return compressedInt (result) && result >= 0 && (size_t) result <= (end - pos) / minBytesEach;
}
} // namespace corvane
