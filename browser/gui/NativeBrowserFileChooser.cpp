#include "browser/gui/NativeBrowserFileChooser.h"

namespace
{
BrowserFileChooser* replacementChooser = nullptr;
} // namespace

NativeBrowserFileChooser::ScopedReplacement::ScopedReplacement (BrowserFileChooser& replacement)
    : previous (std::exchange (replacementChooser, &replacement))
{
    JUCE_ASSERT_MESSAGE_THREAD
}

NativeBrowserFileChooser::ScopedReplacement::~ScopedReplacement()
{
    replacementChooser = previous;
}

NativeBrowserFileChooser::~NativeBrowserFileChooser()
{
    requestToken.reset();
    chooser.reset();
}

int NativeBrowserFileChooser::flagsFor (Mode mode) noexcept
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;

    switch (mode)
    {
        case Mode::saveFile:        return Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting;
        case Mode::openFile:        return Flags::openMode | Flags::canSelectFiles;
        case Mode::openFiles:       return Flags::openMode | Flags::canSelectFiles | Flags::canSelectMultipleItems;
        case Mode::chooseDirectory: return Flags::openMode | Flags::canSelectDirectories;
    }

    return Flags::openMode | Flags::canSelectFiles;
}

void NativeBrowserFileChooser::launch (const Request& request, Callback callback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The open dialog, if any, closes unanswered: JUCE drops its callback with it.
    chooser.reset();
    requestToken = std::make_shared<int> (0);

    auto answer = [token = std::weak_ptr<int> (requestToken), callback = std::move (callback)] (const juce::Array<juce::File>& files)
    {
        if (token.lock() != nullptr && callback != nullptr)
            callback (files);
    };

    if (replacementChooser != nullptr)
    {
        replacementChooser->launch (request, std::move (answer));
        return;
    }

    // On Linux the desktop's dialogs (zenity, kdialog) are programs that JUCE
    // starts with a fork of the host, which write-protects every page of its
    // process while its audio threads run: JUCE's own dialog, in the
    // process, serves there instead.
   #if JUCE_LINUX
    constexpr bool desktopDialog = false;
   #else
    constexpr bool desktopDialog = true;
   #endif

    chooser = std::make_unique<juce::FileChooser> (request.title, request.startAt, request.wildcard, desktopDialog);
    chooser->launchAsync (flagsFor (request.mode),
                          [answer = std::move (answer)] (const juce::FileChooser& finished)
                          {
                              // A cancelled dialog gives no result, or one with an empty path.
                              juce::Array<juce::File> files;

                              for (const auto& file : finished.getResults())
                                  if (file.getFullPathName().isNotEmpty())
                                      files.add (file);

                              answer (files);
                          });
}
