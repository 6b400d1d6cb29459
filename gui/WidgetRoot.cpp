/*
 * Carries out the widget operations on the native view when there is one and falls back to stored
 * values or to doing nothing when there is none. The view handle held by the root class decides
 * between the two, so most methods test it first. Parent and children are not kept here but looked
 * up through the view.
 */
#include "gui/WidgetRoot.h"

#include "gui/StoredProperties.h"
#include "gui/macos/ViewHelpers.h"
#include "gui/macos/WidgetAdapter.h"
#include "gui/macos/WidgetIterator.h"

namespace Tavrel {
namespace GUI {

namespace {

// The entries are matched by position, so their order must follow the fields of SNativeHelpers.
const CObjectRoot::SNativeHelpers kViewHelpers = {
    &OSX::SetViewEnabled, &OSX::SetViewVisible,   &OSX::GetViewPosition, &OSX::SetViewPosition, &OSX::MoveView,
    &OSX::BringViewToFront, &OSX::IsViewOpaque, &OSX::ViewHasFocus,    &OSX::GetViewSize,     &OSX::SetViewSize,
};

} // namespace

CWidgetRoot::CWidgetRoot() : CObjectRoot(kViewHelpers) {}

CWidgetRoot::~CWidgetRoot()
{
    // Comes first so that listeners still find the view handle and the cursor.
    NotifyDestroyed();
    SetNativeHandle(nullptr);
    delete m_cursor;
    m_cursor = nullptr;
}

NativeWindowHandle CWidgetRoot::GetNativeWindow() const { return OSX::GetViewWindow(GetNativeObject()); }

// A widget without a view counts as shown.
bool CWidgetRoot::IsShown() const { return GetNativeObject() == nullptr || OSX::IsViewShown(GetNativeObject()); }

void CWidgetRoot::SetFocus(bool focus)
{
    if (focus)
        OSX::FocusView(GetNativeObject());
    else if (HasFocus())
        OSX::UnfocusView(GetNativeObject());
}

bool CWidgetRoot::HitTest(const Core::C2DPoint& point) const { return OSX::ViewHitTest(GetNativeObject(), point); }

void CWidgetRoot::Invalidate()
{
    if (GetNativeObject() != nullptr && IsShown())
        Invalidate(GetSystemRectangle());
}

void CWidgetRoot::SetCursor(const ICursor* cursor)
{
    delete m_cursor;
    m_cursor = cursor != nullptr ? cursor->Clone() : nullptr;
}

IWidget* CWidgetRoot::GetParent() const
{
    if (GetNativeObject() == nullptr)
        return nullptr;
    return OSX::GetOrAdoptWidget(OSX::GetParentView(GetNativeObject()));
}

void CWidgetRoot::SetParent(IWidget* parent)
{
    if (GetNativeObject() != nullptr)
        OSX::SetViewParent(GetNativeObject(), parent != nullptr ? parent->GetNativeHandle() : nullptr);
}

Containers::IIterator<IWidget>* CWidgetRoot::GetChildren() const
{
    return new CWidgetIterator(const_cast<CWidgetRoot*>(this));
}

void CWidgetRoot::PlaceAbove(IWidget* sibling)
{
    if (sibling != nullptr)
        OSX::PlaceViewAbove(GetNativeObject(), sibling->GetNativeHandle());
}

Core::C2DPoint CWidgetRoot::GetNativePosition() const
{
    if (GetNativeObject() != nullptr)
        return OSX::GetViewPosition(GetNativeObject());
    return GetScreenPosition();
}

Core::C2DPoint CWidgetRoot::GetScreenPosition() const
{
    if (GetNativeObject() != nullptr)
        return OSX::GetViewScreenPosition(GetNativeObject());
    return GetStoredPosition();
}

void CWidgetRoot::DestroySystemObject()
{
    OSX::RemoveView(GetNativeObject());
    SetNativeHandle(nullptr);
}

Core::C2DSize CWidgetRoot::GetSystemSize() const
{
    if (GetNativeObject() != nullptr)
        return OSX::GetViewSize(GetNativeObject());
    return GetStoredSize();
}

Core::C2DRectangle CWidgetRoot::GetSystemRectangle() const
{
    if (GetNativeObject() != nullptr)
        return OSX::GetViewBounds(GetNativeObject());
    return Core::C2DRectangle(Core::C2DPoint(), GetStoredSize());
}

Core::C2DSize CWidgetRoot::GetSize() const
{
    return StoredProperty::ReadBack(GetNativeObject(), StoredSize(), &OSX::GetViewSize);
}

} // namespace GUI
} // namespace Tavrel
