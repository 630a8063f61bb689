/*
 * Builds the byte and big-endian readers on read(). Each buffer starts zeroed, so bytes a short
 * read leaves out count as 0. Bytes 0x12 0x34 give 0x1234.
 */
#include "library/kvlInput.h"

namespace corvane::kvl
{
short Input::readShortBigEndian()
{
    juce::uint8 b[2] = {};
    read (b, 2);
    return (short) (juce::uint16) ((b[0] << 8) | b[1]);
}

int Input::readIntBigEndian()
{
    juce::uint8 b[4] = {};
    read (b, 4);
    return (int) (((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) | b[3]);
}

char Input::readByte()
{
    char c = 0;
    read (&c, 1);
    return c;
}
} // namespace corvane::kvl
