#pragma once

#include <gtest/gtest.h>

#include "editor/HotkeyPage.h"
#include "editor/MainComp.h"
#include "shell/MainAppWindow.h"
#include "support/ScriptedPrompts.h"

#include <functional>
#include <memory>

namespace PlexaTest
{
    // One step of the mouse wheel over a component, as a real wheel sends it.
    void wheelStep (juce::Component& target, float deltaY);

    // Selects a control as a click on its button does; the button, or null when the editor shows none.
    NsTaldo::MappableButton* selectControl (NsTaldo::MainComp& editor, int controlId);

    // Picks a chooser's item as the user does, its listeners told at once.
    void chooseItem (juce::ComboBox& chooser, int index);

    // The texts of a chooser's items, in order.
    juce::StringArray itemTexts (const juce::ComboBox& chooser);

    // Answers the next key entry window with a key press (or wheel step) and OK.
    void pressInKeyWindow (ScriptedPrompts& prompts, std::function<void (NsTaldo::KeyEntryWindow&)> capture);

    // The editor as the program shows it: the shell's main window with the editor page, on the
    // run's own Host with a fresh document, and prompts answered from a script.
    class EditorWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        NsTaldo::MainComp& editor() const { return *page; }

        // Opens the shell's window with a new editor, and lets its first fill run.
        void openWindow();

        // Runs what is queued on the message loop, so that posted notifications and clicks arrive.
        static void pump (int ms = 30);

        // Gives slots 1..3 these DAWs (0 for none), as a loaded document would, and shows them.
        void setSlotDaws (int first, int second, int third);

        // Chooses a model in the editor's chooser, as the user does.
        void chooseModel (int productId);

        // The document's ctl element of a control in the current slot and DAW.
        juce::ValueTree control (int controlId) const;

        // Every unit-control button the editor shows for the current model.
        juce::Array<NsTaldo::MappableButton*> unitControlButtons() const;

        // Writes the editor's picture to screenshots/<name>.png in the build folder.
        void saveScreenshot (const juce::String& name) const;

        ScriptedPrompts prompts;
        std::unique_ptr<DemoRunnerApplication::MainAppWindow> window;
        NsTaldo::MainComp* page = nullptr;
    };
}
