/*
 * A mouse press starts a short timer, whose tick opens the menu asynchronously. The choice arrives
 * later in a static callback, which acts on the top-level window around the main component.
 */
#include "shell/DemoTaskbarComponent.h"

#include "shell/MainComponent.h"

DemoTaskbarComponent::DemoTaskbarComponent (MainComponent& main) : mainComponent (&main)
{
}

DemoTaskbarComponent::~DemoTaskbarComponent()
{
    setIconImage ({}, {});
    stopTimer();
}

void DemoTaskbarComponent::mouseDown (const juce::MouseEvent&)
{
    // Some systems mishandle a menu opened by a background process, so it comes forward first and
    // gets 50 ms to do so.
    juce::Process::makeForegroundProcess();
    startTimer (50);
}

void DemoTaskbarComponent::timerCallback()
{
    // The timer repeats, so without this a new menu would open at every tick.
    stopTimer();

    juce::PopupMenu menu;
    menu.addItem (1, "Show");
    menu.addItem (2, "Hide");
    menu.addItem (4, "Quit");

    menu.showMenuAsync (juce::PopupMenu::Options(),
                        juce::ModalCallbackFunction::forComponent (menuInvocationCallback, this));
}

void DemoTaskbarComponent::menuInvocationCallback (int chosenItemId, DemoTaskbarComponent* component)
{
    // Null when this component was deleted while the menu was open.
    if (component == nullptr)
        return;

    auto* window = component->mainComponent != nullptr ? component->mainComponent->getTopLevelComponent() : nullptr;

    switch (chosenItemId)
    {
        case 1:
            if (window != nullptr)
            {
                window->toFront (true);
                window->setVisible (true);
            }
            break;

        case 2:
            if (window != nullptr)
                window->setVisible (false);
            break;

        case 4:
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            break;

        default:
            break;
    }
}
