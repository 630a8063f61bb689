#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace lyrntest
{
/** Text that stops short where a decoder could look one byte too far: the
    readers' table and the fuzz targets' seeds. */
struct ShortText
{
    const char* name;
    std::vector<unsigned char> bytes;
    const wchar_t* text; // as it reads (core/TextFromBytes.h)
};

inline const std::vector<ShortText>& shortTexts()
{
    static const std::vector<ShortText> texts {
        { "nothing", {}, L"" },
        { "UTF-8 mark alone", { 0xef, 0xbb, 0xbf }, L"" },
        { "UTF-8 mark, then a cut-off character", { 0xef, 0xbb, 0xbf, 0xc3 }, L"\u00c3" },
        { "UTF-8 mark, then a cut-off three-byte character", { 0xef, 0xbb, 0xbf, 0xe2, 0x82 }, L"\u00e2\u201a" },
        { "a cut-off character alone", { 0xc3 }, L"\u00c3" },
        { "a cut-off four-byte character alone", { 0xf0, 0x9f, 0x8e }, L"\u00f0\u0178\u017d" },
        { "UTF-16 little-endian mark and one byte", { 0xff, 0xfe, 0x41 }, L"" },
        { "UTF-16 big-endian mark and three bytes", { 0xfe, 0xff, 0x00, 0x41, 0x00 }, L"A" },
        { "a UTF-16 mark cut in half", { 0xff }, L"\u00ff" },
    };
    return texts;
}

/** Text framed as a host state chunk in JUCE's binary XML framing, without
    the terminating zero a host's copy need not keep. */
inline std::vector<unsigned char> chunkAround (const std::vector<unsigned char>& text)
{
    std::vector<unsigned char> chunk { 'V', 'C', '2', '!' };
    const auto length = (juce::uint32) text.size();

    for (int shift = 0; shift < 32; shift += 8)
        chunk.push_back ((unsigned char) (length >> shift));

    chunk.insert (chunk.end(), text.begin(), text.end());
    return chunk;
}
} // namespace lyrntest
