#pragma once

// The application layer's controls beyond the plain button: the button's
// cell (the window's default button cell), numbers, the general pasteboard,
// text fields with the window's field editor, menus, pop-up buttons and the
// pop-up button cell, and the tool-tip requests of views.
//
// - Buttons: a left press and a release inside the button send
//   performClick: to it (a release outside does nothing). performClick: of
//   an enabled button first flips the state of the toggling types (1, push
//   on/push off, and 3, switch), then sends the action to the target.
// - The window's default button cell: a Return (or Enter) key-down that
//   reaches the end of the window's responder chain unhandled clicks it.
// - Key equivalents: a key-down with the Command key is first offered to
//   the content view's performKeyEquivalent: (views offer it to their
//   subviews, front first); only when nobody takes it does it go to the first
//   responder.
// - Text fields edit through the window's field editor (one NSTextView per
//   window): a field that becomes the first responder hands the first
//   responder to the editor, which shows the field's text, all of it
//   selected. The first change of an editing session sends
//   textDidBeginEditing: to the field, each change textDidChange:; the end
//   of the session (the editor resigns, or Return or Tab is pressed)
//   textDidEndEditing:, all through sends, each with a notification whose
//   object is the editor. Return and Tab end the session and start a new one
//   with the whole text selected. While a session runs, the field's
//   stringValue is the editor's text. cut:, copy: and paste: of the editor
//   go through the general pasteboard (platform/appkit/Pasteboard.h);
//   Command-A, C, X and V that no view took as key equivalents reach the
//   editor as selectAll:, copy:, cut: and paste:. A press in a field that is
//   being edited places the caret (the press that began the session keeps
//   the whole text selected).
// - Menus are lists of items; tracking a menu (a pop-up button's press, or
//   a pop-up button cell's performClickWithFrame:inView:) runs the current
//   run loop once in the event-tracking mode, then asks the menu tracker (a
//   test's menu responder) which item the user chose; an enabled item's
//   action is sent to its target (with the item as sender) before tracking
//   returns. Without a tracker the menu opens on the screen while a
//   presenter shows the windows (the user chooses), and is dismissed
//   otherwise, as it is without a choice.
// - Tool tips: views keep rectangles (their own coordinates) with an owner
//   and user data; a request at a point asks the owner of the last added
//   rectangle that holds it for the text
//   (view:stringForToolTip:point:userData:).
//
// Main thread only.

#include <string>
#include <vector>

#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Services.h"

class NSMenu;
class NSMenuItem;
class NSTextView;

// ---------------------------------------------------------------------------
// Numbers

class NSNumber : public Tavrel::Platform::CObject
{
public:
    explicit NSNumber(Class cls = GetNativeClass());

    static Class GetNativeClass();
    // A new number (one reference, the caller's).
    static NSNumber* Create(long value);

    long GetValue() const { return m_value; }

private:
    static Class BuildClass();
    int IntValue() const { return static_cast<int>(m_value); }
    NSInteger IntegerValue() const { return m_value; }

    long m_value = 0;
};

// ---------------------------------------------------------------------------
// The button's cell

class NSButtonCell : public Tavrel::Platform::CObject
{
public:
    explicit NSButtonCell(Class cls = GetNativeClass());

    static Class GetNativeClass();

    NSButton* GetControl() const { return m_control; }
    void SetControl(NSButton* control) { m_control = control; }

private:
    static Class BuildClass();
    NSButton* ControlView() const { return m_control; }
    void PerformClick(id sender);

    NSButton* m_control = nullptr; // not retained; cleared when the button goes
};

// ---------------------------------------------------------------------------
// Text fields and the field editor

class NSTextField : public NSControl
{
public:
    explicit NSTextField(Class cls = GetNativeClass());
    ~NSTextField() override;

    static Class GetNativeClass();

    // The text the field shows (the editor's while a session runs).
    std::string GetText() const;
    bool IsEditing() const { return m_editor != nullptr; }
    NSTextView* GetEditor() const { return m_editor; }
    bool IsBordered() const { return m_bordered; }
    bool IsScrollable() const { return m_scrollable; }
    NSColor* GetTextColor() const { return m_textColor; }
    NSColor* GetBackgroundColor() const { return m_backgroundColor; }
    id GetFont() const { return m_font; }

