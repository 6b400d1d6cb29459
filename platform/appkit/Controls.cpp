/*
 * Implements text fields, their shared field editor, menus, pop-up buttons and their cells,
 * numbers and the search for a tool tip, and registers the classes with the Objective-C runtime. A
 * text field starts a session on its window's editor, which holds the live text and selection
 * until it ends and commits them to the field. Field and editor point at each other without
 * owning, so whichever is destroyed first has to clear the other's pointer. A pop-up hands its
 * menu to the tracking code, which obtains a choice, sends the item's action and returns the item,
 * from which the pop-up finds its new index. Messages can run handlers that change or drop these
 * objects, so the longer paths retain what they still need.
 */
#include "platform/appkit/Controls.h"
#include "platform/appkit/ScreenMenus.h"

#include <algorithm>
#include <memory>

#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/RunLoop.h"
#include "platform/objc/Diagnostics.h"

using namespace Tavrel::Platform;


namespace {

// Stores an owned pointer. The new value is retained before the old one is released, so assigning
// the object already held cannot destroy it on the way. Destructors pass null to let the field go.
template <class T>
void Assign(T*& field, T* value)
{
    if (value != nullptr)
        value->Retain();
    if (field != nullptr)
        field->Release();
    field = value;
}

// Passes the caller's own reference to the autorelease pool: the object stays usable until the
// pool is drained, and whoever receives it must retain it to keep it longer.
id Autoreleased(id object)
{
    if (object != nullptr)
        Send<id>(object, "autorelease");
    return object;
}

} // namespace

// ---------------------------------------------------------------------------
// NSNumber

NSNumber::NSNumber(Class cls) : CObject(cls) {}

// The static local builds and registers the class on the first call and returns the same one
// afterwards. The other classes here follow this pattern.
Class NSNumber::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

namespace {

id NumberWithInteger(id, SEL, NSInteger value) { return Autoreleased(NSNumber::Create(value)); }
id NumberWithInt(id, SEL, int value) { return Autoreleased(NSNumber::Create(value)); }

} // namespace

// Instance methods go on the class itself. The two factory methods are class methods, so they go
// on its metaclass, which object_getClass(cls) returns.
Class NSNumber::BuildClass()
{
    Class cls = AllocateNativeClass<NSNumber>("NSNumber", GetRootClass());
    AddMethod<&NSNumber::IntValue>(cls, "intValue");
    AddMethod<&NSNumber::IntegerValue>(cls, "integerValue");
    AddMethod(object_getClass(cls), "numberWithInteger:", &NumberWithInteger);
    AddMethod(object_getClass(cls), "numberWithInt:", &NumberWithInt);
    objc_registerClassPair(cls);
    return cls;
}

// The caller owns the result and has to release it; the factory methods above hand that reference
// to the autorelease pool.
NSNumber* NSNumber::Create(long value)
{
    NSNumber* number = new NSNumber;
    number->m_value = value;
    return number;
}

// ---------------------------------------------------------------------------
// NSTextField

NSTextField::NSTextField(Class cls) : NSControl(cls), m_text(NSString::Create("")) {}

// ForgetField is used and not End, because End would retain the field and send it messages in the
// middle of its destruction.
NSTextField::~NSTextField()
{
    // A field that goes is not told anything more.
    if (m_editor != nullptr)
        m_editor->ForgetField(this);
    // m_text is created in the constructor and only changed in place, so it needs no null check,
    // while the colours and the font may never have been set.
    m_text->Release();
    Assign(m_textColor, static_cast<NSColor*>(nullptr));
    Assign(m_backgroundColor, static_cast<NSColor*>(nullptr));
    Assign(m_font, static_cast<id>(nullptr));
}

Class NSTextField::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

// Asking for NSControl's class first makes sure that the superclass exists before this one is
// allocated.
Class NSTextField::BuildClass()
{
    Class cls = AllocateNativeClass<NSTextField>("NSTextField", NSControl::GetNativeClass());
    AddMethod<&NSTextField::StringValue>(cls, "stringValue");
    AddMethod<&NSTextField::SetStringValue>(cls, "setStringValue:");
    AddMethod<&NSTextField::AcceptsFirstResponder>(cls, "acceptsFirstResponder");
    AddMethod<&NSTextField::BecomeFirstResponder>(cls, "becomeFirstResponder");
    AddMethod<&NSTextField::IsEditable>(cls, "isEditable");
    AddMethod<&NSTextField::SetEditable>(cls, "setEditable:");
    AddMethod<&NSTextField::IsBorderedMethod>(cls, "isBordered");
    AddMethod<&NSTextField::SetBordered>(cls, "setBordered:");
    AddMethod<&NSTextField::IsBezeled>(cls, "isBezeled");
    AddMethod<&NSTextField::SetBezeled>(cls, "setBezeled:");
    AddMethod<&NSTextField::TextColor>(cls, "textColor");
    AddMethod<&NSTextField::SetTextColor>(cls, "setTextColor:");
    AddMethod<&NSTextField::BackgroundColor>(cls, "backgroundColor");
    AddMethod<&NSTextField::SetBackgroundColor>(cls, "setBackgroundColor:");
    AddMethod<&NSTextField::Font>(cls, "font");
    AddMethod<&NSTextField::SetFont>(cls, "setFont:");
    AddMethod<&NSTextField::Cell>(cls, "cell");
    AddMethod<&NSTextField::SetScrollable>(cls, "setScrollable:");
    AddMethod<&NSTextField::SelectText>(cls, "selectText:");
    AddMethod<&NSTextField::CurrentEditor>(cls, "currentEditor");
    AddMethod<&NSTextField::TextDidBeginEditing>(cls, "textDidBeginEditing:");
    AddMethod<&NSTextField::TextDidChange>(cls, "textDidChange:");
    AddMethod<&NSTextField::TextDidEndEditing>(cls, "textDidEndEditing:");
    AddMethod<&NSTextField::DrawRect>(cls, "drawRect:");
    AddMethod<&NSTextField::MouseDown>(cls, "mouseDown:");
    objc_registerClassPair(cls);
    return cls;
}

// During a session m_text is out of date, since typing changes only the editor's units; the live
// text has to come from there.
std::string NSTextField::GetText() const
{
    if (m_editor != nullptr)
    {
        NSString* text = NSString::CreateWithUnits(m_editor->GetUnits());
        const std::string utf8 = text->GetUTF8();
        text->Release();
        return utf8;
    }
    return m_text->GetUTF8();
}

