#pragma once

// Push buttons as windows see them: a full widget that can be its window's
// default button (the one Return presses) and can be pressed from code.

#include "gui/Widget.h"

namespace Tavrel {
namespace GUI {

class IButton : public virtual IWidget
{
public:
    // Gives or takes the look and the Return key of the default button.
    virtual void SetDefault(bool isDefault) = 0;
    // Presses the button as a click would.
    virtual void PerformClick() = 0;
};

} // namespace GUI
} // namespace Tavrel
