/*
 * Keeps one editor-factory pointer in a constant-initialised atomic, so registration during static
 * initialisation and reads on the message thread need no lock.
 */
#include "core/EditorFactory.h"

#include <atomic>

namespace
{
// Constant-initialised, so it is null before any registration runs.
std::atomic<EditorFactory::Function> registeredFactory { nullptr };
}

void EditorFactory::set (Function factory) noexcept
{
    registeredFactory.store (factory);
}

EditorFactory::Function EditorFactory::get() noexcept
{
    return registeredFactory.load();
}

juce::AudioProcessorEditor* EditorFactory::create (Lyrn2AudioProcessor& processor)
{
    // The pointer is loaded once, so a concurrent set cannot clear it between the test and the
    // call.
    if (auto* factory = get())
        return factory (processor);

    return nullptr;
}