// During a session the result is a new autoreleased string. Otherwise it is the field's own
// string, whose contents a later SetStringValue changes in place.
NSString* NSTextField::StringValue()
{
    if (m_editor != nullptr)
        return static_cast<NSString*>(Autoreleased(NSString::CreateWithUnits(m_editor->GetUnits())));
    return m_text;
}

// Null counts as empty text. An open session takes the new text too, with the caret at its end, so
// that End does not commit the old units over it. ReplaceAll sends no editing messages to the
// field.
void NSTextField::SetStringValue(NSString* text)
{
    m_text->Assign(text != nullptr ? text->GetUTF8() : "");
    if (m_editor != nullptr)
        m_editor->ReplaceAll(m_text->GetUnits());
    Send<void>(this, "setNeedsDisplay:", YES);
}

// Stores the text without redrawing or telling anyone; End asks for the redraw itself.
void NSTextField::CommitText(const std::u16string& units) { m_text->AssignUnits(units); }

// This only answers whether the field may take the keys. The session is opened by StartEditing.
bool NSTextField::BecomeFirstResponder() { return m_editable; }

// Opens a session only for an editable field in a window that has none open; in other cases it
// does nothing.
void NSTextField::StartEditing()
{
    NSWindow* window = GetWindow();
    if (window == nullptr || m_editor != nullptr || !m_editable)
        return;
    NSTextView* editor = NSTextView::ForWindow(window);
    if (editor == nullptr)
        return;
    // The window has one editor for its fields. Another field's session must end first, so that
    // its text is committed before Begin overwrites the editor's units.
    if (NSTextField* other = editor->GetField())
    {
        if (other != this)
            editor->End();
    }
    // The editor gets its field before it is handed the keys, since KeyDown ignores events while
    // there is no field.
    editor->Begin(this, m_text->GetUnits());
    m_freshSession = true;
    window->HandFirstResponderTo(editor);
}

// In a session this selects the editor's whole text. Otherwise it asks the window to make the
// field first responder, and without a window nothing happens.
void NSTextField::SelectText(id)
{
    if (m_editor != nullptr)
    {
        Send<void>(m_editor, "selectAll:", static_cast<id>(this));
        return;
    }
    if (NSWindow* window = GetWindow())
        Send<bool>(window, "makeFirstResponder:", static_cast<NSResponder*>(this));
}

// End sends this while the editor is still attached, so the final text can be read from it. End
// then calls CommitText as well, which stores the text even if an override does not pass the
// message on.
void NSTextField::TextDidEndEditing(id)
{
    if (m_editor != nullptr)
        m_text->AssignUnits(m_editor->GetUnits());
}

void NSTextField::SetTextColor(NSColor* color) { Assign(m_textColor, color); }

void NSTextField::SetBackgroundColor(NSColor* color) { Assign(m_backgroundColor, color); }

void NSTextField::SetFont(id font) { Assign(m_font, font); }

// ---------------------------------------------------------------------------
// NSTextView: the field editor

NSTextView::NSTextView(Class cls) : NSView(cls) {}

NSTextView::~NSTextView()
{
    // The window goes with its editor while a field is still being edited:
    // the field must not reach the editor any more.
    if (m_field != nullptr && m_field->GetEditor() == this)
        m_field->SetEditor(nullptr);
    if (m_string != nullptr)
        m_string->Release();
}

Class NSTextView::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSTextView::BuildClass()
{
    Class cls = AllocateNativeClass<NSTextView>("NSTextView", NSView::GetNativeClass());
    AddMethod<&NSTextView::AcceptsFirstResponder>(cls, "acceptsFirstResponder");
    AddMethod<&NSTextView::ResignFirstResponder>(cls, "resignFirstResponder");
    AddMethod<&NSTextView::KeyDown>(cls, "keyDown:");
    AddMethod<&NSTextView::KeyUp>(cls, "keyUp:");
    AddMethod<&NSTextView::Cut>(cls, "cut:");
    AddMethod<&NSTextView::Copy>(cls, "copy:");
    AddMethod<&NSTextView::Paste>(cls, "paste:");
    AddMethod<&NSTextView::SelectAll>(cls, "selectAll:");
    AddMethod<&NSTextView::String>(cls, "string");
    objc_registerClassPair(cls);
    return cls;
}

// Returns the window's editor, creating it on first use. The dynamic_cast also gives null for an
// editor of another class, which is then replaced. The creating reference is released once the
// window has the editor, so callers do not own the result.
NSTextView* NSTextView::ForWindow(NSWindow* window)
{
    if (window == nullptr)
        return nullptr;
    if (NSTextView* editor = dynamic_cast<NSTextView*>(window->GetFieldEditor()))
        return editor;
    NSTextView* editor = new NSTextView;
    window->SetFieldEditor(editor);
    editor->Release();
    return editor;
}

// Starts with the whole text selected, so the first typed character replaces it. m_began stays
// false until a change is made: opening a session alone does not send textDidBeginEditing. The
// field becomes the next responder, so keys the editor passes on travel up the field's chain. The
// field is not retained.
void NSTextView::Begin(NSTextField* field, const std::u16string& units)
{
    m_field = field;
    m_units = units;
    m_selection = NSRange{0, units.size()};
    m_began = false;
    field->SetEditor(this);
    SetNextResponder(field);
    ShowChange();
}

// The field draws the editor's text and selection, so it is the field that needs the redraw.
void NSTextView::ShowChange()
{
    if (m_field != nullptr)
        Send<void>(m_field, "setNeedsDisplay:", YES);
}

// The field's destructor calls this. Nothing is committed or sent to the field, and a field that
// is not the current one is ignored.
void NSTextView::ForgetField(NSTextField* field)
{
    if (m_field != field)
        return;
    // Cleared before the window gets the keys back: if that hand-over makes the editor resign,
    // ResignFirstResponder finds no field and does not call End on the dying one.
    m_field = nullptr;
    m_began = false;
    SetNextResponder(nullptr);
    if (NSWindow* window = field->GetWindow())
    {
        if (window->GetFirstResponder() == this)
            window->HandFirstResponderTo(window);
    }
}

// Replaces the text without telling the field of a change. The caret goes to the end: \"abc\"
// gives the selection {3, 0}.
void NSTextView::ReplaceAll(const std::u16string& units)
{
    m_units = units;
    m_selection = NSRange{units.size(), 0};
    ShowChange();
}

