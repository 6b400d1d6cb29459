#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The text elements: TEXT (a static text or the live text of a string),
// TEXT_FIELD (a string edited in place), TEXT_EDIT_BOX (a native edit box
// over a string), and the two tooltips of the enclosing widget, TOOLTIP (a
// static text or a string) and PARAM_TOOLTIP (a parameter's value text).
//
// Strings and parameters are bound in the link pass; until then, and once
// the skin is closed, the widgets show the model's placeholder. A tooltip
// is made during the parse, kept by the skin, and attached to the widget
// (or window) around its element when that opens.
class CTextElements : public CSkinUIElementFamily
{
public:
    explicit CTextElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;
    // The tooltip the last tooltip element made (the skin's).
    GUI::Widgets::CTooltipBase* GetLastTooltip() const { return m_lastTooltip; }

private:
    bool OnTextBegin(const Attributes& attributes);
    bool OnTextFieldBegin(const Attributes& attributes);
    bool OnTextEditBoxBegin(const Attributes& attributes);
    bool OnParamTooltipBegin(const Attributes& attributes);
    bool OnTooltipBegin(const Attributes& attributes);
    // Tooltips are leaves: they open no scope.
    bool OnTooltipEnd() { return true; }
    // The skin keeps the tooltip (owned) and attaches it to the enclosing
    // widget or window when that opens.
    void AddTooltip(GUI::Widgets::CTooltipBase* tooltip, const Attributes& attributes);
    // The current cell (the text's own) follows the text in the sides the
    // element leaves free.
    void FollowBoundText(const Core::TIConstValue<const char*>& text, Graphics::CTextDrawer& drawer,
                         const Attributes& attributes);

    GUI::Widgets::CTooltipBase* m_lastTooltip = nullptr;
};

} // namespace AppEngine
} // namespace Tavrel
