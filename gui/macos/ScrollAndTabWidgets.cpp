/*
 * Wraps NSScrollView and NSTabView as widgets. The methods reach the native view through a cast of
 * the widget's handle and skip the native calls when that gives null. For tabs, control also flows
 * back: a small delegate object of a run-time class carries a pointer to the widget's select
 * command, and a selection reported by the tab view ends in OnTabSelected, which stores the index.
 * Line scroll distances and the selected index are kept in members and applied when the native
 * view is made.
 */
#include "gui/macos/ScrollAndTabWidgets.h"

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/Utilities.h"
#include "platform/appkit/ScrollAndTabViews.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {
namespace Widgets {

namespace {

const char* const kCallbackMember = "m_callbackMember";

id ScrollViewOf(const CWidget& widget) { return OSX::AsScrollView(widget.GetNativeHandle()); }

id TabViewOf(const CWidget& widget) { return OSX::AsTabView(widget.GetNativeHandle()); }

void TabSelected(id self, SEL, id tabView, id item)
{
    // The callback is a plain function without a widget pointer; the command in the delegate's
    // instance variable is its link back to the widget.
    void* command = nullptr;
    object_getInstanceVariable(self, kCallbackMember, &command);
    if (command == nullptr || tabView == nullptr)
        return;
    const NSInteger index = Send<NSInteger>(tabView, "indexOfTabViewItem:", item);
    static_cast<Core::TIArgCommand<int>*>(command)->Execute(static_cast<int>(index));
}

Class BuildTargetClass(Class superclass, const char* fullName)
{
    Class cls = OSX::AllocateRuntimeClass(fullName, OSX::GetClassName(superclass));
    if (cls == nullptr)
        return nullptr;
    class_addIvar(cls, kCallbackMember, sizeof(void*), 2, "^{TIArgCommand<int>=^^?}");
    AddMethod(cls, "tabView:didSelectTabViewItem:", &TabSelected);
    OSX::RegisterRuntimeClass(cls);
    return cls;
}

id CreateTabTarget(Core::TIArgCommand<int>* command)
{
    // A null superclass puts the class under the root class. The class is shared by all tab
    // widgets, and each target holds its own command pointer without owning the command.
    static Class cls = OSX::GetOrBuildRuntimeClass("CTabWidget_COSXTabWidgetTarget", nullptr, &BuildTargetClass);
    id target = cls != nullptr ? class_createInstance(cls, 0) : nullptr;
    if (target != nullptr)
        object_setInstanceVariable(target, kCallbackMember, command);
    return target;
}

} // namespace

// ---------------------------------------------------------------------------

CScrollablePane::CScrollablePane()
    : GUI::CMouseTarget(CWidget::GetMouseTarget()),
      GUI::CKeyboardTarget(CWidget::GetKeyboardTarget()),
      m_content(nullptr, false),
      m_verticalLineScroll(1),
      m_horizontalLineScroll(1)
{
}

CScrollablePane::~CScrollablePane() {}

bool CScrollablePane::CreateInWidget(IWidget& parent)
{
    CAutoreleasePoolScope pool;
    if (!CreateNativeView(parent.GetNativeHandle(), objc_getClass("NSScrollView"), "CScrollablePane"))
        return false;
    id scrollView = ScrollViewOf(*this);
    if (scrollView == nullptr)
        return true;
    id document = Send<id>(scrollView, "documentView");
    // Replacing the content view lets go of the old clip view and with it the document, so a
    // reference is held until the new clip view has it.
    if (document != nullptr)
        Send<id>(document, "retain");
    // A flipped clip view lays the content out from the top edge.
    id clip = Send<id>(scrollView, "contentView");
    Class flipped = OSX::GetFlippedViewClass(object_getClass(clip));
    const NSRect frame = Send<NSRect>(clip, "frame");
    id flippedClip = Send<id>(Send<id>(flipped, "alloc"), "initWithFrame:", frame);
    Send<void>(scrollView, "setContentView:", flippedClip);
    // The scroll view holds its own reference by now; this drops the one from alloc.
    Send<void>(flippedClip, "release");
    Send<void>(scrollView, "setDocumentView:", document);
    if (document != nullptr)
        Send<void>(document, "release");
    Send<void>(scrollView, "setAutohidesScrollers:", true);
    Send<void>(scrollView, "setVerticalLineScroll:", static_cast<CGFloat>(m_verticalLineScroll));
    Send<void>(scrollView, "setHorizontalLineScroll:", static_cast<CGFloat>(m_horizontalLineScroll));
    return true;
}

void CScrollablePane::SetContent(IWidget* widget, bool owned)
{
    // The holder takes the widget even when there is no native scroll view. A null widget clears
    // the document view.
    m_content.Set(widget, owned);
    id scrollView = ScrollViewOf(*this);
    if (scrollView == nullptr)
        return;
    CAutoreleasePoolScope pool;
    id view = widget != nullptr ? OSX::AsView(widget->GetNativeHandle()) : nullptr;
    Send<void>(scrollView, "setDocumentView:", view);
}

void CScrollablePane::SetVerticalScroller(bool has)
{
    if (id scrollView = ScrollViewOf(*this))
        Send<void>(scrollView, "setHasVerticalScroller:", has);
}

void CScrollablePane::SetHorizontalScroller(bool has)
{
    if (id scrollView = ScrollViewOf(*this))
        Send<void>(scrollView, "setHasHorizontalScroller:", has);
}

bool CScrollablePane::HasVerticalScroller() const
{
    id scrollView = ScrollViewOf(*this);
    return scrollView != nullptr && Send<bool>(scrollView, "hasVerticalScroller");
}

bool CScrollablePane::HasHorizontalScroller() const
{
    id scrollView = ScrollViewOf(*this);
    return scrollView != nullptr && Send<bool>(scrollView, "hasHorizontalScroller");
}

void CScrollablePane::SetVerticalLineScroll(int pixels)
{
    // Stored first, so that a value set before creation reaches the scroll view in CreateInWidget.
    m_verticalLineScroll = pixels;
    if (id scrollView = ScrollViewOf(*this))
        Send<void>(scrollView, "setVerticalLineScroll:", static_cast<CGFloat>(pixels));
}

void CScrollablePane::SetHorizontalLineScroll(int pixels)
{
    m_horizontalLineScroll = pixels;
    if (id scrollView = ScrollViewOf(*this))
        Send<void>(scrollView, "setHorizontalLineScroll:", static_cast<CGFloat>(pixels));
}

// ---------------------------------------------------------------------------

CTabWidget::CTabWidget()
    : m_selectedIndex(-1), m_selectCommand(this, &CTabWidget::OnTabSelected), m_delegate(CreateTabTarget(&m_selectCommand))
{
    SetSize(Core::C2DSize(200, 200));
    SetCanBecomeKeyView(true);
}

CTabWidget::~CTabWidget()
{
    // The tab view does not retain its delegate, and the delegate points at a command inside this
    // object, so the link is cut before either goes away.
    if (id tabView = TabViewOf(*this))
        Send<void>(tabView, "setDelegate:", nullptr);
    if (m_delegate != nullptr)
        Send<void>(m_delegate, "release");
}

bool CTabWidget::CreateInWidget(IWidget& parent)
{
    CAutoreleasePoolScope pool;
    if (!CreateNativeView(parent.GetNativeHandle(), objc_getClass("NSTabView"), "CTabWidget"))
        return false;
    id tabView = TabViewOf(*this);
    if (tabView == nullptr)
        return true;
    Send<void>(tabView, "setDelegate:", m_delegate);
    // An index chosen before creation is applied if it names an existing tab; the initial -1 is
    // skipped, and with no items no index passes.
    if (m_selectedIndex >= 0 && m_selectedIndex < Send<NSInteger>(tabView, "numberOfTabViewItems"))
        Send<void>(tabView, "selectTabViewItemAtIndex:", static_cast<NSInteger>(m_selectedIndex));
    return true;
}

void CTabWidget::OnTabSelected(int index) { m_selectedIndex = index; }

void CTabWidget::AddTab(IWidget& child, const char* label)
{
    id tabView = TabViewOf(*this);
    if (tabView == nullptr)
        return;
    CAutoreleasePoolScope pool;
    id item = Send<id>(Send<id>(objc_getClass("NSTabViewItem"), "alloc"), "initWithIdentifier:", nullptr);
    NSString* text = OSX::ToNSString(label);
    Send<void>(item, "setLabel:", text);
    Send<void>(text, "release");
    if (child.GetNativeHandle() == nullptr)
    {
        // A child without a native view is made inside this widget first, so that there is a view
        // to move into the tab.
        if (ICreatableWidget* creatable = dynamic_cast<ICreatableWidget*>(&child))
            creatable->CreateInWidget(*this);
    }
    if (id view = OSX::AsView(child.GetNativeHandle()))
    {
        // Leaving the superview can drop the last reference, so one is held until the item has the
        // view.
        Send<id>(view, "retain");
        Send<void>(view, "removeFromSuperview");
        Send<void>(item, "setView:", view);
        Send<void>(view, "release");
    }
    Send<void>(tabView, "addTabViewItem:", item);
    if (Send<NSInteger>(tabView, "numberOfTabViewItems") == 1)
        Send<void>(tabView, "selectTabViewItem:", item);
    child.SetPosition(Core::C2DPoint(0, 0));
    Send<void>(item, "release");
}

void CTabWidget::SelectTab(int index)
{
    // The index is stored even when no such tab exists. With two tabs and the first selected,
    // SelectTab(5) stores 5 and leaves the view alone; the next GetSelectedTab reads 0 from the
    // view and stores that.
    m_selectedIndex = index;
    id tabView = TabViewOf(*this);
    if (tabView != nullptr && index >= 0 && index < Send<NSInteger>(tabView, "numberOfTabViewItems"))
        Send<void>(tabView, "selectTabViewItemAtIndex:", static_cast<NSInteger>(index));
}

int CTabWidget::GetSelectedTab()
{
    id tabView = TabViewOf(*this);
    id item = tabView != nullptr ? Send<id>(tabView, "selectedTabViewItem") : nullptr;
    if (item == nullptr)
        return m_selectedIndex;
    m_selectedIndex = static_cast<int>(Send<NSInteger>(tabView, "indexOfTabViewItem:", item));
    return m_selectedIndex;
}

void CTabWidget::RemoveAllTabs()
{
    id tabView = TabViewOf(*this);
    if (tabView == nullptr)
        return;
    // With the delegate detached, selection changes caused by the removals do not reach
    // OnTabSelected, and m_selectedIndex keeps its value.
    Send<void>(tabView, "setDelegate:", nullptr);
    // Removing index 0 shifts the rest down, so the loop runs once per tab.
    while (Send<NSInteger>(tabView, "numberOfTabViewItems") > 0)
        Send<void>(tabView, "removeTabViewItem:", Send<id>(tabView, "tabViewItemAtIndex:", NSInteger(0)));
    Send<void>(tabView, "setDelegate:", m_delegate);
}

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel
