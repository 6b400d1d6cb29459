/*
 * Lays out and paints a bar and a thumb inside one widget. No thumb position is stored: offsets
 * are worked out on demand from the bar's value, size and margins and from the two centres. Viewer
 * events run UpdateValue and state events run UpdateImages; both hand the new data to m_bar and
 * m_thumb and invalidate the rectangles concerned. Repaint requests from the two inner drawers
 * come back through the forwarders, which shift them into widget coordinates. ComputeRequiredSize
 * adds the thumb's overhangs to the bar's length, and SetSize takes them off again.
 */
#pragma once

// The drawer of linear sliders and meters: a bar lit up to the parameter's
// position and a thumb image placed on it, one image set per look. It works
// out where bar and thumb go inside the widget so the thumb may stick out
// beyond the bar's ends, and how large the widget must be to hold both at
// either end of the travel. Derived drawers map the followed state to an
// image index.
//
// GUI thread only.

#include <algorithm>

#include "datamodel/controls/ParamViewer.h"
#include "foundation/core/Command.h"
#include "foundation/core/Value.h"
#include "graphics/GraphicsBase.h"
#include "graphics/ImageDrawers.h"
#include "gui/Object.h"
#include "gui/widgets/LinearBarDrawer.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// GetImageIndex's result is cast to int and selects among N images, so a derived drawer must
// return values from 0 to N - 1.
template <class IndexT, int N, class StateT>
class TGUISkinParamLinearMeterGraphics : public Graphics::C2DGraphicsBase
{
public:
    static const int kImagesCount = N;

    // Neither is owned; both must outlive the drawer. The derived drawer
    // runs UpdateImages and UpdateValue once it is built.
    TGUISkinParamLinearMeterGraphics(Controls::IParamViewer& viewer, const Core::TIConstValue<StateT>& state)
        : barCenter(-1, -1),
          thumbCenter(-1, -1),
          m_viewer(viewer),
          m_state(state),
          m_valueCommand(this, &TGUISkinParamLinearMeterGraphics::UpdateValue),
          m_imagesCommand(this, &TGUISkinParamLinearMeterGraphics::UpdateImages),
          m_barForwarder(this, &TGUISkinParamLinearMeterGraphics::ForwardBar),
          m_thumbForwarder(this, &TGUISkinParamLinearMeterGraphics::ForwardThumb)
    {
        // All three catalogs get the same count because UpdateImages hands one index to bar and
        // thumb alike.
        m_bar.GetUnlitCatalog().SetImageCount(N);
        m_bar.GetLitCatalog().SetImageCount(N);
        m_thumb.GetCatalog().SetImageCount(N);
        m_viewer.GetPositionChangedEvent().Connect(m_valueCommand);
        m_viewer.GetReverseChangedEvent().Connect(m_valueCommand);
        m_state.GetValueChangedEvent().Connect(m_imagesCommand);
        m_bar.GetInvalidateEventProvider().Connect(m_barForwarder);
        m_thumb.GetInvalidateEventProvider().Connect(m_thumbForwarder);
    }
    // The commands and forwarders are built on this object's address, so a copied set would not
    // belong to the copy.
    TGUISkinParamLinearMeterGraphics(const TGUISkinParamLinearMeterGraphics&) = delete;
    TGUISkinParamLinearMeterGraphics& operator=(const TGUISkinParamLinearMeterGraphics&) = delete;
    ~TGUISkinParamLinearMeterGraphics() override
    {
        // The viewer and the state outlive the drawer, so their events must let go of the commands
        // before these are destroyed. The forwarders are declared after m_bar and m_thumb and so
        // die before them; they are taken off here for the same reason.
        m_viewer.GetPositionChangedEvent().DisconnectAll(&m_valueCommand);
        m_viewer.GetReverseChangedEvent().DisconnectAll(&m_valueCommand);
        m_state.GetValueChangedEvent().DisconnectAll(&m_imagesCommand);
        m_bar.GetInvalidateEventProvider().DisconnectAll(&m_barForwarder);
        m_thumb.GetInvalidateEventProvider().DisconnectAll(&m_thumbForwarder);
    }

