/*
 * Supplies application services: modal alerts, the main screen, colours, the current graphics
 * context with its rectangle fill, and cursors. An alert lays out its panel, runs it through the
 * application's modal loop and returns the tag of the pressed button. Setting a colour stores it
 * in the thread's current context, where NSRectFill picks it up and paints the context's pixels
 * through cairo, so a context must be current before a colour is set. The current context and its
 * stack are kept per thread, while the screen size, the cursor and the list of alerts are shared
 * by the process.
 */
#include "platform/appkit/Services.h"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cstring>
#include <map>

#include "platform/appkit/Controls.h"
#include "platform/appkit/Painter.h"
#include "platform/coregraphics/CairoQuartz.h"
#include "platform/objc/Diagnostics.h"

using namespace Tavrel::Platform;

// ---------------------------------------------------------------------------
// NSAlert

namespace {

// The live alerts, not retained: the constructor adds an alert and the destructor removes it. The
// vector is on the heap and not destroyed, so an alert that goes away during exit still finds it.
std::vector<NSAlert*>& GetAlerts()
{
    static std::vector<NSAlert*>* alerts = new std::vector<NSAlert*>;
    return *alerts;
}

const CGFloat kAlertWidth = 420;
// The least height; LayOut makes the panel higher when the text needs it.
const CGFloat kAlertHeight = 150;
const CGFloat kAlertMargin = 20;
const CGFloat kAlertLineHeight = 16;
// Longer informative text is cut to this many lines in LayOut, which bounds the panel's height.
const std::size_t kAlertMostLines = 30;
const CGFloat kAlertButtonWidth = 90;

// The alert's texts, under its buttons.
class NSAlertTextView : public NSView
{
public:
    explicit NSAlertTextView(Class cls = GetNativeClass()) : NSView(cls) {}

    static Class GetNativeClass()
    {
        static Class cls = BuildClass();
        return cls;
    }

    // Not retained, since the alert retains the view. The alert clears it in its destructor,
    // because the panel's content may keep the view longer.
    const NSAlert* alert = nullptr; // the alert that holds the view

protected:
    // DrawTexts counts its rows downwards from the top.
    bool IsFlipped() const { return true; }
    void DrawRect(NSRect)
    {
        if (alert != nullptr)
            alert->DrawTexts(this);
    }

private:
    static Class BuildClass()
    {
        Class cls = AllocateNativeClass<NSAlertTextView>("NSAlertTextView", NSView::GetNativeClass());
        AddMethod<&NSAlertTextView::IsFlipped>(cls, "isFlipped");
        AddMethod<&NSAlertTextView::DrawRect>(cls, "drawRect:");
        objc_registerClassPair(cls);
        return cls;
    }
};

// The alert's panel: Escape ends its run without a button.
class NSAlertPanel : public NSPanel
{
public:
    explicit NSAlertPanel(Class cls = GetNativeClass()) : NSPanel(cls) {}

    static Class GetNativeClass()
    {
        static Class cls = BuildClass();
        return cls;
    }

protected:
    void KeyDown(NSEvent* event)
    {
        const std::u16string units =
            event != nullptr && event->characters != nullptr ? event->characters->GetUnits() : std::u16string();
        // 0x1B is the Escape character. The run then ends with NSRunAbortedResponse, which
        // RunModal returns in place of a button's tag; other keys go on to the window's own
        // handling.
        if (units.size() == 1 && units[0] == 0x1B)
        {
            Send<void>(NSApplication::GetShared(), "stopModalWithCode:", NSRunAbortedResponse);
            return;
        }
        NSWindow::KeyDown(event);
    }

private:
    static Class BuildClass()
    {
        Class cls = AllocateNativeClass<NSAlertPanel>("NSAlertPanel", NSPanel::GetNativeClass());
        AddMethod<&NSAlertPanel::KeyDown>(cls, "keyDown:");
        objc_registerClassPair(cls);
        return cls;
    }
};

} // namespace

// Makes no panel yet; Init does, or RunModal when Init was not called.
NSAlert::NSAlert(Class cls)
    : CObject(cls), m_messageText(NSString::Create("")), m_informativeText(NSString::Create(""))
{
    GetAlerts().push_back(this);
}

NSAlert::~NSAlert()
{
    auto& alerts = GetAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), this), alerts.end());
    for (NSButton* button : m_buttons)
        button->Release();
    if (m_buttonArray != nullptr)
        m_buttonArray->Release();
    if (m_panel != nullptr)
        m_panel->Release();
    if (m_textView != nullptr)
    {
        // The view checks this pointer before it draws, so a view that lives on after the alert
        // draws nothing.
        static_cast<NSAlertTextView*>(m_textView)->alert = nullptr;
        m_textView->Release();
    }
    m_messageText->Release();
    m_informativeText->Release();
}

Class NSAlert::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSAlert::BuildClass()
{
    Class cls = AllocateNativeClass<NSAlert>("NSAlert", GetRootClass());
    AddMethod<&NSAlert::Init>(cls, "init");
    AddMethod<&NSAlert::MessageText>(cls, "messageText");
    AddMethod<&NSAlert::SetMessageText>(cls, "setMessageText:");
    AddMethod<&NSAlert::InformativeText>(cls, "informativeText");
    AddMethod<&NSAlert::SetInformativeText>(cls, "setInformativeText:");
    AddMethod<&NSAlert::AlertStyle>(cls, "alertStyle");
    AddMethod<&NSAlert::SetAlertStyle>(cls, "setAlertStyle:");
    AddMethod<&NSAlert::AddButtonWithTitle>(cls, "addButtonWithTitle:");
    AddMethod<&NSAlert::Buttons>(cls, "buttons");
    AddMethod<&NSAlert::RunModal>(cls, "runModal");
    AddMethod<&NSAlert::Window>(cls, "window");
    // The action that AddButtonWithTitle gives the buttons; without this entry a press would not
    // reach ButtonPressed.
    AddMethod<&NSAlert::ButtonPressed>(cls, "alertButtonPressed:");
    objc_registerClassPair(cls);
    return cls;
}

// Finds the alert that a panel belongs to, or null for other windows. The null check is needed
// because an alert without a panel has a null m_panel, which would match a null window.
NSAlert* NSAlert::FromWindow(NSWindow* window)
{
    if (window == nullptr)
        return nullptr;
    for (NSAlert* alert : GetAlerts())
    {
        if (alert->m_panel == window)
            return alert;
    }
    return nullptr;
}

id NSAlert::Init()
{
    // The panel is made once, so repeated calls keep it and its buttons.
    if (m_panel == nullptr)
    {
        m_panel = Send<NSPanel*>(Send<id>(NSAlertPanel::GetNativeClass(), "alloc"),
                                 "initWithContentRect:styleMask:backing:defer:",
                                 NSMakeRect(0, 0, kAlertWidth, kAlertHeight),
                                 static_cast<NSUInteger>(NSTitledWindowMask),
                                 static_cast<NSUInteger>(NSBackingStoreBuffered), YES);
    }
    return this;
}

void NSAlert::SetMessageText(NSString* text) { m_messageText->Assign(text != nullptr ? text->GetUTF8() : ""); }

void NSAlert::SetInformativeText(NSString* text)
{
    m_informativeText->Assign(text != nullptr ? text->GetUTF8() : "");
}

// Adds a button whose tag is the answer RunModal returns for it: NSAlertFirstButtonReturn for the
// first, one more for the next, and so on. The reference from alloc is kept in m_buttons until the
// destructor.
NSButton* NSAlert::AddButtonWithTitle(NSString* title)
{
    const NSInteger index = static_cast<NSInteger>(m_buttons.size());
    const CGFloat width = 90;
    NSButton* button = Send<NSButton*>(Send<id>(NSButton::GetNativeClass(), "alloc"), "initWithFrame:",
                                       NSMakeRect(kAlertWidth - 20 - (index + 1) * (width + 10), 20, width, 24));
    if (button == nullptr)
        return nullptr;
    Send<void>(button, "setTitle:", title);
    Send<void>(button, "setTag:", NSAlertFirstButtonReturn + index);
    Send<void>(button, "setTarget:", static_cast<id>(this));
    Send<void>(button, "setAction:", sel_registerName("alertButtonPressed:"));
    if (m_panel != nullptr)
        Send<void>(Send<id>(m_panel, "contentView"), "addSubview:", button);
    m_buttons.push_back(button);
    return button;
}

// The same array is refilled at each call, so one fetched earlier also changes when buttons were
// added since.
NSArray* NSAlert::Buttons()
{
    if (m_buttonArray == nullptr)
        m_buttonArray = NSArray::Create({});
    m_buttonArray->Assign(std::vector<id>(m_buttons.begin(), m_buttons.end()));
    return m_buttonArray;
}

// Shows the alert and blocks until a button is pressed or Escape ends the run. An alert without
// buttons gets an OK button first, as otherwise it could not be answered with a click.
NSInteger NSAlert::RunModal()
{
    if (m_panel == nullptr)
        Init();
    if (m_buttons.empty())
    {
        NSString* ok = NSString::Create("OK");
        Send<NSButton*>(this, "addButtonWithTitle:", ok);
        ok->Release();
    }
    // Laid out at each run, so texts and titles changed since the last one are measured again.
    LayOut();
    // Keeps the alert alive while the modal loop handles events, as code run from there may drop
    // the caller's reference and m_panel is still needed afterwards.
    Retain();
    const NSInteger answer = Send<NSInteger>(NSApplication::GetShared(), "runModalForWindow:", m_panel);
    Send<void>(m_panel, "orderOut:", nullptr);
    Release();
    return answer;
}

NSWindow* NSAlert::Window() const { return m_panel; }

