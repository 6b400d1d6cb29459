/*
 * Draws a box from nine images: four corners, four edges and a centre. Layout combines the box
 * size with the natural image sizes into a position and a size for each piece, and SetSize reruns
 * it. Drawing and hit testing share the resulting rectangles, so a piece is hit only where it may
 * paint. The widget at the end connects the graphics for its whole lifetime.
 */
#include "gui/widgets/ImageGroupBox.h"

#include <algorithm>

#include "graphics/DrawSurface.h"
#include "graphics/DrawingHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

using namespace GroupBox;

namespace {

int NonNegative(int value) { return std::max(value, 0); }

} // namespace

// --- CImageGroupBoxGraphics -------------------------------------------------

CImageGroupBoxGraphics::CImageGroupBoxGraphics()
    : m_pieces{Graphics::CImageGraphics(true), Graphics::CImageGraphics(true), Graphics::CImageGraphics(true),
               Graphics::CImageGraphics(true), Graphics::CImageGraphics(true), Graphics::CImageGraphics(true),
               Graphics::CImageGraphics(true), Graphics::CImageGraphics(true), Graphics::CImageGraphics(true)},
      m_drawMode(Graphics::CImageGraphics::kTiled)
{
    // The corners get their mode here, since SetDrawMode leaves them out. A corner's rectangle has
    // the size of its image, so tiling shows a single copy.
    for (Graphics::CImageGraphics& piece : m_pieces)
        piece.SetDrawMode(Graphics::CImageGraphics::kTiled);
    SetDrawMode(Graphics::CImageGraphics::kTiled);
}

void CImageGroupBoxGraphics::SetPieceImage(int piece, const Graphics::ISharedBitmap& image,
                                           const Graphics::ISharedBitmap* mask)
{
    if (!IsPiece(piece))
        return;
    m_pieces[piece].SetImage(image, mask);
    InvalidateAll();
}

void CImageGroupBoxGraphics::SetPieceAlphaImage(int piece, const Graphics::ISharedBitmap& image,
                                                const Graphics::ISharedBitmap* mask, int alpha)
{
    if (!IsPiece(piece))
        return;
    m_pieces[piece].SetAlphaImage(image, mask, alpha);
    InvalidateAll();
}

void CImageGroupBoxGraphics::SetDrawMode(int mode)
{
    const bool changed = mode != m_drawMode;
    m_drawMode = mode;
    // Only the pieces that Layout stretches take the mode. It is passed on even when unchanged;
    // just the repaint depends on a real change.
    for (int piece : {kTop, kLeft, kCenter, kRight, kBottom})
        m_pieces[piece].SetDrawMode(mode);
    if (changed)
        InvalidateAll();
}

void CImageGroupBoxGraphics::SetSize(const Core::C2DSize& size)
{
    // Negative sides become 0, so (-5, 40) is stored as (0, 40). Layout reads the stored size and
    // therefore runs afterwards.
    C2DGraphicsBase::SetSize(Core::C2DSize(NonNegative(size.width), NonNegative(size.height)));
    Layout();
}

void CImageGroupBoxGraphics::Layout()
{
    const Core::C2DSize box = GetSize();
    const int W = box.width;
    const int H = box.height;
    Core::C2DSize s[kPiecesCount];
    for (int i = 0; i < kPiecesCount; ++i)
        s[i] = m_pieces[i].GetImageSize();

    Core::C2DPoint* p = m_positions;
    // Right and bottom pieces are placed back from the far sides. With 10-pixel corners and W = 15
    // the top right one starts at x = 5 and overlaps the top left one; with W = 6 it starts at -4.
    p[kTopLeft] = Core::C2DPoint(0, 0);
    p[kTop] = Core::C2DPoint(s[kTopLeft].width, 0);
    p[kTopRight] = Core::C2DPoint(W - s[kTopRight].width, 0);
    p[kLeft] = Core::C2DPoint(0, s[kTopLeft].height);
    p[kCenter] = Core::C2DPoint(s[kLeft].width, s[kTop].height);
    p[kRight] = Core::C2DPoint(W - s[kRight].width, s[kTopRight].height);
    p[kBottomLeft] = Core::C2DPoint(0, H - s[kBottomLeft].height);
    p[kBottom] = Core::C2DPoint(s[kBottomLeft].width, H - s[kBottom].height);
    p[kBottomRight] = Core::C2DPoint(W - s[kBottomRight].width, H - s[kBottomRight].height);

    // The gaps between the corners; the edges keep their natural thickness.
    s[kTop].width = NonNegative(W - s[kTopLeft].width - s[kTopRight].width);
    // Only the long side of an edge is replaced, and no other piece's geometry reads it. With W =
    // 100 and corners 10 wide the edge gets 80; with W = 15 the gap would be -5 and becomes 0.
    s[kBottom].width = NonNegative(W - s[kBottomLeft].width - s[kBottomRight].width);
    s[kLeft].height = NonNegative(H - s[kTopLeft].height - s[kBottomLeft].height);
    s[kRight].height = NonNegative(H - s[kTopRight].height - s[kBottomRight].height);
    // The centre is bounded by the thickness of the edges, not by the corners. Where an edge image
    // has no size, the centre reaches that side of the box.
    s[kCenter].width = NonNegative(W - s[kLeft].width - s[kRight].width);
    s[kCenter].height = NonNegative(H - s[kTop].height - s[kBottom].height);

    for (int i = 0; i < kPiecesCount; ++i)
        m_pieces[i].SetSize(s[i]);
}

