#pragma once

// An in-process push button: what the widget layer needs of the platform's
// native push button. It holds its caption, its enabled state, whether it is
// its window's default button and its size, and reports a press through one
// callback. Like a real control, a disabled button ignores presses.

#include <functional>
#include <string>

namespace Tavrel {
namespace Platform {

class CNativeButton
{
public:
    // A push button of the platform's standard initial size.
    static const int kInitialWidth = 80;
    static const int kInitialHeight = 25;

    CNativeButton();
    ~CNativeButton();

    CNativeButton(const CNativeButton&) = delete;
    CNativeButton& operator=(const CNativeButton&) = delete;

    // A null caption is the empty text.
    void SetTitle(const char* title);
    const char* GetTitle() const;

    void SetEnabled(bool enabled);
    bool IsEnabled() const;

    // The default button is the one Return presses in its window.
    void SetDefaultButton(bool isDefault);
    bool IsDefaultButton() const;

    void SetSize(int width, int height);
    int GetWidth() const;
    int GetHeight() const;

    // Run on every accepted press; an empty callback is allowed.
    void SetClickCallback(std::function<void()> callback);

    // The user presses the button: the callback runs when the button is
    // enabled. Returns whether the press was accepted.
    bool Press();

private:
    std::string m_title;
    std::function<void()> m_clickCallback;
    int m_width;
    int m_height;
    bool m_enabled;
    bool m_default;
};

} // namespace Platform
} // namespace Tavrel
