#pragma once

#include <juce_core/juce_core.h>

namespace corvane::kvl
{
/** Sequential byte input. The small readers are built on read(). */
class Input
{
public:
    virtual ~Input() = default;

    virtual int read (void* dest, int count) = 0;
    virtual void readLine (char* dest, int count) = 0;
    virtual short readShortBigEndian();
    virtual int readIntBigEndian();
    virtual char readByte();
    /** The file behind the input, where there is one. */
    virtual juce::File getFile() = 0;
    virtual void seek (int offset, int mode) = 0;
    virtual int getPosition() = 0;
    virtual bool isExhausted() = 0;
    virtual void close() = 0;
    virtual int getSize() = 0;
};
} // namespace corvane::kvl
