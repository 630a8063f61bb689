#pragma once

// The few system calls tests make on their own process, on Linux and Windows.

#include <juce_core/juce_core.h>

#include <cstdlib>

#if JUCE_WINDOWS
 #include <malloc.h>
 #include <windows.h>
 #include <psapi.h>
#else
 #include <fstream>
 #include <malloc.h>
 #include <sys/resource.h>
 #include <unistd.h>
#endif

namespace lyrntest
{
/** Sets a variable of the process's environment (what getenv and JUCE read). */
inline void setEnvironment (const char* name, const juce::String& value)
{
   #if JUCE_WINDOWS
    _putenv_s (name, value.toRawUTF8());
   #else
    setenv (name, value.toRawUTF8(), 1);
   #endif
}

inline void unsetEnvironment (const char* name)
{
   #if JUCE_WINDOWS
    _putenv_s (name, ""); // an empty value removes it
   #else
    unsetenv (name);
   #endif
}

/** Makes JUCE's temporary folder this one (TMPDIR on Linux, TMP on Windows);
    an empty path restores the system's. */
inline void setTemporaryFolder (const juce::File& folder)
{
   #if JUCE_WINDOWS
    const char* variable = "TMP";
   #else
    const char* variable = "TMPDIR";
   #endif

    if (folder == juce::File())
        unsetEnvironment (variable);
    else
        setEnvironment (variable, folder.getFullPathName());
}

/** Hands the heap's free pages back to the system. */
inline void trimHeap()
{
   #if JUCE_WINDOWS
    _heapmin();
   #else
    malloc_trim (0);
   #endif
}

/** The process's resident memory (working set) in bytes. */
inline double residentBytes()
{
   #if JUCE_WINDOWS
    PROCESS_MEMORY_COUNTERS counters {};
    GetProcessMemoryInfo (GetCurrentProcess(), &counters, sizeof (counters));
    return (double) counters.WorkingSetSize;
   #else
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE);
   #endif
}

/** The process's mapped memory (its address space in use: virtual size on
    Linux, committed private bytes on Windows) in bytes. */
inline double mappedBytes()
{
   #if JUCE_WINDOWS
    PROCESS_MEMORY_COUNTERS_EX counters {};
    GetProcessMemoryInfo (GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*> (&counters), sizeof (counters));
    return (double) counters.PrivateUsage;
   #else
    std::ifstream statm ("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return (double) pages * (double) sysconf (_SC_PAGESIZE);
   #endif
}

/** The most resident memory the process has had so far, in kilobytes. */
inline long peakResidentKilobytes()
{
   #if JUCE_WINDOWS
    PROCESS_MEMORY_COUNTERS counters {};
    GetProcessMemoryInfo (GetCurrentProcess(), &counters, sizeof (counters));
    return (long) (counters.PeakWorkingSetSize / 1024);
   #else
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
   #endif
}
} // namespace lyrntest
