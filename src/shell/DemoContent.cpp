/*
 * Holds one page at a time, deleting the old one when a new one is set.
 */
#include "shell/DemoContent.h"

DemoContent::DemoContent() = default;

DemoContent::~DemoContent() = default;

void DemoContent::setPage (juce::Component* newPage)
{
    page.reset (newPage);

    if (page != nullptr)
    {
        addAndMakeVisible (*page);
        // A new page does not change the tab's size, so it has to be given its bounds here.
        resized();
    }
}

void DemoContent::resized()
{
    if (page != nullptr)
        page->setBounds (getLocalBounds());
}
