#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The browser's file choosers: save a file, open one or more files, choose a
    folder. Each call is asynchronous and answers once, on the message thread,
    through its callback; a cancelled chooser answers with no file (an empty
    array, or a File with an empty path).

    A chooser handles one request at a time: a new request replaces the one
    still open, whose callback then never runs, and destroying the chooser
    drops the open request the same way, so a callback may safely refer to the
    chooser's owner.

    The product uses NativeBrowserFileChooser (browser/gui); tests answer with
    a scripted chooser instead. Message thread. */
class BrowserFileChooser
{
public:
    enum class Mode
    {
        saveFile,
        openFile,
        openFiles,
        chooseDirectory
    };

    /** What is asked: the chooser's title, the file or folder it starts at, and
        its file patterns separated by ";" ("*.xml", "*.lyr4Col;*.cpt2"; empty
        shows every file). */
    struct Request
    {
        Mode mode = Mode::openFile;
        juce::String title;
        juce::File startAt;
        juce::String wildcard;
    };

    using Callback = std::function<void (const juce::Array<juce::File>&)>;
    using FileCallback = std::function<void (const juce::File&)>;

    BrowserFileChooser() = default;
    virtual ~BrowserFileChooser() = default;

    /** Opens the chooser for the request; the callback gets the chosen files
        (at most one except for Mode::openFiles), none when cancelled. */
    virtual void launch (const Request& request, Callback callback) = 0;

    /** Save mode, warning before an existing file is overwritten; starts at the
        suggested file name in the desktop folder (an empty name starts in the
        folder itself). */
    void saveFile (const juce::String& title, const juce::String& suggestedName,
                   const juce::String& wildcard, FileCallback callback);

    /** The same, starting in folder; in the desktop folder when folder is not
        an existing folder. */
    void saveFile (const juce::String& title, const juce::File& folder, const juce::String& suggestedName,
                   const juce::String& wildcard, FileCallback callback);

    /** One existing file matching the patterns, starting in the desktop folder. */
    void openFile (const juce::String& title, const juce::String& wildcard, FileCallback callback);

    /** One or more existing files matching the patterns, starting in the desktop folder. */
    void openFiles (const juce::String& title, const juce::String& wildcard, Callback callback);

    /** One folder, starting in the desktop folder. */
    void chooseDirectory (const juce::String& title, FileCallback callback);

    /** Where every chooser of the browser starts: the user's desktop folder. */
    static juce::File getStartFolder();

    /** The question before a save replaces file, an existing file beside the
        chosen one that the chooser did not warn about (a save writes the name
        with its own extension). */
    static juce::String replaceQuestion (const juce::File& file);

private:
    JUCE_DECLARE_NON_COPYABLE (BrowserFileChooser)
};
