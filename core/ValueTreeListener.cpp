#include "core/ValueTreeListener.h"

namespace corvane
{
ValueTreeListener::~ValueTreeListener()
{
    if (tree.isValid())
        tree.removeListener (this);

    propertyChanged = nullptr;
    childAdded = nullptr;
    childRemoved = nullptr;
}

void ValueTreeListener::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (propertyChanged)
        propertyChanged (changedTree, property);
}

void ValueTreeListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (childAdded)
        childAdded (parent, child);
}

void ValueTreeListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int formerIndex)
{
    if (childRemoved)
        childRemoved (parent, child, formerIndex);
}

void ValueTreeListener::sendAllPropertyChanges()
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        valueTreePropertyChanged (tree, tree.getPropertyName (i));
}
} // namespace corvane
