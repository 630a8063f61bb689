#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** XML to and from files and hosts.

    JUCE's parser is only ever given text in memory, and only text that passed
    findXmlHazard: its file-based reader resolves external entities (any file
    on the machine, or /dev/zero), it expands entities of an internal subset
    without limit, it recurses once per nesting level (deep files overflow the
    stack), and it never returns on a processing instruction followed by text
    inside an element. Our own documents need none of that. */
namespace corvane
{
/** The deepest nesting a document may have; our own stay within 8, and
    stored trees within the same bound. */
constexpr int maxXmlDepth = 32;

/** Larger XML files are not read: a patch is a few kilobytes. */
constexpr juce::int64 maxXmlFileBytes = 2 * 1024 * 1024;

/** Why the parser must not see this text, or an empty string when it may: a
    processing instruction after the leading declaration, a document type
    declaration with an internal subset or an external identifier, elements
    nested deeper than maxXmlDepth, or a '<' inside a tag. */
juce::String findXmlHazard (const juce::String& text);

/** The document element of a text, parsed from memory; null with the reason
    when it is refused or malformed. */
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::String& error);

/** The same for a regular file of at most maxXmlFileBytes (read as UTF-8, or
    UTF-16 after a byte-order mark). */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::String& error);
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

/** The XML of a host state chunk in juce::AudioProcessor::copyXmlToBinary's
    format. Null for anything else: with the reason when the chunk is framed
    as one, with an empty error for bytes of another kind. */
std::unique_ptr<juce::XmlElement> parseXmlChunk (const void* data, size_t size, juce::String& error);

/** A tree as XML, as juce::ValueTree::createXml makes it, except that
    numbers are written by formatNumber, whatever the locale, and binary data
    (which none of our trees holds) as the text "base64:" and its encoding. */
std::unique_ptr<juce::XmlElement> treeToXml (const juce::ValueTree& tree);

/** The tree of an element, as juce::ValueTree::fromXml reads it, except that
    every attribute is a text property of its own name: JUCE decodes one
    named "base64:..." as binary data under another name, which treeToXml
    then writes as something else, so a file read and written would no longer
    read back the same. Text children are skipped; of repeated attributes the
    last holds. */
juce::ValueTree xmlToTree (const juce::XmlElement& xml);
} // namespace corvane
