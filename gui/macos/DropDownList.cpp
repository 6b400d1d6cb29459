#include "gui/macos/DropDownList.h"

#include "gui/macos/Button.h"
#include "gui/macos/Menu.h"
#include "gui/macos/Utilities.h"
#include "platform/appkit/Controls.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {
namespace Widgets {

CDropDownListWidgetBase::CDropDownListWidgetBase()
    : m_selectionCommand(this, &CDropDownListWidgetBase::OnItemChosen),
      m_itemTarget(OSX::CreateMenuItemTarget(&m_selectionCommand, nullptr))
{
    SetSize(Core::C2DSize(80, 25));
    SetCanBecomeKeyView(true);
}

CDropDownListWidgetBase::~CDropDownListWidgetBase()
{
    delete m_font;
    if (m_itemTarget != nullptr)
    {
        OSX::SetMenuItemTargetMenu(m_itemTarget, nullptr);
        Send<void>(m_itemTarget, "release");
    }
}

bool CDropDownListWidgetBase::CreateInWidget(IWidget& parent)
{
    const bool created =
        CreateNativeView(parent.GetNativeHandle(), NSPopUpButton::GetNativeClass(), "CDropDownListWidgetBase");
    NSPopUpButton* popUp = OSX::AsPopUpButton(GetNativeHandle());
    if (!created || popUp == nullptr)
        return created;
    Send<void>(popUp, "setPullsDown:", NO);
    Send<void>(popUp, "setAutoenablesItems:", NO);
    if (m_font != nullptr)
        Send<void>(popUp, "setFont:", AsObject(m_font->GetNativeFont()));
    OSX::SetMenuItemTargetMenu(m_itemTarget, Send<NSMenu*>(popUp, "menu"));
    return created;
}

int CDropDownListWidgetBase::ReserveItems(int count, int) { return count; }

int CDropDownListWidgetBase::AddItem(const char* text)
{
    NSPopUpButton* popUp = OSX::AsPopUpButton(GetNativeHandle());
    if (popUp == nullptr)
        return 0;
    CAutoreleasePoolScope pool;
    NSMenu* menu = Send<NSMenu*>(popUp, "menu");
    const NSInteger before = Send<NSInteger>(popUp, "numberOfItems");
    NSString* title = OSX::ToNSString(text);
    NSString* key = OSX::ToNSString("");
    NSMenuItem* item = Send<NSMenuItem*>(menu, "addItemWithTitle:action:keyEquivalent:", title,
                                         sel_registerName("menuItemSelected:"), key);
    Send<void>(title, "release");
    Send<void>(key, "release");
    if (item != nullptr)
        Send<void>(item, "setTarget:", m_itemTarget);
    if (Send<NSInteger>(popUp, "numberOfItems") <= before)
        return -1;
    return static_cast<int>(before);
}

int CDropDownListWidgetBase::GetItemCount() const
{
    NSPopUpButton* popUp = OSX::AsPopUpButton(GetNativeHandle());
    return popUp != nullptr ? static_cast<int>(Send<NSInteger>(popUp, "numberOfItems")) : 0;
}

void CDropDownListWidgetBase::RemoveAllItems()
{
    if (NSPopUpButton* popUp = OSX::AsPopUpButton(GetNativeHandle()))
        Send<void>(popUp, "removeAllItems");
}

void CDropDownListWidgetBase::SelectItem(int index)
{
    if (NSPopUpButton* popUp = OSX::AsPopUpButton(GetNativeHandle()))
        Send<void>(popUp, "selectItemAtIndex:", NSInteger(index));
}

int CDropDownListWidgetBase::GetSelectedItem() const
{
    NSPopUpButton* popUp = OSX::AsPopUpButton(GetNativeHandle());
    return popUp != nullptr ? static_cast<int>(Send<NSInteger>(popUp, "indexOfSelectedItem")) : 0;
}

void CDropDownListWidgetBase::SetFont(const Graphics::IFont& font)
{
    delete m_font;
    m_font = font.Clone();
    if (NSPopUpButton* popUp = OSX::AsPopUpButton(GetNativeHandle()))
        Send<void>(popUp, "setFont:", AsObject(m_font->GetNativeFont()));
}

void CDropDownListWidgetBase::OnItemChosen(int index)
{
    NSPopUpButton* popUp = OSX::AsPopUpButton(GetNativeHandle());
    if (popUp != nullptr)
    {
        CAutoreleasePoolScope pool;
        Send<void>(popUp, "setObjectValue:", Send<id>(NSNumber::GetNativeClass(), "numberWithInteger:", NSInteger(index)));
        Send<void>(popUp, "synchronizeTitleAndSelectedItem");
    }
    CLifeGuard guard(*this);
    IDropDownListEventsHandler* handler = GetEventsHandler();
    handler->OnSelectionBegin();
    if (guard.IsDeleted())
        return;
    handler->OnItemSelected(index);
    if (guard.IsDeleted())
        return;
    handler->OnSelectionEnd();
}

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel
