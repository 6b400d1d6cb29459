#include "gui/macos/WidgetIterator.h"

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/Utilities.h"
#include "gui/macos/WidgetAdapter.h"

namespace Tavrel {
namespace GUI {

namespace {

NSArray* SubviewsOf(IWidget* widget)
{
    NSView* view = widget != nullptr ? OSX::AsView(widget->GetNativeHandle()) : nullptr;
    return view != nullptr ? Platform::Send<NSArray*>(view, "subviews") : nullptr;
}

} // namespace

int CWidgetIterator::GetCount() const
{
    NSArray* subviews = SubviewsOf(m_widget);
    return subviews != nullptr ? static_cast<int>(Platform::Send<NSUInteger>(subviews, "count")) : 0;
}

IWidget* CWidgetIterator::GetChildAt(int index) const
{
    NSArray* subviews = SubviewsOf(m_widget);
    if (subviews == nullptr || index < 0 || index >= static_cast<int>(Platform::Send<NSUInteger>(subviews, "count")))
        return nullptr;
    return OSX::GetOrAdoptWidget(Platform::Send<id>(subviews, "objectAtIndex:", static_cast<NSUInteger>(index)));
}

void CWidgetIterator::Select() { m_current = GetChildAt(m_index); }

void CWidgetIterator::GoFirst()
{
    m_index = 0;
    Select();
}

void CWidgetIterator::GoNext()
{
    ++m_index;
    Select();
}

void CWidgetIterator::GoLast()
{
    if (SubviewsOf(m_widget) != nullptr)
        m_index = GetCount() - 1;
    Select();
}

void CWidgetIterator::GoPrevious()
{
    --m_index;
    Select();
}

} // namespace GUI
} // namespace Tavrel
