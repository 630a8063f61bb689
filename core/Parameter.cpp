/*
 * Mirrors one host parameter for the audio thread: other threads publish a new target through
 * setTarget, with a changed flag and a process-wide change count, and getNextValue consumes the
 * flag and glides linearly over rampLength steps. attach must bind the parameter first, and
 * prepare or prepareAndReset set the glide length. deliverChange runs update directly on the audio
 * thread, else queues the mirror's slot with its owning unit.
 */
#include "core/Parameter.h"

#include "core/AudioProcessorBase.h"
#include "core/AudioThread.h"
#include "core/ForkSafeMemory.h"
#include "core/ProcessorParameterBase.h"

#include <cmath>
#include <new>
#include <utility>

namespace corvane
{
namespace
{
/** The count every mirror moves on, on a page of its own kept out of forks:
    the audio thread writes it with every automated value, and in the
    module's own data a fork in the host would make that write fault. After
    the module's static destruction (an instance deleted late) a plain
    counter serves. */
struct ChangeCount
{
    // The counter is constructed in place on a whole page from ForkSafeMemory.
    ChangeCount()
        : count (new (ForkSafeMemory::allocate (ForkSafeMemory::pageSize())) std::atomic<std::uint32_t> (0))
    {
    }

    ~ChangeCount()
    {
        // The pointer moves to lateCount before the page is freed, so a mirror counting during or
        // after static destruction writes to a live member.
        auto* page = std::exchange (count, &lateCount);
        ForkSafeMemory::release (page, ForkSafeMemory::pageSize());
    }

    std::atomic<std::uint32_t>* count;
    std::atomic<std::uint32_t> lateCount { 0 };
};

ChangeCount changeCount;
} // namespace

std::uint32_t Parameter::getChangeCount() noexcept
{
    return changeCount.count->load (std::memory_order_acquire);
}

Parameter::~Parameter()
{
    if (bound != nullptr)
        bound->removeListener (this);
}

void Parameter::parameterGestureChanged (int, bool) {}

void Parameter::attach (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
{
    auto* parameter = tree.getParameter (parameterID);
    jassert (parameter != nullptr); // every unit binds IDs of the layout

    if (parameter == nullptr)
        return;

    if (bound != nullptr && bound != parameter)
        bound->removeListener (this);

    bound = parameter;
    // A parameter that is not a ProcessorParameterBase leaves this null, and
    // isHostParameterBlocked then gives false.
    blockable = dynamic_cast<ProcessorParameterBase*> (parameter);

    const auto& range = bound->getNormalisableRange();
    rangeStart = range.start;
    rangeEnd = range.end;

    // The mirror takes the present value before the listener is added, so host callbacks only ever
    // move it on from that value.
    resetTo (presentValue());
    callbackPending.store (true);
    bound->addListener (this);
}

void Parameter::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
    rampSampleRate = newSampleRate;
    // For example, 48000 Hz and 0.05 s give 2400 steps; with the default of 0 s the length is 0
    // and targets are taken at once. A glide already running keeps its step.
    rampLength = static_cast<std::int32_t> (std::floor (newSampleRate * rampSeconds));
}

void Parameter::prepareAndReset (float newRampSeconds)
{
    rampSeconds = newRampSeconds;
    rampSampleRate = sampleRate;
    // Before any prepare, sampleRate is -1, so the length comes out zero or negative, and
    // getNextValue treats that as no glide.
    rampLength = static_cast<std::int32_t> (std::floor (sampleRate * rampSeconds));

    if (bound != nullptr)
        resetTo (presentValue());
}

void Parameter::snapToTarget()
{
    current = rampTarget = target.load();
    // changed stays set; the next getNextValue finds the target equal to rampTarget and starts no
    // glide.
    countdown = 0;
    target.store (current);
}

void Parameter::startAtTarget() noexcept
{
    current = rampTarget = target.load (std::memory_order_acquire);
    countdown = 0;
    changed.store (true, std::memory_order_release);
    changeCount.count->fetch_add (1, std::memory_order_acq_rel);
}

float Parameter::getNextValue()
{
    if (consumeChanged())
    {
        const auto t = target.load (std::memory_order_relaxed);

        // A NaN on either side always restarts, since NaN compares unequal to everything.
        if (t != rampTarget || std::isnan (t) || std::isnan (rampTarget))
        {
            rampTarget = t;
            countdown = rampLength;

            if (rampLength > 0)
                step = (t - current) / static_cast<float> (rampLength);
            else
                current = t;
        }
    }

    if (countdown <= 0)
        return rampTarget;

    // The last step returns rampTarget itself: with current 0, target 1 and four steps, the reads
    // are 0.25, 0.5, 0.75, then exactly 1, whatever rounding the added steps collected.
    const auto value = countdown == 1 ? rampTarget : current + step;
    --countdown;
    current = value;
    return value;
}

//==============================================================================
bool Parameter::isHostParameterBlocked() const noexcept
{
    return blockable != nullptr && blockable->isBlocked();
}

float Parameter::convertFromNormalised (float normalised) const
{
    // The normalised value is clamped to 0..1 before the range converts it.
    return bound->getNormalisableRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));
}

float Parameter::presentValue() const
{
    const auto& range = bound->getNormalisableRange();
    return range.snapToLegalValue (convertFromNormalised (bound->getValue()));
}

float Parameter::defaultValue() const
{
    const auto& range = bound->getNormalisableRange();
    return range.snapToLegalValue (convertFromNormalised (bound->getDefaultValue()));
}

void Parameter::setTarget (float newTarget) noexcept
{
    target.store (newTarget, std::memory_order_relaxed);
    // target is written before the release store of changed, so a reader that consumes the flag
    // with acquire sees the new target.
    changed.store (true, std::memory_order_release);
    changeCount.count->fetch_add (1, std::memory_order_acq_rel);
}

void Parameter::resetTo (float value) noexcept
{
    current = rampTarget = value;
    target.store (value);
    countdown = 0;
    // Marking it changed makes the next getNextValue consume the flag; with target equal to
    // rampTarget it starts no glide.
    changed.store (true);
    changeCount.count->fetch_add (1, std::memory_order_acq_rel);
}

bool Parameter::consumeChanged() noexcept
{
    // The relaxed load skips the locked exchange when nothing changed; the exchange lets only one
    // caller consume each setting.
    return changed.load (std::memory_order_relaxed) && changed.exchange (false, std::memory_order_acq_rel);
}

void Parameter::deliverChange()
{
    if (AudioThread::isCurrent())
        update (0.0f);
    else
        queueChange();
}

void Parameter::queueChange() noexcept
{
    // An unhooked mirror drops the change.
    if (owner != nullptr)
        owner->pushChange (slot);
}

void Parameter::queueRamp() noexcept
{
    if (owner != nullptr)
        owner->pushRamp (slot);
}

void Parameter::resynchronise (float) {}
void Parameter::resumeRamp() {}
} // namespace corvane
