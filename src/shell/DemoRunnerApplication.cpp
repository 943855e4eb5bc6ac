#include "shell/DemoRunnerApplication.h"

#include "shell/DemoSlaveProcess.h"
#include "shell/MainAppWindow.h"
#include "shell/MainComponent.h"
#include "shell/MessageLoop.h"
#include "shell/PageRegistry.h"
#include "shell/ServerWorkEnd.h"
#include "shell/SingleInstance.h"
#include "shell/WineRepaints.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

DemoRunnerApplication::DemoRunnerApplication() = default;

DemoRunnerApplication::~DemoRunnerApplication()
{
    mainWindow.reset();
    singleInstance.reset();
}

const juce::String DemoRunnerApplication::getApplicationName()    { return "Taldo-M Plexa"; }
const juce::String DemoRunnerApplication::getApplicationVersion() { return "1.26"; }
bool DemoRunnerApplication::moreThanOneInstanceAllowed()          { return true; }

void DemoRunnerApplication::initialise (const juce::String& commandLine)
{
    registerPages();

    if (runAsChildWorkerIfRequested (commandLine))
        return;

    // A worker whose pipes cannot be used has no master to serve: it ends, never becoming the
    // user's instance in the worker's place.
    if (isChildWorkerCommandLine (commandLine))
    {
        std::cerr << "Taldo-M Plexa: the child-worker connection was refused; ending." << std::endl;
        setApplicationReturnValue (1);
        MessageLoop::stop();
        return;
    }

    singleInstance = std::make_unique<SingleInstance>();
    const auto claim = singleInstance->claim ([this] (const juce::String& otherCommandLine) { anotherInstanceStarted (otherCommandLine); });

    if (claim == SingleInstance::Claim::anotherRuns)
    {
        // Another instance of this user runs: it comes to the front, and this one ends quietly.
        singleInstance.reset();

        if (SingleInstance::sendToRunningInstance (commandLine))
        {
            MessageLoop::stop();
            return;
        }

        std::cerr << "Taldo-M Plexa: the running instance does not answer; starting another one." << std::endl;
    }
    else if (claim == SingleInstance::Claim::unsafe)
    {
        std::cerr << "Taldo-M Plexa: no private folder for the instance lock; starting as a lone instance." << std::endl;
    }

    WineRepaints::startWhereNeeded();
    auto window = std::make_unique<MainAppWindow> (getApplicationName() + juce::String());

    if (! window->isContentReady())
    {
        window.reset();
        std::cerr << "Taldo-M Plexa: the main page could not be built." << std::endl;
        setApplicationReturnValue (1);
        MessageLoop::stop();
        return;
    }

    mainWindow = std::move (window);
}

void DemoRunnerApplication::shutdown()
{
    mainWindow.reset();
    singleInstance.reset();
    endServerWork (getApplicationReturnValue());
}

void DemoRunnerApplication::endServerWork (int exitCode)
{
    // Requests to the firmware server that were stopped may still be inside the network layer,
    // whose objects (and this program's static ones) go once the program returns from here. They
    // are all stopped and waited for: most end within a second.
    if (stopServerWorkAndWait (serverWorkEndMs))
        return;

    // One still waiting for a connection or a handshake whose socket the stop has closed notices
    // only at the network layer's own time-out. The program ends here, without destroying what
    // that request would still touch; everything of the user's was saved above.
    std::cout.flush();
    std::cerr.flush();
    std::fflush (nullptr);
    std::_Exit (exitCode);
}

void DemoRunnerApplication::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow != nullptr)
    {
        mainWindow->toFront (true);
        mainWindow->setVisible (true);
    }
}

void DemoRunnerApplication::systemRequestedQuit()
{
    // A modal box or dialog still open is ended; the main component lives on until shutdown.
    if (MessageLoop::isInsideNestedLoop())
        MessageLoop::endModalLoops();

    if (mainWindow != nullptr)
        mainWindow->setVisible (false);

    MessageLoop::stop();
}

bool DemoRunnerApplication::backButtonPressed()
{
    if (mainWindow != nullptr)
        if (auto* mainComponent = mainWindow->findMainComponent())
            mainComponent->getSidePanel().showOrHide (false);

    return true;
}