// Wraps the informative text, sizes the panel to it, then places the text view and the buttons.
// The lines it leaves in m_lines are what DrawTexts draws, so it has to run before the panel is
// shown.
void NSAlert::LayOut()
{
    if (m_panel == nullptr)
        return;
    const CGFloat textWidth = kAlertWidth - 2 * kAlertMargin;
    m_lines = WrapText(m_informativeText->GetUTF8(), textWidth, kSmallTextSize);
    // With 40 wrapped lines, 30 stay and the last of them ends in " ...".
    if (m_lines.size() > kAlertMostLines)
    {
        m_lines.resize(kAlertMostLines);
        m_lines.back() += " ...";
    }
    // Margins above and below the texts, the message line, a gap of 8, then the lines. Five lines
    // give 40 + 16 + 8 + 80 = 144, and with the button row and its margin 188; two lines give 140,
    // which the minimum raises to 150.
    const CGFloat textHeight = 2 * kAlertMargin + kAlertLineHeight + 8 + static_cast<CGFloat>(m_lines.size()) * kAlertLineHeight;
    const CGFloat height = std::max(kAlertHeight, textHeight + 24 + kAlertMargin);
    Send<void>(m_panel, "setContentSize:", NSMakeSize(kAlertWidth, height));
    NSView* content = Send<NSView*>(m_panel, "contentView");
    // Made at the first layout and kept. It is placed below its siblings because it covers the
    // whole content, and buttons added earlier would otherwise lie behind it.
    if (m_textView == nullptr && content != nullptr)
    {
        NSAlertTextView* view = new NSAlertTextView;
        view->alert = this;
        m_textView = view;
        Send<void>(content, "addSubview:positioned:relativeTo:", m_textView, NSInteger(NSWindowBelow),
                   static_cast<NSView*>(nullptr));
    }
    if (m_textView != nullptr)
        Send<void>(m_textView, "setFrame:", NSMakeRect(0, 0, kAlertWidth, height));
    // The buttons from the right edge, the first one rightmost.
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
    {
        // A title 100 wide gives a button 124 wide; short titles get the minimum of 90.
        const CGFloat width = std::max(kAlertButtonWidth, static_cast<CGFloat>(MeasureText(m_buttons[i]->GetTitle())) + 24);
        CGFloat right = kAlertWidth - kAlertMargin;
        // Steps left past the earlier buttons, whose frames this loop has already set, so the
        // buttons must be placed in order. With two of 90, the first is at x = 310 and the second
        // at 210.
        for (std::size_t j = 0; j < i; ++j)
            right -= m_buttons[j]->GetFrame().size.width + 10;
        Send<void>(m_buttons[i], "setFrame:", NSMakeRect(right - width, kAlertMargin, width, 24));
    }
    // The first button becomes the one that Return presses.
    if (!m_buttons.empty())
        Send<void>(m_panel, "setDefaultButtonCell:", m_buttons.front()->GetCell());
    // Centred after the size is final, as the position depends on it.
    Send<void>(m_panel, "center");
}

// Draws the background, the message and the lines that LayOut wrapped. Margins, line height and
// text size must stay the same as in LayOut, or the text would run past the width or into the
// buttons.
void NSAlert::DrawTexts(NSView* view) const
{
    CPainter painter(view);
    if (!painter.IsValid())
        return;
    const NSSize size = view->GetFrame().size;
    painter.Fill(0, 0, size.width, size.height, Colours::kPanel);
    const CGFloat width = size.width - 2 * kAlertMargin;
    painter.TextIn(kAlertMargin, kAlertMargin, width, kAlertLineHeight + 2, m_messageText->GetUTF8(), Colours::kText,
                   kControlTextSize, true);
    // The first informative line starts at 20 + 16 + 8 = 44, the same gap that LayOut counts.
    CGFloat top = kAlertMargin + kAlertLineHeight + 8;
    for (const std::string& line : m_lines)
    {
        painter.TextIn(kAlertMargin, top, width, kAlertLineHeight, line, Colours::kText, kSmallTextSize);
        top += kAlertLineHeight;
    }
}

// Answers for the user with the first button and writes the alert's texts as a warning, so that
// they are not lost. The "OK" stands for the button RunModal would add, and the value returned
// equals the first button's tag.
NSInteger NSAlert::AnswerUnattended() const
{
    const std::string button = m_buttons.empty() ? "OK" : m_buttons.front()->GetTitle();
    std::string text = "The alert \"";
    text += m_messageText->GetUTF8();
    text += "\" answers \"" + button + "\" (no display to show it on)";
    if (*m_informativeText->GetUTF8() != 0)
    {
        text += ":\n";
        text += m_informativeText->GetUTF8();
    }
    ReportText(EMessageLevel::kWarning, text.c_str());
    return NSAlertFirstButtonReturn;
}

// Ends the modal run with the button's tag as its code, which RunModal returns.
void NSAlert::ButtonPressed(id sender)
{
    Send<void>(NSApplication::GetShared(), "stopModalWithCode:", Send<NSInteger>(sender, "tag"));
}

