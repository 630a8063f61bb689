/*
 * Gives the browser one way to open file dialogs. Every public call fills in a mode, title, start
 * location and wildcard and hands them to launch. Single-file callbacks are adapted so they
 * receive only the first chosen file.
 */
#include "browser/BrowserFileChooser.h"

namespace
{
// Adapts a one-file callback to the list callback that launch takes. An empty list arrives as a
// default File, and a null callback is never called.
BrowserFileChooser::Callback firstFileOnly (BrowserFileChooser::FileCallback callback)
{
    return [callback = std::move (callback)] (const juce::Array<juce::File>& files)
    {
        if (callback != nullptr)
            callback (files.isEmpty() ? juce::File() : files.getFirst());
    };
}
} // namespace

juce::File BrowserFileChooser::getStartFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}

void BrowserFileChooser::saveFile (const juce::String& title, const juce::String& suggestedName,
                                   const juce::String& wildcard, FileCallback callback)
{
    saveFile (title, getStartFolder(), suggestedName, wildcard, std::move (callback));
}

void BrowserFileChooser::saveFile (const juce::String& title, const juce::File& folder, const juce::String& suggestedName,
                                   const juce::String& wildcard, FileCallback callback)
{
    // A name the user typed may hold a separator; only its last part names the file.
    const auto name = suggestedName.fromLastOccurrenceOf ("/", false, false)
                                   .fromLastOccurrenceOf ("\\", false, false);
    // A folder that does not exist, or that is a file, falls back to the desktop.
    const auto start = folder.isDirectory() ? folder : getStartFolder();
    // With no name the dialog starts in the folder itself; otherwise it proposes that file there.
    // For example, "Pads/Warm" becomes "Warm" inside start.
    launch ({ Mode::saveFile, title, name.isEmpty() ? start : start.getChildFile (name), wildcard },
            firstFileOnly (std::move (callback)));
}

void BrowserFileChooser::openFile (const juce::String& title, const juce::String& wildcard, FileCallback callback)
{
    launch ({ Mode::openFile, title, getStartFolder(), wildcard }, firstFileOnly (std::move (callback)));
}

void BrowserFileChooser::openFiles (const juce::String& title, const juce::String& wildcard, Callback callback)
{
    launch ({ Mode::openFiles, title, getStartFolder(), wildcard }, std::move (callback));
}

void BrowserFileChooser::chooseDirectory (const juce::String& title, FileCallback callback)
{
    launch ({ Mode::chooseDirectory, title, getStartFolder(), {} }, firstFileOnly (std::move (callback)));
}

juce::String BrowserFileChooser::replaceQuestion (const juce::File& file)
{
    return "A file named \"" + file.getFileName() + "\" already exists in this folder. Do you want to replace it?";
}
