#include "shell/MainAppWindow.h"

#include "shell/DemoTaskbarComponent.h"
#include "shell/MainComponent.h"
#include "shell/MessageLoop.h"
#include "shell/Platform.h"
#include "shell/QueuedXEvents.h"

DemoRunnerApplication::MainAppWindow::MainAppWindow (const juce::String& title)
    : juce::DocumentWindow (title,
                            juce::Desktop::getInstance().getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons,
                            false)
{
    setUsingNativeTitleBar (true);
    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
    setResizable (true, false);

    auto mainComponent = std::make_unique<MainComponent>();

    if (! mainComponent->isInitialised())
        return; // stays off the desktop; the application gives up

    setContentOwned (mainComponent.release(), false);
    addToDesktop();

    // The content keeps the editor's size; what a maximised window shows beyond it is the window's
    // own background.
    if (auto* peer = getPeer())
        Platform::setWindowBackdrop (*peer, getBackgroundColour());
    setVisible (true);

    // Where another window of the program goes away, the editor beneath is painted again at once.
    QueuedXEvents::startWhereNeeded();

    trayComponent = std::make_unique<DemoTaskbarComponent> (*findMainComponent());
    contentReady = true;
}

DemoRunnerApplication::MainAppWindow::~MainAppWindow()
{
    if (destroyContentFirst)
        clearContentComponent();

    if (trayComponent != nullptr)
    {
        trayComponent->setIconImage ({}, {});
        trayComponent.reset();
    }
}

MainComponent* DemoRunnerApplication::MainAppWindow::findMainComponent() const
{
    return dynamic_cast<MainComponent*> (getContentComponent());
}

bool DemoRunnerApplication::MainAppWindow::isQuitKey (const juce::KeyPress& key)
{
    // Windows reports the letter's upper-case code, X11 its lower-case one.
    const auto code = key.getKeyCode();
    return key.getModifiers().getRawFlags() == juce::ModifierKeys::ctrlModifier && (code == 'Q' || code == 'q');
}

bool DemoRunnerApplication::MainAppWindow::keyPressed (const juce::KeyPress& key)
{
    if (isQuitKey (key))
        quitFromWindow (false);

    return juce::Component::keyPressed (key);
}

void DemoRunnerApplication::MainAppWindow::resized()
{
    // Maximised, the window takes the size the system gives it while the editor keeps its own in
    // the corner, and the window's background fills the rest. Were the content sized with the
    // window, the editor would ask the window back to its own size, which a window manager keeping
    // the window maximised refuses; the window would then be painted as the editor's picture
    // stretched over the whole window.
    if (isFullScreen())
    {
        if (auto* content = getContentComponent())
            content->setTopLeftPosition (getContentComponentBorder().subtractedFrom (getLocalBounds()).getPosition());
        return;
    }

    juce::DocumentWindow::resized();
}

void DemoRunnerApplication::MainAppWindow::parentSizeChanged()
{
    if (auto* mainComponent = findMainComponent())
        mainComponent->resized();
}

void DemoRunnerApplication::MainAppWindow::closeButtonPressed()
{
    quitFromWindow (true);
}

void DemoRunnerApplication::MainAppWindow::quitFromWindow (bool askApplication)
{
    if (MessageLoop::isInsideNestedLoop())
    {
        MessageLoop::endModalLoops();
        destroyContentFirst = getContentComponent() != nullptr;
    }
    else
    {
        clearContentComponent();
    }

    MessageLoop::stop();

    if (askApplication)
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
}
