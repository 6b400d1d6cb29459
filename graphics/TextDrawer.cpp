/*
 * Draws an observed text in a box that can follow the text's measured size. Setters store their
 * value first and then invalidate, refit the size or both, because measuring reads the stored
 * font, settings and flags. A change of the observed text takes the same path through a connected
 * command. Drawing shortens a copy of the text, so the observed value stays whole.
 */
#include "graphics/TextDrawer.h"

#include <cmath>

#include "foundation/utilities/TextShortening.h"

namespace Tavrel {
namespace Graphics {

namespace {

const char kEllipsis[] = "...";

// Measures in the font the surface holds at that moment, not in the drawer's own, so the caller
// must have set the font on the surface.
double WidthOf(IDrawSurface& surface, const char* text) { return surface.GetFont().GetTextSize(text, 1).width; }

} // namespace

CTextDrawer::CTextDrawer(const Core::TIConstValue<const char*>& text)
    : m_text(text), m_font(GetDefaultFont().Clone()), m_transparentBackground(false), m_autoWidth(true),
      m_autoHeight(true), m_fitMode(kFitNone), m_textChanged(this, &CTextDrawer::OnTextChanged), m_opacity(1.0)
{
    m_text.GetValueChangedEvent().Connect(m_textChanged);
    FitSize();
}

CTextDrawer::~CTextDrawer()
{
    // The text outlives the drawer, so its event would otherwise keep a command that no longer
    // exists.
    m_text.GetValueChangedEvent().DisconnectAll(&m_textChanged);
    delete m_font;
}

void CTextDrawer::SetFont(const IFont& font)
{
    // Cloned before the old font is deleted, so the drawer's own font, as GetFont returns it, can
    // be passed in.
    IFont* clone = font.Clone();
    delete m_font;
    m_font = clone;
    InvalidateAll();
    FitSize();
}

void CTextDrawer::SetTextSettings(const CTextSettings& settings)
{
    m_settings = settings;
    InvalidateAll();
    FitSize();
}

void CTextDrawer::SetTextColor(const CColor& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    InvalidateAll();
}

void CTextDrawer::SetBackgroundColor(const CColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    InvalidateAll();
}

void CTextDrawer::SetTransparentBackground(bool transparent)
{
    if (transparent == m_transparentBackground)
        return;
    m_transparentBackground = transparent;
    InvalidateAll();
}

void CTextDrawer::SetAutoSize(bool autoSize) { SetAutoSize(autoSize, autoSize); }

void CTextDrawer::SetAutoSize(bool autoWidth, bool autoHeight)
{
    if (autoWidth == m_autoWidth && autoHeight == m_autoHeight)
        return;
    m_autoWidth = autoWidth;
    m_autoHeight = autoHeight;
    FitSize();
}

void CTextDrawer::SetFitMode(int mode)
{
    if (mode == m_fitMode)
        return;
    m_fitMode = mode;
    InvalidateAll();
}

Core::C2DSize CTextDrawer::MeasureText(int widthLimit, IDrawSurface* surface) const
{
    return Draw::MeasureTextBox(m_text.GetValue(), m_settings, widthLimit, m_font, surface);
}

void CTextDrawer::FitSize()
{
    if (!m_autoWidth && !m_autoHeight)
        return;
    const Core::C2DSize current = GetSize();
    // The current width limits the measurement only when the width is fixed, and a fixed side then
    // keeps its value. With only the height automatic, a 100 x 20 box whose text measures 80 x 34
    // becomes 100 x 34.
    Core::C2DSize size = MeasureText(m_autoWidth ? 0 : current.width, nullptr);
    if (!m_autoHeight)
        size.height = current.height;
    if (!m_autoWidth)
        size.width = current.width;
    SetSize(size);
}

void CTextDrawer::OnTextChanged()
{
    InvalidateAll();
    FitSize();
}

Core::CCharString CTextDrawer::FitText(IDrawSurface& surface, const char* text) const
{
    Core::CCharString t(text);
    // SetFitMode takes any number; one outside the three shortening modes leaves the text whole.
    // That also means the switch's default below stands for abbreviation alone.
    if (m_fitMode != kFitTruncate && m_fitMode != kFitEllipsis && m_fitMode != kFitAbbreviate)
        return t;
    const int boxWidth = GetSize().width;
    // Rounded up, so a text 50.2 wide does not count as fitting a box of 50.
    if (static_cast<int>(std::ceil(WidthOf(surface, t.GetString()))) <= boxWidth)
        return t;
    Core::CCharString candidate(t);
    Core::CCharString measured;
    // Cutting stops at the first candidate that fits, or at an empty one. In ellipsis mode an
    // empty candidate still yields the three dots, even in a box narrower than they are.
    while (candidate.GetLength() > 0)
    {
        double width = 0;
        switch (m_fitMode)
        {
        case kFitTruncate:
            candidate.Truncate(candidate.GetLength() - 1);
            width = WidthOf(surface, candidate.GetString());
            break;
        case kFitEllipsis:
            candidate.Truncate(candidate.GetLength() - 1);
            // The dots go on a copy, so the next pass cuts a character of the text and not a dot.
            // The result gets its own dots after the loop.
            measured = candidate;
            measured.Append(kEllipsis);
            width = WidthOf(surface, measured.GetString());
            break;
        default:
            // Always from the whole text, one character shorter each time.
            candidate = CoreUtilities::ShortenText(t, candidate.GetLength() - 1, true);
            width = WidthOf(surface, candidate.GetString());
            break;
        }
        if (static_cast<int>(width + 0.5) <= boxWidth)
            break;
    }
    if (candidate != t)
    {
        t = candidate;
        if (m_fitMode == kFitEllipsis)
            t.Append(kEllipsis);
    }
    return t;
}

void CTextDrawer::Draw(IDrawSurface& surface) const
{
    const Core::C2DSize size = GetSize();
    const Core::C2DRectangle box(0, 0, size.width, size.height);
    surface.SaveState();
    if (!m_transparentBackground)
    {
        Draw::SetSourceColor(surface, m_backgroundColor, m_opacity);
        Draw::FillRectangle(surface, box);
    }
    Draw::SetSourceColor(surface, m_textColor, m_opacity);
    // Has to come before FitText, which measures in the surface's font.
    surface.GetFont().SetFont(m_font);
    const Core::CCharString text = FitText(surface, m_text.GetValue());
    Draw::DrawText(surface, text.GetString(), box, m_settings);
    surface.RestoreState();
}

bool CTextDrawer::HitTest(const Core::C2DPoint&) const { return true; }

bool CTextDrawer::SetOpacity(double opacity)
{
    if (m_transparentBackground)
    {
        m_opacity = opacity;
        return true;
    }
    // Drops an opacity taken earlier, while the background was transparent, so that background and
    // text are both drawn in full.
    m_opacity = 1.0;
    return false;
}

} // namespace Graphics
} // namespace Tavrel
