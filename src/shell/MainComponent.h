#pragma once

#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>

class DemoContentComponent;

// The content of the main window: the page holder, and around it the side panel, the "Menu" button
// and the renderer choice. The page holder shows the mapping editor as its only page; the side
// panel is only ever told to hide, and the "Menu" button has no height.
class MainComponent final : public juce::Component
{
public:
    MainComponent();
    ~MainComponent() override;

    // The editor page was built and handed to the page holder.
    bool isInitialised() const noexcept { return initialised; }

    void parentHierarchyChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::SidePanel& getSidePanel() noexcept            { return sidePanel; }
    DemoContentComponent& getContentComponent() noexcept { return *contentComponent; }
    const juce::StringArray& getRendererNames() const noexcept { return rendererNames; }
    int getRendererIndex() const noexcept               { return rendererIndex; }
    int getPanelWidth() const noexcept                  { return panelWidth; }

    void selectRenderer (int index);
    void applyRenderer (int index);

    // Back to the category list and the welcome screen (the side panel's Home button).
    void showHomePage();

private:
    void pageChanged (bool nativeSurface);

    bool initialised = false;
    std::unique_ptr<DemoContentComponent> contentComponent;
    juce::SidePanel sidePanel { {}, 200, true };
    juce::OpenGLContext openGLContext;
    juce::StringArray rendererNames;
    juce::ComponentPeer* currentPeer = nullptr;
    int rendererIndex = -1;
    juce::TextButton menuButton { "Menu" };
    int panelWidth = 0;
    bool nativePageShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