// One string serves as both the message and the notification's name, and the notification's object
// is the editor. Without a field nothing is sent.
void NSTextView::Tell(const char* selector)
{
    if (m_field == nullptr)
        return;
    NSString* name = NSString::Create(selector);
    NSNotification* notification = NSNotification::Create(name, this);
    name->Release();
    Send<void>(m_field, selector, static_cast<id>(notification));
    notification->Release();
}

// Closes the session; with no field it does nothing, so a second call is harmless.
void NSTextView::End()
{
    NSTextField* field = m_field;
    if (field == nullptr)
        return;
    // Handlers run by the messages below may drop the last other reference to the editor or the
    // field. Both are held until the last line that uses them.
    Retain();
    field->Retain();
    // This must come before SetEditor(nullptr): handlers that read the field's text, and
    // TextDidEndEditing itself, still need the editor.
    Tell("textDidEndEditing:");
    field->CommitText(m_units);
    field->SetEditor(nullptr);
    Send<void>(field, "setNeedsDisplay:", YES);
    m_field = nullptr;
    m_began = false;
    SetNextResponder(nullptr);
    field->Release();
    Release();
}

// The editor never refuses to give up the keys. The field is retained here because End drops its
// own reference before the field is sent resignFirstResponder.
bool NSTextView::ResignFirstResponder()
{
    NSTextField* field = m_field;
    if (field == nullptr)
        return true;
    field->Retain();
    End();
    // The field loses the keys with its editor.
    Send<bool>(field, "resignFirstResponder");
    field->Release();
    return true;
}

void NSTextView::Changed()
{
    if (m_field == nullptr)
        return;
    Retain();
    // The flag is set before the message goes out, so a change made by the handler itself does not
    // announce the beginning a second time.
    if (!m_began)
    {
        m_began = true;
        Tell("textDidBeginEditing:");
    }
    // The handler of textDidBeginEditing may have ended the session, so the field is checked
    // again.
    if (m_field != nullptr)
        Tell("textDidChange:");
    Release();
}

// Replaces the selection and leaves the caret behind the new text. In \"hello\" with {1, 3}
// selected, inserting \"a\" gives \"hao\" and {2, 0}. Empty units delete the selection. The range
// is cut to the text first, because replace throws when the start lies beyond the end.
void NSTextView::Insert(const std::u16string& units)
{
    const NSUInteger start = std::min<NSUInteger>(m_selection.location, m_units.size());
    const NSUInteger length = std::min<NSUInteger>(m_selection.length, m_units.size() - start);
    m_units.replace(start, length, units);
    m_selection = NSRange{start + units.size(), 0};
    ShowChange();
    Changed();
}

// Sorts a key press in a fixed order: editing commands, keys for the responder chain, keys that
// end the session, deletion, caret movement, then text to insert. Later steps rely on the earlier
// ones having returned.
void NSTextView::KeyDown(NSEvent* event)
{
    if (event == nullptr || m_field == nullptr)
        return;
    const std::u16string units = event->characters != nullptr ? event->characters->GetUnits() : std::u16string();
    // The editing commands' keys that nobody took as key equivalents are
    // the editor's own, as the platform's edit menu makes them.
    const NSUInteger modifiers = event->modifierFlags & NSDeviceIndependentModifierFlagsMask;
    // Command must be the only modifier of the mask. The command goes out as a message to the
    // editor, so an override of copy: or paste: is honoured.
    if (modifiers == NSCommandKeyMask && units.size() == 1)
    {
        const char* const selectors[] = {"selectAll:", "copy:", "cut:", "paste:"};
        const char16_t keys[] = {u'a', u'c', u'x', u'v'};
        for (std::size_t i = 0; i < 4; ++i)
        {
            if (units[0] == keys[i])
            {
                Send<void>(this, selectors[i], static_cast<id>(this));
                return;
            }
        }
    }
    // Escape is not the editor's either: it cancels in the window (a panel
    // that closes on Escape closes also while a field is being edited).
    if (units.empty() || units[0] == 0x1B || (event->modifierFlags & (NSCommandKeyMask | NSControlKeyMask)) != 0)
    {
        // Not the editor's: up the chain.
        if (NextResponder() != nullptr)
            Send<void>(NextResponder(), "keyDown:", static_cast<id>(event));
        return;
    }
    // The first unit alone decides what kind of key it is, but Insert at the end receives all the
    // units, so a character made of two units goes in whole.
    const char16_t unit = units[0];
    if (unit == u'\r' || unit == 0x03 || unit == u'\t' || unit == 0x19)
    {
        // The session ends; a new one starts on the same field.
        NSTextField* field = m_field;
        // Handlers run by End may drop the field, and Begin still needs it. Begin selects the
        // whole text again, so typing after Return replaces what was just committed.
        field->Retain();
        const std::u16string text = m_units;
        End();
        Begin(field, text);
        field->Release();
        return;
    }
    // Handled before the function-key range below, which also contains 0xF728 and would otherwise
    // swallow it.
    if (unit == 0x7F || unit == 0xF728)
    {
        // With no selection, the unit to delete is selected first. In \"abc\" with the caret at 2,
        // 0x7F selects {1, 1} and leaves \"ac\", while 0xF728 selects {2, 1} and leaves \"ab\". At
        // the text's edge nothing is deleted and no change is announced.
        if (m_selection.length == 0)
        {
            if (unit == 0x7F && m_selection.location > 0 && m_selection.location <= m_units.size())
                m_selection = NSRange{m_selection.location - 1, 1};
            else if (unit == 0xF728 && m_selection.location < m_units.size())
                m_selection.length = 1;
            else
                return;
        }
        Insert(std::u16string());
        return;
    }
    // With {2, 3} selected in eight units, Left gives 2 and Right gives 5. From a bare caret at 2
    // they give 1 and 3, and they stop at 0 and at the text's end. Keys of this range not named
    // below change nothing, but are kept out of the text.
    if (unit >= 0xF700 && unit <= 0xF8FF)
    {
        // Arrows and the other function keys move the caret only: a
        // selection collapses to its near end first.
        if (unit == NSLeftArrowFunctionKey)
            m_selection = NSRange{m_selection.length > 0    ? m_selection.location
                                  : m_selection.location > 0 ? m_selection.location - 1
                                                             : 0,
                                  0};
        else if (unit == NSRightArrowFunctionKey)
            m_selection = NSRange{std::min<NSUInteger>(m_selection.location + m_selection.length
                                                           + (m_selection.length > 0 ? 0 : 1),
                                                       m_units.size()),
                                  0};
        else if (unit == NSHomeFunctionKey || unit == NSUpArrowFunctionKey)
            m_selection = NSRange{0, 0};
        else if (unit == NSEndFunctionKey || unit == NSDownArrowFunctionKey)
            m_selection = NSRange{m_units.size(), 0};
        ShowChange();
        return;
    }
    // The control characters that have a meaning were dealt with above; the others are dropped and
    // not inserted.
    if (unit < 0x20)
        return;
    Insert(units);
}

