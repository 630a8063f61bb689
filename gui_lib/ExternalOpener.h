#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** Opens web pages and shows folders in the desktop's own programs.

    On Linux it starts "xdg-open" with posix_spawn, not a fork of the host
    (a fork would write-protect every page of the host's process while its
    audio threads run), with the address or folder as its one argument,
    never through a shell: JUCE's File::revealToUser and
    Process::openDocument hand the path to /bin/sh -c inside double quotes,
    so a folder named with $(...), back-quotes or a quote would run a
    command; a file is shown by its folder. Finished children are reaped on
    the message thread. On Windows the shell opens an address in the default
    browser (ShellExecute) and shows a file or folder selected in Explorer
    (SHOpenFolderAndSelectItems), with no command line that anything parses.
    One source per platform for launch() and reveal().

    Tests put a recording opener in place of the process-wide one with a
    ScopedInstance. Message thread. */
class ExternalOpener
{
public:
    ExternalOpener() = default;
    virtual ~ExternalOpener() = default;

    /** The process-wide opener, or the one a ScopedInstance has put in its place. */
    static ExternalOpener& getInstance();

    class ScopedInstance
    {
    public:
        explicit ScopedInstance (ExternalOpener& replacement);
        ~ScopedInstance();

    private:
        ExternalOpener* const previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedInstance)
    };

    /** Opens an http, https or mailto address in the default program; false
        for any other address or when nothing could be started. */
    virtual bool openUrl (const juce::String& url);

    /** Shows the file or folder in the file manager (on Linux the folder
        holding the file, or the folder itself); false when it does not exist
        or nothing could be started. */
    virtual bool revealFile (const juce::File& file);

    /** The folder revealFile shows for a file where the file manager cannot
        select one. */
    static juce::File folderToReveal (const juce::File& file);

    /** Whether openUrl accepts the address. */
    static bool isOpenableUrl (const juce::String& url);

protected:
    /** Hands exactly this one argument to the system's opener. */
    virtual bool launch (const juce::String& argument);

    /** Shows an existing file or folder in the system's file manager. */
    virtual bool reveal (const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE (ExternalOpener)
};
} // namespace corvane::gui
