/*
 * Keeps the state of a push button in memory and runs the owner's callback when Press is called
 * while the button is enabled. Nothing is drawn and no lock is taken, so use from several threads
 * needs synchronising by the callers.
 */
#include "platform/button/NativeButton.h"

#include <utility>

namespace Tavrel {
namespace Platform {

CNativeButton::CNativeButton()
    : m_width(kInitialWidth), m_height(kInitialHeight), m_enabled(true), m_default(false)
{
}

CNativeButton::~CNativeButton() = default;

void CNativeButton::SetTitle(const char* title) { m_title = title != nullptr ? title : ""; }

// The pointer belongs to the button and holds until the title changes or the button is destroyed.
const char* CNativeButton::GetTitle() const { return m_title.c_str(); }

void CNativeButton::SetEnabled(bool enabled) { m_enabled = enabled; }

bool CNativeButton::IsEnabled() const { return m_enabled; }

void CNativeButton::SetDefaultButton(bool isDefault) { m_default = isDefault; }

bool CNativeButton::IsDefaultButton() const { return m_default; }

void CNativeButton::SetSize(int width, int height)
{
    // Negative sizes become 0: SetSize(-5, 20) gives 0 by 20.
    m_width = width < 0 ? 0 : width;
    m_height = height < 0 ? 0 : height;
}

int CNativeButton::GetWidth() const { return m_width; }

int CNativeButton::GetHeight() const { return m_height; }

void CNativeButton::SetClickCallback(std::function<void()> callback) { m_clickCallback = std::move(callback); }

bool CNativeButton::Press()
{
    if (!m_enabled)
        return false;
    // A copy: the callback may replace itself (or the button's owner may
    // re-bind it) while it runs.
    std::function<void()> callback = m_clickCallback;
    if (callback)
        callback();
    // A press on an enabled button counts as accepted even when no callback is set.
    return true;
}

} // namespace Platform
} // namespace Tavrel
