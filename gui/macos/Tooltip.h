#pragma once

// A tool tip on a widget or a light widget. The text is not stored: it is
// read from the text source at the moment the platform asks for it, so the
// tip always shows the source's text of that moment. For a light widget
// the tip covers the part of it that its ancestors leave visible inside the
// host's view; the tip's rectangle follows the owner's size, position and
// visibility, and an owner smaller than 1 x 1 has none until it grows. A
// request at a point where the owner's hit test fails (or the owner is not
// shown) answers no text. Attaching again first detaches. The colours,
// delays, the show-on-click flag and the style have no effect on this
// platform; the font and the style are only kept. GUI thread only.

#include "foundation/core/Command.h"
#include "foundation/core/Color.h"
#include "foundation/core/Geometry.h"
#include "foundation/core/Value.h"
#include "graphics/Font.h"
#include "gui/Window.h"
#include "platform/appkit/Geometry.h"

namespace Tavrel {
namespace GUI {
namespace Widgets {

class CTooltipBase : public virtual IChildCreate
{
public:
    // Style 1: a balloon tip, 0: a plain one.
    CTooltipBase(Core::TIConstValue<char const*>* textSource, std::int32_t style = 0);
    ~CTooltipBase() override;
    CTooltipBase(const CTooltipBase&) = delete;
    CTooltipBase& operator=(const CTooltipBase&) = delete;

    // Each answers whether the tip is attached (false: a light widget
    // without host, a window without content).
    bool CreateInLightWidget(ILightWidget& widget) override;
    bool CreateInWidget(IWidget& widget) override;
    bool CreateInWindow(IWindow& window) override;

    void SetFont(const Graphics::IFont& font);
    Graphics::IFont* GetFont() { return m_font; }
    const Graphics::IFont* GetFont() const { return m_font; }
    Graphics::CColor GetTextColor() const { return Graphics::CColor(0, 0, 0); }
    Graphics::CColor GetBackgroundColor() const { return Graphics::CColor(0, 0, 0); }
    void SetTextColor(const Graphics::CColor&) {}
    void SetBackgroundColor(const Graphics::CColor&) {}
    void SetDelay(std::int32_t) {}
    void SetShowTime(std::int32_t) {}
    void SetShowOnClick(bool) {}
    std::int32_t GetStyle() const { return m_style; }

    // The tag of the registered rectangle, -1 when none.
    std::int32_t GetTipTag() const { return m_tipTag; }
    // The answer to the platform's text request (a point in the view's
    // coordinates); null for none. The string stays the tooltip's.
    id AnswerTextRequest(NSPoint point);

    // A light widget's rectangle inside its host, reduced by its ancestors;
    // empty when it or an ancestor is hidden.
    static Core::C2DRectangle GetVisibleRectangle(const ILightWidget& widget);

private:
    void Detach();
    void RemoveTip();
    void Register(const Core::C2DRectangle& rectangle);
    void UpdateRectangle();
    void OnTextChanged() {}

    Core::TIConstValue<char const*>* m_textSource;
    std::int32_t m_style;
    Graphics::IFont* m_font;
    IWidget* m_ownerWidget = nullptr;
    ILightWidget* m_ownerLightWidget = nullptr;
    Core::TCommand<CTooltipBase> m_textCommand;
    Core::TCommand<CTooltipBase> m_updateCommand;
    std::int32_t m_tipTag = -1;
    id m_ownerObject = nullptr;  // owned
    id m_lastAnswer = nullptr;   // owned
};

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel
