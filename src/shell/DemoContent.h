#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The page holder's one tab: owns the page it shows and lets it fill the tab.
class DemoContent final : public juce::Component
{
public:
    DemoContent();
    ~DemoContent() override;

    // Deletes the old page and shows the new one (when there is one).
    void setPage (juce::Component* newPage);

    juce::Component* getPage() const noexcept { return page.get(); }

    void resized() override;

private:
    std::unique_ptr<juce::Component> page;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoContent)
};
