#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DemoContentComponent;

// The side panel's page list: the categories of the page registry, or the pages of one category,
// which it asks the page holder to show when picked.
class DemoList final : public juce::Component,
                       public juce::ListBoxModel
{
public:
    explicit DemoList (DemoContentComponent& pageHolder);
    ~DemoList() override;

    // Opens a category's page list; an empty name goes back to the categories.
    void openCategory (const juce::String& name);

    const juce::String& getOpenCategoryName() const noexcept { return openCategoryName; }
    juce::ListBox& getListBox() noexcept                     { return list; }

    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // The "<" row above a category's pages; a click goes back to the categories.
    class Header final : public juce::Component
    {
    public:
        explicit Header (DemoList& owner);
        ~Header() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        DemoList& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
    };

private:
    juce::String openCategoryName;
    DemoContentComponent& pageHolder;
    juce::ListBox list { {}, this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoList)
};
