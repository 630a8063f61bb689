#include "core/AudioProcessorBase.h"
#include "core/AudioThread.h"
#include "core/RampedParameter.h"
#include "core/RampedQueueableParameter.h"
#include "core/StaticParameter.h"
#include "support/ParameterTreeFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using lyrntest::ParameterTreeProcessor;

/** A unit with one mirror of each form; callbacks are recorded with the thread they ran on. */
struct RecordingUnit : corvane::AudioProcessorBase
{
    struct Call
    {
        float value;
        std::thread::id thread;
    };

    explicit RecordingUnit (juce::AudioProcessorValueTreeState& tree) : corvane::AudioProcessorBase (tree, 44100.0f)
    {
        initialiseParameter (ramped, {}, "Float");
        initialiseParameter (queueable, recorder (queueableCalls), "Gain");
        initialiseParameter (staticFloat, recorder (staticCalls), "Float");
        initialiseParameter (staticInt, recorder (intCalls), "Switch");
        initialiseParameter (staticBool, recorder (boolCalls), "Bool");
    }

    std::function<void (float)> recorder (std::vector<Call>& calls)
    {
        return [&calls] (float v) { calls.push_back ({ v, std::this_thread::get_id() }); };
    }

    corvane::RampedParameter ramped;
    corvane::RampedQueueableParameter queueable;
    corvane::StaticParameter staticFloat, staticInt, staticBool;
    std::vector<Call> queueableCalls, staticCalls, intCalls, boolCalls;
};

void expectValues (const std::vector<RecordingUnit::Call>& calls, const std::vector<float>& expected)
{
    ASSERT_EQ (calls.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (calls[i].value, expected[i], 1.0e-6f) << "call " << i;
}

void onOtherThread (std::function<void()> fn)
{
    std::thread t (std::move (fn));
    t.join();
}

struct Framework : ::testing::Test
{
    ParameterTreeProcessor processor;
    RecordingUnit unit { processor.tree };
};
} // namespace

// 0 -> 1 glides over floor(rate x 0.0001) steps, four until a rate is set.
TEST_F (Framework, GlideLengthFollowsTheSampleRate)
{
    struct Row { float rate; int steps; };
    const Row rows[] = { { 0.0f, 4 }, { 44100.0f, 4 }, { 48000.0f, 4 }, { 88200.0f, 8 }, { 96000.0f, 9 }, { 192000.0f, 19 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.rate);
        processor.set ("Float", 0.0f);
        unit.ramped.snapToTarget();

        if (row.rate > 0.0f)
            unit.setSampleRate (row.rate);

        EXPECT_EQ (unit.ramped.getRampLength(), row.steps);
        processor.set ("Float", 1.0f);

        for (int i = 1; i <= row.steps; ++i)
            EXPECT_NEAR (unit.ramped.getNextValue(), (float) i / (float) row.steps, 1.0e-6f) << "step " << i;

        EXPECT_EQ (unit.ramped.getNextValue(), 1.0f);
        EXPECT_EQ (unit.ramped.getNextValue(), 1.0f);
    }
}

TEST_F (Framework, NewTargetRestartsFromCurrentAndSameTargetDoesNot)
{
    processor.set ("Float", 1.0f);
    EXPECT_FLOAT_EQ (unit.ramped.getNextValue(), 0.25f);
    EXPECT_FLOAT_EQ (unit.ramped.getNextValue(), 0.5f);

    processor.set ("Float", 1.0f); // heading there already: the glide goes on
    EXPECT_FLOAT_EQ (unit.ramped.getNextValue(), 0.75f);

    processor.set ("Float", 0.0f); // from 0.75 down in four steps
    EXPECT_FLOAT_EQ (unit.ramped.getNextValue(), 0.5625f);
}

