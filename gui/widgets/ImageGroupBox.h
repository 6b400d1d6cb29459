#pragma once

// The image group box: a frame of nine pictures (four corners, four edges,
// a centre) drawn around and under the widgets a skin places in it. The
// corners keep their size; the edges and the centre fill the rest, tiled or
// stretched. The box is not bound to a model object and lets the mouse
// through to the widgets inside it.
//
// GUI thread only; nothing is locked.

#include "foundation/core/Geometry.h"
#include "graphics/Bitmap.h"
#include "graphics/GraphicsBase.h"
#include "graphics/ImageDrawers.h"
#include "gui/LightWidget.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace GroupBox {

// The pieces in reading order.
enum EPiece : int
{
    kTopLeft = 0,
    kTop = 1,
    kTopRight = 2,
    kLeft = 3,
    kCenter = 4,
    kRight = 5,
    kBottomLeft = 6,
    kBottom = 7,
    kBottomRight = 8
};

const int kPiecesCount = 9;

} // namespace GroupBox

class CImageGroupBoxGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Nine empty tiled pieces.
    CImageGroupBoxGraphics();
    CImageGroupBoxGraphics(const CImageGroupBoxGraphics&) = delete;
    CImageGroupBoxGraphics& operator=(const CImageGroupBoxGraphics&) = delete;
    ~CImageGroupBoxGraphics() override = default;

    // Gives a piece its picture and invalidates the whole area; the layout
    // follows at the next SetSize. A piece number outside 0..8 is ignored.
    void SetPieceImage(int piece, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask = nullptr);
    void SetPieceAlphaImage(int piece, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                            int alpha);
    // 1 tiled, 2 stretched, for the edges and the centre (the corners stay
    // tiled); a change invalidates the whole area.
    void SetDrawMode(int mode);
    int GetDrawMode() const { return m_drawMode; }

    // Lays the pieces out anew, whether or not the size changed; negative
    // components count as 0.
    void SetSize(const Core::C2DSize& size) override;

    // The place and size the last layout gave a piece.
    Core::C2DRectangle GetPieceRectangle(int piece) const;

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint& point) const override;
    // True only when every piece takes the opacity.
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override;

private:
    static bool IsPiece(int piece) { return piece >= 0 && piece < GroupBox::kPiecesCount; }
    void Layout();

    Graphics::CImageGraphics m_pieces[GroupBox::kPiecesCount];
    Core::C2DPoint m_positions[GroupBox::kPiecesCount];
    int m_drawMode;
};

class CGUIImageGroupBox : public GUI::CLightWidget
{
public:
    CGUIImageGroupBox();
    ~CGUIImageGroupBox() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
    CImageGroupBoxGraphics& GetDrawer() { return m_drawer; }

private:
    CImageGroupBoxGraphics m_drawer;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
