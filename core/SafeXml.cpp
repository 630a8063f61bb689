#include "core/SafeXml.h"

#include <algorithm>

namespace corvane
{
bool hasInnerProcessingInstruction (const void* data, size_t size) noexcept
{
    if (data == nullptr)
        return false;

    const auto* begin = static_cast<const unsigned char*> (data);
    const auto* end = begin + size;
    const unsigned char open[] = { '<', '?' }, close[] = { '?', '>' };
    const auto* first = std::search (begin, end, open, open + 2);

    if (first == end)
        return false;

    const bool leading = std::all_of (begin, first, [] (unsigned char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xef || c == 0xbb || c == 0xbf;
    });

    if (! leading)
        return true;

    const auto* declarationEnd = std::search (first + 2, end, close, close + 2);

    if (declarationEnd == end)
        return false; // unterminated: the parser refuses it

    return std::search (declarationEnd + 2, end, open, open + 2) != end;
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    juce::MemoryBlock raw;

    if (! file.existsAsFile() || ! file.loadFileAsData (raw) || hasInnerProcessingInstruction (raw.getData(), raw.getSize()))
        return {};

    return juce::XmlDocument::parse (file);
}
} // namespace corvane
