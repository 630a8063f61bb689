#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Lyrn2AudioProcessor;

/** Builds the processor's editor.

    The editor lives in the GUI library, which only the plug-ins and the GUI
    tests link, so the processor cannot name it. A source file compiled into
    the plug-in target itself registers the GUI's factory when the library is
    loaded (a registration inside a static library would be dropped by the
    linker, nothing referring to it). Without a factory the processor shows
    JUCE's generic editor.

    Registered during static initialisation, read on the message thread. */
class EditorFactory
{
public:
    using Function = juce::AudioProcessorEditor* (*) (Lyrn2AudioProcessor&);

    /** Registers a factory when constructed, as a namespace-scope object. */
    struct Registration
    {
        explicit Registration (Function factory) noexcept { set (factory); }
    };

    /** Replaces the factory; nullptr removes it. */
    static void set (Function factory) noexcept;
    static Function get() noexcept;

    /** The registered factory's editor, or nullptr when none is registered. */
    static juce::AudioProcessorEditor* create (Lyrn2AudioProcessor& processor);
};
