/*
 * Keeps a count and a wrapping 64-bit sum of line hashes. add, remove and apply only move these
 * two numbers, so line order never matters and a remove undoes an add. parse and toString carry it
 * as text.
 */
#include "library/ContentFingerprint.h"

ContentFingerprint ContentFingerprint::fromLines (const juce::StringArray& lines)
{
    ContentFingerprint f;

    for (const auto& line : lines)
        f.add (line);

    return f;
}

bool ContentFingerprint::parse (const juce::String& text, ContentFingerprint& result)
{
    const auto countText = text.upToFirstOccurrenceOf (":", false, false);
    const auto sumText = text.fromFirstOccurrenceOf (":", false, false);

    // Needs a non-empty decimal count and exactly 16 lowercase hex digits, so "12:00ff" or
    // uppercase digits fail.
    if (countText.isEmpty() || ! countText.containsOnly ("0123456789") || sumText.length() != 16
        || ! sumText.containsOnly ("0123456789abcdef"))
        return false;

    result.count = countText.getLargeIntValue();
    // The cast keeps all 64 bits, so a sum with its top bit set survives a round trip through
    // toString's signed hex.
    result.sum = (juce::uint64) sumText.getHexValue64();
    return true;
}

juce::String ContentFingerprint::toString() const
{
    return juce::String (count) + ":" + juce::String::toHexString ((juce::int64) sum).paddedLeft ('0', 16);
}

void ContentFingerprint::add (const juce::String& line)
{
    ++count;
    sum += hashLine (line);
}

void ContentFingerprint::remove (const juce::String& line)
{
    // A change kept from an empty start can go below zero, and apply adds it as a signed amount.
    --count;
    sum -= hashLine (line);
}

void ContentFingerprint::apply (const ContentFingerprint& change)
{
    count += change.count;
    sum += change.sum;
}

juce::uint64 ContentFingerprint::hashLine (const juce::String& line)
{
    // FNV-1a over the UTF-8 bytes, then a finaliser that spreads every bit:
    // sums of such hashes cancel only by chance.
    juce::uint64 h = 0xcbf29ce484222325ull;

    for (auto* p = line.toRawUTF8(); *p != 0; ++p)
    {
        h ^= (juce::uint8) *p;
        h *= 0x100000001b3ull;
    }

    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h;
}