    // Called by the editor.
    void SetEditor(NSTextView* editor) { m_editor = editor; }
    void CommitText(const std::u16string& units);
    // The field is the first responder: its window's editor takes over.
    void StartEditing();

protected:
    NSString* StringValue();
    void SetStringValue(NSString* text);
    bool AcceptsFirstResponder() const { return m_editable; }
    bool BecomeFirstResponder();
    bool IsEditable() const { return m_editable; }
    void SetEditable(bool editable) { m_editable = editable; }
    bool IsBorderedMethod() const { return m_bordered; }
    void SetBordered(bool bordered) { m_bordered = bordered; }
    void SetBezeled(bool bezeled) { m_bezeled = bezeled; }
    bool IsBezeled() const { return m_bezeled; }
    NSColor* TextColor() const { return m_textColor; }
    void SetTextColor(NSColor* color);
    NSColor* BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(NSColor* color);
    id Font() const { return m_font; }
    void SetFont(id font);
    id Cell() { return this; }
    void SetScrollable(bool scrollable) { m_scrollable = scrollable; }
    void SelectText(id sender);
    NSTextView* CurrentEditor() const { return m_editor; }
    void TextDidBeginEditing(id) const {}
    void TextDidChange(id) const {}
    void TextDidEndEditing(id notification);
    // The background, a border when bordered or bezeled, and the text;
    // while it is edited in a key window, the editor's text with its
    // selection, or its caret, kept in view.
    void DrawRect(NSRect rect);
    // A press in the field while it is edited places the caret there.
    void MouseDown(NSEvent* event);

private:
    static Class BuildClass();
    // Where the text starts: the field's inset less what scrolls the caret
    // into view.
    CGFloat TextLeft(const std::string& before) const;

    NSString* m_text;                   // retained
    NSTextView* m_editor = nullptr;     // the window's editor while a session runs
    NSColor* m_textColor = nullptr;     // retained
    NSColor* m_backgroundColor = nullptr; // retained
    id m_font = nullptr;                // retained
    bool m_editable = true;
    bool m_bordered = false;
    bool m_bezeled = true;
    bool m_scrollable = false;
    // Editing began without a press in the field yet: the first press keeps
    // the whole text selected.
    bool m_freshSession = false;
};

// A selection: `location` units from the start, `length` units long.
struct NSRange
{
    NSUInteger location;
    NSUInteger length;
};

// The field editor of a window.
class NSTextView : public NSView
{
public:
    explicit NSTextView(Class cls = GetNativeClass());
    ~NSTextView() override;

    static Class GetNativeClass();
    // The window's editor, made on first use and kept with the window.
    static NSTextView* ForWindow(NSWindow* window);

    const std::u16string& GetUnits() const { return m_units; }
    NSRange GetSelection() const { return m_selection; }
    NSTextField* GetField() const { return m_field; }

    // A session on the field begins: the field's text, all selected.
    void Begin(NSTextField* field, const std::u16string& units);
    // The field's text was replaced while the session runs: the caret goes
    // to the end.
    void ReplaceAll(const std::u16string& units);
    // Ends the session (textDidEndEditing:); the field keeps the text.
    void End();
    // The field goes: the session stops without a word.
    void ForgetField(NSTextField* field);

protected:
    bool AcceptsFirstResponder() const { return true; }
    bool ResignFirstResponder();
    void KeyDown(NSEvent* event);
    void KeyUp(NSEvent* event);
    void Cut(id sender);
    void Copy(id sender);
    void Paste(id sender);
    void SelectAll(id sender);
    NSString* String();

public:
    void SetSelectedRange(NSRange range);

private:
    static Class BuildClass();
    // The field shows the text and the selection: it is redrawn.
    void ShowChange();
    // Replaces the selection by the units: one change of the session.
    void Insert(const std::u16string& units);
    void Changed();
    void Tell(const char* selector);

    std::u16string m_units;
    NSRange m_selection{0, 0};
    NSTextField* m_field = nullptr; // the delegate; not retained
    bool m_began = false;
    NSString* m_string = nullptr; // the answer of `string`, retained
};

// ---------------------------------------------------------------------------
// Menus

class NSMenuItem : public Tavrel::Platform::CObject
{
public:
    explicit NSMenuItem(Class cls = GetNativeClass());
    ~NSMenuItem() override;

    static Class GetNativeClass();

