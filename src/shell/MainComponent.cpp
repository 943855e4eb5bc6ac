/*
 * Lays out the page holder beside a sliding side panel and picks the renderer that draws them.
 * Page changes arrive through the callback given to the page holder, and panel movements through
 * the panel's own callbacks; both end in resized(), which reads panelWidth and nativePageShown. A
 * new peer reaches parentHierarchyChanged(), which rebuilds the renderer list and applies a choice
 * from it.
 */
#include "shell/MainComponent.h"

#include "shell/DemoContentComponent.h"
#include "shell/DemoList.h"
#include "shell/MainCompFactory.h"
#include "shell/SidePanelHeader.h"

namespace
{
    const char* const openGLRendererName = "OpenGL Renderer";
    constexpr int panelEdgeWidth = 12;
    constexpr int menuButtonWidth = 150;
}

MainComponent::MainComponent()
{
    contentComponent = std::make_unique<DemoContentComponent> (*this, [this] (bool nativeSurface) { pageChanged (nativeSurface); });

    sidePanel.setContent (new DemoList (*contentComponent));
    sidePanel.setTitleBarComponent (new SidePanelHeader (*this), true);

    addAndMakeVisible (*contentComponent);
    addAndMakeVisible (menuButton);
    addAndMakeVisible (sidePanel);

    menuButton.onClick = [this] { sidePanel.showOrHide (false); };

    // The panel sits on the left, so its right edge is the width still visible while it slides:
    // 200 pixels wide at x = -150, it leaves panelWidth at 50.
    sidePanel.onPanelMove = [this]
    {
        panelWidth = juce::jmax (0, sidePanel.getRight());

        if (nativePageShown)
            resized();
    };

    sidePanel.onPanelShowHide = [this] (bool showing)
    {
        if (showing)
        {
            panelWidth = juce::jmax (0, sidePanel.getWidth());

            if (nativePageShown)
                resized();
        }
        else
        {
            panelWidth = 0;

            // The layout waits 250 ms so that the panel can slide out first. The component may be
            // destroyed in that time, hence the SafePointer.
            if (nativePageShown)
                juce::Timer::callAfterDelay (250, [safe = juce::Component::SafePointer<MainComponent> (this)]
                {
                    if (safe != nullptr)
                        safe->resized();
                });
        }
    };

    // This comes last because setting the page can call pageChanged(), which uses the panel and
    // the button. A null page leaves initialised false, and the window then stays off the desktop.
    if (auto* page = createMainComp())
        initialised = contentComponent->setPageComponent (page);
}

MainComponent::~MainComponent()
{
    // The page goes first, before anything it might still reach.
    contentComponent->clearPage();
}

void MainComponent::pageChanged (bool nativeSurface)
{
    sidePanel.showOrHide (false);

    // A native page uses the peer's engine 0, so an attached OpenGL context is detached before the
    // page counts as shown; after that applyRenderer() refuses the OpenGL entry.
    if (nativeSurface)
        selectRenderer (0);

    nativePageShown = nativeSurface;
    resized();
}

void MainComponent::showHomePage()
{
    if (auto* list = dynamic_cast<DemoList*> (sidePanel.getContent()))
        list->openCategory ({});

    if (! contentComponent->isShowingIntroScreen())
    {
        contentComponent->showIntroScreen();

        if (nativePageShown)
        {
            nativePageShown = false;
            resized();
        }
    }
}

void MainComponent::parentHierarchyChanged()
{
    auto* peer = getPeer();

    if (peer == nullptr || peer == currentPeer)
        return;

    currentPeer = peer;

    // The choice is carried over by name, since another peer may list its engines in a different
    // order.
    auto keptName = juce::isPositiveAndBelow (rendererIndex, rendererNames.size()) ? rendererNames[rendererIndex]
                                                                                   : juce::String();
    rendererNames = peer->getAvailableRenderingEngines();
    // OpenGL must stay the last entry: applyRenderer() recognises it by that position.
    rendererNames.add (openGLRendererName);

    rendererIndex = rendererNames.indexOf (keptName);

    if (keptName.isEmpty() || rendererIndex < 0)
        rendererIndex = peer->getCurrentRenderingEngine();

    // Applied directly, because selectRenderer() would skip an unchanged index although the new
    // peer has not been given that engine yet.
    applyRenderer (rendererIndex);
}

void MainComponent::selectRenderer (int index)
{
    if (index != rendererIndex)
        applyRenderer (index);
}

void MainComponent::applyRenderer (int index)
{
    if (index == rendererNames.size() - 1)
    {
        // Returning here leaves rendererIndex on the engine still in use.
        if (nativePageShown)
            return;

        if (auto* top = getTopLevelComponent())
            openGLContext.attachTo (*top);

        rendererIndex = index;
        return;
    }

    openGLContext.detach();

    if (auto* peer = getPeer())
        peer->setCurrentRenderingEngine (index);

    rendererIndex = index;
}

bool MainComponent::hitTest (int x, int y)
{
    if (menuButton.getBounds().contains (x, y))
    {
        if (! sidePanel.isPanelShowing())
            sidePanel.showOrHide (false);
    }
    else if (! sidePanel.getBounds().contains (x, y))
    {
        const bool showing = sidePanel.isPanelShowing();

        if ((showing && x > panelEdgeWidth) || (! showing && x <= panelEdgeWidth))
            sidePanel.showOrHide (false);
    }

    return juce::Component::hitTest (x, y);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    menuButton.setBounds (0, 0, menuButtonWidth, contentComponent->getTabBarDepth());

    auto bounds = getLocalBounds();

    if (nativePageShown)
    {
        // With panelWidth 50 the native page starts at x = 50 and its tabs are indented by 100, so
        // they still begin at 150, right of the button; from a width of 150 on, the indent is 0.
        bounds.removeFromLeft (juce::jmin (bounds.getWidth(), panelWidth));
        contentComponent->setTabBarIndent (juce::jmax (0, menuButtonWidth - panelWidth));
    }
    else
    {
        contentComponent->setTabBarIndent (menuButtonWidth);
    }

    contentComponent->setBounds (bounds);
}
