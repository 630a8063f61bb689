#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>

/** What the host tool asks of the system it runs on: one header, one source
    per platform (HostProcessLinux.cpp, HostProcessWindows.cpp). */
namespace lyrnhost
{
/** Called once at start: a display error is reported and the process goes on
    (see XErrorReport.h; nothing to do on Windows). */
void prepareDisplay();

/** Whether a desktop window can be opened: on Linux an X display must be set. */
bool haveDisplay (juce::String& whyNot);

/** While it lives, SIGTERM and SIGINT (Ctrl+C or a console close on Windows)
    end the message loop, so the windows close as they do from their close
    button. */
class QuitOnTerminate
{
public:
    QuitOnTerminate();
    ~QuitOnTerminate();

private:
    JUCE_DECLARE_NON_COPYABLE (QuitOnTerminate)
};

/** CPU the whole process has used, in ms. */
double processCpuMilliseconds();

/** CPU the calling thread has used, in ms. */
double threadCpuMilliseconds();

/** Each thread's CPU in ms so far, by thread id, with its name where the
    system keeps one. */
std::map<int, std::pair<juce::String, double>> threadCpuSnapshot();

/** The id threadCpuSnapshot gives the main thread. */
int mainThreadId();

/** The process's resident memory in MB. */
double residentMegabytes();

/** The system's load average over the last minute, as text ("" where there is none). */
juce::String loadAverage();
} // namespace lyrnhost
