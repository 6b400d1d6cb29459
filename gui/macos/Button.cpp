/*
 * Drives native buttons for a push button widget and a check box widget by sending Objective-C
 * messages. CreateInWidget makes the view and then applies the title and flags stored so far;
 * later calls look the button up again through AsButton and do nothing native when it is missing.
 * Both widgets share the helpers for titles and for letting go of the action target, and each
 * HandleClick is where a native click arrives.
 */
#include "gui/macos/Button.h"

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/Utilities.h"
#include "platform/appkit/Controls.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {

namespace OSX {

namespace {

// Works on the native class alone. The callers add a dynamic_cast to the C++ type, and a null from
// either step reaches their caller as null.
id CastView(const void* view, Class cls) { return CastToClass(AsObject(view), cls); }

} // namespace

NSButton* AsButton(const void* view) { return dynamic_cast<NSButton*>(CastView(view, NSButton::GetNativeClass())); }

NSPopUpButton* AsPopUpButton(const void* view)
{
    return dynamic_cast<NSPopUpButton*>(CastView(view, NSPopUpButton::GetNativeClass()));
}

NSTextField* AsTextField(const void* view)
{
    return dynamic_cast<NSTextField*>(CastView(view, NSTextField::GetNativeClass()));
}

} // namespace OSX

namespace {

// Both widgets give this one selector to their button, which sends it to the action target.
const SEL s_onAction = sel_registerName("onAction:");

void SetButtonTitle(NSButton* button, const char* title)
{
    if (button == nullptr)
        return;
    // The string is owned here. The button keeps its own copy of a title, so it is released right
    // after the call.
    NSString* text = OSX::ToNSString(title);
    Send<void>(button, "setTitle:", text);
    Send<void>(text, "release");
}

void ReadButtonTitle(NSButton* button, Core::CCharString& title)
{
    if (button == nullptr)
        return;
    // A button without a title reads as the empty string. Without a button the stored title is
    // left as it was.
    NSString* text = Send<NSString*>(button, "title");
    title = text != nullptr ? Send<const char*>(text, "UTF8String") : "";
}

// A button does not retain its target, so one that outlives its widget would send clicks to a
// freed object. The target is therefore taken off the button before it is released, but only when
// the button still has this one.
void ReleaseTarget(void* view, id& target)
{
    if (NSButton* button = OSX::AsButton(view))
    {
        if (Send<id>(button, "target") == target)
            Send<void>(button, "setTarget:", nullptr);
    }
    if (target != nullptr)
        Send<void>(target, "release");
    target = nullptr;
}

} // namespace

