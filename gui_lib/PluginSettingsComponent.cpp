/*
 * Builds the settings rows: the constructor makes one DropdownOption per Setting, which adds
 * itself to the owner, selects the index its property holds and writes each later user choice to
 * the shared tree. resized stacks the rows down the component's right half.
 */
#include "gui_lib/PluginSettingsComponent.h"

namespace corvane::gui
{
void PluginSettingsComponent::DropdownOption::init (PluginSettingsComponent& owner, const juce::StringArray& choices,
                                                    const juce::String& labelText, const juce::Identifier& propertyToUse)
{
    property = propertyToUse;
    owner.addAndMakeVisible (this);

    addItemList (choices, 1);
    setJustificationType (juce::Justification::centredLeft);

    label.setText (labelText + ":", juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    label.attachToComponent (this, true);

    auto& tree = owner.getSettings();
    // A missing property reads as the default 0, so a fresh tree selects the first item.
    currentIndex = (int) tree.getProperty (property, 0);
    // An index beyond the items selects none (JUCE ignores the id).
    setSelectedItemIndex (currentIndex, juce::dontSendNotification);

    onChange = [this, &tree]
    {
        const int chosen = getSelectedItemIndex();

        // Writes only when the property is missing or differs, so choosing the same item again
        // sends no property change.
        if (! tree.hasProperty (property) || tree[property] != juce::var (chosen))
            tree.setProperty (property, chosen, nullptr);

        currentIndex = chosen;
    };
}

PluginSettingsComponent::PluginSettingsComponent (std::shared_ptr<juce::ValueTree> settingsToUse, const std::vector<Setting>& settingRows)
    : settings (std::move (settingsToUse))
{
    jassert (settings != nullptr);

    for (const auto& setting : settingRows)
    {
        auto row = std::make_unique<DropdownOption>();
        row->init (*this, setting.choices, setting.label, setting.property);
        rows.push_back (std::move (row));
    }

    settings->addListener (this);
}

PluginSettingsComponent::~PluginSettingsComponent()
{
    settings->removeListener (this);
}

void PluginSettingsComponent::resized()
{
    const int width = getWidth();
    int remaining = getHeight();
    int y = 0;

    for (auto& row : rows)
    {
        // Rows past the height shrink: at 400 by 50 the first row gets 24 px at x 200 and 180
        // wide, the second 14 px at y 36, and any later one 0.
        const int h = juce::jmin (remaining, rowHeight);
        row->setBounds (juce::roundToInt (width * 0.5), y, juce::roundToInt (width * 0.45), h);
        const int advance = h + juce::jmin (remaining - h, rowGap);
        y += advance;
        remaining -= advance;
    }
}
} // namespace corvane::gui