// ---------------------------------------------------------------------------
// NSScreen

const CGFloat NSScreen::kDefaultWidth = 1920;
const CGFloat NSScreen::kDefaultHeight = 1080;

namespace {

// Read by any thread that asks for the screen's frame.
std::atomic<CGFloat> s_screenWidth{NSScreen::kDefaultWidth};
std::atomic<CGFloat> s_screenHeight{NSScreen::kDefaultHeight};

// One array with the one screen object, made at the first request and kept. Its content need not
// change with the size, because the screen reads the size at each question.
NSArray* GetScreenArray()
{
    static NSArray* screens = NSArray::Create({NSScreen::GetMain()});
    return screens;
}

id Screens(id, SEL) { return GetScreenArray(); }
id MainScreen(id, SEL) { return NSScreen::GetMain(); }

} // namespace

NSScreen::NSScreen(Class cls) : CObject(cls) {}

Class NSScreen::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSScreen::BuildClass()
{
    Class cls = AllocateNativeClass<NSScreen>("NSScreen", GetRootClass());
    AddMethod<&NSScreen::Frame>(cls, "frame");
    AddMethod<&NSScreen::VisibleFrame>(cls, "visibleFrame");
    // Methods added to the metaclass are class methods, called as [NSScreen screens] without an
    // instance.
    Class meta = object_getClass(cls);
    AddMethod(meta, "screens", &Screens);
    AddMethod(meta, "mainScreen", &MainScreen);
    objc_registerClassPair(cls);
    return cls;
}

NSScreen* NSScreen::GetMain()
{
    static NSScreen* screen = new NSScreen;
    return screen;
}

NSSize NSScreen::GetMainSize() { return NSMakeSize(s_screenWidth.load(), s_screenHeight.load()); }

// Negative sizes become 0. The new size shows at once in the frames of the shared screen object,
// which stores no size of its own.
void NSScreen::SetMainSize(NSSize size)
{
    s_screenWidth = std::max<CGFloat>(0, size.width);
    s_screenHeight = std::max<CGFloat>(0, size.height);
}

// The number of the topmost row: 1079 for a height of 1080. A height of 0 gives 0 instead of -1.
CGFloat NSScreen::GetFlipBase() { return std::max<CGFloat>(0, s_screenHeight.load() - 1); }

NSRect NSScreen::Frame() const
{
    const NSSize size = GetMainSize();
    return NSMakeRect(0, 0, size.width, size.height);
}

// The origin stays at 0 and y grows upwards, so the 22 units come off the top: 1080 leaves 1058.
// Very low screens give height 0.
NSRect NSScreen::VisibleFrame() const
{
    const NSSize size = GetMainSize();
    return NSMakeRect(0, 0, size.width, std::max<CGFloat>(0, size.height - 22));
}

// ---------------------------------------------------------------------------
// NSColor

NSString* const NSCalibratedRGBColorSpace = NSString::Create("NSCalibratedRGBColorSpace");
NSString* const NSDeviceRGBColorSpace = NSString::Create("NSDeviceRGBColorSpace");
NSString* const NSCalibratedWhiteColorSpace = NSString::Create("NSCalibratedWhiteColorSpace");
NSString* const NSPatternColorSpace = NSString::Create("NSPatternColorSpace");

namespace {

// Hands the caller's reference to the autorelease pool, so the class methods below return objects
// that their callers do not own.
id Autoreleased(CObject* object) { return Send<id>(object, "autorelease"); }

id CalibratedRGB(id, SEL, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    return Autoreleased(NSColor::Create(NSColor::EKind::kCalibratedRGB, r, g, b, a));
}

id DeviceRGB(id, SEL, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    return Autoreleased(NSColor::Create(NSColor::EKind::kDeviceRGB, r, g, b, a));
}

// The white value goes into all three channels, so a later conversion to RGB needs no arithmetic
// and WhiteComponent can read the red one.
id CalibratedWhite(id, SEL, CGFloat white, CGFloat a)
{
    return Autoreleased(NSColor::Create(NSColor::EKind::kCalibratedWhite, white, white, white, a));
}

id PatternImage(id, SEL, id image) { return Autoreleased(NSColor::CreatePattern(image)); }

// Returns an owned reference. The functions below keep it in a static for the life of the program,
// so they return the same object each time and do not autorelease it.
NSColor* SystemColor(CGFloat white)
{
    return NSColor::Create(NSColor::EKind::kCalibratedWhite, white, white, white, 1);
}

id TextColor(id, SEL)
{
    static NSColor* color = SystemColor(0);
    return color;
}

id TextBackgroundColor(id, SEL)
{
    static NSColor* color = SystemColor(1);
    return color;
}

id WindowBackgroundColor(id, SEL)
{
    static NSColor* color = SystemColor(0.93f);
    return color;
}

id ControlBackgroundColor(id, SEL)
{
    static NSColor* color = SystemColor(1);
    return color;
}

} // namespace

