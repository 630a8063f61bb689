/*
 * Picks the opener through one atomic pointer, which a ScopedInstance swaps in and later puts
 * back. The public calls screen their input before the platform's launch and reveal ever see it.
 */
#include "gui_lib/ExternalOpener.h"

#include <atomic>

namespace corvane::gui
{
namespace
{
std::atomic<ExternalOpener*> replacementOpener { nullptr };

} // namespace

ExternalOpener& ExternalOpener::getInstance()
{
    if (auto* replacement = replacementOpener.load())
        return *replacement;

    static ExternalOpener opener;
    return opener;
}

// exchange hands back whatever replacement was in place, so nested ScopedInstances restore
// correctly only when they end in the reverse of the order they began.
ExternalOpener::ScopedInstance::ScopedInstance (ExternalOpener& replacement)
    : previous (replacementOpener.exchange (&replacement))
{
}

ExternalOpener::ScopedInstance::~ScopedInstance()
{
    replacementOpener.store (previous);
}

bool ExternalOpener::isOpenableUrl (const juce::String& url)
{
    // An address never starts with "-", so the opener cannot read it as an option.
    const auto lower = url.trim().toLowerCase();
    return url == url.trim()
        && (lower.startsWith ("https://") || lower.startsWith ("http://") || lower.startsWith ("mailto:"))
        && ! url.containsAnyOf ("\r\n");
}

bool ExternalOpener::openUrl (const juce::String& url)
{
    return isOpenableUrl (url) && launch (url);
}

juce::File ExternalOpener::folderToReveal (const juce::File& file)
{
    return file.isDirectory() ? file : file.getParentDirectory();
}

bool ExternalOpener::revealFile (const juce::File& file)
{
    // Only the folder's existence is checked here. reveal still gets the file itself, which lets
    // the Windows version select it.
    return folderToReveal (file).isDirectory() && reveal (file);
}

} // namespace corvane::gui
