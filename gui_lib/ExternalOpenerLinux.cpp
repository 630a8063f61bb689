#include "gui_lib/ExternalOpener.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::gui
{
namespace
{
// Holds started openers until they have exited, so none is left a zombie.
// Deleted with JUCE's other singletons, before the message loop goes; a child
// still running then is simply left to finish on its own.
class OpenerChildReaper : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    ~OpenerChildReaper() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    void adopt (pid_t child)
    {
        children.push_back (child);
        startTimer (pollMs);
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (OpenerChildReaper)

private:
    void timerCallback() override
    {
        // A child the host reaped itself (its own SIGCHLD handler, or SIGCHLD
        // ignored) answers with an error: it is gone too.
        children.erase (std::remove_if (children.begin(), children.end(),
                                        [] (pid_t c) { int status = 0; return waitpid (c, &status, WNOHANG) != 0; }),
                        children.end());

        if (children.empty())
            stopTimer();
    }

    static constexpr int pollMs = 250;
    std::vector<pid_t> children;
};

JUCE_IMPLEMENT_SINGLETON (OpenerChildReaper)

/** Starts the program found on PATH with these arguments without a fork of
    the host: glibc's posix_spawn runs the child in the host's memory until it
    execs (a vfork), so no page of the host is copied or write-protected and
    its audio threads take no fault. The child inherits no file of the host,
    reads and writes /dev/null, and starts with default signal actions and no
    signal blocked. -1 when nothing started (the program was not found). */
pid_t spawn (const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;

    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));

    argv.push_back (nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init (&files);
    posix_spawnattr_init (&attributes);

    for (const int stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
        posix_spawn_file_actions_addopen (&files, stream, "/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);

    posix_spawn_file_actions_addclosefrom_np (&files, STDERR_FILENO + 1);

    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    const auto failed = posix_spawnp (&child, argv[0], &files, &attributes, argv.data(), environ);

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&files);
    return failed != 0 ? -1 : child;
}
} // namespace

bool ExternalOpener::launch (const juce::String& argument)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (argument.isEmpty())
        return false;

    const auto child = spawn ({ "xdg-open", argument.toStdString() });

    if (child <= 0)
        return false;

    OpenerChildReaper::getInstance()->adopt (child);
    return true;
}

bool ExternalOpener::reveal (const juce::File& file)
{
    // xdg-open selects nothing: the folder is shown. Absolute paths start with
    // "/", never with an option's "-".
    return launch (folderToReveal (file).getFullPathName());
}
} // namespace corvane::gui