NSColor::NSColor(Class cls) : CObject(cls) {}

NSColor::~NSColor()
{
    if (m_pattern != nullptr)
        CFRelease(m_pattern);
}

Class NSColor::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSColor::BuildClass()
{
    Class cls = AllocateNativeClass<NSColor>("NSColor", GetRootClass());
    AddMethod<&NSColor::ColorUsingColorSpaceName>(cls, "colorUsingColorSpaceName:");
    AddMethod<&NSColor::ColorSpaceName>(cls, "colorSpaceName");
    AddMethod<&NSColor::RedComponent>(cls, "redComponent");
    AddMethod<&NSColor::GreenComponent>(cls, "greenComponent");
    AddMethod<&NSColor::BlueComponent>(cls, "blueComponent");
    AddMethod<&NSColor::AlphaComponent>(cls, "alphaComponent");
    AddMethod<&NSColor::WhiteComponent>(cls, "whiteComponent");
    AddMethod<&NSColor::Set>(cls, "set");
    // Both messages run Set, which stores the fill colour.
    AddMethod<&NSColor::Set>(cls, "setFill");
    Class meta = object_getClass(cls);
    AddMethod(meta, "colorWithCalibratedRed:green:blue:alpha:", &CalibratedRGB);
    AddMethod(meta, "colorWithDeviceRed:green:blue:alpha:", &DeviceRGB);
    AddMethod(meta, "colorWithCalibratedWhite:alpha:", &CalibratedWhite);
    AddMethod(meta, "colorWithPatternImage:", &PatternImage);
    AddMethod(meta, "textColor", &TextColor);
    AddMethod(meta, "textBackgroundColor", &TextBackgroundColor);
    AddMethod(meta, "windowBackgroundColor", &WindowBackgroundColor);
    AddMethod(meta, "controlBackgroundColor", &ControlBackgroundColor);
    objc_registerClassPair(cls);
    return cls;
}

// Makes a colour that the caller owns. Components are brought into 0 to 1, so 1.5 becomes 1 and
// -0.2 becomes 0.
NSColor* NSColor::Create(EKind kind, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    NSColor* color = new NSColor;
    auto clamp = [](CGFloat v) { return std::min<CGFloat>(1, std::max<CGFloat>(0, v)); };
    color->m_kind = kind;
    color->m_red = clamp(red);
    color->m_green = clamp(green);
    color->m_blue = clamp(blue);
    color->m_alpha = clamp(alpha);
    return color;
}

// The caller owns the result, which in turn retains the image until its destructor. Null is tested
// first because CFRetain does not accept it.
NSColor* NSColor::CreatePattern(CFTypeRef image)
{
    NSColor* color = new NSColor;
    color->m_kind = EKind::kPattern;
    color->m_pattern = image != nullptr ? CFRetain(image) : nullptr;
    return color;
}

bool NSColor::IsRGB() const { return m_kind == EKind::kCalibratedRGB || m_kind == EKind::kDeviceRGB; }

// Converts by name and returns a new autoreleased colour, even for the space it already has.
// Patterns, a null name and unknown names give null, so callers must check. Calibrated and device
// RGB share the same numbers; no colour matching is done.
NSColor* NSColor::ColorUsingColorSpaceName(NSString* name) const
{
    if (name == nullptr || m_kind == EKind::kPattern)
        return nullptr;
    const char* text = name->GetUTF8();
    EKind kind;
    if (std::strcmp(text, NSCalibratedRGBColorSpace->GetUTF8()) == 0)
        kind = EKind::kCalibratedRGB;
    else if (std::strcmp(text, NSDeviceRGBColorSpace->GetUTF8()) == 0)
        kind = EKind::kDeviceRGB;
    else if (std::strcmp(text, NSCalibratedWhiteColorSpace->GetUTF8()) == 0)
        kind = EKind::kCalibratedWhite;
    else
        return nullptr;
    CGFloat r = m_red, g = m_green, b = m_blue;
    // White is the plain average: red 0.9, green 0.6 and blue 0 give 0.5. Equal channels keep
    // their value.
    if (kind == EKind::kCalibratedWhite)
        r = g = b = (m_red + m_green + m_blue) / 3;
    return static_cast<NSColor*>(Autoreleased(Create(kind, r, g, b, m_alpha)));
}

NSString* NSColor::ColorSpaceName() const
{
    switch (m_kind)
    {
    case EKind::kCalibratedRGB:
        return NSCalibratedRGBColorSpace;
    case EKind::kDeviceRGB:
        return NSDeviceRGBColorSpace;
    case EKind::kCalibratedWhite:
        return NSCalibratedWhiteColorSpace;
    case EKind::kPattern:
        // Leaves the switch so that the pattern's name also serves as the final return. Without a
        // default case, compilers can warn about a kind added later and not handled here.
        break;
    }
    return NSPatternColorSpace;
}

namespace {
void ReportNotRGB()
{
    ReportMessage(EMessageLevel::kError, "An RGB component was asked of a colour that is not in an RGB colour space.");
}
} // namespace

