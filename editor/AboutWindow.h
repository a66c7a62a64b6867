#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The credit name shown in the About window.
extern const char* const aboutCreditText;

// The About window's content: logo, credit, version and build date on a light
// panel that drags its window and closes it with its own button.
class AboutPanel : public juce::Component
{
public:
    AboutPanel();
    ~AboutPanel() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onClose;

    class CloseButton : public juce::Button
    {
    public:
        CloseButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

private:
    CloseButton closeButton;
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};

// A borderless desktop window holding one AboutPanel. Closing it only hides it.
class AboutWindow : public juce::DocumentWindow
{
public:
    AboutWindow();

    bool keyPressed (const juce::KeyPress& key) override;
    juce::BorderSize<int> getBorderThickness() override;
    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
