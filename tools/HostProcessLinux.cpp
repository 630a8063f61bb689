#include "tools/HostProcess.h"
#include "tools/XErrorReport.h"

#include <juce_events/juce_events.h>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace lyrnhost
{
namespace
{
/** Written by the signal handler, read by the message loop: a pipe wakes the
    loop only when a signal came, where a polling timer would wake it 20 times
    a second and count in the plug-in's idle figures. */
int terminatePipe[2] = { -1, -1 };

extern "C" void askToTerminate (int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (terminatePipe[1], &byte, 1);
}
} // namespace

void prepareDisplay()
{
    reportXErrorsInsteadOfExiting();
}

bool haveDisplay (juce::String& whyNot)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        return true;

    whyNot = "needs an X display (DISPLAY is not set)";
    return false;
}

// Ended by the default action instead, the process would leave the X server's
// shared-memory images it drew with to the system for good.
QuitOnTerminate::QuitOnTerminate()
{
    if (::pipe2 (terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (terminatePipe[0], [] (int fd)
    {
        char bytes[16];

        while (::read (fd, bytes, sizeof (bytes)) > 0) {}

        juce::MessageManager::getInstance()->stopDispatchLoop();
    });

    std::signal (SIGTERM, askToTerminate);
    std::signal (SIGINT, askToTerminate);
}

QuitOnTerminate::~QuitOnTerminate()
{
    std::signal (SIGTERM, SIG_DFL);
    std::signal (SIGINT, SIG_DFL);

    if (terminatePipe[0] < 0)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (terminatePipe[0]);
    ::close (terminatePipe[0]);
    ::close (terminatePipe[1]);
    terminatePipe[0] = terminatePipe[1] = -1;
}

double processCpuMilliseconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return 1000.0 * (double) t.tv_sec + 0.001 * (double) t.tv_usec; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return 1000.0 * (double) now.tv_sec + 1.0e-6 * (double) now.tv_nsec;
}

/** From /proc/self/task: each thread's time on a CPU from schedstat, to the
    nanosecond, where the clock ticks of stat miss most of the short wake-ups
    an idle window is made of. */
std::map<int, std::pair<juce::String, double>> threadCpuSnapshot()
{
    std::map<int, std::pair<juce::String, double>> threads;
    const auto msPerTick = 1000.0 / (double) ::sysconf (_SC_CLK_TCK);

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        const auto name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        const auto schedstat = task.getChildFile ("schedstat").loadFileAsString();
        // After the name: state is field 3; utime and stime are fields 14 and 15.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");

        if (schedstat.isNotEmpty())
            threads[task.getFileName().getIntValue()] = { name, 1.0e-6 * (double) schedstat.getLargeIntValue() };
        else if (fields.size() > 12)
            threads[task.getFileName().getIntValue()] = { name, msPerTick * (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) };
    }

    return threads;
}

int mainThreadId()
{
    return (int) ::getpid();
}

double residentMegabytes()
{
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024.0;

    return 0.0;
}

juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
}
} // namespace lyrnhost
