// How the application layer's own controls look: buttons, switches, pop-up
// buttons, text fields and tab views, drawn with the layer's painter.

#include <algorithm>
#include <cmath>

#include "platform/appkit/Controls.h"
#include "platform/appkit/Painter.h"
#include "platform/appkit/ScrollAndTabViews.h"

using namespace Tavrel::Platform;

namespace {

// The component of a colour given to a control, or the fallback.
CColour ColourOf(NSColor* color, const CColour& fallback)
{
    // A pattern colour has no single set of components to paint with, so it takes the fallback
    // just as a null colour does.
    if (color == nullptr || color->GetKind() == NSColor::EKind::kPattern)
        return fallback;
    return CColour{color->GetRed(), color->GetGreen(), color->GetBlue(), color->GetAlpha()};
}

std::string UTF8Of(const std::u16string& units)
{
    // The bytes are copied into a std::string before the temporary string is released, so the
    // result does not depend on that object's lifetime.
    NSString* text = NSString::CreateWithUnits(units);
    const std::string utf8 = text->GetUTF8();
    text->Release();
    return utf8;
}

// The left inset of a field's text.
const CGFloat kFieldInset = 4;

} // namespace

// ---------------------------------------------------------------------------
// NSButton

void NSButton::DrawRect(NSRect)
{
    CPainter painter(this);
    if (!painter.IsValid())
        return;
    const NSSize size = GetFrame().size;
    const bool enabled = IsEnabled();
    const CColour& text = enabled ? Colours::kText : Colours::kDisabledText;
    const char* title = m_title->GetUTF8();
    // Type 3 draws a square with a tick and type 4 a circle with a dot, each with its title to the
    // right. Both return before the push button's face is drawn.
    if (m_buttonType == 3 || m_buttonType == 4)
    {
        // The mark is the height less 2, held between 6 and 14: a height of 18 gives 14 with top
        // 2, a height of 10 gives 8 with top 1.
        const double side = std::min<double>(14, std::max<double>(6, size.height - 2));
        const double top = std::floor((size.height - side) / 2);
        if (m_buttonType == 3)
        {
            painter.Fill(1, top, side, side, Colours::kBackground);
            painter.Frame(1, top, side, side, m_pressed ? Colours::kFocus : Colours::kBorder);
            if (m_state != 0)
                painter.Tick(1, top, side, enabled ? Colours::kSelection : Colours::kDisabledText);
        }
        else
        {
            cairo_t* cr = painter.Get();
            // The radius is half a unit short so that the one-unit stroke stays inside the square:
            // with side 14 it is 6.5 and the stroke's outer edge lies at 7. The fill keeps the
            // path, which the stroke then uses.
            cairo_arc(cr, 1 + side / 2, top + side / 2, side / 2 - 0.5, 0, 2 * M_PI);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, Colours::kBorder.red, Colours::kBorder.green, Colours::kBorder.blue);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            if (m_state != 0)
            {
                cairo_arc(cr, 1 + side / 2, top + side / 2, side / 4, 0, 2 * M_PI);
                cairo_set_source_rgb(cr, Colours::kSelection.red, Colours::kSelection.green, Colours::kSelection.blue);
                cairo_fill(cr);
            }
        }
        painter.TextIn(side + 6, 0, size.width - side - 6, size.height, title, text);
        return;
    }
    NSWindow* window = GetWindow();
    const bool isDefault = window != nullptr && window->GetDefaultButtonCell() == m_cell;
    // Only types 1 and 2 show a lasting state on the face; other push buttons are shaded just
    // while they are pressed.
    const bool shaded = m_pressed || ((m_buttonType == 1 || m_buttonType == 2) && m_state != 0);
    painter.Face(0, 0, size.width, size.height, shaded, isDefault && enabled);
    const double width = MeasureText(title);
    // A title of 61 in a button of 100 starts at 19. One of 98 would start at 1, so it is held at
    // 4 and loses room on the right instead.
    const double left = std::max(4.0, std::floor((size.width - width) / 2));
    painter.TextIn(left, 0, size.width - left - 2, size.height, title, text);
}

// ---------------------------------------------------------------------------
// NSPopUpButton

void NSPopUpButton::DrawRect(NSRect)
{
    CPainter painter(this);
    if (!painter.IsValid())
        return;
    const NSSize size = GetFrame().size;
    painter.Face(0, 0, size.width, size.height, IsPressed(), false);
    const CColour& text = Send<bool>(this, "isEnabled") ? Colours::kText : Colours::kDisabledText;
    // The title's box ends at width - 22, which leaves 4 units before the arrow at width - 18.
    painter.TextIn(8, 0, size.width - 30, size.height, GetShownTitle(), text);
    painter.Arrow(size.width - 18, std::floor(size.height / 2) - 4, 9, true, text);
}

// ---------------------------------------------------------------------------
// NSTextField

CGFloat NSTextField::TextLeft(const std::string& before) const
{
    // The caret stays inside the field: a long text scrolls left.
    const CGFloat room = GetFrame().size.width - 2 * kFieldInset;
    // With a field 100 wide the room is 92. A caret 120 into the text gives 4 - 28 = -24, which
    // puts it at 96, the right inset; up to 92 the text stays at 4.
    const CGFloat at = static_cast<CGFloat>(MeasureText(before));
    return at > room ? kFieldInset - (at - room) : kFieldInset;
}

