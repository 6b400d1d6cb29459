#pragma once

// What the tests of the settings panes and the settings dialog share:
// controls found, clicked and typed into as the user does it, in a window of
// the platform layer.

#include "gui/Widget.h"
#include "gui/macos/Utilities.h"
#include "gui/macos/TextEditBox.h"
#include "platform/appkit/Controls.h"
#include "platform/testing/Events.h"

#include <string>

namespace Tavrel {
namespace EditorTests {

// The widget's centre in its window's content (top-left origin).
inline Core::C2DPoint CentreInWindow(const GUI::IWidget& widget, const GUI::IWidget& content)
{
    const Core::C2DPoint origin = content.GetScreenPosition();
    const Core::C2DPoint at = widget.GetScreenPosition();
    const Core::C2DSize size = widget.GetSize();
    return Core::C2DPoint(at.x - origin.x + size.width / 2, at.y - origin.y + size.height / 2);
}

inline void ClickWidget(NSWindow* window, const GUI::IWidget& content, const GUI::IWidget& widget)
{
    const Core::C2DPoint at = CentreInWindow(widget, content);
    Platform::Testing::CEventInjector(window).Click(at.x, at.y);
}

// Selects the field's text, types over it and ends the edit with Return.
inline void TypeIntoField(NSWindow* window, const GUI::IWidget& content, const GUI::IWidget& field,
                          const std::u16string& text)
{
    ClickWidget(window, content, field);
    Platform::Testing::CEventInjector input(window);
    input.Key(u'a', NSCommandKeyMask);
    input.Type(text);
    input.Key(u'\r');
}

inline std::string FieldText(const GUI::Widgets::CTextEditBoxBase& field)
{
    return GUI::OSX::AsTextField(field.GetNativeHandle())->GetText();
}

} // namespace EditorTests
} // namespace Tavrel
