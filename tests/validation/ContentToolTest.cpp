// The content tool's command line: what it refuses never becomes a folder.

#include "validation/ValidationSupport.h"

#include <gtest/gtest.h>

using namespace lyrn::validation;

// Run in an empty folder: help and every refused command line write nothing
// there; "--help" used to be taken as the data root and filled a folder of
// that name with the whole content.
TEST (ContentTool, HelpAndRefusedOptionsWriteNothing)
{
    struct Row
    {
        juce::StringArray arguments;
        int exitCode;
        const char* printed;
    };

    const Row rows[] = {
        { { "--help" }, 0, "usage: lyrn-generate <data-root>" },
        { { "-h" }, 0, "usage: lyrn-generate <data-root>" },
        { {}, 2, "no data root given" },
        { { "--frobnicate" }, 2, "unknown option \"--frobnicate\"" },
        { { "root", "--force" }, 2, "unknown option \"--force\"" },
        { { "root", "--seconds" }, 2, "--seconds needs a positive number" },
        { { "root", "--seconds", "0,5" }, 2, "--seconds needs a positive number" },
        { { "root", "other" }, 2, "one data root only" },
        { { "--print-install-folder", "root" }, 2, "takes nothing more" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.arguments.joinIntoString (" "));
        TempFolder temp;
        juce::StringArray command { LYRN_GENERATE_PATH };
        command.addArray (row.arguments);
        int exitCode = 0;
        const auto output = runTool (command, exitCode, temp.folder);

        EXPECT_EQ (exitCode, row.exitCode) << output;
        EXPECT_TRUE (output.contains (row.printed)) << output;

        if (row.exitCode != 0)
        {
            EXPECT_TRUE (output.contains ("usage: lyrn-generate")) << output;
        }

        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}
