#pragma once

// The text drawer: one line of text from an observable text, on an
// optional background, in a font and a colour, aligned in its box and
// turned by an angle (Draw::DrawText). It can size itself to its text and,
// when the text is wider than the box, shorten it: cut (truncate), cut
// with a trailing "..." (ellipsis) or abbreviated (abbreviate). Characters
// are bytes: shortening removes the last byte.
//
// GUI thread only: the text's changed event must be notified there.

#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "foundation/core/Value.h"
#include "graphics/DrawingHelpers.h"
#include "graphics/Font.h"
#include "graphics/GraphicsBase.h"

namespace Tavrel {
namespace Graphics {

class CTextDrawer : public C2DGraphicsBase
{
public:
    enum EFitMode
    {
        kFitNone = 0,
        kFitTruncate = 1,
        kFitEllipsis = 2,
        kFitAbbreviate = 3
    };

    // The text must outlive the drawer. Single line, centred, black text on
    // a black (filled) background, sized to the text, in a clone of the
    // default font.
    explicit CTextDrawer(const Core::TIConstValue<const char*>& text);
    CTextDrawer(const CTextDrawer&) = delete;
    CTextDrawer& operator=(const CTextDrawer&) = delete;
    ~CTextDrawer() override;

    // Holds a clone of the font; invalidates and fits the size.
    void SetFont(const IFont& font);
    IFont& GetFont() const { return *m_font; }
    // Invalidates and fits the size, even for equal settings.
    void SetTextSettings(const CTextSettings& settings);
    const CTextSettings& GetTextSettings() const { return m_settings; }
    // A different colour invalidates.
    void SetTextColor(const CColor& color);
    const CColor& GetTextColor() const { return m_textColor; }
    void SetBackgroundColor(const CColor& color);
    const CColor& GetBackgroundColor() const { return m_backgroundColor; }
    // A change invalidates.
    void SetTransparentBackground(bool transparent);
    // Sets both flags; the size is fitted when one changed.
    void SetAutoSize(bool autoSize);
    void SetAutoSize(bool autoWidth, bool autoHeight);
    // A change invalidates; the size is not fitted again.
    void SetFitMode(int mode);
    int GetFitMode() const { return m_fitMode; }

    // The current text's box in the drawer's font and settings (on a small
    // bitmap of its own without a surface).
    Core::C2DSize MeasureText(int widthLimit, IDrawSurface* surface) const;

    void Draw(IDrawSurface& surface) const override;
    // Every point hits.
    bool HitTest(const Core::C2DPoint& point) const override;
    // Taken only over a transparent background (true); otherwise the drawer
    // stays at 1.0 and answers false, for the caller to composite it.
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return m_transparentBackground; }

private:
    void OnTextChanged();
    void FitSize();
    // The text shortened to the box by the fit mode.
    Core::CCharString FitText(IDrawSurface& surface, const char* text) const;

    const Core::TIConstValue<const char*>& m_text;
    IFont* m_font;
    CTextSettings m_settings;
    CColor m_textColor;
    CColor m_backgroundColor;
    bool m_transparentBackground;
    bool m_autoWidth;
    bool m_autoHeight;
    int m_fitMode;
    Core::TCommand<CTextDrawer> m_textChanged;
    double m_opacity;
};

} // namespace Graphics
} // namespace Tavrel
