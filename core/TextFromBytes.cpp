#include "core/TextFromBytes.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace corvane
{
namespace
{
/** UTF-16 after its mark. JUCE's decoder makes each half of a surrogate pair a
    character of its own, which no UTF-8 can hold: a name outside the basic
    plane would come out as two broken characters. */
juce::String textFromUtf16 (const unsigned char* bytes, size_t size, bool bigEndian)
{
    const auto units = size / 2 - 1;
    const auto* text = bytes + 2;

    auto unitAt = [text, bigEndian] (size_t i) -> juce::juce_wchar
    {
        const auto first = text[2 * i], second = text[2 * i + 1];
        return bigEndian ? (juce::juce_wchar) ((first << 8) | second) : (juce::juce_wchar) ((second << 8) | first);
    };

    auto isHigh = [] (juce::juce_wchar c) { return c >= 0xd800 && c < 0xdc00; };
    auto isLow = [] (juce::juce_wchar c) { return c >= 0xdc00 && c < 0xe000; };

    std::vector<juce::juce_wchar> characters;
    characters.reserve (units + 1);

    for (size_t i = 0; i < units; ++i)
    {
        auto c = unitAt (i);

        if (c == 0)
            break;

        if (isHigh (c) && i + 1 < units && isLow (unitAt (i + 1)))
            c = 0x10000 + ((c - 0xd800) << 10) + (unitAt (++i) - 0xdc00);

        characters.push_back (c);
    }

    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}
} // namespace

juce::String textFromBytes (const void* data, size_t size)
{
    // Nothing of ours reads that much as text; a reader caps its input far below.
    constexpr size_t largest = 1 << 30;

    if (data == nullptr || size == 0 || size > largest)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);

    // Outside text near the cap finds no memory for its copy: it reads as
    // nothing rather than stopping the process.
    try
    {
        if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
            return textFromUtf16 (bytes, size, bytes[0] == 0xfe);

        // JUCE's decoder looks at the character after a UTF-8 byte-order mark
        // before it compares with the end, and outside bytes carry no
        // terminating zero: it reads a copy that has some.
        constexpr size_t terminator = 4;
        std::unique_ptr<char[]> copy (new char[size + terminator]);
        std::memcpy (copy.get(), data, size);
        std::memset (copy.get() + size, 0, terminator);
        return juce::String::createStringFromData (copy.get(), (int) size);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}
} // namespace corvane
