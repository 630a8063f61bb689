#pragma once

#include "core/Lyrn2AudioProcessor.h"
#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lyrn::validation
{
/** A prepared instrument whose layers play tone samples handed over the way
    the bank loader hands them, with every modulation and effect audible. */
struct InstrumentRig
{
    InstrumentRig (double rate, int announcedBlock, bool everythingOn = true)
        : sampleRate (rate)
    {
        processor.setRateAndBufferSizeDetails (rate, announcedBlock);
        processor.prepareToPlay (rate, announcedBlock);

        // The factory patch's banks load in the background; let them land
        // before the tones replace them, or they would arrive mid-render.
        // Generous: a loaded machine may keep the loader waiting for long.
        const auto start = juce::Time::getMillisecondCounter();

        while (processor.getBankManager().getNumPendingJobs() > 0)
        {
            if (juce::Time::getMillisecondCounter() - start > 120000)
            {
                ADD_FAILURE() << "the factory banks never finished loading";
                break;
            }

            juce::Thread::sleep (5);
        }

        for (int layer = 0; layer < 2; ++layer)
            loadTones (layer);

        if (everythingOn)
            switchEverythingOn();

        settle();
    }

    /** Hands the layer fresh copies of the tone files, as the loader hands
        over what it read; the layer decodes them. */
    void loadTones (int layer)
    {
        juce::OwnedArray<juce::MemoryBlock> samples;

        for (const auto& tone : tones())
            samples.add (new juce::MemoryBlock (tone));

        processor.getLayerSynthesiser (layer).loadLayerSamples (samples);
    }

    /** Notes 48 to 96, made once per process: making them costs far more than
        decoding them, above all under the sanitizers. */
    static const std::vector<juce::MemoryBlock>& tones()
    {
        static const auto made = []
        {
            std::vector<juce::MemoryBlock> files;

            for (int note = 48; note <= 96; ++note)
                files.push_back (lyrn::makeTone (note));

            return files;
        }();

        return made;
    }

    void set (const juce::String& id, float value)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    void switchEverythingOn()
    {
        const std::pair<const char*, float> values[] = {
            { "LayerALFOAmount", 1.0f }, { "LayerALFORate", 4.0f }, { "LayerAWowLevel", 0.7f }, { "LayerAWowSpeed", 0.5f },
            { "LayerAFlutterLevel", 0.6f }, { "LayerAFlutterSpeed", 0.4f }, { "LayerAInstability", 6.0f },
            { "LayerAFilterCutoff", 900.0f }, { "LayerAFilterResonance", 0.7f }, { "LayerAFilterEnvelopeAmount", 0.6f },
            { "LayerAEQLowGain", 4.0f }, { "LayerAEQHighGain", -3.0f }, { "LayerAPan", 0.3f },
            { "LayerBFilterType", 1.0f }, { "LayerBFilterCutoff", 2500.0f }, { "LayerBFilterResonance", 0.5f },
            { "LayerBLFOTarget", 2.0f }, { "LayerBLFOAmount", 2.0f }, { "LayerBTune", -12.0f }, { "LayerBVelocityToVCF", 0.5f },
            { "Width", 1.0f }, { "PhaserSync", 0.0f }, { "PhaserDepth", 1.0f }, { "PhaserMix", 0.8f }, { "PhaserRes", 0.7f },
            { "ChorusMix", 0.5f }, { "EnsembleMix", 0.7f }, { "EnsembleDetune", 0.6f }, { "ReverbMix", 0.4f },
        };

        for (const auto& [id, value] : values)
            set (id, value);
    }

    /** Parameter glides step once per sub-block: a second of grid steps lets
        every one of them arrive before a measurement starts. */
    void settle (double seconds = 1.0)
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer none;

        for (int done = 0; done < seconds * sampleRate; done += 64)
            processor.processBlock (block, none);
    }

    const double sampleRate;
    // From the heap, as a host gets it from createPluginFilter.
    std::unique_ptr<Lyrn2AudioProcessor> owned { std::make_unique<Lyrn2AudioProcessor>() };
    Lyrn2AudioProcessor& processor { *owned };
};
} // namespace lyrn::validation
