#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Lyrn2AudioProcessor;

/** The window content the host shows for one instance. It owns no state of
    the instrument: it refers to the processor and shares the "user" tree. */
class Lyrn2AudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit Lyrn2AudioProcessorEditor (Lyrn2AudioProcessor& processor);
    ~Lyrn2AudioProcessorEditor() override;

    /** What the plug-ins register with the processor's editor factory. */
    static juce::AudioProcessorEditor* create (Lyrn2AudioProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    std::shared_ptr<juce::ValueTree> userSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2AudioProcessorEditor)
};
