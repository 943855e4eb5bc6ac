/*
 * Adapts the connection timer's client interface to the editor's free functions, its fixed texts
 * and the firmware upgrader. The adapter holds no data of its own, so one shared object serves
 * every caller.
 */
#include "editor/EditorTimerClient.h"

#include "editor/EditorConstants.h"
#include "editor/EditorFunctions.h"
#include "upgrader/FirmwareUpgrade.h"

namespace NsTaldo
{
    namespace
    {
        class EditorTimerClient final : public TimerClient
        {
        public:
            juce::String productName() const override                 { return productNameText; }
            juce::String versionText() const override                 { return appVersionText; }
            void setWindowTitle (const juce::String& title) override  { setEditorWindowTitle (title); }
            // The namespace prefix is needed: without it the name would find this member itself
            // and the call would recurse without end. The same holds for refreshSlots() below.
            void selectSlotFromUnit (int slot) override               { NsTaldo::selectSlotFromUnit (slot); }
            void refreshSlots() override                              { NsTaldo::refreshSlots(); }

            void runFirmwareUpgrade (int productId, juce::Component* editor) override
            {
                quorlax::startFirmwareUpgrade (productId, editor, true, true);
            }
        };
    }

    TimerClient& editorTimerClient()
    {
        // Built on the first call, so it does not depend on the order in which other files'
        // globals are set up.
        static EditorTimerClient client;
        return client;
    }
}