    CMultiBitmapLinearDrawer& GetBar() { return m_bar; }
    const CMultiBitmapLinearDrawer& GetBar() const { return m_bar; }
    Graphics::CMultiImageDrawer& GetThumb() { return m_thumb; }
    const Graphics::CMultiImageDrawer& GetThumb() const { return m_thumb; }

    // The rectangles hold for the old and the new image alike: the thumb's is sized and centred by
    // the largest image, not by the one selected.
    void UpdateImages()
    {
        const int index = static_cast<int>(GetImageIndex(m_state.GetValue()));
        m_bar.SetImageIndex(index);
        m_thumb.SetImageIndex(index);
        Invalidate(ThumbRectangle());
        Invalidate(BarRectangle());
    }

    void UpdateValue()
    {
        // The thumb's place follows from m_bar's value, so the old rectangle has to be invalidated
        // before SetValue; afterwards it could no longer be worked out, and the old thumb would
        // stay on screen. The second call covers the new place.
        Invalidate(ThumbRectangle());
        m_bar.SetValue(static_cast<float>(m_viewer.GetPosition()));
        m_bar.SetReverse(m_viewer.IsReverse());
        Invalidate(ThumbRectangle());
        Invalidate(BarRectangle());
    }

    // Centres with the automatic (-1) coordinates resolved.
    Core::C2DPoint GetBarCenter() const
    {
        const Core::C2DSize size = m_bar.GetSize();
        // A size of 21 gives pixel 10; an even size of 20 gives 9, the lower of the two middle
        // pixels. An empty size gives 0, since -1 / 2 truncates towards zero.
        return Core::C2DPoint(barCenter.x == -1 ? (size.width - 1) / 2 : barCenter.x,
                              barCenter.y == -1 ? (size.height - 1) / 2 : barCenter.y);
    }
    Core::C2DPoint GetThumbCenter() const
    {
        const Core::C2DSize size = m_thumb.GetMaxImageSize();
        return Core::C2DPoint(thumbCenter.x == -1 ? (size.width - 1) / 2 : thumbCenter.x,
                              thumbCenter.y == -1 ? (size.height - 1) / 2 : thumbCenter.y);
    }

    // Along the bar, the offset is the part of the thumb that sticks out before the bar when it
    // stands at the margin: with a thumb centre of 10 and a start margin of 4 the bar begins at 6.
    // Across it, both centres are brought onto one line, and whichever reaches further sets that
    // line.
    Core::C2DPoint GetBarOffset() const
    {
        const Core::C2DPoint bc = GetBarCenter();
        const Core::C2DPoint tc = GetThumbCenter();
        if (m_bar.IsHorizontal())
            return Core::C2DPoint(std::max(0, tc.x - m_bar.GetStartMargin()), std::max(tc.y, bc.y) - bc.y);
        return Core::C2DPoint(std::max(tc.x, bc.x) - bc.x, std::max(0, tc.y - m_bar.GetEndMargin()));
    }

    // Puts the thumb's centre on the travel between the margins. With a bar 101 wide, both margins
    // 4 and a thumb 21 wide centred at 10, the bar offset is 6 and the travel 101 - 1 - 4 - 4 = 92
    // pixels. Value 0 gives 6 + 4 + 0 - 10 = 0, value 0.25 gives 23 and value 1 gives 92. Adding
    // 0.5 before the cast rounds to the nearest pixel.
    Core::C2DPoint GetThumbOffset() const
    {
        const Core::C2DPoint bc = GetBarCenter();
        const Core::C2DPoint tc = GetThumbCenter();
        const Core::C2DPoint offset = GetBarOffset();
        const Core::C2DSize size = m_bar.GetSize();
        const int m1 = m_bar.GetStartMargin();
        const int m2 = m_bar.GetEndMargin();
        const float v = m_bar.GetValue();
        if (m_bar.IsHorizontal())
            return Core::C2DPoint(offset.x + m1 + static_cast<int>(static_cast<float>(size.width - 1 - m1 - m2) * v + 0.5f) -
                                      tc.x,
                                  std::max(tc.y, bc.y) - tc.y);
        // Vertically the value grows upwards while y grows downwards, hence 1 - v, and the end
        // margin is the one at the top.
        return Core::C2DPoint(std::max(tc.x, bc.x) - tc.x,
                              offset.y + m2 +
                                  static_cast<int>(static_cast<float>(size.height - 1 - m2 - m1) * (1.0f - v) + 0.5f) -
                                  tc.y);
    }

