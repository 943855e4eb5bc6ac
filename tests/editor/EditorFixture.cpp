/*
 * Drives a real editor window for the tests: it builds the shell's window, passes it clicks,
 * choices and wheel steps, and reads results back from the buttons and the document. The host
 * behind the document is shared, so it is reset before a window opens and again after the window
 * is gone. Some helpers call the editor directly and are finished on return; others post messages,
 * and their effect shows once pump has run.
 */
#include "EditorFixture.h"

#include "document/DocumentConstants.h"
#include "document/EditorValues.h"
#include "editor/ButtonSection.h"
#include "editor/EditorState.h"
#include "shell/DemoContentComponent.h"
#include "shell/MainComponent.h"
#include "support/EditorHost.h"
#include "support/Screenshots.h"
#include "support/VirtualClock.h"
#include "unitlink/Host.h"

namespace PlexaTest
{
    // Programmable buttons are reached by index, counted from the first one: control 40 is entry
    // 7. Other ids are searched for among the mixer's children by kind and id, and an id with no
    // match leaves the pointer null.
    NsTaldo::MappableButton* selectControl (NsTaldo::MainComp& editor, int controlId)
    {
        NsTaldo::MappableButton* button = nullptr;
        if (NsTaldo::isProgrammableButton (controlId))
            button = editor.funcSection.buttonSection->buttons[(size_t) (controlId - NsTaldo::firstProgrammableButton)].get();
        else
            for (auto* child : editor.mixerSection.getChildren())
                if (auto* b = dynamic_cast<NsTaldo::MappableButton*> (child))
                    if (b->buttonKind == NsTaldo::MappableButton::unitControlKind && b->controlId == controlId)
                        button = b;
        // The handler is called directly, not posted as triggerClick would, so the selection is
        // done on return without a pump.
        if (button != nullptr)
            editor.buttonClicked (button);
        return button;
    }

    void chooseItem (juce::ComboBox& chooser, int index)
    {
        // Choosing the item already selected changes nothing, and the listeners then hear nothing.
        chooser.setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    juce::StringArray itemTexts (const juce::ComboBox& chooser)
    {
        juce::StringArray texts;
        for (int i = 0; i < chooser.getNumItems(); ++i)
            texts.add (chooser.getItemText (i));
        return texts;
    }

    void wheelStep (juce::Component& target, float deltaY)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = deltaY;
        target.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f,
                                                 0.0f, 0.0f, 0.0f, &target, &target, juce::Time(), {}, juce::Time(), 1,
                                                 false),
                               wheel);
    }

    // The callback is captured by value because the prompt may open after this call has returned.
    // It runs before OK is clicked, so the key is entered by the time the window handles the
    // button. A prompt of another type makes the reference cast throw.
    void pressInKeyWindow (ScriptedPrompts& prompts, std::function<void (NsTaldo::KeyEntryWindow&)> capture)
    {
        prompts.answerWith ([capture] (juce::Component& c)
        {
            auto& window = dynamic_cast<NsTaldo::KeyEntryWindow&> (c);
            EXPECT_EQ (window.getName(), "New Hotkey");
            capture (window);
            window.buttonClicked (window.findButton ("OK"));
            return 1;
        });
    }

    void EditorWindowTest::SetUp()
    {
        sharedTestHost();
        resetSharedTestHost();
        openWindow();
    }

    void EditorWindowTest::openWindow()
    {
        window = std::make_unique<DemoRunnerApplication::MainAppWindow> ("Taldo-M Plexa");
        ASSERT_TRUE (window->isContentReady());
        // The page belongs to the window; this pointer is borrowed and ends with it.
        page = dynamic_cast<NsTaldo::MainComp*> (window->findMainComponent()->getContentComponent().getPage());
        ASSERT_NE (page, nullptr);
        pump();
    }

    void EditorWindowTest::TearDown()
    {
        // The window goes first, and the pump runs what its closing posted while the host still
        // has the document.
        window.reset();
        pump();
        resetSharedTestHost();
    }

    void EditorWindowTest::pump (int ms)
    {
        // Everything already posted runs whatever the machine's load, and so does what that posts
        // in turn; the short run of the loop after it lets the window's own messages through.
        VirtualClock::dispatchQueuedMessages();
        VirtualClock::dispatchQueuedMessages();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    void EditorWindowTest::setSlotDaws (int first, int second, int third)
    {
        NsTaldo::slotDawNumbers = { first, second, third };
        editor().refreshSlots();
        editor().refreshAll();
    }

    void EditorWindowTest::chooseModel (int productId)
    {
        // The notification is posted, so the pump is what delivers it before the caller looks at
        // the new model.
        editor().modelChooser->setSelectedItemIndex (NsTaldo::unitModelIndex (productId), juce::sendNotificationAsync);
        pump();
    }

    juce::ValueTree EditorWindowTest::control (int controlId) const
    {
        // A ValueTree is a handle to shared data, so tests set properties on the result to change
        // the mapping.
        const auto document = NsTaldo::editorHost->getDocument();
        return document.getControlTree (controlId, document.getCurrentSlot(), -1);
    }

    juce::Array<NsTaldo::MappableButton*> EditorWindowTest::unitControlButtons() const
    {
        juce::Array<NsTaldo::MappableButton*> result;

        // The visibility read is the button's own flag, which drops the ninth fader on units
        // without one.
        for (auto* child : editor().mixerSection.getChildren())
            if (auto* b = dynamic_cast<NsTaldo::MappableButton*> (child))
                if (b->buttonKind == NsTaldo::MappableButton::unitControlKind && b->isVisible())
                    result.add (b);

        return result;
    }

    void EditorWindowTest::saveScreenshot (const juce::String& name) const
    {
        const auto folder = juce::File (PLEXA_BIN_DIR).getParentDirectory().getChildFile ("screenshots");
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        // A JUCE file stream appends to an existing file, so an old picture has to go first.
        file.deleteFile();

        moveMouseAway (editor());
        const auto image = editor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f);
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}
