#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace corvane
{
/** Forwards a tree's property changes, child additions and child removals to
    three callbacks. The owner sets tree and registers this object on it.
    Message thread only. */
class ValueTreeListener : public juce::ValueTree::Listener
{
public:
    ValueTreeListener() = default;
    ~ValueTreeListener() override;

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int formerIndex) override;

    /** Reports every current property, in property order, to bring a new
        observer up to date. */
    void sendAllPropertyChanges();

    std::function<void (juce::ValueTree&, const juce::Identifier&)> propertyChanged;
    std::function<void (juce::ValueTree&, juce::ValueTree&)> childAdded;
    std::function<void (juce::ValueTree&, juce::ValueTree&, int)> childRemoved;

    juce::ValueTree tree;
};
} // namespace corvane
