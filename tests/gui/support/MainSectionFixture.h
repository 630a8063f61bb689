#pragma once

#include "editor/Lyrn2_GUI.h"
#include "editor/Lyrn2_Main_Section.h"
#include "tests/gui/support/EditorFixture.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/support/MessagePump.h"

namespace lyrntest
{
/** An open editor on the fixture's processor, with its main section; every
    image a panel asks for and does not get fails the test. Message thread. */
class MainSectionFixture : public EditorFixture
{
protected:
    std::unique_ptr<Lyrn2AudioProcessorEditor> editor = openEditor();
    Lyrn2_GUI& gui = guiOf (*editor);
    Lyrn2_Main_Section& main = gui.getMainSection();

    ~MainSectionFixture() override { expectNoMissingAssets (assets); }

    /** The component's bounds in the instrument GUI's coordinates (those of the box table). */
    juce::Rectangle<int> inGui (juce::Component& c) { return gui.getLocalArea (c.getParentComponent(), c.getBounds()); }

    /** A parameter's value in its own units. */
    float value (const juce::String& id)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    /** Sets a parameter in its own units, as a host does. */
    void set (const juce::String& id, float v)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }

    juce::UndoManager& undo() { return *processor->getValueTreeState().undoManager; }

    /** A click as the button gets it from the mouse: asynchronously. */
    static void click (juce::Button& button)
    {
        auto clicks = 0;
        const auto previous = button.onClick;
        button.onClick = [&] { ++clicks; if (previous) previous(); };
        button.triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return clicks > 0; }));
        button.onClick = previous;
    }
};
} // namespace lyrntest
