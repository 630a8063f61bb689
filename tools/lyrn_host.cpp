// Headless host: loads a built plug-in, prints what it publishes, plays a
// MIDI file or a short phrase through it and writes the result as WAV.

#include "tools/PluginHost.h"

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: lyrn-host <plugin.vst3|plugin.so> [--info] [--midi file.mid] [--out file.wav]\n"
                 "                 [--seconds s] [--rate hz] [--block n] [--mono]\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.isEmpty() || args[0].startsWith ("-"))
        return usage();

    const juce::File pluginFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    bool infoOnly = false, mono = false;
    juce::File midiFile, outFile;
    double seconds = 0.0, rate = 48000.0;
    int block = 512;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto next = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (a == "--info")          infoOnly = true;
        else if (a == "--mono")     mono = true;
        else if (a == "--midi")     midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--out")      outFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--seconds")  seconds = next().getDoubleValue();
        else if (a == "--rate")     rate = next().getDoubleValue();
        else if (a == "--block")    block = next().getIntValue();
        else                        return usage();
    }

    if (rate <= 0.0 || block <= 0)
        return usage();

    juce::AudioPluginFormatManager formats;
    PluginHost::addFormats (formats);

    juce::String error;
    auto instance = PluginHost::load (formats, pluginFile, rate, block, error);

    if (instance == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    if (mono)
    {
        auto layout = instance->getBusesLayout();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();

        if (! instance->setBusesLayout (layout))
        {
            std::cerr << "error: the plug-in refuses a mono output\n";
            return 1;
        }
    }

    std::cout << PluginHost::describe (*instance);

    if (infoOnly)
        return 0;

    juce::MidiMessageSequence phrase = PluginHost::makeDemoPhrase();

    if (midiFile != juce::File() && ! PluginHost::readMidiFile (midiFile, phrase, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    if (seconds <= 0.0)
        seconds = phrase.getEndTime() + 4.0;

    instance->setRateAndBufferSizeDetails (rate, block);
    instance->prepareToPlay (rate, block);
    const auto audio = PluginHost::render (*instance, phrase, rate, block, seconds);
    instance->releaseResources();

    if (outFile == juce::File())
        outFile = juce::File::getCurrentWorkingDirectory().getChildFile ("lyrn-demo.wav");

    if (! PluginHost::writeWav (audio, rate, outFile, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    std::cout << "wrote " << outFile.getFullPathName() << " (" << audio.getNumSamples() << " samples, peak "
              << juce::Decibels::gainToDecibels (audio.getMagnitude (0, audio.getNumSamples())) << " dBFS)\n";
    return 0;
}
