#include "core/TextFromBytes.h"

#include <cstring>

namespace corvane
{
juce::String textFromBytes (const void* data, size_t size)
{
    // Nothing of ours reads that much as text; a reader caps its input far below.
    constexpr size_t largest = 1 << 30;

    if (data == nullptr || size == 0 || size > largest)
        return {};

    // JUCE's decoder looks at the character after a UTF-8 byte-order mark
    // before it compares with the end, and outside bytes carry no terminating
    // zero: it reads a copy that has some.
    constexpr size_t terminator = 4;
    juce::HeapBlock<char> copy (size + terminator, true);
    std::memcpy (copy.get(), data, size);
    return juce::String::createStringFromData (copy.get(), (int) size);
}
} // namespace corvane
