#pragma once

// The five looks of a button-like widget (disabled, normal, focused, mouse
// over, pushed) as one observable value, and the drawer that shows one image
// per look. The widget's controls set the pushed flag while a press lasts;
// everything else follows the widget's own enabled, mouse-over and focus
// states.
//
// GUI thread only; every event fires synchronously; nothing is locked.

#include "datamodel/controls/UpdateAndEnable.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Value.h"
#include "graphics/GraphicsBase.h"
#include "graphics/ImageDrawers.h"
#include "gui/LightWidget.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace PushableWidget {

// 0 to 3 number the looks as the widget's own state does; 4 is added.
enum EStateValue : int
{
    kDisabled = 0,
    kNormal = 1,
    kFocused = 2,
    kMouseOver = 3,
    kPushed = 4
};

// Image slots, one per look.
const int kStatesCount = 5;

} // namespace PushableWidget

class CPushableWidgetState : public Core::TValue<PushableWidget::EStateValue, Core::CEventProvider>,
                             public virtual Core::IUpdate
{
public:
    // The widget must outlive the state.
    explicit CPushableWidgetState(GUI::CLightWidget& widget);
    CPushableWidgetState(const CPushableWidgetState&) = delete;
    CPushableWidgetState& operator=(const CPushableWidgetState&) = delete;
    ~CPushableWidgetState() override;

    // Disabled, pushed, mouse over, focused, normal: the first that holds.
    void Update() override;

    bool IsPushed() const { return m_pushed; }
    // A new flag recomputes the look, then fires the pushed-changed event, so
    // its listeners already see the new look.
    void SetPushed(bool pushed);
    Core::IEventProvider& GetPushedChangedEvent() const { return m_pushedChanged; }

private:
    Core::TCommand<CPushableWidgetState> m_updateCommand;
    GUI::CLightWidget& m_widget;
    bool m_pushed;
    mutable Core::CEventProvider m_pushedChanged;
};

// Shows the image of the slot numbered by the state's look; an empty slot
// draws nothing, never hits and counts as transparent.
class CPushableImageWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The state must outlive the drawer.
    explicit CPushableImageWidgetGraphics(const Core::TIConstValue<PushableWidget::EStateValue>& state);
    CPushableImageWidgetGraphics(const CPushableImageWidgetGraphics&) = delete;
    CPushableImageWidgetGraphics& operator=(const CPushableImageWidgetGraphics&) = delete;
    ~CPushableImageWidgetGraphics() override;

    void SetImage(int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask = nullptr);
    void SetAlphaImage(int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                       int alpha);
    // The five slots, for a loader that fills several at once; FitSizeToImages
    // afterwards.
    Graphics::CImageCatalog& GetCatalog() { return m_drawer.GetCatalog(); }
    // The largest width and height over the five slots.
    void FitSizeToImages();

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override;

    int GetSelectedSlot() const { return m_drawer.GetImageIndex(); }

private:
    void OnStateChanged();
    void ForwardInvalidate(const Core::C2DRectangle& rectangle);

    const Core::TIConstValue<PushableWidget::EStateValue>& m_state;
    Graphics::CMultiImageDrawer m_drawer;
    Core::TCommand<CPushableImageWidgetGraphics> m_stateCommand;
    Core::TArgCommand<CPushableImageWidgetGraphics, const Core::C2DRectangle&> m_invalidateForwarder;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
