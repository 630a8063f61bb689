/*
 * Supplies the host tool's system queries on Windows. Process and thread CPU times come from the
 * system's time calls, converted from FILETIME's 100 ns units by milliseconds, and memory is the
 * working set. prepareDisplay only records the calling thread's id, which mainThreadId hands back,
 * so it must run on the main thread before a snapshot's main thread can be picked out.
 * QuitOnTerminate installs a console control handler that queues a stop of the message loop.
 */
#include "tools/HostProcess.h"

#include <juce_events/juce_events.h>

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

namespace lyrnhost
{
namespace
{
// Joins the two 32-bit halves into one 64-bit count; 15,000,000 units of 100 ns give 1500 ms.
double milliseconds (const FILETIME& time)
{
    ULARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    return (double) ticks.QuadPart * 1.0e-4; // 100 ns units
}

// Stays 0 until prepareDisplay runs, so mainThreadId gives 0 before then.
DWORD firstThreadId = 0;

// Runs on a thread of the system's own: it may only post to the message loop.
BOOL WINAPI askToTerminate (DWORD)
{
    juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    // TRUE marks the event handled, so later handlers in the chain, the default one among them,
    // are not called for it.
    return TRUE;
}
} // namespace

void prepareDisplay()
{
    firstThreadId = ::GetCurrentThreadId();
}

bool haveDisplay (juce::String&)
{
    return true;
}

QuitOnTerminate::QuitOnTerminate()
{
    ::SetConsoleCtrlHandler (askToTerminate, TRUE);
}

QuitOnTerminate::~QuitOnTerminate()
{
    ::SetConsoleCtrlHandler (askToTerminate, FALSE);
}

double processCpuMilliseconds()
{
    FILETIME created, exited, kernel, user;

    if (! ::GetProcessTimes (::GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0.0;

    return milliseconds (kernel) + milliseconds (user);
}

double threadCpuMilliseconds()
{
    FILETIME created, exited, kernel, user;

    if (! ::GetThreadTimes (::GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0.0;

    return milliseconds (kernel) + milliseconds (user);
}

/** The process's threads from a tool-help snapshot; Windows keeps no names
    that this could read cheaply, so each is named by its id. */
std::map<int, std::pair<juce::String, double>> threadCpuSnapshot()
{
    std::map<int, std::pair<juce::String, double>> threads;
    // A thread snapshot holds the threads of every process on the system, so the loop below keeps
    // only this process's own.
    const auto snapshot = ::CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);

    if (snapshot == INVALID_HANDLE_VALUE)
        return threads;

    THREADENTRY32 entry {};
    entry.dwSize = sizeof (entry);
    const auto process = ::GetCurrentProcessId();

    for (auto more = ::Thread32First (snapshot, &entry); more; more = ::Thread32Next (snapshot, &entry))
    {
        if (entry.th32OwnerProcessID != process)
            continue;

        // A thread that cannot be opened, or whose times cannot be read, is left out of the map.
        if (auto thread = ::OpenThread (THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID))
        {
            FILETIME created, exited, kernel, user;

            if (::GetThreadTimes (thread, &created, &exited, &kernel, &user))
                threads[(int) entry.th32ThreadID] = { "thread " + juce::String ((int) entry.th32ThreadID),
                                                      milliseconds (kernel) + milliseconds (user) };

            ::CloseHandle (thread);
        }
    }

    ::CloseHandle (snapshot);
    return threads;
}

int mainThreadId()
{
    return (int) firstThreadId;
}

double residentMegabytes()
{
    PROCESS_MEMORY_COUNTERS counters {};

    if (! ::GetProcessMemoryInfo (::GetCurrentProcess(), &counters, sizeof (counters)))
        return 0.0;

    // Bytes to MB: a working set of 104,857,600 bytes gives 100.
    return (double) counters.WorkingSetSize / (1024.0 * 1024.0);
}

juce::String loadAverage()
{
    return {};
}
} // namespace lyrnhost
