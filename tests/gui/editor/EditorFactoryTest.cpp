#include "core/EditorFactory.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/Lyrn2AudioProcessorEditor.h"

#include <gtest/gtest.h>

// This executable links the plug-ins' registration, as each plug-in module
// does: the processor builds our editor; with the factory taken away, JUCE's
// generic one.
TEST (EditorFactory, TheRegisteredFactoryBuildsTheEditorAndWithoutItTheGenericOne)
{
    Lyrn2AudioProcessor processor;
    {
        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_NE (dynamic_cast<Lyrn2AudioProcessorEditor*> (editor.get()), nullptr);
    }

    const auto registered = EditorFactory::get();
    ASSERT_NE (registered, nullptr);
    EditorFactory::set (nullptr);
    const std::unique_ptr<juce::AudioProcessorEditor> generic (processor.createEditor());
    EditorFactory::set (registered);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (generic.get()), nullptr);
}