    const char* GetTitle() const { return m_title->GetUTF8(); }
    bool IsSeparator() const { return m_separator; }
    bool IsEnabledItem() const { return m_enabled; }
    NSInteger GetState() const { return m_state; }
    NSMenu* GetSubmenu() const { return m_submenu; }
    NSMenu* GetMenu() const { return m_menu; }
    id GetTarget() const { return m_target; }
    SEL GetAction() const { return m_action; }
    const char* GetKeyEquivalent() const { return m_keyEquivalent->GetUTF8(); }
    void SetMenu(NSMenu* menu) { m_menu = menu; }
    void SetSubmenuDirect(NSMenu* submenu);
    void MarkSeparator()
    {
        m_separator = true;
        m_enabled = false;
    }

protected:
    NSMenuItem* InitWithTitleActionKeyEquivalent(NSString* title, SEL action, NSString* keyEquivalent);
    NSString* Title() const { return m_title; }
    void SetTitle(NSString* title);
    SEL Action() const { return m_action; }
    void SetAction(SEL action) { m_action = action; }
    id Target() const { return m_target; }
    void SetTarget(id target) { m_target = target; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    NSInteger State() const { return m_state; }
    void SetState(NSInteger state) { m_state = state; }
    NSMenu* Submenu() const { return m_submenu; }
    void SetSubmenu(NSMenu* submenu) { SetSubmenuDirect(submenu); }
    bool HasSubmenu() const { return m_submenu != nullptr; }
    bool IsSeparatorItem() const { return m_separator; }
    NSMenu* Menu() const { return m_menu; }
    NSString* KeyEquivalent() const { return m_keyEquivalent; }

private:
    static Class BuildClass();
    friend class NSMenu;

    NSString* m_title;         // retained
    NSString* m_keyEquivalent; // retained
    SEL m_action = nullptr;
    id m_target = nullptr;     // not retained
    bool m_enabled = true;
    bool m_separator = false;
    NSInteger m_state = 0;
    NSMenu* m_submenu = nullptr; // retained
    NSMenu* m_menu = nullptr;    // not retained
};

class NSMenu : public Tavrel::Platform::CObject
{
public:
    explicit NSMenu(Class cls = GetNativeClass());
    ~NSMenu() override;

    static Class GetNativeClass();

    // Who chooses in a tracked menu: a test's menu responder.
    class ITracker
    {
    public:
        // The item chosen in the menu (or in one of its sub-menus); null
        // dismisses the menu.
        virtual NSMenuItem* ChooseItem(NSMenu* menu) = 0;
        virtual ~ITracker() = default;
    };
    static void SetTracker(ITracker* tracker);
    // Tracks the menu as described above; answers the item chosen (null
    // when dismissed), whose action has been sent. Without a tracker, while
    // a presenter shows the windows, the menu opens on the screen
    // (platform/appkit/ScreenMenus.h) at the anchor (screen coordinates;
    // the mouse's place by default), at least `minimumWidth` wide.
    static NSMenuItem* Track(NSMenu* menu);
    static NSMenuItem* Track(NSMenu* menu, NSPoint anchor, CGFloat minimumWidth);
    // True while a menu is being tracked.
    static bool IsTracking();

    const char* GetTitle() const { return m_title->GetUTF8(); }
    const std::vector<NSMenuItem*>& GetItems() const { return m_items; }
    bool GetAutoenablesItems() const { return m_autoenables; }
    NSMenu* GetSupermenu() const { return m_supermenu; }
    void SetSupermenu(NSMenu* menu) { m_supermenu = menu; }

    void AddItemDirect(NSMenuItem* item);
    NSInteger IndexOfItem(NSMenuItem* item) const;

protected:
    NSMenu* InitWithTitle(NSString* title);
    NSString* Title() const { return m_title; }
    void SetTitle(NSString* title);
    void AddItem(NSMenuItem* item) { AddItemDirect(item); }
    NSMenuItem* AddItemWithTitleActionKeyEquivalent(NSString* title, SEL action, NSString* keyEquivalent);
    void InsertItemAtIndex(NSMenuItem* item, NSInteger index);
    void RemoveItemAtIndex(NSInteger index);
    void RemoveAllItems();
    NSInteger NumberOfItems() const { return static_cast<NSInteger>(m_items.size()); }
    NSMenuItem* ItemAtIndex(NSInteger index) const;
    void SetSubmenuForItem(NSMenu* submenu, NSMenuItem* item);
    bool AutoenablesItems() const { return m_autoenables; }
    void SetAutoenablesItems(bool autoenables) { m_autoenables = autoenables; }
    NSArray* ItemArray();
    NSMenu* Supermenu() const { return m_supermenu; }

private:
    static Class BuildClass();
    // The tracker's choice, asked in the event-tracking mode.
    static NSMenuItem* AskTracker(NSMenu* menu);

