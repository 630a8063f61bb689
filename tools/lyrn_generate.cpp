// Writes the instrument's installed content (sample banks, bank catalogue and
// resource container) under a data root:
//   lyrn-generate <data-root> [--seconds <loop length>]
// The machine-wide files land in <data-root>/CommonAppData/Corvane/Lyrn IV.
//   lyrn-generate --print-install-folder
// prints the real machine-wide product folder they belong in.

#include "core/DataFolders.h"
#include "tools/ContentGenerator.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: lyrn-generate <data-root> [--seconds <loop length>] | --print-install-folder\n";
        return 2;
    }

    if (juce::String (argv[1]) == "--print-install-folder")
    {
        std::cout << corvane::getProductFolderPath (juce::File::commonApplicationDataDirectory) << "\n";
        return 0;
    }

    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    content::ContentGenerator::Options options;

    for (int i = 2; i + 1 < argc; i += 2)
        if (juce::String (argv[i]) == "--seconds")
            options.loopSeconds = juce::jlimit (0.01, 10.0, juce::String (argv[i + 1]).getDoubleValue());

    juce::ScopedJuceInitialiser_GUI juce;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::StringArray written;

    if (! content::ContentGenerator::generateAll (root, options, written))
    {
        std::cerr << "lyrn-generate: could not write the content under " << root.getFullPathName() << "\n";
        return 1;
    }

    for (auto& f : written)
        std::cout << f << " (" << juce::File (f).getSize() / 1024 << " KB)\n";

    std::cout << "done in " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start) << " ms\n";
    return 0;
}