// The editor has no use for key releases. During a session the next responder is the field.
void NSTextView::KeyUp(NSEvent* event)
{
    if (NextResponder() != nullptr)
        Send<void>(NextResponder(), "keyUp:", static_cast<id>(event));
}

// An empty selection leaves the pasteboard as it was, so what was copied before can still be
// pasted.
void NSTextView::Copy(id)
{
    const NSUInteger start = std::min<NSUInteger>(m_selection.location, m_units.size());
    const NSUInteger length = std::min<NSUInteger>(m_selection.length, m_units.size() - start);
    if (length == 0)
        return;
    NSPasteboard* board = Send<NSPasteboard*>(NSPasteboard::GetNativeClass(), "generalPasteboard");
    NSArray* types = NSArray::Create({NSStringPboardType});
    // The types are declared before the string is set, as the pasteboard requires; declaring also
    // discards its earlier contents.
    Send<NSInteger>(board, "declareTypes:owner:", types, nullptr);
    types->Release();
    NSString* text = NSString::CreateWithUnits(m_units.substr(start, length));
    Send<bool>(board, "setString:forType:", text, NSStringPboardType);
    text->Release();
}

// Copy reads the selection that Insert then removes, so the order is fixed. Without a selection it
// stops early, since Insert would announce a change even though the text stays the same.
void NSTextView::Cut(id sender)
{
    if (m_selection.length == 0)
        return;
    Copy(sender);
    Insert(std::u16string());
}

// Without a string on the pasteboard the text and selection stay untouched.
void NSTextView::Paste(id)
{
    NSPasteboard* board = Send<NSPasteboard*>(NSPasteboard::GetNativeClass(), "generalPasteboard");
    NSString* text = Send<NSString*>(board, "stringForType:", NSStringPboardType);
    if (text == nullptr)
        return;
    Insert(text->GetUnits());
}

void NSTextView::SelectAll(id)
{
    m_selection = NSRange{0, m_units.size()};
    ShowChange();
}

// The same string object is refilled on each call and stays the editor's: a caller that needs the
// text of this moment has to copy it.
NSString* NSTextView::String()
{
    if (m_string == nullptr)
        m_string = NSString::Create("");
    m_string->AssignUnits(m_units);
    return m_string;
}

// The start is cut first, then the length to what remains: with 5 units, {4, 9} becomes {4, 1} and
// {8, 2} becomes {5, 0}.
void NSTextView::SetSelectedRange(NSRange range)
{
    const NSUInteger start = std::min<NSUInteger>(range.location, m_units.size());
    m_selection = NSRange{start, std::min<NSUInteger>(range.length, m_units.size() - start)};
    ShowChange();
}

// ---------------------------------------------------------------------------
// NSMenuItem

NSMenuItem::NSMenuItem(Class cls)
    : CObject(cls), m_title(NSString::Create("")), m_keyEquivalent(NSString::Create(""))
{
}

NSMenuItem::~NSMenuItem()
{
    // Going through the setter also clears the submenu's link to its supermenu, which matters when
    // someone else keeps the submenu alive.
    SetSubmenuDirect(nullptr);
    m_title->Release();
    m_keyEquivalent->Release();
}

namespace {

id SeparatorItem(id, SEL)
{
    NSMenuItem* item = new NSMenuItem;
    item->MarkSeparator();
    return Autoreleased(item);
}

} // namespace

Class NSMenuItem::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSMenuItem::BuildClass()
{
    Class cls = AllocateNativeClass<NSMenuItem>("NSMenuItem", GetRootClass());
    AddMethod<&NSMenuItem::InitWithTitleActionKeyEquivalent>(cls, "initWithTitle:action:keyEquivalent:");
    AddMethod<&NSMenuItem::Title>(cls, "title");
    AddMethod<&NSMenuItem::SetTitle>(cls, "setTitle:");
    AddMethod<&NSMenuItem::Action>(cls, "action");
    AddMethod<&NSMenuItem::SetAction>(cls, "setAction:");
    AddMethod<&NSMenuItem::Target>(cls, "target");
    AddMethod<&NSMenuItem::SetTarget>(cls, "setTarget:");
    AddMethod<&NSMenuItem::IsEnabled>(cls, "isEnabled");
    AddMethod<&NSMenuItem::SetEnabled>(cls, "setEnabled:");
    AddMethod<&NSMenuItem::State>(cls, "state");
    AddMethod<&NSMenuItem::SetState>(cls, "setState:");
    AddMethod<&NSMenuItem::Submenu>(cls, "submenu");
    AddMethod<&NSMenuItem::SetSubmenu>(cls, "setSubmenu:");
    AddMethod<&NSMenuItem::HasSubmenu>(cls, "hasSubmenu");
    AddMethod<&NSMenuItem::IsSeparatorItem>(cls, "isSeparatorItem");
    AddMethod<&NSMenuItem::Menu>(cls, "menu");
    AddMethod<&NSMenuItem::KeyEquivalent>(cls, "keyEquivalent");
    AddMethod(object_getClass(cls), "separatorItem", &SeparatorItem);
    objc_registerClassPair(cls);
    return cls;
}

// Null strings count as empty. A null action is allowed: Track then returns the chosen item
// without sending anything.
NSMenuItem* NSMenuItem::InitWithTitleActionKeyEquivalent(NSString* title, SEL action, NSString* keyEquivalent)
{
    m_title->Assign(title != nullptr ? title->GetUTF8() : "");
    m_keyEquivalent->Assign(keyEquivalent != nullptr ? keyEquivalent->GetUTF8() : "");
    m_action = action;
    return this;
}

void NSMenuItem::SetTitle(NSString* title) { m_title->Assign(title != nullptr ? title->GetUTF8() : ""); }

