#pragma once

// One parameter shown as one frame of a film strip, with one strip per look
// of the widget (kSlots of them, chosen by the state value). Knobs and
// film-strip meters both draw this way; a knob's frames count is also the
// positions count of its parameter mapping (kFramesArePositions), so every
// frame stands for exactly one value.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/ParamViewer.h"
#include "foundation/core/Command.h"
#include "foundation/core/Value.h"
#include "graphics/GraphicsBase.h"
#include "graphics/ImageDrawers.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

template <class TState, int kSlots, bool kFramesArePositions>
class TParamFilmStripGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Neither is owned; both must outlive the drawer.
    TParamFilmStripGraphics(Controls::IParamViewer& viewer, const Core::TIConstValue<TState>& state)
        : m_viewer(viewer),
          m_state(state),
          m_refreshCommand(this, &TParamFilmStripGraphics::Refresh),
          m_invalidateForwarder(this, &TParamFilmStripGraphics::ForwardInvalidate)
    {
        m_strip.frameCount = m_imagesCount;
        m_strip.GetCatalog().SetImageCount(kSlots);
        m_viewer.GetPositionChangedEvent().Connect(m_refreshCommand);
        m_state.GetValueChangedEvent().Connect(m_refreshCommand);
        m_strip.GetInvalidateEventProvider().Connect(m_invalidateForwarder);
        Refresh();
    }
    TParamFilmStripGraphics(const TParamFilmStripGraphics&) = delete;
    TParamFilmStripGraphics& operator=(const TParamFilmStripGraphics&) = delete;
    ~TParamFilmStripGraphics() override
    {
        m_viewer.GetPositionChangedEvent().DisconnectAll(&m_refreshCommand);
        m_state.GetValueChangedEvent().DisconnectAll(&m_refreshCommand);
        m_strip.GetInvalidateEventProvider().DisconnectAll(&m_invalidateForwarder);
    }

    // n frames in each strip slot. A skin may give 0 or a negative count;
    // frame offsets and sizes divide by it, so it is taken as 1.
    void SetImagesCount(int count)
    {
        const int n = count < 1 ? 1 : count;
        if (kFramesArePositions)
            m_viewer.SetPositionsCount(n);
        if (m_strip.GetCatalog().GetImageCount() < kSlots)
            m_strip.GetCatalog().SetImageCount(kSlots);
        m_imagesCount = n;
        m_strip.frameCount = n;
        Refresh();
    }
    int GetImagesCount() const { return m_imagesCount; }
    void SetImage(int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask = nullptr)
    {
        m_strip.GetCatalog().SetImage(slot, image, mask);
    }
    void SetAlphaImage(int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                       int alpha)
    {
        m_strip.GetCatalog().SetAlphaImage(slot, image, mask, alpha);
    }
    // One strip per slot, for whoever fills several slots in one go.
    Graphics::CDynamicImageCatalog& GetCatalog() { return m_strip.GetCatalog(); }
    // Frames stacked top to bottom (the default) or side by side.
    void SetVertical(bool vertical) { m_strip.vertical = vertical; }
    bool IsVertical() const { return m_strip.vertical; }
    // One frame of the largest strip.
    void UpdateSize()
    {
        m_strip.FitSizeToImages();
        SetSize(m_strip.GetSize());
    }

    // The nearest frame to the position (halfway shows the upper one), in
    // the strip of the current look.
    void Refresh()
    {
        const int frame = static_cast<int>((m_imagesCount - 1) * m_viewer.GetPosition() + 0.5);
        m_strip.SetFrameIndex(frame);
        m_strip.SetImageIndex(m_state.GetValue());
    }
    int GetFrameIndex() const { return m_strip.GetFrameIndex(); }
    int GetStripIndex() const { return m_strip.GetImageIndex(); }

    void Draw(Graphics::IDrawSurface& surface) const override { m_strip.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) const override { return m_strip.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_strip.SetOpacity(opacity); }
    bool IsTransparent() const override { return m_strip.IsTransparent(); }
    // The strip first, so that whoever hears of the new size finds it drawn to it.
    void SetSize(const Core::C2DSize& size) override
    {
        m_strip.SetSize(size);
        C2DGraphicsBase::SetSize(size);
    }

private:
    void ForwardInvalidate(const Core::C2DRectangle& rectangle)
    {
        Invalidate(rectangle);
    }

    Controls::IParamViewer& m_viewer;
    const Core::TIConstValue<TState>& m_state;
    Graphics::CMultiFilmStripDrawer m_strip;
    Core::TCommand<TParamFilmStripGraphics> m_refreshCommand;
    Core::TArgCommand<TParamFilmStripGraphics, const Core::C2DRectangle&> m_invalidateForwarder;
    int m_imagesCount = 2;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
