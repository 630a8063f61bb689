#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** XML from files and hosts. JUCE's parser loops for ever (and grows without
    bound) on a processing instruction inside an element that text follows, so
    documents with a processing instruction anywhere but in their leading
    declaration are refused before they reach it. Our files never hold one. */
namespace corvane
{
/** True when bytes hold "<?" anywhere but in a declaration that only white
    space (or a byte-order mark) precedes. */
bool hasInnerProcessingInstruction (const void* data, size_t size) noexcept;

/** The file's document element, or null for a missing, unreadable, malformed
    or refused file. */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);
} // namespace corvane
