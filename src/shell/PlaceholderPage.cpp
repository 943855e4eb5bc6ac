/*
 * Paints a grey page with the product number and, whenever it is laid out inside another
 * component, gives the top-level component the fixed size and title.
 */
#include "shell/PlaceholderPage.h"

PlaceholderPage::PlaceholderPage (int id) : productId (id)
{
    setOpaque (true);
}

PlaceholderPage::~PlaceholderPage() = default;

juce::String PlaceholderPage::windowTitle()
{
    return "Taldo-M/X Plexa V" + juce::String (JUCE_APPLICATION_VERSION_STRING);
}

void PlaceholderPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::greyLevel (0.11f));
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.setFont (20.0f);
    g.drawText ("Taldo-M Plexa (product " + juce::String (productId) + ")", getLocalBounds(),
                juce::Justification::centred, true);
}

void PlaceholderPage::resized()
{
    // Without a parent the page is its own top level, and must not resize or rename itself.
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
    {
        top->setSize (windowWidth, windowHeight);
        top->setName (windowTitle());
    }
}
