#include "editor/Lyrn2AudioProcessorEditor.h"

#include "core/Lyrn2AudioProcessor.h"

namespace
{
// Until the instrument GUI's background image gives the natural size.
constexpr int provisionalWidth = 800;
constexpr int provisionalHeight = 600;
} // namespace

Lyrn2AudioProcessorEditor::Lyrn2AudioProcessorEditor (Lyrn2AudioProcessor& processor)
    : juce::AudioProcessorEditor (processor), userSettings (processor.getUserSettings())
{
    setSize (provisionalWidth, provisionalHeight);
}

Lyrn2AudioProcessorEditor::~Lyrn2AudioProcessorEditor() = default;

juce::AudioProcessorEditor* Lyrn2AudioProcessorEditor::create (Lyrn2AudioProcessor& processor)
{
    return new Lyrn2AudioProcessorEditor (processor);
}

void Lyrn2AudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}