// The field paints the editing session itself: while an editor is attached, text and selection
// come from the editor and not from m_text. The order matters: selection background, whole text,
// then the selected part or the caret on top.
void NSTextField::DrawRect(NSRect)
{
    CPainter painter(this);
    if (!painter.IsValid())
        return;
    const NSSize size = GetFrame().size;
    painter.Fill(0, 0, size.width, size.height, ColourOf(m_backgroundColor, Colours::kBackground));
    const CColour text = ColourOf(m_textColor, Colours::kText);
    NSWindow* window = GetWindow();
    const bool focused = m_editor != nullptr && window != nullptr && Send<bool>(window, "isKeyWindow");
    if (m_bordered || m_bezeled)
        painter.Frame(0, 0, size.width, size.height, focused ? Colours::kFocus : Colours::kBorder);
    cairo_t* cr = painter.Get();
    cairo_save(cr);
    // The clip keeps scrolled text off the border. The sizes stop at zero, so a field less than 2
    // units wide gets an empty clip and not a negative rectangle.
    cairo_rectangle(cr, 1, 1, std::max<CGFloat>(0, size.width - 2), std::max<CGFloat>(0, size.height - 2));
    cairo_clip(cr);
    const double lineHeight = GetTextHeight();
    const double top = std::floor((size.height - lineHeight) / 2);
    const double baseline = top + std::floor(GetTextAscent() + 0.5);
    if (m_editor == nullptr)
    {
        painter.Text(kFieldInset, baseline, m_text->GetUTF8(), text);
        cairo_restore(cr);
        return;
    }
    const std::u16string& units = m_editor->GetUnits();
    const NSRange selection = m_editor->GetSelection();
    // The range is cut to the text before substr uses it: with 5 units, {3, 10} becomes 3 to 5 and
    // {7, 2} becomes an empty range at 5.
    const std::size_t start = std::min<std::size_t>(selection.location, units.size());
    const std::size_t end = std::min<std::size_t>(start + selection.length, units.size());
    const double selectionLeft = MeasureText(UTF8Of(units.substr(0, start)));
    const double selectionRight = MeasureText(UTF8Of(units.substr(0, end)));
    // Scrolling follows the selection's end, as in MouseDown; the two must agree or a press would
    // land on the wrong character.
    const double left = TextLeft(UTF8Of(units.substr(0, end)));
    if (end > start)
        painter.Fill(left + selectionLeft, top, selectionRight - selectionLeft, lineHeight,
                     focused ? Colours::kSelection : Colours::kInactiveSelection);
    const std::string all = UTF8Of(units);
    painter.Text(left, baseline, all, text);
    if (end > start && focused)
    {
        // The selected part in the selection's text colour.
        cairo_save(cr);
        // The whole text is drawn again from the same origin, clipped to the selection, so the
        // recoloured glyphs fall exactly on the first ones.
        cairo_rectangle(cr, left + selectionLeft, top, selectionRight - selectionLeft, lineHeight);
        cairo_clip(cr);
        painter.Text(left, baseline, all, Colours::kSelectedText);
        cairo_restore(cr);
    }
    else if (focused)
    {
        const double x = std::floor(left + selectionLeft);
        painter.Line(x, top, x, top + lineHeight - 1, text);
    }
    cairo_restore(cr);
}

void NSTextField::MouseDown(NSEvent* event)
{
    if (m_editor == nullptr || event == nullptr)
        return;
    // The first press after StartEditing only clears the flag, so the selection of the whole text
    // made by Begin survives it.
    if (m_freshSession)
    {
        m_freshSession = false;
        return;
    }
    const NSPoint point = ConvertFromWindow(event->locationInWindow);
    const std::u16string& units = m_editor->GetUnits();
    const NSRange selection = m_editor->GetSelection();
    const std::size_t end = std::min<std::size_t>(selection.location + selection.length, units.size());
    const double left = TextLeft(UTF8Of(units.substr(0, end)));
    // The caret goes between the two characters nearest the press.
    std::size_t best = 0;
    double bestDistance = 1e30;
    for (std::size_t i = 0; i <= units.size(); ++i)
    {
        // A position before a low surrogate lies inside a pair, for example 0xDE00 & 0xFC00 is
        // 0xDC00, so the caret is never put there.
        if (i > 0 && i < units.size() && (units[i] & 0xFC00) == 0xDC00)
            continue;
        // With left 4 and boundaries at 0, 8 and 16, a press at 15 is 11, 3 and 5 away, so the
        // caret goes to 1. On a tie the earlier boundary stays.
        const double distance = std::fabs(left + MeasureText(UTF8Of(units.substr(0, i))) - point.x);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    m_editor->SetSelectedRange(NSRange{best, 0});
}

// ---------------------------------------------------------------------------
// NSTabView

void NSTabView::DrawRect(NSRect)
{
    CPainter painter(this);
    if (!painter.IsValid())
        return;
    const NSSize size = GetFrame().size;
    // The frame starts on the strip's last row, hence the extra 1 in the height: it still ends at
    // the view's bottom edge.
    painter.Frame(0, kTabStripHeight - 1, size.width, std::max<CGFloat>(0, size.height - kTabStripHeight + 1),
                  Colours::kBorder);
    for (NSInteger i = 0; i < NumberOfTabViewItems(); ++i)
    {
        const NSRect tab = GetTabRect(i);
        NSTabViewItem* item = m_items[static_cast<std::size_t>(i)];
        painter.Face(tab.origin.x + 1, tab.origin.y + 1, tab.size.width - 2, tab.size.height - 2, item == m_selected,
                     false);
        const double width = MeasureText(item->GetLabel(), kSmallTextSize);
        // The offset is within the tab: a label of 50 in a tab of 80 starts 15 in and has 63 units
        // of room.
        const double left = std::max(4.0, std::floor((tab.size.width - width) / 2));
        painter.TextIn(tab.origin.x + left, tab.origin.y, tab.size.width - left - 2, tab.size.height,
                       item->GetLabel(), Colours::kText, kSmallTextSize, item == m_selected);
    }
}