// The item owns its submenu, while the submenu's link upwards is a plain pointer. If the item is
// in no menu yet, that link is null until InsertItemAtIndex sets it. The early return keeps the
// same submenu from having its link cleared by the steps for the old one.
void NSMenuItem::SetSubmenuDirect(NSMenu* submenu)
{
    if (submenu == m_submenu)
        return;
    if (submenu != nullptr)
    {
        submenu->Retain();
        submenu->SetSupermenu(m_menu);
    }
    if (m_submenu != nullptr)
    {
        m_submenu->SetSupermenu(nullptr);
        m_submenu->Release();
    }
    m_submenu = submenu;
}

// ---------------------------------------------------------------------------
// NSMenu

namespace {

// The tracker is not owned: whoever sets it must keep it alive until it is replaced or cleared.
NSMenu::ITracker* s_tracker = nullptr;
// A count and not a flag, since a menu can be tracked while another is up; IsTracking stays true
// until the outermost one is done.
int s_trackingDepth = 0;

} // namespace

NSMenu::NSMenu(Class cls) : CObject(cls), m_title(NSString::Create("")) {}

NSMenu::~NSMenu()
{
    // The list is emptied before the items are released, so code run by a release does not find
    // half-released entries in it. Items kept alive elsewhere lose their pointer to this menu.
    std::vector<NSMenuItem*> items;
    items.swap(m_items);
    for (NSMenuItem* item : items)
    {
        item->SetMenu(nullptr);
        item->Release();
    }
    if (m_itemArray != nullptr)
        m_itemArray->Release();
    m_title->Release();
}

Class NSMenu::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSMenu::BuildClass()
{
    Class cls = AllocateNativeClass<NSMenu>("NSMenu", GetRootClass());
    AddMethod<&NSMenu::InitWithTitle>(cls, "initWithTitle:");
    AddMethod<&NSMenu::Title>(cls, "title");
    AddMethod<&NSMenu::SetTitle>(cls, "setTitle:");
    AddMethod<&NSMenu::AddItem>(cls, "addItem:");
    AddMethod<&NSMenu::AddItemWithTitleActionKeyEquivalent>(cls, "addItemWithTitle:action:keyEquivalent:");
    AddMethod<&NSMenu::InsertItemAtIndex>(cls, "insertItem:atIndex:");
    AddMethod<&NSMenu::RemoveItemAtIndex>(cls, "removeItemAtIndex:");
    AddMethod<&NSMenu::RemoveAllItems>(cls, "removeAllItems");
    AddMethod<&NSMenu::NumberOfItems>(cls, "numberOfItems");
    AddMethod<&NSMenu::ItemAtIndex>(cls, "itemAtIndex:");
    AddMethod<&NSMenu::IndexOfItem>(cls, "indexOfItem:");
    AddMethod<&NSMenu::SetSubmenuForItem>(cls, "setSubmenu:forItem:");
    AddMethod<&NSMenu::AutoenablesItems>(cls, "autoenablesItems");
    AddMethod<&NSMenu::SetAutoenablesItems>(cls, "setAutoenablesItems:");
    AddMethod<&NSMenu::ItemArray>(cls, "itemArray");
    AddMethod<&NSMenu::Supermenu>(cls, "supermenu");
    objc_registerClassPair(cls);
    return cls;
}

NSMenu* NSMenu::InitWithTitle(NSString* title)
{
    SetTitle(title);
    return this;
}

void NSMenu::SetTitle(NSString* title) { m_title->Assign(title != nullptr ? title->GetUTF8() : ""); }

void NSMenu::AddItemDirect(NSMenuItem* item) { InsertItemAtIndex(item, static_cast<NSInteger>(m_items.size())); }

// All checks come before the first change, so a refused item leaves the menu as it was. An index
// equal to the count appends: with 3 items, 3 is accepted and 4 is reported.
void NSMenu::InsertItemAtIndex(NSMenuItem* item, NSInteger index)
{
    if (item == nullptr)
        return;
    if (item->GetMenu() != nullptr)
    {
        ReportMessage(EMessageLevel::kError, "The menu item \"%s\" is already in a menu.", item->GetTitle());
        return;
    }
    if (index < 0 || index > static_cast<NSInteger>(m_items.size()))
    {
        ReportMessage(EMessageLevel::kError, "insertItem:atIndex: %ld is beyond the menu's %lu items.",
                      static_cast<long>(index), static_cast<unsigned long>(m_items.size()));
        return;
    }
    // The menu owns its items; the item's pointer back is plain. A submenu attached before the
    // item had a menu gets its supermenu here.
    item->Retain();
    item->SetMenu(this);
    if (NSMenu* submenu = item->GetSubmenu())
        submenu->SetSupermenu(this);
    m_items.insert(m_items.begin() + index, item);
}

NSMenuItem* NSMenu::AddItemWithTitleActionKeyEquivalent(NSString* title, SEL action, NSString* keyEquivalent)
{
    NSMenuItem* item = Send<NSMenuItem*>(Send<id>(NSMenuItem::GetNativeClass(), "alloc"),
                                         "initWithTitle:action:keyEquivalent:", title, action, keyEquivalent);
    if (item == nullptr)
        return nullptr;
    AddItemDirect(item);
    // Gives up the reference from alloc. The menu's own reference keeps the item alive, so the
    // caller receives it without owning it.
    item->Release();
    return item;
}

// Here the index must be below the count, unlike for insertion. The release comes last because it
// may destroy the item, whose links have to be cleared before that.
void NSMenu::RemoveItemAtIndex(NSInteger index)
{
    if (index < 0 || index >= static_cast<NSInteger>(m_items.size()))
    {
        ReportMessage(EMessageLevel::kError, "removeItemAtIndex: %ld is beyond the menu's %lu items.",
                      static_cast<long>(index), static_cast<unsigned long>(m_items.size()));
        return;
    }
    NSMenuItem* item = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    item->SetMenu(nullptr);
    if (NSMenu* submenu = item->GetSubmenu())
        submenu->SetSupermenu(nullptr);
    item->Release();
}

void NSMenu::RemoveAllItems()
{
    // Removing from the end moves no other items, and going through RemoveItemAtIndex clears each
    // item's links.
    while (!m_items.empty())
        RemoveItemAtIndex(static_cast<NSInteger>(m_items.size()) - 1);
}

// An index out of range gives null without a report, so callers can probe with it.
NSMenuItem* NSMenu::ItemAtIndex(NSInteger index) const
{
    if (index < 0 || index >= static_cast<NSInteger>(m_items.size()))
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

NSInteger NSMenu::IndexOfItem(NSMenuItem* item) const
{
    auto found = std::find(m_items.begin(), m_items.end(), item);
    return found == m_items.end() ? -1 : static_cast<NSInteger>(found - m_items.begin());
}

// The supermenu is set again after SetSubmenuDirect because that takes it from the item's own
// menu, which is null while the item is in none.
void NSMenu::SetSubmenuForItem(NSMenu* submenu, NSMenuItem* item)
{
    if (item == nullptr)
        return;
    item->SetSubmenuDirect(submenu);
    if (submenu != nullptr)
        submenu->SetSupermenu(this);
}

// One array is kept and refilled on each call, so a result held by a caller changes with the next
// call.
NSArray* NSMenu::ItemArray()
{
    if (m_itemArray == nullptr)
        m_itemArray = NSArray::Create({});
    m_itemArray->Assign(std::vector<id>(m_items.begin(), m_items.end()));
    return m_itemArray;
}

void NSMenu::SetTracker(ITracker* tracker) { s_tracker = tracker; }

bool NSMenu::IsTracking() { return s_trackingDepth > 0; }

NSMenuItem* NSMenu::Track(NSMenu* menu) { return Track(menu, NSEvent::GetMouseLocation(), 0); }

// Shows the menu, waits for a choice and sends the chosen item's action. The menu is retained
// throughout, since the action may drop its owner.
NSMenuItem* NSMenu::Track(NSMenu* menu, NSPoint anchor, CGFloat minimumWidth)
{
    if (menu == nullptr)
        return nullptr;
    menu->Retain();
    ++s_trackingDepth;
    // A tracker that has been set takes precedence over the screen. With neither tracker nor
    // presenter, AskTracker gives null.
    NSMenuItem* chosen = s_tracker == nullptr && NSWindow::GetPresenter() != nullptr
                             ? TrackMenuOnScreen(menu, anchor, minimumWidth)
                             : AskTracker(menu);
    // Lowered before the action is sent, so IsTracking no longer counts this menu while the action
    // runs.
    --s_trackingDepth;
    // Separators, disabled items and items that only open a submenu count as no choice.
    if (chosen != nullptr && (chosen->IsSeparator() || !chosen->IsEnabledItem() || chosen->GetSubmenu() != nullptr))
        chosen = nullptr;
    if (chosen != nullptr)
    {
        // The action may remove the item from its menu, so it is held until the message returns.
        // After that the pointer is handed back unowned; the pop-ups only compare it in
        // IndexOfItem.
        chosen->Retain();
        if (chosen->GetAction() != nullptr)
            Send<bool>(NSApplication::GetShared(), "sendAction:to:from:", chosen->GetAction(), chosen->GetTarget(),
                       static_cast<id>(chosen));
        chosen->Release();
    }
    menu->Release();
    return chosen;
}

NSMenuItem* NSMenu::AskTracker(NSMenu* menu)
{
    // The menu is up: the loop runs in the tracking mode (what is scheduled
    // for tracking runs, nothing else), and the user's choice comes in it.
    struct CState
    {
        bool asked = false;
        NSMenuItem* chosen = nullptr;
    };
    // The state is shared with the scheduled block and not kept on the stack: after the direct
    // route below, the block may still run once this method has returned.
    auto state = std::make_shared<CState>();
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    PerformOnRunLoop(loop, NSEventTrackingRunLoopMode, [state, menu] {
        // Once the choice has been asked for, a late run of the block stops here and does not
        // touch the menu, which may be gone by then.
        if (state->asked)
            return;
        state->asked = true;
        state->chosen = s_tracker != nullptr ? s_tracker->ChooseItem(menu) : nullptr;
    });
    while (!state->asked)
    {
        // Each pass has its own pool, so objects autoreleased while the loop runs do not pile up
        // until tracking ends.
        void* pool = AutoreleasePoolPush();
        const CFRunLoopRunResult result = CFRunLoopRunInMode(NSEventTrackingRunLoopMode, 0, true);
        AutoreleasePoolPop(pool);
        // A handled source may have been some other work of this mode, so the loop runs again. Any
        // other result without a choice means that waiting longer would not help.
        if (!state->asked && result != kCFRunLoopRunHandledSource)
        {
            // The loop cannot run here: the choice is asked for directly.
            state->asked = true;
            state->chosen = s_tracker != nullptr ? s_tracker->ChooseItem(menu) : nullptr;
        }
    }
    return state->chosen;
}

// ---------------------------------------------------------------------------
// NSPopUpButton

NSPopUpButton::NSPopUpButton(Class cls) : NSButton(cls), m_menu(new NSMenu) {}

NSPopUpButton::~NSPopUpButton()
{
    // No null check is needed: the constructor creates a menu and SetMenu refuses null.
    m_menu->Release();
    Assign(m_font, static_cast<id>(nullptr));
}

Class NSPopUpButton::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSPopUpButton::BuildClass()
{
    Class cls = AllocateNativeClass<NSPopUpButton>("NSPopUpButton", NSButton::GetNativeClass());
    AddMethod<&NSPopUpButton::PullsDown>(cls, "pullsDown");
    AddMethod<&NSPopUpButton::SetPullsDown>(cls, "setPullsDown:");
    AddMethod<&NSPopUpButton::AutoenablesItems>(cls, "autoenablesItems");
    AddMethod<&NSPopUpButton::SetAutoenablesItems>(cls, "setAutoenablesItems:");
    AddMethod<&NSPopUpButton::Menu>(cls, "menu");
    AddMethod<&NSPopUpButton::SetMenu>(cls, "setMenu:");
    AddMethod<&NSPopUpButton::AddItemWithTitle>(cls, "addItemWithTitle:");
    AddMethod<&NSPopUpButton::RemoveAllItems>(cls, "removeAllItems");
    AddMethod<&NSPopUpButton::NumberOfItems>(cls, "numberOfItems");
    AddMethod<&NSPopUpButton::ItemAtIndex>(cls, "itemAtIndex:");
    AddMethod<&NSPopUpButton::LastItem>(cls, "lastItem");
    AddMethod<&NSPopUpButton::SelectItemAtIndex>(cls, "selectItemAtIndex:");
    AddMethod<&NSPopUpButton::IndexOfSelectedItem>(cls, "indexOfSelectedItem");
    AddMethod<&NSPopUpButton::SelectedItem>(cls, "selectedItem");
    AddMethod<&NSPopUpButton::TitleOfSelectedItem>(cls, "titleOfSelectedItem");
    AddMethod<&NSPopUpButton::SetObjectValue>(cls, "setObjectValue:");
    AddMethod<&NSPopUpButton::SynchronizeTitleAndSelectedItem>(cls, "synchronizeTitleAndSelectedItem");
    AddMethod<&NSPopUpButton::Font>(cls, "font");
    AddMethod<&NSPopUpButton::SetFont>(cls, "setFont:");
    AddMethod<&NSPopUpButton::MouseDown>(cls, "mouseDown:");
    AddMethod<&NSPopUpButton::MouseUp>(cls, "mouseUp:");
    AddMethod<&NSPopUpButton::DrawRect>(cls, "drawRect:");
    objc_registerClassPair(cls);
    return cls;
}

// No selection, or an index beyond the items, gives an empty title because ItemAtIndex returns
// null for both.
const char* NSPopUpButton::GetShownTitle() const
{
    NSMenuItem* item = ItemAtIndex(m_selected);
    return item != nullptr ? item->GetTitle() : "";
}

bool NSPopUpButton::AutoenablesItems() const { return m_menu->GetAutoenablesItems(); }

void NSPopUpButton::SetAutoenablesItems(bool autoenables) { Send<void>(m_menu, "setAutoenablesItems:", autoenables); }

// Null is ignored, since the other methods use m_menu without a check. The old index means nothing
// in the new menu, so the first item is selected, or -1 if there is none.
void NSPopUpButton::SetMenu(NSMenu* menu)
{
    if (menu == nullptr)
        return;
    Assign(m_menu, menu);
    m_selected = m_menu->GetItems().empty() ? -1 : 0;
}

void NSPopUpButton::AddItemWithTitle(NSString* title)
{
    NSString* none = NSString::Create("");
    Send<NSMenuItem*>(m_menu, "addItemWithTitle:action:keyEquivalent:", title, static_cast<SEL>(nullptr), none);
    none->Release();
    // With nothing selected, item 0 becomes the selection, even when the item just added is a
    // later one.
    if (m_selected < 0)
        m_selected = 0;
}

void NSPopUpButton::RemoveAllItems()
{
    Send<void>(m_menu, "removeAllItems");
    m_selected = -1;
}

NSInteger NSPopUpButton::NumberOfItems() const { return static_cast<NSInteger>(m_menu->GetItems().size()); }

NSMenuItem* NSPopUpButton::ItemAtIndex(NSInteger index) const
{
    if (index < 0 || index >= NumberOfItems())
        return nullptr;
    return m_menu->GetItems()[static_cast<std::size_t>(index)];
}

// In an empty menu the index is -1, for which ItemAtIndex returns null.
NSMenuItem* NSPopUpButton::LastItem() const { return ItemAtIndex(NumberOfItems() - 1); }

// An index out of range clears the selection and does not keep the old one. No action is sent.
void NSPopUpButton::SelectItemAtIndex(NSInteger index)
{
    m_selected = index >= 0 && index < NumberOfItems() ? index : -1;
    Send<void>(this, "setNeedsDisplay:", YES);
}

// The menu can lose items without the button being told. If m_selected is 4 and two items are
// left, the answer is 0; with none left it is -1. The stored index is not changed here, only in
// SynchronizeTitleAndSelectedItem.
NSInteger NSPopUpButton::IndexOfSelectedItem() const
{
    // The first item a menu gains is selected; items added afterwards keep
    // the selection.
    if (m_selected >= NumberOfItems())
        return NumberOfItems() > 0 ? 0 : -1;
    return m_selected;
}

NSMenuItem* NSPopUpButton::SelectedItem() const { return ItemAtIndex(IndexOfSelectedItem()); }

NSString* NSPopUpButton::TitleOfSelectedItem() const
{
    NSMenuItem* item = SelectedItem();
    return item != nullptr ? Send<NSString*>(item, "title") : nullptr;
}

// The number is taken as an item index. A value of another class, or null, leaves the selection
// alone.
void NSPopUpButton::SetObjectValue(id value)
{
    NSNumber* number = dynamic_cast<NSNumber*>(value);
    if (number != nullptr)
        SelectItemAtIndex(number->GetValue());
}

void NSPopUpButton::SynchronizeTitleAndSelectedItem()
{
    if (m_selected >= NumberOfItems())
        m_selected = NumberOfItems() > 0 ? 0 : -1;
    Send<void>(this, "setNeedsDisplay:", YES);
}

void NSPopUpButton::SetFont(id font) { Assign(m_font, font); }

namespace {

// A point of a view on the screen (bottom-left origin); the mouse's place
// for a view without a window.
NSPoint ViewPointOnScreen(NSView* view, NSPoint point)
{
    NSWindow* window = view != nullptr ? view->GetWindow() : nullptr;
    if (window == nullptr)
        return NSEvent::GetMouseLocation();
    return Send<NSPoint>(window, "convertBaseToScreen:", view->ConvertToWindow(point));
}

} // namespace

void NSPopUpButton::MouseDown(NSEvent*)
{
    // Asked by message, so that an override of isEnabled counts.
    if (!Send<bool>(this, "isEnabled"))
        return;
    // The action sent by Track may release the button, which is still used afterwards.
    Retain();
    // On the screen the menu drops from the button's bottom-left corner.
    const NSSize size = GetFrame().size;
    // In a flipped view y grows downwards, so the bottom edge is at the height; otherwise it is at
    // 0. The button's width is passed on as the menu's minimum width.
    const NSPoint corner = ViewPointOnScreen(this, NSMakePoint(0, IsFlippedByMessage() ? size.height : 0));
    NSMenuItem* chosen = NSMenu::Track(m_menu, corner, size.width);
    if (chosen != nullptr && m_menu != nullptr)
    {
        // The action may have removed the item or exchanged the menu. The index is then -1 and the
        // selection stays.
        const NSInteger index = m_menu->IndexOfItem(chosen);
        if (index >= 0)
            m_selected = index;
    }
    Release();
}

// ---------------------------------------------------------------------------
// NSPopUpButtonCell

NSPopUpButtonCell::NSPopUpButtonCell(Class cls) : CObject(cls) {}

NSPopUpButtonCell::~NSPopUpButtonCell() { Assign(m_menu, static_cast<NSMenu*>(nullptr)); }

Class NSPopUpButtonCell::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSPopUpButtonCell::BuildClass()
{
    Class cls = AllocateNativeClass<NSPopUpButtonCell>("NSPopUpButtonCell", GetRootClass());
    AddMethod<&NSPopUpButtonCell::InitTextCellPullsDown>(cls, "initTextCell:pullsDown:");
    AddMethod<&NSPopUpButtonCell::SetAltersStateOfSelectedItem>(cls, "setAltersStateOfSelectedItem:");
    AddMethod<&NSPopUpButtonCell::AltersStateOfSelectedItem>(cls, "altersStateOfSelectedItem");
    AddMethod<&NSPopUpButtonCell::SetAutoenablesItems>(cls, "setAutoenablesItems:");
    AddMethod<&NSPopUpButtonCell::Menu>(cls, "menu");
    AddMethod<&NSPopUpButtonCell::SetMenu>(cls, "setMenu:");
    AddMethod<&NSPopUpButtonCell::SelectItemAtIndex>(cls, "selectItemAtIndex:");
    AddMethod<&NSPopUpButtonCell::IndexOfSelectedItem>(cls, "indexOfSelectedItem");
    AddMethod<&NSPopUpButtonCell::PerformClickWithFrameInView>(cls, "performClickWithFrame:inView:");
    objc_registerClassPair(cls);
    return cls;
}

NSPopUpButtonCell* NSPopUpButtonCell::InitTextCellPullsDown(NSString*, bool pullsDown)
{
    m_pullsDown = pullsDown;
    return this;
}

// Unlike the pop-up button, a cell may have no menu; a click then does nothing beyond noting the
// frame and view.
void NSPopUpButtonCell::SetMenu(NSMenu* menu) { Assign(m_menu, menu); }

namespace {
// The cell whose menu is up, not owned, and null when there is none.
NSPopUpButtonCell* s_trackingCell = nullptr;
} // namespace

NSPopUpButtonCell* NSPopUpButtonCell::GetTracking() { return s_trackingCell; }

void NSPopUpButtonCell::PerformClickWithFrameInView(NSRect frame, NSView* view)
{
    m_lastFrame = frame;
    m_lastView = view;
    if (m_menu == nullptr)
        return;
    Retain();
    // The outer cell is put back afterwards, so a click made while another cell's menu is up does
    // not lose track of that cell.
    NSPopUpButtonCell* outer = s_trackingCell;
    s_trackingCell = this;
    // On the screen the menu opens at the frame's top-left corner.
    const bool flipped = view != nullptr && view->IsFlippedByMessage();
    // For a frame at (10, 20) with height 22 the top-left corner is (10, 42), or (10, 20) in a
    // flipped view, where the origin is already at the top.
    const NSPoint corner = ViewPointOnScreen(
        view, flipped ? frame.origin : NSMakePoint(frame.origin.x, frame.origin.y + frame.size.height));
    NSMenuItem* chosen = NSMenu::Track(m_menu, corner, 0);
    s_trackingCell = outer;
    if (chosen != nullptr)
    {
        const NSInteger index = m_menu->IndexOfItem(chosen);
        if (index >= 0)
            m_selected = index;
    }
    Release();
}

// ---------------------------------------------------------------------------
// Tool tips

namespace {

// The deepest shown view under the point (the view's superview
// coordinates), by geometry alone.
void CollectViewsAt(NSView* view, NSPoint pointInWindow, std::vector<NSView*>& chain)
{
    if (view == nullptr || view->IsHidden())
        return;
    const NSPoint local = view->ConvertFromWindow(pointInWindow);
    const NSRect frame = view->GetFrame();
    // The left and lower bounds are inside and the far ones outside, so a point on the border of
    // two adjoining views belongs to one of them only.
    if (local.x < 0 || local.y < 0 || local.x >= frame.size.width || local.y >= frame.size.height)
        return;
    // Added before its subviews, so the chain runs from the outermost view to the deepest.
    chain.push_back(view);
    const std::vector<NSView*>& subviews = view->GetSubviews();
    // Later subviews lie in front, so they are tried first. A chain that has grown means a hit,
    // and the siblings behind it are not searched.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    {
        const std::size_t before = chain.size();
        CollectViewsAt(*it, pointInWindow, chain);
        if (chain.size() != before)
            return;
    }
}

} // namespace

// Looks from the deepest view outwards, so an enclosing view's tip shows where the inner ones have
// none. A null result with found set means that a tip's area was hit but has no text. The search
// ends there and does not go on to the views outside.
NSString* RequestToolTip(NSWindow* window, NSPoint locationInWindow, bool& found)
{
    found = false;
    std::vector<NSView*> chain;
    CollectViewsAt(window != nullptr ? window->GetContentView() : nullptr, locationInWindow, chain);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        NSView* view = *it;
        const NSPoint local = view->ConvertFromWindow(locationInWindow);
        const std::vector<NSView::CToolTip> tips = view->GetToolTips();
        // Where areas overlap, the later entry wins.
        for (auto tip = tips.rbegin(); tip != tips.rend(); ++tip)
        {
            const NSRect& r = tip->rect;
            if (local.x < r.origin.x || local.y < r.origin.y || local.x >= r.origin.x + r.size.width
                || local.y >= r.origin.y + r.size.height)
                continue;
            found = true;
            if (tip->owner == nullptr)
                return nullptr;
            NSString* text = Send<NSString*>(tip->owner, "view:stringForToolTip:point:userData:", static_cast<id>(view),
                                             static_cast<int>(tip->tag), local, tip->userData);
            // Retained so that the text outlives the owner's own reference; the caller has to
            // release it.
            if (text != nullptr)
                text->Retain();
            return text;
        }
    }
    return nullptr;
}

// Initialising this constant at load registers the classes, so they can be found by name before
// any C++ code asks for them. The chain goes on only while each class is non-null.
static const bool s_controlClassesMade = NSTextView::GetNativeClass() != nullptr
                                         && NSTextField::GetNativeClass() != nullptr
                                         && NSPopUpButton::GetNativeClass() != nullptr
                                         && NSPopUpButtonCell::GetNativeClass() != nullptr
                                         && NSMenu::GetNativeClass() != nullptr
                                         && NSMenuItem::GetNativeClass() != nullptr
                                         && NSNumber::GetNativeClass() != nullptr
                                         && NSPasteboard::GetNativeClass() != nullptr
                                         && NSButtonCell::GetNativeClass() != nullptr;
