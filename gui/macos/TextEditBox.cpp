/*
 * Binds an NSTextField to a captured text value in both directions. The native view is of a
 * run-time subclass whose notification methods find the widget through a pointer kept in the view
 * and pass the event to the widget's handlers, which write the typed text into the text object.
 * Changes of the object come back through the refresh command, Invalidate and Refresh, which
 * replaces the field's text only when it differs. Listeners may delete the widget during a write
 * or a native default, so the notification handlers hold a life guard and test it before they
 * touch a member again.
 */
#include "gui/macos/TextEditBox.h"

#include <cstring>

#include "gui/NativeFacade.h"
#include "gui/macos/Button.h"
#include "gui/macos/ResourcesManager.h"
#include "gui/macos/Utilities.h"
#include "platform/appkit/Controls.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {
namespace Widgets {

namespace {

// The instance variable of the view that holds the widget: BuildViewClass adds it, CreateInWidget
// fills it and the destructor clears it.
const char* const kBindingName = "m_GUISysTextEditBoxBaseMember";

// Answers null for a view whose class lacks the variable, and for one that is not bound yet or
// whose widget is gone; the methods below then do nothing.
CTextEditBoxBase* BoundEditBox(id view)
{
    void* widget = nullptr;
    if (view == nullptr || class_getInstanceVariable(object_getClass(view), kBindingName) == nullptr)
        return nullptr;
    object_getInstanceVariable(view, kBindingName, &widget);
    return static_cast<CTextEditBoxBase*>(widget);
}

void BeginEditingMethod(id self, SEL selector, id notification)
{
    if (CTextEditBoxBase* widget = BoundEditBox(self))
    {
        Private::COSXNativeNotificationEvent event(self, selector, notification);
        widget->OnBeginEditing(event);
    }
}

void ChangeMethod(id self, SEL selector, id notification)
{
    if (CTextEditBoxBase* widget = BoundEditBox(self))
    {
        Private::COSXNativeNotificationEvent event(self, selector, notification);
        widget->OnTextChanged(event);
    }
}

void EndEditingMethod(id self, SEL selector, id notification)
{
    if (CTextEditBoxBase* widget = BoundEditBox(self))
    {
        Private::COSXNativeNotificationEvent event(self, selector, notification);
        widget->OnEndEditing(event);
    }
}

// NO tells AppKit that the key was not handled, so it goes on looking for another taker.
BOOL KeyEquivalentMethod(id self, SEL selector, id event)
{
    CTextEditBoxBase* widget = BoundEditBox(self);
    if (widget == nullptr)
        return NO;
    return widget->OnKeyEquivalent(self, selector, OSX::AsEvent(event)) ? YES : NO;
}

void ApplyColor(NSTextField* field, const char* selector, const Graphics::CColor& color)
{
    if (field == nullptr)
        return;
    // RGBToColor hands over a reference, which is released here once the field holds its own.
    NSColor* native = OSX::RGBToColor(color);
    Send<void>(field, selector, native);
    Send<void>(native, "release");
}

} // namespace

CTextEditBoxBase::CTextEditBoxBase(DataModel::TICaptureValue<char const*>* textObject)
    : m_textObject(textObject), m_refreshCommand(new Core::TCommand<CTextEditBoxBase>(this, &CTextEditBoxBase::RunRefresh)),
      m_textColor(GetSystemColor(0)), m_backgroundColor(GetSystemColor(1)), m_editBackgroundColor(GetSystemColor(1))
{
    if (m_textObject != nullptr)
        m_textObject->GetValueChangedEvent().Connect(m_refreshCommand);
    if (ICursor* cursor = GUI::CreateSystemCursor(12))
    {
        SetCursor(cursor);
        delete cursor;
    }
    SetSize(Core::C2DSize(75, 23));
    SetCanBecomeKeyView(true);
}

CTextEditBoxBase::~CTextEditBoxBase()
{
    // Notifications of a view that outlives the widget find nobody.
    if (id view = static_cast<id>(GetNativeHandle()))
    {
        if (class_getInstanceVariable(object_getClass(view), kBindingName) != nullptr)
            object_setInstanceVariable(view, kBindingName, nullptr);
    }
    // The command must leave the event before it is deleted, or the next change of the object
    // would run a dead command.
    if (m_textObject != nullptr)
        m_textObject->GetValueChangedEvent().DisconnectAll(m_refreshCommand);
    delete m_refreshCommand;
    delete m_font;
}

Class CTextEditBoxBase::BuildViewClass(Class superclass, const char* fullName)
{
    Class cls = CWidget::BuildViewClass(superclass, fullName);
    if (cls == nullptr)
        return nullptr;
    AddMethod(cls, "textDidBeginEditing:", &BeginEditingMethod);
    AddMethod(cls, "textDidChange:", &ChangeMethod);
    AddMethod(cls, "textDidEndEditing:", &EndEditingMethod);
    AddMethod(cls, "performKeyEquivalent:", &KeyEquivalentMethod);
    // The runtime accepts a new instance variable only while the class is not registered, so this
    // cannot be moved to a later moment.
    class_addIvar(cls, kBindingName, sizeof(void*), 2, "^v");
    return cls;
}

bool CTextEditBoxBase::CreateInWidget(IWidget& parent)
{
    const bool created = CreateNativeView(parent.GetNativeHandle(), NSTextField::GetNativeClass(), "CTextEditBoxBase");
    NSTextField* field = OSX::AsTextField(GetNativeHandle());
    // When the creation failed, or the view is not a text field, the settings are skipped and the
    // result of the creation is answered as it is.
    if (!created || field == nullptr)
        return created;
    // Stored as exactly the type that BoundEditBox casts back to, because a void pointer carries
    // no adjustment between base classes.
    object_setInstanceVariable(field, kBindingName, static_cast<CTextEditBoxBase*>(this));
    if (m_bordered)
        Send<void>(field, "setBezeled:", YES);
    if (m_font != nullptr)
        Send<void>(field, "setFont:", AsObject(m_font->GetNativeFont()));
    ApplyColor(field, "setTextColor:", m_textColor);
    ApplyColor(field, "setBackgroundColor:", m_backgroundColor);
    Send<void>(field, "setBordered:", m_bordered);
    // Text longer than the field scrolls sideways while it is edited.
    Send<void>(Send<id>(field, "cell"), "setScrollable:", YES);
    NSString* text = OSX::ToNSString(m_textObject != nullptr ? m_textObject->GetValue() : "");
    Send<void>(field, "setStringValue:", text);
    Send<void>(text, "release");
    // The text just set came from the object, so ending an edit without typing must find nothing
    // to write back.
    m_changed = false;
    return created;
}

void CTextEditBoxBase::SelectAll()
{
    if (NSTextField* field = OSX::AsTextField(GetNativeHandle()))
        Send<void>(field, "selectText:", static_cast<id>(field));
}

void CTextEditBoxBase::SetBordered(bool bordered)
{
    m_bordered = bordered;
    if (NSTextField* field = OSX::AsTextField(GetNativeHandle()))
        Send<void>(field, "setBordered:", bordered);
}

void CTextEditBoxBase::SetTextColor(const Graphics::CColor& color)
{
    // An equal colour is already on the field, or waits in the member for CreateInWidget, so there
    // is nothing to apply.
    if (color == m_textColor)
        return;
    m_textColor = color;
    ApplyColor(OSX::AsTextField(GetNativeHandle()), "setTextColor:", color);
}

void CTextEditBoxBase::SetBackgroundColor(const Graphics::CColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    ApplyColor(OSX::AsTextField(GetNativeHandle()), "setBackgroundColor:", color);
}

void CTextEditBoxBase::SetEditBackgroundColor(const Graphics::CColor& color) { m_editBackgroundColor = color; }

void CTextEditBoxBase::SetFont(const Graphics::IFont& font)
{
    delete m_font;
    m_font = font.Clone();
    if (NSTextField* field = OSX::AsTextField(GetNativeHandle()))
        Send<void>(field, "setFont:", AsObject(m_font->GetNativeFont()));
}

// The characters belong to the native string, not to the caller. Use them before the surrounding
// autorelease pool is drained, and copy them to keep them longer.
const char* CTextEditBoxBase::GetFieldText() const
{
    NSTextField* field = OSX::AsTextField(GetNativeHandle());
    NSString* text = field != nullptr ? Send<NSString*>(field, "stringValue") : nullptr;
    return text != nullptr ? Send<const char*>(text, "UTF8String") : nullptr;
}

void CTextEditBoxBase::Invalidate()
{
    CWidget::Invalidate();
    Refresh();
}

// Compares the two texts and writes only a difference: with "120" in the field and "100" in the
// object the field is set to "100", while equal texts leave the caret and selection alone. A null
// value against a field with text counts as different and empties the field, which is also what
// happens without a text object.
void CTextEditBoxBase::Refresh()
{
    // Stops a nested call, for instance when reading the object or setting the field announces a
    // change that leads back here.
    if (m_refreshing)
        return;
    m_refreshing = true;
    CAutoreleasePoolScope pool;
    const char* shown = GetFieldText();
    const char* value = m_textObject != nullptr ? m_textObject->GetValue() : nullptr;
    const bool differ = (shown != nullptr && value != nullptr) ? std::strcmp(shown, value) != 0
                                                               : (shown == nullptr) != (value == nullptr);
    NSTextField* field = OSX::AsTextField(GetNativeHandle());
    if (differ && field != nullptr)
    {
        NSString* text = OSX::ToNSString(value);
        Send<void>(field, "setStringValue:", text);
        Send<void>(text, "release");
    }
    m_refreshing = false;
}

void CTextEditBoxBase::OnBeginEditing(INativeEvent& event)
{
    CLifeGuard guard(*this);
    CallNativeDefault(event);
    // Opens the capture that OnEndEditing closes after its write.
    if (!guard.IsDeleted() && m_textObject != nullptr)
        m_textObject->BeginCapture();
}

void CTextEditBoxBase::OnTextChanged(INativeEvent& event)
{
    CLifeGuard guard(*this);
    // Marked even when change on type is off, since OnEndEditing then makes the only write and
    // relies on this flag.
    m_changed = true;
    CallNativeDefault(event);
    if (guard.IsDeleted() || !m_changeOnType || m_textObject == nullptr)
        return;
    CAutoreleasePoolScope pool;
    const char* text = GetFieldText();
    // The object may announce this change at once, which runs Refresh inside the call; it finds
    // equal texts and leaves the caret where the user types. No member is read afterwards, so the
    // guard needs no second test.
    m_textObject->SetValue(text != nullptr ? text : "");
}

void CTextEditBoxBase::OnEndEditing(INativeEvent& event)
{
    CLifeGuard guard(*this);
    if (m_changed)
    {
        // Cleared before the write, so an end of editing entered again from a listener does not
        // write a second time.
        m_changed = false;
        if (m_textObject != nullptr)
        {
            CAutoreleasePoolScope pool;
            const char* text = GetFieldText();
            m_textObject->SetValue(text != nullptr ? text : "");
            // A listener of the change may have deleted the widget, and then m_textObject can no
            // longer be read.
            if (guard.IsDeleted())
                return;
            m_textObject->EndCapture();
        }
        if (guard.IsDeleted())
            return;
    }
    // Runs after the write, so code reached through the native handling already sees the object's
    // new text.
    CallNativeDefault(event);
    // The object may keep another text than the one typed (a number clamped
    // to its range) with no change to announce when it already held it: once
    // the edit is over the field shows what was kept.
    if (!guard.IsDeleted())
        Refresh();
}

bool CTextEditBoxBase::OnKeyEquivalent(id view, SEL selector, NSEvent* event)
{
    // AppKit offers key equivalents to the views of a window in turn, not just to the focused one,
    // hence the focus test. The masked flags must equal Command alone: Command+Shift+V does not
    // match and goes to the superclass.
    if (event != nullptr && HasFocus()
        && (Send<NSUInteger>(event, "modifierFlags") & NSDeviceIndependentModifierFlagsMask) == NSCommandKeyMask)
    {
        NSString* characters = Send<NSString*>(event, "charactersIgnoringModifiers");
        const char* text = characters != nullptr ? Send<const char*>(characters, "UTF8String") : "";
        const struct
        {
            const char* key;
            const char* action;
        } actions[] = {{"x", "cut:"}, {"c", "copy:"}, {"v", "paste:"}, {"a", "selectAll:"}};
        for (const auto& entry : actions)
        {
            // A null target sends the action along the responder chain, where the field's active
            // editor can take it; the result tells whether anyone did.
            if (std::strcmp(text, entry.key) == 0)
                return Send<bool>(NSApplication::GetShared(), "sendAction:to:from:", sel_registerName(entry.action),
                                  static_cast<id>(nullptr), view);
        }
    }
    Class superclass = GetSuperclass();
    if (superclass == nullptr || !class_respondsToSelector(superclass, selector))
        return false;
    // The lookup starts at the superclass, so the call does not enter KeyEquivalentMethod again.
    return SendSuper<bool>(objc_super{view, superclass}, selector, static_cast<id>(event));
}

void CTextEditBoxBase::OnNativeEvent(Private::COSXNativeNSEvent& event)
{
    CLifeGuard guard(*this);
    CWidget::OnNativeEvent(event);
    if (guard.IsDeleted() || event.event == nullptr)
        return;
    // The release is tested rather than the press, so holding Return down, which repeats the
    // press, notifies once.
    if (Send<NSUInteger>(event.event, "type") == NSKeyUp && OSX::GetKeyCode(event.event) == IKeyEvent::kKeyReturn)
        m_returnKeyEvent.Notify();
}

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel
