#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CodeContent;
class DemoContent;
class MainComponent;

// The page holder: a tabbed component whose one tab shows the current page. Its tab bar has no
// depth, and the notes tab is built but never added.
class DemoContentComponent final : public juce::TabbedComponent
{
public:
    using PageChanged = std::function<void (bool nativeSurface)>;

    DemoContentComponent (MainComponent& owner, PageChanged onPageChanged);
    ~DemoContentComponent() override;

    // Shows a page built elsewhere (the mapping editor); takes ownership.
    bool setPageComponent (juce::Component* page);

    // Removes and deletes the page.
    void clearPage();

    // Shows the registry page at that position of that category.
    void showPage (const juce::String& category, int index);

    void showIntroScreen();
    void leaveLastTab();
    bool isShowingIntroScreen() const;

    void setTabBarIndent (int indent) noexcept { tabBarIndent = indent; }
    int getTabBarIndent() const noexcept       { return tabBarIndent; }

    juce::Component* getPage() const;
    CodeContent& getNotesContent() noexcept    { return *notesContent; }

    void mouseDown (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void resized() override;

private:
    MainComponent& owner;
    PageChanged onPageChanged;
    std::unique_ptr<DemoContent> pageContent;
    std::unique_ptr<CodeContent> notesContent;
    juce::String currentCategory;
    int currentIndex = -1;
    int tabBarIndent = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoContentComponent)
};
