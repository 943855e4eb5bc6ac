#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The page the main window shows until the mapping editor takes its place. Like the editor, it
// sizes the top-level window to 850 x 720 and gives it its title on every layout.
class PlaceholderPage final : public juce::Component
{
public:
    explicit PlaceholderPage (int productId);
    ~PlaceholderPage() override;

    static constexpr int windowWidth = 850;
    static constexpr int windowHeight = 720;

    // "Taldo-M/X Plexa V" followed by the version.
    static juce::String windowTitle();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int productId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderPage)
};
