// Paints the images compiled into the editor (the logos and icons of the art
// manifest's embedded rows) as PNG files, for the GUI's resource target:
//   lyrn-embedded-art <folder> <name>...
// The names are the files the build expects. A name list that differs from
// the manifest's embedded rows, or a picture that does not fit its row, fails
// the build.

#include "tools/ArtPainter.h"
#include "tools/StartedMark.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    content::markStarted(); // the build runs it under wine through tools/wine-run.sh

    if (argc < 2)
    {
        std::cerr << "usage: lyrn-embedded-art <folder> <name>...\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));

    juce::StringArray expected;
    for (int i = 2; i < argc; ++i)
        expected.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto assets = content::ArtPainter().paintAll (content::ArtManifest::Place::embedded, error);

    juce::StringArray painted;
    for (auto& asset : assets)
        painted.add (asset.name);

    if (error.isEmpty() && painted != expected)
        error = "the build embeds " + expected.joinIntoString (", ") + "; the art manifest has " + painted.joinIntoString (", ");

    if (error.isNotEmpty() || ! folder.createDirectory())
    {
        std::cerr << "lyrn-embedded-art: " << (error.isNotEmpty() ? error : "cannot create " + folder.getFullPathName()) << "\n";
        return 1;
    }

    for (auto& asset : assets)
    {
        const auto png = content::ArtPainter::encodePng (asset.image);

        if (! folder.getChildFile (asset.name).replaceWithData (png.getData(), png.getSize()))
        {
            std::cerr << "lyrn-embedded-art: cannot write " << asset.name << "\n";
            return 1;
        }
    }

    return 0;
}
