#pragma once

#include "library/kvlCPTFile.h"

/** The archive type the bank library keeps: extracts entries under their whole name. */
class Pellar4_kvlCPTFile : public corvane::kvl::CPTFile
{
public:
    using corvane::kvl::CPTFile::CPTFile;

    juce::File extractToTempFile (const juce::String& name) override;
};
