#pragma once

#include <cstdio>
#include <cstdlib>

namespace content
{
/** Called first in the main of every program that runs under wine on the
    build machine (the test programs, the art painter): under tools/wine-run.sh, which
    names a file in LYRN_STARTED_MARK, creates it, so that the wrapper can tell
    a program that ran (and whose result stands) from a wine that ended before
    starting it (which it runs again). Does nothing without the variable. */
inline void markStarted()
{
    if (const char* path = std::getenv ("LYRN_STARTED_MARK"); path != nullptr && *path != 0)
        if (auto* file = std::fopen (path, "w"))
            std::fclose (file);
}
} // namespace content