// Which thread runs the callbacks, and how often, for each form and origin.
TEST_F (Framework, CallbacksRunOnTheAudioThreadTheSpecifiedNumberOfTimes)
{
    const auto audioThread = std::this_thread::get_id();
    const corvane::AudioThread::ScopedMark mark;

    // Static, changed elsewhere: nothing until the next processing call, then once.
    onOtherThread ([&] { processor.set ("Float", 0.7f); });
    EXPECT_TRUE (unit.staticCalls.empty());
    unit.processQueuedParameters (64);
    unit.processQueuedParameters (64);
    ASSERT_EQ (unit.staticCalls.size(), 1u);
    EXPECT_FLOAT_EQ (unit.staticCalls[0].value, 0.7f);
    EXPECT_EQ (unit.staticCalls[0].thread, audioThread);

    // Static, changed on the audio thread: before the notification returns, once.
    processor.set ("Float", 0.2f);
    ASSERT_EQ (unit.staticCalls.size(), 2u);
    EXPECT_FLOAT_EQ (unit.staticCalls[1].value, 0.2f);
    unit.processQueuedParameters (64);
    EXPECT_EQ (unit.staticCalls.size(), 2u);

    // Queueable, three changes elsewhere before one call: steps 1-3 towards the
    // last target, step 4 (exact) and the target twice more; nothing after.
    onOtherThread ([&] { processor.set ("Gain", 0.9f); processor.set ("Gain", 0.1f); processor.set ("Gain", 0.9f); });
    EXPECT_TRUE (unit.queueableCalls.empty());
    unit.processQueuedParameters (64);
    expectValues (unit.queueableCalls, { 0.6f, 0.7f, 0.8f, 0.9f, 0.9f, 0.9f });
    EXPECT_EQ (unit.queueableCalls.back().value, 0.9f); // the last carries the target exactly

    for (const auto& call : unit.queueableCalls)
        EXPECT_EQ (call.thread, audioThread);

    unit.processQueuedParameters (64);
    EXPECT_EQ (unit.queueableCalls.size(), 6u);

    // Queueable, changed on the audio thread: one step at once, then one per call.
    unit.queueableCalls.clear();
    processor.set ("Gain", 0.5f);
    ASSERT_EQ (unit.queueableCalls.size(), 1u);

    for (int i = 0; i < 4; ++i)
        unit.processQueuedParameters (64);

    expectValues (unit.queueableCalls, { 0.8f, 0.7f, 0.6f, 0.5f });
}

TEST_F (Framework, IntegralMirrorsRoundAndBlockedParametersAreIgnored)
{
    const corvane::AudioThread::ScopedMark mark;

    struct Row { const char* id; float normalised; float expected; };
    const Row rows[] = { { "Switch", 0.49f, 0.0f }, { "Switch", 0.5f, 1.0f }, { "Float", 0.49f, 0.49f } };

    for (const auto& row : rows)
    {
        processor.set (row.id, row.normalised);
        auto& mirror = juce::String (row.id) == "Switch" ? unit.staticInt : unit.staticFloat;
        EXPECT_FLOAT_EQ (mirror.getTargetValue(), row.expected) << row.id << " " << row.normalised;
    }

    EXPECT_TRUE (unit.staticInt.isIntegral());
    EXPECT_TRUE (unit.staticBool.isIntegral());
    EXPECT_FALSE (unit.staticFloat.isIntegral());

    // Blocked: the value, every mirror and every callback stay as they were, on any thread.
    auto& blockable = dynamic_cast<corvane::ProcessorParameterBase&> (processor.parameter ("Gain"));
    blockable.setBlocked (true);
    unit.queueableCalls.clear();
    const auto before = unit.queueable.getTargetValue();

    processor.set ("Gain", 1.0f);
    onOtherThread ([&] { processor.set ("Gain", 0.0f); });
    unit.processQueuedParameters (64);

    EXPECT_FLOAT_EQ (processor.parameter ("Gain").getValue(), 0.5f);
    EXPECT_EQ (unit.queueable.getTargetValue(), before);
    EXPECT_TRUE (unit.queueableCalls.empty());

    blockable.setBlocked (false);
    processor.set ("Gain", 1.0f);
    EXPECT_FALSE (unit.queueableCalls.empty());
}