    // Across the bar, the larger extent before the common centre line is added to the larger
    // extent from it onwards. A bar 30 high centred at 20 and a thumb 21 high centred at 10 need
    // 20 + max(10, 11) = 31, more than either alone.
    Core::C2DSize ComputeRequiredSize() const
    {
        const Core::C2DPoint bc = GetBarCenter();
        const Core::C2DPoint tc = GetThumbCenter();
        const Core::C2DSize bar = m_bar.GetSize();
        const Core::C2DSize thumb = m_thumb.GetMaxImageSize();
        if (m_bar.IsHorizontal())
            return Core::C2DSize(bar.width + Overhangs(thumb),
                                 std::max(bc.y, tc.y) + std::max(bar.height - bc.y, thumb.height - tc.y));
        return Core::C2DSize(std::max(bc.x, tc.x) + std::max(bar.width - bc.x, thumb.width - tc.x),
                             bar.height + Overhangs(thumb));
    }

    void Draw(Graphics::IDrawSurface& surface) const override
    {
        const Core::C2DPoint bar = GetBarOffset();
        // Each translation is undone by its exact negative, so the thumb's offset also counts from
        // the widget's origin and the caller gets its transform back. The thumb is drawn second
        // and so covers the bar.
        surface.GetTransform().Translate(bar.x, bar.y);
        m_bar.Draw(surface);
        surface.GetTransform().Translate(-bar.x, -bar.y);
        const Core::C2DPoint thumb = GetThumbOffset();
        surface.GetTransform().Translate(thumb.x, thumb.y);
        m_thumb.Draw(surface);
        surface.GetTransform().Translate(-thumb.x, -thumb.y);
    }

    // The point is moved into each drawer's own coordinates. A point beside the bar, in the room
    // kept for the overhangs, hits only where the thumb currently is.
    bool HitTest(const Core::C2DPoint& point) const override
    {
        const Core::C2DPoint bar = GetBarOffset();
        if (m_bar.HitTest(Core::C2DPoint(point.x - bar.x, point.y - bar.y)))
            return true;
        const Core::C2DPoint thumb = GetThumbOffset();
        return m_thumb.HitTest(Core::C2DPoint(point.x - thumb.x, point.y - thumb.y));
    }

    // The light widget applies the opacity itself.
    bool SetOpacity(double) override { return false; }

    // Even an opaque bar leaves uncovered pixels when the widget needs more room than the bar
    // fills, such as 113 pixels for a bar of 101.
    bool IsTransparent() const override
    {
        const Core::C2DSize required = ComputeRequiredSize();
        const Core::C2DSize size = m_bar.GetSize();
        return m_bar.IsTransparent() || size.width < required.width || size.height < required.height;
    }

    // Only the length along the bar follows the widget; the bar's thickness is kept. With
    // overhangs of 12, a width of 113 leaves the bar 101, and a width below 12 leaves it 0 rather
    // than negative.
    void SetSize(const Core::C2DSize& size) override
    {
        C2DGraphicsBase::SetSize(Core::C2DSize(std::max(0, size.width), std::max(0, size.height)));
        // The bar takes the length the thumb's overhangs leave; the thumb
        // keeps its own size.
        const Core::C2DSize thumb = m_thumb.GetSize();
        Core::C2DSize bar = m_bar.GetSize();
        if (m_bar.IsHorizontal())
            bar.width = std::max(0, size.width - Overhangs(thumb));
        else
            bar.height = std::max(0, size.height - Overhangs(thumb));
        m_bar.SetSize(bar);
    }

    virtual IndexT GetImageIndex(StateT state) const = 0;

