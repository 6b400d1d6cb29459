/*
 * Puts a tool tip rectangle on the owner's native view and answers AppKit when it asks for the
 * text. AppKit talks to a small run-time object that points back to the tooltip, and its one
 * method ends in AnswerTextRequest. Attaching connects the update command to the owner's events;
 * when one fires, UpdateRectangle removes the registered rectangle and registers a new one. Detach
 * reads the stored owner to undo this, so the owner must still exist when the tooltip is attached
 * elsewhere or destroyed.
 */
#include "gui/macos/Tooltip.h"

#include "graphics/Font.h"
#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/Utilities.h"
#include "platform/appkit/Controls.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {
namespace Widgets {

namespace {

const char* const kCallbackDataMember = "m_CallbackDataMember";

// The tooltip is found through the owner object's variable, which the destructor clears; a late
// request then gets no text.
id StringForToolTip(id self, SEL, id, int, NSPoint point, void*)
{
    void* tooltip = nullptr;
    object_getInstanceVariable(self, kCallbackDataMember, &tooltip);
    if (tooltip == nullptr)
        return nullptr;
    return static_cast<CTooltipBase*>(tooltip)->AnswerTextRequest(point);
}

// Builds the class on the first call and keeps it. Class names are shared by the whole process, so
// a class already registered under the name is used instead of being allocated again.
Class GetOwnerClass()
{
    static Class cls = [] {
        char* name = OSX::MakeUniqueClassName("CTooltipBase_COSXTooltipOwner");
        Class found = OSX::GetClassByName(name);
        if (found == nullptr)
        {
            found = OSX::AllocateRuntimeClass(name, nullptr);
            if (found != nullptr)
            {
                // The variable has to be added before the class is registered; the runtime refuses
                // it afterwards.
                class_addIvar(found, kCallbackDataMember, sizeof(void*), 2, "^v");
                // The encoding spells out the signature of StringForToolTip: an object result,
                // then self, selector, view, int tag, a point of two floats and the user pointer.
                // Change the two together.
                class_addMethod(found, sel_registerName("view:stringForToolTip:point:userData:"),
                                reinterpret_cast<IMP>(&StringForToolTip), "@@:@i{_NSPoint=ff}^v");
                OSX::RegisterRuntimeClass(found);
            }
        }
        delete[] name;
        return found;
    }();
    return cls;
}

// The right and bottom edges lie outside: with x 10 and width 5, the columns 10 to 14 are inside
// and 15 is not.
bool Inside(const Core::C2DRectangle& r, const Core::C2DPoint& p)
{
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

} // namespace

CTooltipBase::CTooltipBase(Core::TIConstValue<char const*>* textSource, std::int32_t style)
    : m_textSource(textSource), m_style(style), m_font(new Graphics::CFont),
      m_textCommand(this, &CTooltipBase::OnTextChanged), m_updateCommand(this, &CTooltipBase::UpdateRectangle)
{
    Class cls = GetOwnerClass();
    m_ownerObject = cls != nullptr ? class_createInstance(cls, 0) : nullptr;
    if (m_ownerObject != nullptr)
        object_setInstanceVariable(m_ownerObject, kCallbackDataMember, static_cast<CTooltipBase*>(this));
    if (m_textSource != nullptr)
        m_textSource->GetValueChangedEvent().Connect(&m_textCommand);
}

CTooltipBase::~CTooltipBase()
{
    if (m_textSource != nullptr)
        m_textSource->GetValueChangedEvent().DisconnectAll(&m_textCommand);
    delete m_font;
    // Comes before the owner object is released, because the view does not retain the owner of a
    // tool tip rectangle and would be left with a dead one.
    Detach();
    if (m_ownerObject != nullptr)
    {
        object_setInstanceVariable(m_ownerObject, kCallbackDataMember, nullptr);
        Send<void>(m_ownerObject, "release");
    }
    if (m_lastAnswer != nullptr)
        Send<void>(m_lastAnswer, "release");
}

void CTooltipBase::SetFont(const Graphics::IFont& font)
{
    delete m_font;
    m_font = font.Clone();
}

// Walks up the parents, moving the rectangle into the next coordinate system and cutting it to
// that ancestor. A widget at (10, 10) of 100 x 20 in a parent at (5, 5) of 60 x 40 first becomes
// (15, 15) of 100 x 20 and is then cut to 50 x 20. Callers treat a result below 1 x 1 as nothing
// to show.
Core::C2DRectangle CTooltipBase::GetVisibleRectangle(const ILightWidget& widget)
{
    const Core::C2DRectangle empty(0, 0, 0, 0);
    if (!widget.IsVisible())
        return empty;
    Core::C2DRectangle rectangle(widget.GetPosition(), widget.GetSize());
    for (const ILightWidget* ancestor = widget.GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        if (!ancestor->IsVisible())
            return empty;
        const Core::C2DPoint offset = ancestor->GetPosition();
        rectangle += Core::C2DVector(offset.x, offset.y);
        rectangle = rectangle.GetIntersection(Core::C2DRectangle(offset, ancestor->GetSize()));
    }
    return rectangle;
}

// Overwrites m_tipTag without removing an earlier rectangle, so callers go through RemoveTip or
// Detach first. Without a native view the tag stays -1, and a later event of the owner tries
// again.
void CTooltipBase::Register(const Core::C2DRectangle& rectangle)
{
    NSView* view = m_ownerWidget != nullptr ? OSX::AsView(m_ownerWidget->GetNativeHandle()) : nullptr;
    if (view == nullptr)
        return;
    const NSRect rect = OSX::WidgetRectToView(view, rectangle);
    m_tipTag = static_cast<std::int32_t>(Send<NSInteger>(view, "addToolTipRect:owner:userData:", rect, m_ownerObject,
                                                         static_cast<void*>(this)));
}

void CTooltipBase::RemoveTip()
{
    if (m_tipTag == -1)
        return;
    NSView* view = m_ownerWidget != nullptr ? OSX::AsView(m_ownerWidget->GetNativeHandle()) : nullptr;
    if (view != nullptr)
        Send<void>(view, "removeToolTip:", NSInteger(m_tipTag));
    m_tipTag = -1;
}

void CTooltipBase::UpdateRectangle()
{
    // Must precede the change of m_ownerWidget below: the tag has a meaning only for the view that
    // issued it.
    RemoveTip();
    if (m_ownerLightWidget != nullptr)
    {
        // The host may have changed.
        m_ownerWidget = m_ownerLightWidget->GetHostWidget();
        if (m_ownerWidget == nullptr)
            return;
        const Core::C2DRectangle visible = GetVisibleRectangle(*m_ownerLightWidget);
        if (visible.width < 1 || visible.height < 1)
            return;
        Register(visible);
        return;
    }
    if (m_ownerWidget == nullptr)
        return;
    const Core::C2DSize size = m_ownerWidget->GetSize();
    if (size.width < 1 || size.height < 1)
        return;
    Register(Core::C2DRectangle(0, 0, size.width, size.height));
}

void CTooltipBase::Detach()
{
    RemoveTip();
    // With a light widget both owner pointers may be set, but the connections were made on the
    // light widget, so it is tested first.
    if (m_ownerLightWidget != nullptr)
    {
        m_ownerLightWidget->GetSizeChangedEventProvider().DisconnectAll(&m_updateCommand);
        m_ownerLightWidget->GetAbsolutePositionEventProvider().DisconnectAll(&m_updateCommand);
        m_ownerLightWidget->GetShownEventProvider().DisconnectAll(&m_updateCommand);
    }
    else if (m_ownerWidget != nullptr)
    {
        m_ownerWidget->GetSizeChangedEventProvider().DisconnectAll(&m_updateCommand);
        m_ownerWidget->GetAbsolutePositionEventProvider().DisconnectAll(&m_updateCommand);
    }
    m_ownerWidget = nullptr;
    m_ownerLightWidget = nullptr;
}

bool CTooltipBase::CreateInLightWidget(ILightWidget& widget)
{
    Detach();
    m_ownerLightWidget = &widget;
    m_ownerWidget = widget.GetHostWidget();
    // Connected before the host is tested: a light widget without host answers false, yet a later
    // event lets UpdateRectangle find the host and register the tip.
    widget.GetSizeChangedEventProvider().Connect(&m_updateCommand);
    widget.GetAbsolutePositionEventProvider().Connect(&m_updateCommand);
    widget.GetShownEventProvider().Connect(&m_updateCommand);
    if (m_ownerWidget == nullptr)
        return false;
    const Core::C2DRectangle visible = GetVisibleRectangle(widget);
    if (visible.width >= 1 && visible.height >= 1)
        Register(visible);
    return true;
}

bool CTooltipBase::CreateInWidget(IWidget& widget)
{
    Detach();
    m_ownerWidget = &widget;
    const Core::C2DSize size = widget.GetSize();
    if (size.width >= 1 && size.height >= 1)
        Register(Core::C2DRectangle(0, 0, size.width, size.height));
    // The shown event is not connected here; AnswerTextRequest tests the visibility of a full
    // widget when the text is wanted.
    widget.GetSizeChangedEventProvider().Connect(&m_updateCommand);
    widget.GetAbsolutePositionEventProvider().Connect(&m_updateCommand);
    return true;
}

bool CTooltipBase::CreateInWindow(IWindow& window)
{
    IWidget* content = window.GetContent();
    // Returns before any detaching, so an earlier attachment stays in place when the window has no
    // content.
    if (content == nullptr)
        return false;
    return CreateInWidget(*content);
}

id CTooltipBase::AnswerTextRequest(NSPoint platformPoint)
{
    NSView* view = m_ownerWidget != nullptr ? OSX::AsView(m_ownerWidget->GetNativeHandle()) : nullptr;
    Core::C2DPoint point = OSX::ViewPointToWidget(view, platformPoint);
    if (m_ownerLightWidget != nullptr)
    {
        const Core::C2DRectangle area(m_ownerLightWidget->GetAbsolutePosition(), m_ownerLightWidget->GetSize());
        if (!Inside(area, point) || !m_ownerLightWidget->IsShown())
            return nullptr;
        // The hit test takes the widget's own coordinates: with the area at (40, 30), the point
        // (50, 35) becomes (10, 5).
        point = Core::C2DPoint(point.x - area.x, point.y - area.y);
        if (!m_ownerLightWidget->HitTest(point))
            return nullptr;
    }
    else if (m_ownerWidget == nullptr || !m_ownerWidget->HitTest(point) || !m_ownerWidget->IsShown())
        return nullptr;
    // The previous string is kept until the next one replaces it, so an answer stays valid after
    // this method has returned.
    if (m_lastAnswer != nullptr)
        Send<void>(m_lastAnswer, "release");
    m_lastAnswer = OSX::ToNSString(m_textSource != nullptr ? m_textSource->GetValue() : "");
    return m_lastAnswer;
}

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel
