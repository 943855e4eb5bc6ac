/*
 * Lends the run's shared Host to one test: the constructor sets the Host's own state aside,
 * startProgram gives it a fresh start-up state and builds the window on that, and the destructor
 * undoes both in reverse. startAndSync goes on to the point where both units hold the document.
 */
#include "support/EditorOnTwoUnits.h"

#include "shell/DemoContentComponent.h"
#include "shell/MainComponent.h"
#include "shell/Platform.h"
#include "support/EditorHost.h"
#include "unitlink/CpuFamily.h"

#include <gtest/gtest.h>

EditorOnTwoUnits::EditorOnTwoUnits() : host (PlexaTest::sharedTestHost())
{
    // Made first in this process, the run's Host leaves the settings folder unredirected: point it
    // back into the rig's own folder.
    Platform::setFolderOverrideForTests (folder.get());
    // Reset while the Host still holds its own state: the reset works on the document the Host has
    // at that moment.
    PlexaTest::resetSharedTestHost();
    host.midiHandler.reset();
    runsState = std::move (host.hostState);
    // A state without a document until startProgram makes the start-up's own.
    host.hostState = std::make_unique<NsTaldo::HostState> (juce::ValueTree());
    NsTaldo::setCpuModelSource ([] { return juce::String ("Intel(R) Core(TM) i5-10400 CPU @ 2.90GHz"); });
}

EditorOnTwoUnits::~EditorOnTwoUnits()
{
    window.reset();
    host.midiHandler.reset();
    // The run's state returns before the reset, which would otherwise rewrite this test's document
    // and leave the shared one as it was.
    host.hostState = std::move (runsState);
    PlexaTest::resetSharedTestHost();
    NsTaldo::setCpuModelSource ({});
}

void EditorOnTwoUnits::startProgram()
{
    host.hostState = NsTaldo::HostState::createAtStartUp();
    window = std::make_unique<DemoRunnerApplication::MainAppWindow> ("Taldo-M Plexa");
    ASSERT_TRUE (window->isContentReady());
    editor = dynamic_cast<NsTaldo::MainComp*> (window->findMainComponent()->getContentComponent().getPage());
    ASSERT_NE (editor, nullptr);
    ticks.startLikeTheProgram();
}

void EditorOnTwoUnits::startAndSync()
{
    // Stored before the start, because the start-up state is read from the settings file.
    storeUserDefault ({ 2, 5, 18 });
    startProgram();
    ticks.runTicks (5);
    ASSERT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (host.getDocument())));
    ASSERT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (host.getDocument())));
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();
}

void EditorOnTwoUnits::click (juce::Button& button)
{
    button.triggerClick();
    VirtualClock::dispatchQueuedMessages();
}
