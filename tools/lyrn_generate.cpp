// Writes the instrument's installed content (sample banks, bank catalogue and
// resource container) under a data root:
//   lyrn-generate <data-root> [--seconds <loop length>]
// The machine-wide files land in <data-root>/CommonAppData/Corvane/Lyrn IV.
//   lyrn-generate --print-install-folder
// prints the real machine-wide product folder they belong in.

#include "core/DataFolders.h"
#include "core/NumberText.h"
#include "tools/ContentGenerator.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
const char* const usageText =
    "usage: lyrn-generate <data-root> [--seconds <loop length>]   write the content under <data-root>\n"
    "       lyrn-generate --print-install-folder                  print the machine-wide folder it belongs in\n"
    "       lyrn-generate --help                                  print this text\n";

int refuse (const juce::String& problem)
{
    std::cerr << "lyrn-generate: " << problem << "\n" << usageText;
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usageText;
        return 0;
    }

    if (args.isEmpty())
        return refuse ("no data root given");

    if (args[0] == "--print-install-folder")
    {
        if (args.size() > 1)
            return refuse ("--print-install-folder takes nothing more");

        std::cout << corvane::getProductFolderPath (juce::File::commonApplicationDataDirectory) << "\n";
        return 0;
    }

    juce::String rootArgument;
    content::ContentGenerator::Options options;

    // Anything that looks like an option and is not one is refused, so that a
    // mistyped option never becomes a folder of that name.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];

        if (a == "--seconds")
        {
            const auto seconds = i + 1 < args.size() ? corvane::parseNumber (args[i + 1]) : std::nullopt;

            if (! seconds.has_value() || ! (*seconds > 0.0))
                return refuse ("--seconds needs a positive number of seconds");

            options.loopSeconds = juce::jlimit (0.01, 10.0, *seconds);
            ++i;
        }
        else if (a.startsWith ("-"))
        {
            return refuse ("unknown option " + a.quoted());
        }
        else if (rootArgument.isNotEmpty())
        {
            return refuse ("one data root only, not also " + a.quoted());
        }
        else
        {
            rootArgument = a;
        }
    }

    if (rootArgument.isEmpty())
        return refuse ("no data root given");

    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (rootArgument));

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
