/*
 * Checks the project's float, int and bool host parameters: blocking one keeps its stored value
 * while listeners still hear the attempted change, and each class keeps its own rounding, text and
 * range rules.
 */
#include "core/ProcessorParameterBool.h"
#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"

#include <gtest/gtest.h>

namespace
{
struct CountingListener : juce::AudioProcessorParameter::Listener
{
    // last starts at -1, outside the normalised 0 to 1 range, so a listener that was never called
    // is visible.
    void parameterValueChanged (int, float v) override { ++calls; last = v; }
    void parameterGestureChanged (int, bool) override {}
    int calls = 0;
    float last = -1.0f;
};
} // namespace

TEST (HostParameters, BlockedParametersKeepTheirValueButStillNotify)
{
    corvane::ProcessorParameterFloat f ("F", "F", 0.0f, 1.0f, 0.25f);
    corvane::ProcessorParameterInt i ("I", "I", 1, 4, 2, {}, nullptr, nullptr);
    corvane::ProcessorParameterBool b ("B", "B", false, {}, nullptr, nullptr);

    // Each object is bound twice: as a JUCE parameter for setting and listening, and as the
    // project base for blocking.
    struct Case { juce::RangedAudioParameter& p; corvane::ProcessorParameterBase& base; };
    Case cases[] = { { f, f }, { i, i }, { b, b } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.p.getParameterID().toStdString());
        CountingListener listener;
        c.p.addListener (&listener);
        const auto before = c.p.getValue();

        c.base.setBlocked (true);
        c.p.setValueNotifyingHost (0.7f);
        EXPECT_EQ (c.p.getValue(), before);
        EXPECT_EQ (listener.calls, 1) << "listeners hear the attempted value";
        EXPECT_EQ (listener.last, 0.7f);

        c.base.setBlocked (false);
        // Unblocking does not apply the refused 0.7; the value moves only with the next set.
        EXPECT_EQ (c.p.getValue(), before) << "nothing replays the blocked change";
        c.p.setValueNotifyingHost (1.0f);
        EXPECT_EQ (c.p.getValue(), 1.0f);
        c.p.removeListener (&listener);
    }
}

TEST (HostParameters, ClassSpecificBehaviour)
{
    corvane::ProcessorParameterBool b ("B", "B", false, {}, nullptr, nullptr);
    b.setValue (0.3f);
    EXPECT_EQ (b.getValue(), 0.0f);
    // The bool snaps at 0.5: 0.3 stores 0, 0.5 stores 1.
    b.setValue (0.5f);
    EXPECT_EQ (b.getValue(), 1.0f);
    EXPECT_EQ (b.getText (1.0f, 10), "On");

    struct Parse { const char* text; float value; };
    // Parsing ignores case; the digit 2 counts as on and unknown text as off.
    for (auto [text, value] : { Parse { "on", 1 }, Parse { "YES", 1 }, Parse { "False", 0 }, Parse { "2", 1 }, Parse { "x", 0 } })
        EXPECT_EQ (b.getValueForText (text), value) << text;

    corvane::ProcessorParameterInt i ("I", "I", 1, 4, 1, {}, nullptr, nullptr);
    EXPECT_TRUE (i.isDiscrete());
    // Range 1 to 4 gives four steps, one per integer value.
    EXPECT_EQ (i.getNumSteps(), 4);

    corvane::ProcessorParameterFloat f ("F", "F", 0.0f, 1.0f, 0.5f);
    EXPECT_EQ (f.getNormalisableRange().interval, 0.01f);
    EXPECT_EQ (f.getCurrentValueAsText(), "0.50");
    EXPECT_EQ (f.getParameterID(), "F");
}
