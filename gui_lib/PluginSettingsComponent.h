#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace corvane::gui
{
/** The rows of the settings dialogue: one dropdown per global setting, each
    storing the index of the chosen item (0, 1, ...) in one property of the
    shared settings tree, at once and without undo.

    Each row reads its property once, when it is built (a missing property
    reads as 0; an index beyond the choices selects nothing); from then on
    only the user's choices move it. Message thread. */
class PluginSettingsComponent : public juce::Component,
                                public juce::ValueTree::Listener
{
public:
    /** One row: its items in display order, its label and the property that
        stores the chosen item's index. */
    struct Setting
    {
        Setting (juce::StringArray choicesToUse, juce::String labelToUse, juce::Identifier propertyToUse)
            : choices (std::move (choicesToUse)), label (std::move (labelToUse)), property (std::move (propertyToUse))
        {
        }

        juce::StringArray choices;
        juce::String label;
        juce::Identifier property;
    };

    /** One row's dropdown, its label attached to its left. */
    class DropdownOption : public juce::ComboBox
    {
    public:
        DropdownOption() = default;

        void init (PluginSettingsComponent& owner, const juce::StringArray& choices,
                   const juce::String& labelText, const juce::Identifier& propertyToUse);

        const juce::Identifier& getProperty() const noexcept { return property; }
        int getCurrentIndex() const noexcept                 { return currentIndex; }
        juce::Label& getLabel() noexcept                     { return label; }

    private:
        int currentIndex = 0;
        juce::Label label;
        juce::Identifier property;

        JUCE_DECLARE_NON_COPYABLE (DropdownOption)
    };

    PluginSettingsComponent (std::shared_ptr<juce::ValueTree> settings, const std::vector<Setting>& rows);
    ~PluginSettingsComponent() override;

    void resized() override;

    /** Changes made elsewhere are not shown: the rows keep what they read
        when built and what the user chose since. */
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}

    int getNumRows() const noexcept                  { return (int) rows.size(); }
    DropdownOption& getRow (int index) noexcept      { return *rows[(size_t) index]; }
    juce::ValueTree& getSettings() noexcept          { return *settings; }

    static constexpr int rowHeight = 24;
    static constexpr int rowGap = 12;

private:
    std::shared_ptr<juce::ValueTree> settings;
    std::vector<std::unique_ptr<DropdownOption>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsComponent)
};
} // namespace corvane::gui
