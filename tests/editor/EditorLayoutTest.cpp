#include "EditorFixture.h"

#include "document/DocumentConstants.h"
#include "document/EditorValues.h"
#include "editor/EditorState.h"

using PlexaTest::EditorWindowTest;
using EditorLayout = EditorWindowTest;

TEST_F (EditorLayout, ScreenshotsOfTheFinishedEditor_RealWindow)
{
    setSlotDaws (2, 5, 3);
    auto* fader = &editor().mixerSection.faders[2];
    fader->triggerClick();
    pump();
    saveScreenshot ("editor-taldo-m-general");

    editor().generalTabs.setCurrentTabIndex (1);
    editor().funcSection.buttonSection->buttons[8]->triggerClick();
    pump();
    saveScreenshot ("editor-taldo-m-button-functions");

    chooseModel (2058);
    saveScreenshot ("editor-taldo-x1");
}