    // -1 in a coordinate: the middle pixel, worked out from the bar's size
    // or the thumb's largest image.
    Core::C2DPoint barCenter;
    Core::C2DPoint thumbCenter;

private:
    // The thumb's overhangs beyond the start and end margins along the bar;
    // none without a thumb image.
    int Overhangs(const Core::C2DSize& thumb) const
    {
        const Core::C2DPoint tc = GetThumbCenter();
        const int m1 = m_bar.GetStartMargin();
        const int m2 = m_bar.GetEndMargin();
        // Before the bar counts what lies left of the thumb's centre, after it what lies right of
        // it, each less the margin on that side. A width of 21, a centre of 10 and margins of 4
        // give 6 + 6 = 12. In the vertical case the margins swap roles, as the end margin is at
        // the top.
        if (m_bar.IsHorizontal())
            return thumb.width == 0 ? 0 : std::max(0, tc.x - m1) + std::max(0, thumb.width - 1 - tc.x - m2);
        return thumb.height == 0 ? 0 : std::max(0, tc.y - m2) + std::max(0, thumb.height - 1 - tc.y - m1);
    }
    Core::C2DRectangle ThumbRectangle() const { return Core::C2DRectangle(GetThumbOffset(), m_thumb.GetMaxImageSize()); }
    Core::C2DRectangle BarRectangle() const { return Core::C2DRectangle(GetBarOffset(), m_bar.GetSize()); }
    // The bar reports areas in its own coordinates: with a bar offset of 6, a rectangle at x = 3
    // becomes one at x = 9 in the widget.
    void ForwardBar(const Core::C2DRectangle& r)
    {
        const Core::C2DPoint o = GetBarOffset();
        Invalidate(Core::C2DRectangle(r.x + o.x, r.y + o.y, r.width, r.height));
    }
    void ForwardThumb(const Core::C2DRectangle& r)
    {
        const Core::C2DPoint o = GetThumbOffset();
        Invalidate(Core::C2DRectangle(r.x + o.x, r.y + o.y, r.width, r.height));
    }

    CMultiBitmapLinearDrawer m_bar;
    Graphics::CMultiImageDrawer m_thumb;
    Controls::IParamViewer& m_viewer;
    const Core::TIConstValue<StateT>& m_state;
    Core::TCommand<TGUISkinParamLinearMeterGraphics> m_valueCommand;
    Core::TCommand<TGUISkinParamLinearMeterGraphics> m_imagesCommand;
    Core::TArgCommand<TGUISkinParamLinearMeterGraphics, const Core::C2DRectangle&> m_barForwarder;
    Core::TArgCommand<TGUISkinParamLinearMeterGraphics, const Core::C2DRectangle&> m_thumbForwarder;
};

namespace InactiveWidget {
// The two looks of a widget that only shows a value.
enum EStateValue : int
{
    // The values are image indices, so the disabled image comes first in each set.
    kInactive = 0, // the widget is disabled
    kActive = 1
};
} // namespace InactiveWidget

// The slider's drawer: one image per widget state.
class CSkinParamLinearSliderGraphics
    : public TGUISkinParamLinearMeterGraphics<GUI::IWidgetBase::EWidgetState, 4, GUI::IWidgetBase::EWidgetState>
{
public:
    CSkinParamLinearSliderGraphics(Controls::IParamViewer& viewer,
                                   const Core::TIConstValue<GUI::IWidgetBase::EWidgetState>& state)
        : TGUISkinParamLinearMeterGraphics(viewer, state)
    {
        // These calls cannot move into the base constructor: GetImageIndex is still pure virtual
        // there and resolves to this class's override only now.
        UpdateImages();
        UpdateValue();
    }
    // The state's number is the image index itself, so the images must be in the order of
    // EWidgetState.
    GUI::IWidgetBase::EWidgetState GetImageIndex(GUI::IWidgetBase::EWidgetState state) const override { return state; }
};

// The linear meter's drawer: the disabled images or the normal ones.
class CGUIImageParamLinearMeterGraphics
    : public TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, 2, GUI::IWidgetBase::EWidgetState>
{
public:
    CGUIImageParamLinearMeterGraphics(Controls::IParamViewer& viewer,
                                      const Core::TIConstValue<GUI::IWidgetBase::EWidgetState>& state)
        : TGUISkinParamLinearMeterGraphics(viewer, state)
    {
        UpdateImages();
        UpdateValue();
    }
    InactiveWidget::EStateValue GetImageIndex(GUI::IWidgetBase::EWidgetState state) const override
    {
        // States other than disabled share image 1, so hovering or pressing does not change the
        // meter's look.
        return state == GUI::IWidgetBase::kStateDisabled ? InactiveWidget::kInactive : InactiveWidget::kActive;
    }
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
