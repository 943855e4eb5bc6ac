/*
 * One list box serves two levels, and openCategoryName decides which: empty means the categories,
 * otherwise the pages of that category. Row count, row text and the effect of a pick all depend on
 * it. Picking a category changes the name and refills the list; picking a page passes its row to
 * the page holder. Rows are positions in the registry, read anew each time.
 */
#include "shell/DemoList.h"

#include "shell/DemoContentComponent.h"
#include "shell/PageRegistry.h"

DemoList::DemoList (DemoContentComponent& holder) : pageHolder (holder)
{
    list.setRowHeight (40);
    addAndMakeVisible (list);
}

DemoList::~DemoList() = default;

void DemoList::openCategory (const juce::String& name)
{
    openCategoryName = name;
    // The two levels share row numbers, so a selection left over would mark an unrelated row and
    // keep a click on it from counting as a change. Clearing it calls selectedRowsChanged() with
    // -1, after the name has already changed.
    list.deselectAllRows();

    if (name.isNotEmpty())
        list.setHeaderComponent (std::make_unique<Header> (*this));

    // The name alone does not tell the list box that its row count is different.
    list.updateContent();
}

void DemoList::resized()
{
    list.setBounds (getLocalBounds());
}

int DemoList::getNumRows()
{
    if (openCategoryName.isEmpty())
        return (int) pageCategories().size();

    return (int) findOrAddCategory (openCategoryName).pages.size();
}

void DemoList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto& lf = getLookAndFeel();
    auto bounds = juce::Rectangle<int> (0, 0, width, height);

    g.setColour (lf.findColour (juce::Label::textColourId).withAlpha (0.4f));

    // Each row draws the line below it, so only the first needs one above. At a row height of 40
    // this leaves 36 for the first row's highlight and text, and 38 for the others.
    if (row == 0)
        g.fillRect (bounds.removeFromTop (juce::jmin (2, height)).reduced (7, 0));

    g.fillRect (bounds.removeFromBottom (2).reduced (7, 0));

    if (selected)
    {
        g.setColour (lf.findColour (juce::TextEditor::highlightColourId).withAlpha (0.4f));
        g.fillRect (bounds);
        g.setColour (lf.findColour (juce::TextEditor::highlightedTextColourId));
    }
    else
    {
        g.setColour (lf.findColour (juce::Label::textColourId));
    }

    juce::String text;

    if (openCategoryName.isEmpty())
    {
        // JUCE may ask for a row past the end; it gets its line but no text.
        if (juce::isPositiveAndBelow (row, (int) pageCategories().size()))
            text = pageCategories()[(size_t) row].name;
    }
    else
    {
        auto& pages = findOrAddCategory (openCategoryName).pages;

        if (juce::isPositiveAndBelow (row, (int) pages.size()))
            text = pages[(size_t) row].notesFile.getFileName();
    }

    if (text.isNotEmpty())
        g.drawFittedText (text, bounds, juce::Justification::centred, 1);
}

void DemoList::selectedRowsChanged (int lastRowSelected)
{
    // Nothing is selected, as when openCategory() clears the selection.
    if (lastRowSelected < 0)
        return;

    if (openCategoryName.isEmpty())
    {
        if (juce::isPositiveAndBelow (lastRowSelected, (int) pageCategories().size()))
            openCategory (pageCategories()[(size_t) lastRowSelected].name);
    }
    else
    {
        // The row is also the page's index in its category, so the list must keep the registry's
        // order.
        pageHolder.showPage (openCategoryName, lastRowSelected);
    }
}

DemoList::Header::Header (DemoList& o) : owner (o)
{
    // Only the height matters: the list box stretches its header to its own width.
    setSize (0, 30);
}

DemoList::Header::~Header() = default;

void DemoList::Header::mouseDown (const juce::MouseEvent&)
{
    // The empty name leads back to the categories.
    owner.openCategory ({});
}

void DemoList::Header::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::Label::textColourId));
    g.drawFittedText ("<", getLocalBounds().reduced (20, 0), juce::Justification::centredLeft, 1);
}