// Several producer threads and a full queue: every change reaches the unit in
// order until the queue is full, and the latest value of every parameter is
// always delivered.
TEST_F (Framework, FullQueueNeverLosesTheLatestValue)
{
    const auto audioThread = std::this_thread::get_id();
    const int perThread = (int) corvane::ParameterChangeQueue::capacity;

    std::vector<std::thread> producers;
    producers.emplace_back ([&] { for (int i = 1; i <= perThread; ++i) processor.set ("Float", (float) i / (float) perThread); });
    producers.emplace_back ([&] { for (int i = 1; i <= perThread; ++i) processor.set ("Switch", (float) (i % 2)); });

    for (auto& t : producers)
        t.join();

    onOtherThread ([&] { processor.set ("Bool", 1.0f); }); // surely refused: the queue is full

    const corvane::AudioThread::ScopedMark mark;
    unit.processQueuedParameters (64);

    ASSERT_FALSE (unit.staticCalls.empty());
    EXPECT_FLOAT_EQ (unit.staticCalls.back().value, 1.0f);
    EXPECT_FLOAT_EQ (unit.intCalls.back().value, 0.0f);
    ASSERT_EQ (unit.boolCalls.size(), 1u);
    EXPECT_FLOAT_EQ (unit.boolCalls.back().value, 1.0f);

    for (const auto* calls : { &unit.staticCalls, &unit.intCalls, &unit.boolCalls })
        for (const auto& call : *calls)
            EXPECT_EQ (call.thread, audioThread);

    // What did fit arrived in order.
    for (size_t i = 1; i < unit.staticCalls.size(); ++i)
        EXPECT_GE (unit.staticCalls[i].value, unit.staticCalls[i - 1].value);

    // The next call has nothing left to deliver.
    const auto counts = unit.staticCalls.size() + unit.intCalls.size() + unit.boolCalls.size();
    unit.processQueuedParameters (64);
    EXPECT_EQ (unit.staticCalls.size() + unit.intCalls.size() + unit.boolCalls.size(), counts);
}

// A long glide whose steps overflow the ramp queue keeps gliding to its target.
TEST_F (Framework, OverflowingGlidesStillReachTheirTarget)
{
    unit.queueable.prepareAndReset (0.01f); // 441 steps at 44.1 kHz
    const int changes = (int) corvane::ParameterChangeQueue::capacity + 44;

    onOtherThread ([&]
    {
        for (int i = 1; i <= changes; ++i)
            processor.set ("Gain", i % 2 == 0 ? 0.25f : 0.75f);
    });

    const corvane::AudioThread::ScopedMark mark;
    int calls = 0;

    for (size_t before = 0; calls < 1000; ++calls)
    {
        before = unit.queueableCalls.size();
        unit.processQueuedParameters (64);

        if (unit.queueableCalls.size() == before)
            break; // nothing left: the glide is over
    }

    ASSERT_LT (calls, 1000);
    EXPECT_EQ (unit.queueableCalls.back().value, 0.25f);
    EXPECT_EQ (unit.queueable.getStepsLeft(), 0);
}

TEST (ParameterChangeQueue, HoldsItsCapacityAndRefusesOneMore)
{
    auto queue = std::make_unique<corvane::ParameterChangeQueue>();

    for (std::uint32_t i = 0; i < corvane::ParameterChangeQueue::capacity; ++i)
        ASSERT_TRUE (queue->push (i));

    EXPECT_FALSE (queue->push (9999));
    EXPECT_TRUE (queue->takeOverflow());
    EXPECT_FALSE (queue->takeOverflow());

    std::vector<std::uint32_t> drained;
    queue->drain ([&] (std::uint32_t slot) { drained.push_back (slot); if (slot == 0) queue->push (7); });

    ASSERT_EQ (drained.size(), (size_t) corvane::ParameterChangeQueue::capacity);

    for (std::uint32_t i = 0; i < corvane::ParameterChangeQueue::capacity; ++i)
        EXPECT_EQ (drained[i], i);

    drained.clear(); // the push made during the drain waits for the next one
    queue->drain ([&] (std::uint32_t slot) { drained.push_back (slot); });
    EXPECT_EQ (drained, (std::vector<std::uint32_t> { 7 }));
}

// Hundreds of units live in one instance (every voice holds several).
TEST (ParameterFramework, AUnitStaysSmall)
{
    EXPECT_LE (sizeof (corvane::AudioProcessorBase), 5u * 1024u);
}
