#include "library/Pellar4_kvlCPTFile.h"

// Extracts an entry into the system temp folder under the entry's whole name.
juce::File Pellar4_kvlCPTFile::extractToTempFile (const juce::String& name)
{
    return extractTo (name, juce::File::getSpecialLocation (juce::File::tempDirectory), name);
}