namespace Widgets {

// ---------------------------------------------------------------------------
// CButton

CButton::CButton() : m_clickCommand(this, &CButton::HandleClick), m_actionTarget(OSX::CreateActionTarget(&m_clickCommand))
{
    SetSize(Core::C2DSize(80, 25));
    SetCanBecomeKeyView(true);
}

// The action target was given the address of m_clickCommand. The destructor's body runs before the
// members are destroyed, so the target is released while that command still exists.
CButton::~CButton() { ReleaseTarget(GetNativeHandle(), m_actionTarget); }

bool CButton::CreateInWidget(IWidget& parent)
{
    if (!CreateNativeView(parent.GetNativeHandle(), NSButton::GetNativeClass(), "CButton"))
        return false;
    NSButton* button = OSX::AsButton(GetNativeHandle());
    if (button == nullptr)
        return false;
    Send<void>(button, "setAllowsMixedState:", NO);
    Send<void>(button, "setButtonType:", NSUInteger(0));
    Send<void>(button, "setAction:", s_onAction);
    Send<void>(button, "setTarget:", m_actionTarget);
    Send<void>(button, "setBezelStyle:", NSUInteger(1));
    SetButtonTitle(button, m_title.GetString());
    // SetDefault needs the button's window, which an earlier call could not find. If the parent is
    // in no window yet, this call again leaves just the flag.
    if (m_isDefault)
        SetDefault(true);
    return GetNativeHandle() != nullptr;
}

void CButton::SetTitle(const char* title)
{
    m_title = title;
    SetButtonTitle(OSX::AsButton(GetNativeHandle()), m_title.GetString());
}

const char* CButton::GetTitle() const
{
    // Refreshes the stored title even though the method is const, which is why the member is
    // mutable. The returned pointer belongs to that member, so a later SetTitle or GetTitle can
    // change what it points to.
    ReadButtonTitle(OSX::AsButton(GetNativeHandle()), m_title);
    return m_title.GetString();
}

void CButton::SetDefault(bool isDefault)
{
    m_isDefault = isDefault;
    NSButton* button = OSX::AsButton(GetNativeHandle());
    NSWindow* window = button != nullptr ? Send<NSWindow*>(button, "window") : nullptr;
    // The flag is already stored at this point, so the wish survives until the button is created
    // in a window.
    if (window == nullptr)
        return;
    NSButtonCell* cell = Send<NSButtonCell*>(button, "cell");
    if (isDefault)
        Send<void>(window, "setDefaultButtonCell:", cell);
    else if (Send<NSButtonCell*>(window, "defaultButtonCell") == cell)
        Send<void>(window, "setDefaultButtonCell:", static_cast<NSButtonCell*>(nullptr));
}

void CButton::PerformClick()
{
    if (NSButton* button = OSX::AsButton(GetNativeHandle()))
        Send<void>(button, "performClick:", static_cast<id>(button));
}

void CButton::HandleClick()
{
    // OnClicked may delete the widget. The guard lives on the stack and can still tell, which
    // keeps the event member from being touched after it is gone.
    CLifeGuard guard(*this);
    OnClicked();
    if (!guard.IsDeleted())
        m_clickedEvent.Notify();
}

// ---------------------------------------------------------------------------
// CCheckBoxBase

CCheckBoxBase::CCheckBoxBase()
    : m_clickCommand(this, &CCheckBoxBase::HandleClick), m_actionTarget(OSX::CreateActionTarget(&m_clickCommand))
{
    SetSize(Core::C2DSize(18, 18));
    SetCanBecomeKeyView(true);
}

CCheckBoxBase::~CCheckBoxBase() { ReleaseTarget(GetNativeHandle(), m_actionTarget); }

// Safe to call before the view exists: the style flag is kept and CreateInWidget calls this again.
// The bezel is set for the push-button style alone, so going back to a switch changes only the
// type.
void CCheckBoxBase::ApplyStyle()
{
    NSButton* button = OSX::AsButton(GetNativeHandle());
    if (button == nullptr)
        return;
    if (m_pushButtonStyle)
    {
        Send<void>(button, "setButtonType:", NSUInteger(1));
        Send<void>(button, "setBezelStyle:", NSUInteger(1));
    }
    else
        Send<void>(button, "setButtonType:", NSUInteger(3));
}

bool CCheckBoxBase::CreateInWidget(IWidget& parent)
{
    if (!CreateNativeView(parent.GetNativeHandle(), NSButton::GetNativeClass(), "CCheckBoxBase"))
        return false;
    NSButton* button = OSX::AsButton(GetNativeHandle());
    if (button == nullptr)
        return false;
    // Without a mixed state the button is either on or off, which lets IsChecked compare with 1
    // alone.
    Send<void>(button, "setAllowsMixedState:", NO);
    ApplyStyle();
    Send<void>(button, "setAction:", s_onAction);
    Send<void>(button, "setTarget:", m_actionTarget);
    // A title set before the view existed is shown.
    SetButtonTitle(button, m_title.GetString());
    Invalidate();
    return GetNativeHandle() != nullptr;
}

void CCheckBoxBase::SetPushButtonStyle(bool pushButton)
{
    m_pushButtonStyle = pushButton;
    ApplyStyle();
}

void CCheckBoxBase::SetTitle(const char* title)
{
    m_title = title;
    SetButtonTitle(OSX::AsButton(GetNativeHandle()), m_title.GetString());
}

const char* CCheckBoxBase::GetTitle() const
{
    ReadButtonTitle(OSX::AsButton(GetNativeHandle()), m_title);
    return m_title.GetString();
}

bool CCheckBoxBase::IsChecked() const
{
    // The checked state lives in the native button and has no copy in the widget.
    NSButton* button = OSX::AsButton(GetNativeHandle());
    return button != nullptr && Send<NSInteger>(button, "state") == 1;
}

void CCheckBoxBase::SetChecked(bool checked)
{
    // Without a view the value is dropped, unlike a title, so the box has to be created before it
    // is checked.
    if (NSButton* button = OSX::AsButton(GetNativeHandle()))
        Send<void>(button, "setState:", NSInteger(checked ? 1 : 0));
}

void CCheckBoxBase::PerformClick()
{
    if (NSButton* button = OSX::AsButton(GetNativeHandle()))
        Send<void>(button, "performClick:", static_cast<id>(button));
}

void CCheckBoxBase::HandleClick()
{
    // The handler is asked for at each click and may be null, in which case just the event fires.
    // It may also delete the check box, so the guard is tested before the event member is used.
    CLifeGuard guard(*this);
    if (IButtonEventsHandler* handler = GetButtonEventsHandler())
        handler->OnButtonClicked();
    if (!guard.IsDeleted())
        m_clickedEvent.Notify();
}

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel
