/*
 * valueChanged reads the Value as a double and stores it into the atomic as a float.
 */
#include "core/AtomicValueListener.h"

namespace corvane
{
void AtomicValueListener::valueChanged (juce::Value& changedValue)
{
    current.store (static_cast<float> (static_cast<double> (changedValue.getValue())), std::memory_order_relaxed);
}
} // namespace corvane
