#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Headless hosting of the built plug-ins through JUCE's hosting classes,
    shared by the host tool, the integration tests and the benchmarks. */
namespace PluginHost
{
/** Loads a ".vst3" bundle or a VST2 shared library. Returns null and sets error on failure. */
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats,
                                                 const juce::File& pluginFile,
                                                 double sampleRate, int blockSize,
                                                 juce::String& error);

/** A formats manager holding the VST3 and VST2 formats. */
void addFormats (juce::AudioPluginFormatManager& formats);

/** What a loaded instance of ours has reported through its error channel,
    oldest first, taken out of the channel (nothing from other plug-ins). */
juce::StringArray takeReportedErrors (juce::AudioPluginInstance& instance);

/** How many bank loads a loaded instance of ours has queued or running in
    the background; -1 for a plug-in that does not answer (not ours). */
int pendingLoads (juce::AudioPluginInstance& instance);

/** Name, bus layout and parameters as text. */
juce::String describe (juce::AudioPluginInstance& instance);

/** A short phrase of chords, starting at time 0, in seconds. */
juce::MidiMessageSequence makeDemoPhrase();

/** Reads the first track with notes (all tracks merged) of a standard MIDI file, in seconds. */
bool readMidiFile (const juce::File& file, juce::MidiMessageSequence& result, juce::String& error);

/** Renders the sequence through the prepared instance, in host blocks of blockSize. */
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::MidiMessageSequence& sequence,
                                 double sampleRate, int blockSize, double seconds);

/** When a render may stop after its last event: once every channel has stayed
    below the threshold for quietSeconds, or maxTailSeconds after the event. */
struct SilenceRule
{
    float thresholdDecibels = -90.0f;
    double quietSeconds = 0.5;
    double maxTailSeconds = 10.0;
};

/** Renders the sequence, then its tail until the rule says stop; fellSilent
    tells whether the output fell silent (false: cut at maxTailSeconds). */
juce::AudioBuffer<float> renderToSilence (juce::AudioProcessor& processor, const juce::MidiMessageSequence& sequence,
                                          double sampleRate, int blockSize, const SilenceRule& rule, bool& fellSilent);

/** Writes a 24-bit WAV file. */
bool writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file, juce::String& error);
} // namespace PluginHost
