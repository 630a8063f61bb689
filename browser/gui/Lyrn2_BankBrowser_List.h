#pragma once

#include "browser/gui/KvJuce_UPB_List.h"

#include <functional>

/** A tag column of the bank browser over one bank property ("collection",
    "category" or "timbres", also the list's name): "ALL" and the property's
    values, several selectable at once. Every selection change hands the
    selected values ({"ALL"} when none) to the browser. Message thread. */
class Lyrn2_BankBrowser_List : public KvJuce_UPB_List
{
public:
    explicit Lyrn2_BankBrowser_List (const juce::String& property);

    void onRowSelected (int row) override;

    std::function<void (juce::Array<juce::Identifier>)> onSelection;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_BankBrowser_List)
};
