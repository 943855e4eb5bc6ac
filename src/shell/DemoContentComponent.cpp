/*
 * Switches the program between its pages, the intro screen and pages built elsewhere. Each goes
 * into the single tab's content, which owns it. showPage() and showIntroScreen() also fill the
 * notes, report through the callback whether the page has a native surface, and record what is
 * shown, so that a repeated request can be recognised.
 */
#include "shell/DemoContentComponent.h"

#include "shell/CodeContent.h"
#include "shell/DemoContent.h"
#include "shell/IntroScreen.h"
#include "shell/PageRegistry.h"

namespace
{
    // The window is centred during the first layouts of the program's page holders only, so a
    // window the user has moved stays where it is.
    constexpr int centringLayouts = 5;
    // Shared by all holders. Each call of resized() counts, also the one showIntroScreen() makes
    // itself.
    int layoutsSoFar = 0;
}

DemoContentComponent::DemoContentComponent (MainComponent& o, PageChanged pageChanged)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      owner (o),
      onPageChanged (std::move (pageChanged))
{
    pageContent = std::make_unique<DemoContent>();
    // The false leaves ownership with pageContent; otherwise the tabs would delete it too.
    addTab (" ", juce::Colours::transparentBlack, pageContent.get(), false);

    notesContent = std::make_unique<CodeContent>();

    setTabBarDepth (0);
    // The tab was added transparent and gets its real background here.
    lookAndFeelChanged();
}

DemoContentComponent::~DemoContentComponent()
{
    // Members are destroyed before the base class, so the tab is taken out while its content still
    // exists.
    clearTabs();
}

bool DemoContentComponent::setPageComponent (juce::Component* page)
{
    pageContent->setPage (page);
    return true;
}

void DemoContentComponent::clearPage()
{
    pageContent->setPage (nullptr);

    if (onPageChanged)
        onPageChanged (false);
}

juce::Component* DemoContentComponent::getPage() const
{
    return pageContent->getPage();
}

void DemoContentComponent::showPage (const juce::String& category, int index)
{
    // Picking the recorded page again neither rebuilds it nor loses its state.
    if (category == currentCategory && index == currentIndex)
        return;

    auto& pages = findOrAddCategory (category).pages;

    if (! juce::isPositiveAndBelow (index, (int) pages.size()))
        return;

    auto entry = pages[(size_t) index];

    notesContent->setNotes (stripPageHeader (entry.notesFile.loadFileAsString()));
    // The new page is built before setPage() deletes the old one, so both exist for a moment.
    pageContent->setPage (entry.createPage());

    if (onPageChanged)
        onPageChanged (entry.nativeSurface);

    leaveLastTab();
    currentCategory = category;
    currentIndex = index;
}

void DemoContentComponent::showIntroScreen()
{
    pageContent->setPage (createIntroScreen());
    notesContent->showDefaultNotes();

    if (onPageChanged)
        onPageChanged (false);

    leaveLastTab();
    resized();
    currentCategory = {};
    // No valid index is -1, so the next showPage() is not taken for a repeat.
    currentIndex = -1;
}

void DemoContentComponent::leaveLastTab()
{
    // With a single tab the last is also the first, and tab 0 is merely selected again.
    if (getCurrentTabIndex() == getNumTabs() - 1)
        setCurrentTabIndex (0, true);
}

bool DemoContentComponent::isShowingIntroScreen() const
{
    return isIntroScreenComponent (pageContent->getPage()) && getCurrentTabIndex() == 0;
}

void DemoContentComponent::mouseDown (const juce::MouseEvent& e)
{
    juce::Component::mouseDown (e);
}

void DemoContentComponent::lookAndFeelChanged()
{
    auto colour = findColour (juce::ResizableWindow::backgroundColourId);

    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, colour);
}

void DemoContentComponent::resized()
{
    juce::TabbedComponent::resized();

    // The base class has just laid the bar out afresh, so the indent does not add up over several
    // layouts. With an indent of 40, a bar 600 wide moves 40 to the right and becomes 560 wide.
    if (tabBarIndent > 0)
    {
        auto& bar = getTabbedButtonBar();
        auto bounds = bar.getBounds();
        bar.setBounds (bounds.getX() + tabBarIndent, bounds.getY(),
                       juce::jmax (0, bounds.getWidth() - tabBarIndent), bounds.getHeight());
    }

    if (layoutsSoFar < centringLayouts)
    {
        ++layoutsSoFar;

        if (auto* top = getTopLevelComponent())
            top->centreWithSize (top->getWidth(), top->getHeight());
    }
}