// Asking a white or pattern colour for an RGB component is reported as an error and answered with
// 0, so the program goes on. To read such a colour, convert it with colorUsingColorSpaceName:
// first.
CGFloat NSColor::RedComponent() const
{
    if (!IsRGB())
        ReportNotRGB();
    return IsRGB() ? m_red : 0;
}

CGFloat NSColor::GreenComponent() const
{
    if (!IsRGB())
        ReportNotRGB();
    return IsRGB() ? m_green : 0;
}

CGFloat NSColor::BlueComponent() const
{
    if (!IsRGB())
        ReportNotRGB();
    return IsRGB() ? m_blue : 0;
}

// Colours that are not white give 0, here without a report.
CGFloat NSColor::WhiteComponent() const { return m_kind == EKind::kCalibratedWhite ? m_red : 0; }

void NSColor::Set()
{
    // With no current context the call has no effect, and the colour is not remembered for a
    // context set later.
    if (NSGraphicsContext* context = NSGraphicsContext::GetCurrent())
        context->SetFillColor(this);
}

// ---------------------------------------------------------------------------
// NSGraphicsContext

namespace {

thread_local std::vector<NSGraphicsContext*> t_contextStack; // retained; the last is current
// Owns a reference of its own, apart from those on the stack, so the same context may be counted
// several times.
thread_local NSGraphicsContext* t_current = nullptr;           // retained

} // namespace

struct CGraphicsContextAccess
{
    static id WithPort(id, SEL, void* port, BOOL flipped)
    {
        // No context is made without a port. Otherwise the port is retained here and released by
        // the context's destructor.
        if (port == nullptr)
            return nullptr;
        NSGraphicsContext* context = new NSGraphicsContext;
        context->m_port = static_cast<CGContextRef>(const_cast<void*>(CFRetain(port)));
        context->m_flipped = flipped != NO;
        return Autoreleased(context);
    }
};

namespace {

id CurrentContext(id, SEL) { return t_current; }

void SetCurrentContext(id, SEL, id context)
{
    // Null, or an object of another class, becomes null here and so leaves the thread without a
    // current context.
    NSGraphicsContext* next = dynamic_cast<NSGraphicsContext*>(context);
    // Retained before the release below, so setting the context that is already current cannot
    // destroy it.
    if (next != nullptr)
        next->Retain();
    if (t_current != nullptr)
        t_current->Release();
    t_current = next;
}

// The current context and its drawing state (transformation, text
// matrix, clip) are saved together and come back together.
void SaveGraphicsState(id, SEL)
{
    if (t_current != nullptr)
    {
        // This reference is for the stack; t_current keeps its own, as the context stays current
        // after the save.
        t_current->Retain();
        if (t_current->GetPort() != nullptr)
            CGContextSaveGState(t_current->GetPort());
    }
    // A null context is pushed as well, so that each save has its entry and the matching restore
    // brings back "no context".
    t_contextStack.push_back(t_current);
}

void RestoreGraphicsState(id, SEL)
{
    // A restore without a save is ignored.
    if (t_contextStack.empty())
        return;
    NSGraphicsContext* saved = t_contextStack.back();
    t_contextStack.pop_back();
    // The state goes back to the context that was saved, which may differ from the current one if
    // setCurrentContext: was called in between.
    if (saved != nullptr && saved->GetPort() != nullptr)
        CGContextRestoreGState(saved->GetPort());
    if (t_current != nullptr)
        t_current->Release();
    // The stack's reference passes to t_current, so nothing is retained here.
    t_current = saved;
}

} // namespace

NSGraphicsContext::NSGraphicsContext(Class cls) : CObject(cls) {}

NSGraphicsContext::~NSGraphicsContext()
{
    if (m_port != nullptr)
        CFRelease(m_port);
    if (m_fill != nullptr)
        m_fill->Release();
}

Class NSGraphicsContext::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSGraphicsContext::BuildClass()
{
    Class cls = AllocateNativeClass<NSGraphicsContext>("NSGraphicsContext", GetRootClass());
    AddMethod<&NSGraphicsContext::GraphicsPort>(cls, "graphicsPort");
    AddMethod<&NSGraphicsContext::IsFlipped>(cls, "isFlipped");
    Class meta = object_getClass(cls);
    AddMethod(meta, "graphicsContextWithGraphicsPort:flipped:", &CGraphicsContextAccess::WithPort);
    AddMethod(meta, "currentContext", &CurrentContext);
    AddMethod(meta, "setCurrentContext:", &SetCurrentContext);
    AddMethod(meta, "saveGraphicsState", &SaveGraphicsState);
    AddMethod(meta, "restoreGraphicsState", &RestoreGraphicsState);
    objc_registerClassPair(cls);
    return cls;
}

NSGraphicsContext* NSGraphicsContext::GetCurrent() { return t_current; }

