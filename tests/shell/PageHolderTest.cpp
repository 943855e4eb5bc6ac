/*
 * Checks the page registry, the component that holds the single page, the welcome screen, the
 * category list and the stripping of a page file's header. The categories are state shared by the
 * whole test process, so the tests that count them empty the registry before registerPages() and
 * again at the end. Tests that build a MainComponent run under a fixture that calls up the shared
 * host first.
 */
#include <gtest/gtest.h>

#include "editor/MainComp.h"
#include "shell/CodeContent.h"
#include "shell/DemoContentComponent.h"
#include "shell/DemoList.h"
#include "shell/MainCompFactory.h"
#include "shell/MainComponent.h"
#include "shell/PageRegistry.h"
#include "support/EditorHost.h"

TEST (PageRegistry, HoldsTheEditorPageUnderControllers)
{
    pageCategories().clear();
    registerPages();

    ASSERT_EQ (pageCategories().size(), 1u);
    const auto& category = pageCategories().front();
    EXPECT_EQ (category.name, "Controllers");
    ASSERT_EQ (category.pages.size(), 1u);
    EXPECT_EQ (category.pages[0].notesFile,
               juce::File (PLEXA_BIN_DIR).getChildFile ("resources").getChildFile ("Controllers/TaldoM"));
    EXPECT_FALSE (category.pages[0].nativeSurface);

    // A name already held yields the stored category itself, so the addresses match and the size
    // stays 1.
    EXPECT_EQ (&findOrAddCategory ("Controllers"), &pageCategories().front());
    EXPECT_EQ (pageCategories().size(), 1u);

    EXPECT_TRUE (findOrAddCategory ("controllers").pages.empty()); // names are case-sensitive
    EXPECT_EQ (pageCategories().size(), 2u);

    pageCategories().clear();
}

namespace
{
    // The editor page fetches the link's Host: the test run's own, with its settings file in a
    // temporary folder.
    class PageHolder : public ::testing::Test
    {
    protected:
        void SetUp() override { PlexaTest::sharedTestHost(); }
    };

    using PageList = PageHolder;
}

TEST_F (PageHolder, ShowsTheEditorPageAloneAndDeletesItFirst)
{
    MainComponent main;
    ASSERT_TRUE (main.isInitialised());

    auto& holder = main.getContentComponent();
    EXPECT_NE (dynamic_cast<NsTaldo::MainComp*> (holder.getPage()), nullptr);
    // A tab bar depth of 0 leaves the bar no room, though the page still sits in one tab.
    EXPECT_EQ (holder.getTabBarDepth(), 0);
    EXPECT_EQ (holder.getNumTabs(), 1);
    EXPECT_FALSE (main.getSidePanel().isPanelShowing());

    holder.clearPage();
    EXPECT_EQ (holder.getPage(), nullptr);
}

TEST_F (PageHolder, NoPageLeavesTheMainComponentUninitialised)
{
    // The null factory must be in place while MainComponent is constructed, and is taken out
    // straight after so that later tests do not inherit it.
    setMainCompFactoryForTests ([]() -> juce::Component* { return nullptr; });
    MainComponent main;
    setMainCompFactoryForTests ({});

    EXPECT_FALSE (main.isInitialised());
}

TEST_F (PageHolder, HomeShowsTheWelcomeScreenWithTheDefaultNotes)
{
    MainComponent main;
    auto& holder = main.getContentComponent();
    ASSERT_FALSE (holder.isShowingIntroScreen());

    main.showHomePage();

    EXPECT_TRUE (holder.isShowingIntroScreen());
    auto notes = holder.getNotesContent().getDocument().getAllContent();
    EXPECT_TRUE (notes.startsWith ("\n/" + juce::String::repeatedString ("*", 79) + "\n"));
    EXPECT_TRUE (notes.contains ("its notes here and an instance running in the first tab!"));
}

TEST_F (PageList, OpensACategoryAndGoesBackKeepingTheHeaderRow)
{
    pageCategories().clear();
    registerPages();
    MainComponent main;
    DemoList list (main.getContentComponent());

    // This row stands for the one registered category; after openCategory() the one row is that
    // category's page.
    EXPECT_EQ (list.getNumRows(), 1);
    list.openCategory ("Controllers");
    EXPECT_EQ (list.getNumRows(), 1);
    EXPECT_NE (list.getListBox().getHeaderComponent(), nullptr);

    // An empty name closes the open category and returns to the list of categories.
    list.openCategory ({});
    EXPECT_EQ (list.getOpenCategoryName(), "");
    EXPECT_NE (list.getListBox().getHeaderComponent(), nullptr);

    pageCategories().clear();
}

TEST (PageNotes, HeaderIsStrippedUpToTwoLinesAfterTheMarker)
{
    struct Case { const char* text; const char* expected; };
    const Case cases[] =
    {
        { "a\n END_JUCE_PIP_METADATA\n*/\n\nbody\nmore", "body\nmore" },
        { "a\nb\n END_JUCE_PIP_METADATA", "" },
        { "no marker\nhere", "no marker\nhere" },
        { "a\n END_JUCE_PIP_METADATA \nb\nc\nd", "a\n END_JUCE_PIP_METADATA \nb\nc\nd" },
        { "a\nEND_JUCE_PIP_METADATA\nb\nc\nd", "a\nEND_JUCE_PIP_METADATA\nb\nc\nd" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (stripPageHeader (c.text), juce::String (c.expected));
    }
}