Core::C2DRectangle CImageGroupBoxGraphics::GetPieceRectangle(int piece) const
{
    if (!IsPiece(piece))
        return Core::C2DRectangle();
    return Core::C2DRectangle(m_positions[piece], m_pieces[piece].GetSize());
}

void CImageGroupBoxGraphics::Draw(Graphics::IDrawSurface& surface) const
{
    for (int i = 0; i < kPiecesCount; ++i)
    {
        surface.SaveState();
        // The clip is set in box coordinates, so it must precede the translation. It also keeps a
        // picture inside its rectangle when the box is smaller than the image. Saving and
        // restoring around each piece stops clips and offsets from adding up.
        Graphics::Draw::ClipRectangle(surface, GetPieceRectangle(i));
        if (!Graphics::Draw::IsClipEmpty(surface))
        {
            surface.GetTransform().Translate(m_positions[i].x, m_positions[i].y);
            m_pieces[i].Draw(surface);
        }
        surface.RestoreState();
    }
}

bool CImageGroupBoxGraphics::HitTest(const Core::C2DPoint& point) const
{
    for (int i = 0; i < kPiecesCount; ++i)
    {
        // A piece covers only its own rectangle, even where its tiling
        // would repeat the picture further.
        if (!point.IsInside(GetPieceRectangle(i)))
            continue;
        // The piece expects its own coordinates: for a piece at (10, 8), the point (25, 20)
        // becomes (15, 12). A miss goes on to the next piece, which may overlap this one.
        if (m_pieces[i].HitTest(Core::C2DPoint(point.x - m_positions[i].x, point.y - m_positions[i].y)))
            return true;
    }
    return false;
}

bool CImageGroupBoxGraphics::SetOpacity(double opacity)
{
    bool all = true;
    // The call stands left of && so that every piece gets the opacity, even after one has returned
    // false.
    for (Graphics::CImageGraphics& piece : m_pieces)
        all = piece.SetOpacity(opacity) && all;
    return all;
}

bool CImageGroupBoxGraphics::IsTransparent() const
{
    bool present[kPiecesCount];
    bool anyPresent = false;
    bool allPresent = true;
    for (int i = 0; i < kPiecesCount; ++i)
    {
        // One transparent piece settles the answer, whatever the others hold. The rest of the
        // method deals only with missing images, meaning those with a zero width or height.
        if (m_pieces[i].IsTransparent())
            return true;
        const Core::C2DSize size = m_pieces[i].GetImageSize();
        present[i] = size.width != 0 && size.height != 0;
        anyPresent = anyPresent || present[i];
        allPresent = allPresent && present[i];
    }
    if (allPresent)
        return false;
    if (!anyPresent)
        return true;
    // The centre alone covers the whole box.
    bool onlyCenter = present[kCenter];
    // Stays true only if the centre has an image and the eight others have none; their zero sizes
    // then leave it the full W by H.
    for (int i = 0; i < kPiecesCount; ++i)
        onlyCenter = onlyCenter && (i == kCenter || !present[i]);
    if (onlyCenter)
        return false;
    // Some pieces are missing and some are not: a missing one borders a
    // present one somewhere, and its empty rectangle shows through.
    return true;
}

// --- CGUIImageGroupBox ------------------------------------------------------

CGUIImageGroupBox::CGUIImageGroupBox()
{
    ConnectGraphics();
    // The mouse goes to the widgets inside the box.
    SetMouseSensitive(false);
}

// Done in the destructor's body, while the members of this class still exist.
CGUIImageGroupBox::~CGUIImageGroupBox() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