// Retained before the old colour is released, so setting the same colour again is harmless.
void NSGraphicsContext::SetFillColor(NSColor* color)
{
    if (color != nullptr)
        color->Retain();
    if (m_fill != nullptr)
        m_fill->Release();
    m_fill = color;
}

// Fills a user-space rectangle with the current context's fill colour or pattern. It works out the
// pixels itself: rectangle and clip go to base coordinates, are intersected, and the result is
// painted with cairo on the context's pixels. Without a context, port or colour it does nothing.
void NSRectFill(NSRect rect)
{
    NSGraphicsContext* context = NSGraphicsContext::GetCurrent();
    if (context == nullptr || context->GetPort() == nullptr || context->GetFillColor() == nullptr)
        return;
    CGContextRef port = context->GetPort();
    // The rectangle and the clip in the context's base coordinates, whatever
    // way the transformation turns user space (a view's is y-up unless the
    // view is flipped).
    const CGAffineTransform ctm = CGContextGetCTM(port);
    // Takes all four corners because the transformation may flip or turn the rectangle, then
    // returns the box around them with a positive size. With y turned into 100 - y, rows 10 to 30
    // become 70 to 90, where the moved origin alone would give the wrong edge.
    auto toBase = [&ctm](CGRect r) {
        const CGPoint corners[4] = {
            CGPointApplyAffineTransform(r.origin, ctm),
            CGPointApplyAffineTransform(CGPointMake(r.origin.x + r.size.width, r.origin.y), ctm),
            CGPointApplyAffineTransform(CGPointMake(r.origin.x, r.origin.y + r.size.height), ctm),
            CGPointApplyAffineTransform(CGPointMake(r.origin.x + r.size.width, r.origin.y + r.size.height), ctm)};
        CGFloat x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
        for (const CGPoint& p : corners)
        {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        return CGRectMake(x0, y0, x1 - x0, y1 - y0);
    };
    const CGRect fill = toBase(rect);
    // The clip box comes in user space, so it needs the same transformation before the two can be
    // compared. It is a bounding box: a clip of another shape cuts the fill to its outer
    // rectangle.
    const CGRect clip = toBase(CGContextGetClipBoundingBox(port));
    const CGFloat left = std::max(fill.origin.x, clip.origin.x);
    const CGFloat right = std::min(fill.origin.x + fill.size.width, clip.origin.x + clip.size.width);
    const CGFloat bottom = std::max(fill.origin.y, clip.origin.y);
    const CGFloat top = std::min(fill.origin.y + fill.size.height, clip.origin.y + clip.size.height);
    if (right <= left || top <= bottom)
        return;
    // For the fill, user space is the context's pixel rows (top row first).
    const CGFloat height = static_cast<CGFloat>(CGBitmapContextGetHeight(port));
    cairo_surface_t* surface = CreatePixelSurface(port);
    if (surface == nullptr)
        return;
    // Base coordinates grow upwards and pixel rows downwards, so the top edge gives the first row.
    // With 200 rows, a fill from 150 to 190 starts at row 10 and is 40 rows high.
    rect = CGRectMake(left, height - top, right - left, top - bottom);
    cairo_t* cr = cairo_create(surface);
    const NSColor* color = context->GetFillColor();
    cairo_surface_t* image = nullptr;
    bool paint = true;
    if (color->GetKind() == NSColor::EKind::kPattern)
    {
        // The pattern's image, when its pixels are in one of cairo's formats.
        CGImageRef pattern = static_cast<CGImageRef>(const_cast<void*>(color->GetPatternImage()));
        const CGBitmapInfo info = CGImageGetBitmapInfo(pattern);
        const void* bytes = CGDataProviderGetBytePtr(CGImageGetDataProvider(pattern));
        // Stays false unless the image's format is one that cairo can read, so a pattern in
        // another format leaves the pixels as they were.
        paint = false;
        if (bytes != nullptr && CGImageGetBitsPerPixel(pattern) == 32 && CGImageGetBitsPerComponent(pattern) == 8)
        {
            const CGBitmapInfo alpha = info & kCGBitmapAlphaInfoMask;
            const cairo_format_t format =
                alpha == kCGImageAlphaPremultipliedFirst ? CAIRO_FORMAT_ARGB32
                : alpha == kCGImageAlphaNoneSkipFirst    ? CAIRO_FORMAT_RGB24
                                                         : CAIRO_FORMAT_INVALID;
            if (format != CAIRO_FORMAT_INVALID)
            {
                // The surface uses the image's bytes without copying them. They stay valid during
                // the fill because the context retains the colour and the colour retains the
                // image.
                image = cairo_image_surface_create_for_data(
                    static_cast<unsigned char*>(const_cast<void*>(bytes)), format,
                    static_cast<int>(CGImageGetWidth(pattern)), static_cast<int>(CGImageGetHeight(pattern)),
                    static_cast<int>(CGImageGetBytesPerRow(pattern)));
                cairo_pattern_t* source = cairo_pattern_create_for_surface(image);
                // The image repeats from the context's top-left pixel and not from the rectangle's
                // corner, so neighbouring fills join without a seam.
                cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
                cairo_set_source(cr, source);
                // The cairo context holds its own reference to the source by now.
                cairo_pattern_destroy(source);
                paint = true;
            }
        }
    }
    else
        cairo_set_source_rgba(cr, color->GetRed(), color->GetGreen(), color->GetBlue(), color->GetAlpha());
    if (paint)
    {
        // Replaces the pixels, alpha included, instead of blending: a colour with alpha 0.5 leaves
        // half-transparent pixels whatever was there before.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    if (image != nullptr)
        cairo_surface_destroy(image);
    FlushQuartzSurface(surface);
    cairo_surface_destroy(surface);
}

// ---------------------------------------------------------------------------
// NSCursor

namespace {

// The position in this list is the number given to SharedCursor in BuildClass, from arrow at 0 to
// operationNotAllowed at 12. Add new names at the end, or the later numbers shift to other
// cursors.
const char* const kCursorNames[] = {"arrow",      "IBeam",       "pointingHand", "crosshair",       "openHand",
                                    "closedHand", "resizeUp",    "resizeDown",   "resizeLeft",      "resizeRight",
                                    "resizeLeftRight", "resizeUpDown", "operationNotAllowed"};

// Cursors by name, filled by GetShared as they are asked for. Neither the map nor its cursors are
// released, so pointers to them stay valid.
std::map<std::string, NSCursor*>& GetCursors()
{
    static std::map<std::string, NSCursor*>* cursors = new std::map<std::string, NSCursor*>;
    return *cursors;
}

NSCursor* s_currentCursor = nullptr;

// A class method's function receives just the object and the selector, so the cursor it returns is
// fixed by the template argument: SharedCursor<10> serves resizeLeftRightCursor.
template <int Index>
id SharedCursor(id, SEL)
{
    return NSCursor::GetShared(kCursorNames[Index]);
}

id CurrentCursor(id, SEL) { return NSCursor::GetCurrent(); }

} // namespace

NSCursor::NSCursor(Class cls) : CObject(cls) {}

Class NSCursor::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSCursor::BuildClass()
{
    Class cls = AllocateNativeClass<NSCursor>("NSCursor", GetRootClass());
    AddMethod<&NSCursor::Set>(cls, "set");
    Class meta = object_getClass(cls);
    AddMethod(meta, "arrowCursor", &SharedCursor<0>);
    AddMethod(meta, "IBeamCursor", &SharedCursor<1>);
    AddMethod(meta, "pointingHandCursor", &SharedCursor<2>);
    AddMethod(meta, "crosshairCursor", &SharedCursor<3>);
    AddMethod(meta, "openHandCursor", &SharedCursor<4>);
    AddMethod(meta, "closedHandCursor", &SharedCursor<5>);
    AddMethod(meta, "resizeUpCursor", &SharedCursor<6>);
    AddMethod(meta, "resizeDownCursor", &SharedCursor<7>);
    AddMethod(meta, "resizeLeftCursor", &SharedCursor<8>);
    AddMethod(meta, "resizeRightCursor", &SharedCursor<9>);
    AddMethod(meta, "resizeLeftRightCursor", &SharedCursor<10>);
    AddMethod(meta, "resizeUpDownCursor", &SharedCursor<11>);
    AddMethod(meta, "operationNotAllowedCursor", &SharedCursor<12>);
    AddMethod(meta, "currentCursor", &CurrentCursor);
    objc_registerClassPair(cls);
    return cls;
}

// Makes a known cursor at its first request and returns the same object from then on, so cursors
// can be compared by pointer. Null and names that are not in kCursorNames give null and store
// nothing.
NSCursor* NSCursor::GetShared(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto& cursors = GetCursors();
    auto found = cursors.find(name);
    if (found != cursors.end())
        return found->second;
    for (const char* known : kCursorNames)
    {
        if (std::strcmp(known, name) == 0)
        {
            NSCursor* cursor = new NSCursor;
            cursor->m_name = name;
            cursors.emplace(name, cursor);
            return cursor;
        }
    }
    return nullptr;
}

NSCursor* NSCursor::GetCurrent()
{
    // The arrow is current until a cursor is set.
    if (s_currentCursor == nullptr)
        s_currentCursor = GetShared("arrow");
    return s_currentCursor;
}

// Records the cursor for GetCurrent without retaining it, which suits the shared cursors, as they
// are kept for good.
void NSCursor::Set() { s_currentCursor = this; }

// Initialized for its effect: these classes are registered at program start. The alert's panel and
// text view classes are made later, when an alert first needs them.
static const bool s_serviceClassesMade = NSAlert::GetNativeClass() != nullptr && NSScreen::GetNativeClass() != nullptr
                                         && NSColor::GetNativeClass() != nullptr
                                         && NSGraphicsContext::GetNativeClass() != nullptr
                                         && NSCursor::GetNativeClass() != nullptr;
