/*
 * Turns a tag column's selection into the list of values handed to the browser.
 */
#include "browser/gui/Lyrn2_BankBrowser_List.h"

Lyrn2_BankBrowser_List::Lyrn2_BankBrowser_List (const juce::String& property)
    : KvJuce_UPB_List (property)
{
    setMultipleSelectionEnabled (true);
}

void Lyrn2_BankBrowser_List::onRowSelected (int row)
{
    KvJuce_UPB_List::onRowSelected (row);

    if (onSelection == nullptr)
        return;

    juce::Array<juce::Identifier> values;

    // A negative row, or rows whose text is empty, add nothing, so {"ALL"} is sent.
    if (row >= 0)
        for (int i = 0; i < getNumSelectedRows(); ++i)
            if (const auto text = getRowText (getSelectedRow (i)); text.isNotEmpty())
                values.add (text);

    if (values.isEmpty())
        values.add ("ALL");

    onSelection (values);
}