    NSString* m_title;                // retained
    std::vector<NSMenuItem*> m_items; // retained
    NSArray* m_itemArray = nullptr;
    bool m_autoenables = true;
    NSMenu* m_supermenu = nullptr; // not retained
};

// A button that shows one item of its menu and tracks the menu when pressed.
class NSPopUpButton : public NSButton
{
public:
    explicit NSPopUpButton(Class cls = GetNativeClass());
    ~NSPopUpButton() override;

    static Class GetNativeClass();

    NSMenu* GetMenu() const { return m_menu; }
    NSInteger GetSelectedIndex() const { return m_selected; }
    bool GetPullsDown() const { return m_pullsDown; }
    id GetFont() const { return m_font; }
    // The title shown: the selected item's, "" without one.
    const char* GetShownTitle() const;

protected:
    bool PullsDown() const { return m_pullsDown; }
    void SetPullsDown(bool pulls) { m_pullsDown = pulls; }
    bool AutoenablesItems() const;
    void SetAutoenablesItems(bool autoenables);
    NSMenu* Menu() const { return m_menu; }
    void SetMenu(NSMenu* menu);
    void AddItemWithTitle(NSString* title);
    void RemoveAllItems();
    NSInteger NumberOfItems() const;
    NSMenuItem* ItemAtIndex(NSInteger index) const;
    NSMenuItem* LastItem() const;
    void SelectItemAtIndex(NSInteger index);
    NSInteger IndexOfSelectedItem() const;
    NSMenuItem* SelectedItem() const;
    NSString* TitleOfSelectedItem() const;
    void SetObjectValue(id value);
    void SynchronizeTitleAndSelectedItem();
    id Font() const { return m_font; }
    void SetFont(id font);
    void MouseDown(NSEvent* event);
    void MouseUp(NSEvent*) const {}
    // A bevelled face with the selected item's title and an arrow.
    void DrawRect(NSRect rect);

private:
    static Class BuildClass();

    NSMenu* m_menu; // retained
    NSInteger m_selected = -1;
    bool m_pullsDown = false;
    id m_font = nullptr; // retained
};

// Shows a menu at a place of a view (the context menus).
class NSPopUpButtonCell : public Tavrel::Platform::CObject
{
public:
    explicit NSPopUpButtonCell(Class cls = GetNativeClass());
    ~NSPopUpButtonCell() override;

    static Class GetNativeClass();

    NSMenu* GetMenu() const { return m_menu; }
    // Where the last performClickWithFrame:inView: showed the menu.
    NSRect GetLastFrame() const { return m_lastFrame; }
    NSView* GetLastView() const { return m_lastView; }
    // The cell whose menu is being tracked now (the innermost); null when
    // none is.
    static NSPopUpButtonCell* GetTracking();

protected:
    NSPopUpButtonCell* InitTextCellPullsDown(NSString* title, bool pullsDown);
    void SetAltersStateOfSelectedItem(bool alters) { m_altersState = alters; }
    bool AltersStateOfSelectedItem() const { return m_altersState; }
    void SetAutoenablesItems(bool autoenables) { m_autoenables = autoenables; }
    NSMenu* Menu() const { return m_menu; }
    void SetMenu(NSMenu* menu);
    void SelectItemAtIndex(NSInteger index) { m_selected = index; }
    NSInteger IndexOfSelectedItem() const { return m_selected; }
    void PerformClickWithFrameInView(NSRect frame, NSView* view);

private:
    static Class BuildClass();

    NSMenu* m_menu = nullptr; // retained
    NSInteger m_selected = -1;
    bool m_altersState = true;
    bool m_autoenables = true;
    bool m_pullsDown = false;
    NSRect m_lastFrame{{0, 0}, {0, 0}};
    NSView* m_lastView = nullptr; // not retained
};

// ---------------------------------------------------------------------------
// Tool tips

// The text a view's tool tips give at a point of its window's content
// (base coordinates): the deepest shown view under the point that has a tip
// rectangle holding it is asked. `found` tells whether a rectangle held the
// point; the answer is the owner's string (null for none), retained for the
// caller.
NSString* RequestToolTip(NSWindow* window, NSPoint locationInWindow, bool& found);
