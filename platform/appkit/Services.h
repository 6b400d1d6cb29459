#pragma once

// The application layer's services: alerts, the screen, colours, drawing
// contexts and cursors.
//
// - NSAlert runs a panel with its buttons modally; the first button answers
//   1000, the second 1001 and so on. Without buttons it shows one "OK"
//   button. The panel shows the message text in bold above the informative
//   text and fits its height to them; the first button is its default
//   (Return), and Escape ends the run without a button
//   (NSRunAbortedResponse). Who answers it in a test: NSApplication's modal observer. With
//   no display and no observer nobody can: the run answers the first
//   button at once, and the alert's texts go to the frameworks' messages
//   (standard error unless a program collects them).
// - One screen, 1920 x 1080 unless a program gives it another size (the
//   screen presenter gives it the X screen's); its visible frame leaves out
//   a 22-point menu bar at the top.
// - Colours are calibrated or device RGB, calibrated white, or a pattern of
//   an image (a CGImage object). The system colours are fixed: text black,
//   text background white, window background grey 0.93, control background
//   white.
// - NSGraphicsContext wraps a drawing-layer context; NSRectFill fills with
//   the colour last `set`, through cairo.
// - Cursors are shared objects that live as long as the process.

#include <string>

#include "platform/appkit/AppKit.h"

// ---------------------------------------------------------------------------
// Alerts

enum : NSUInteger
{
    NSWarningAlertStyle = 0,
    NSInformationalAlertStyle = 1,
    NSCriticalAlertStyle = 2
};

const NSInteger NSAlertFirstButtonReturn = 1000;
const NSInteger NSAlertSecondButtonReturn = 1001;
const NSInteger NSAlertThirdButtonReturn = 1002;

class NSAlert : public Tavrel::Platform::CObject
{
public:
    explicit NSAlert(Class cls = GetNativeClass());
    ~NSAlert() override;

    static Class GetNativeClass();
    // The alert whose panel the window is; null for any other window.
    static NSAlert* FromWindow(NSWindow* window);

    const char* GetMessageText() const { return m_messageText->GetUTF8(); }
    const char* GetInformativeText() const { return m_informativeText->GetUTF8(); }
    NSUInteger GetAlertStyle() const { return m_style; }
    const std::vector<NSButton*>& GetButtons() const { return m_buttons; }
    NSPanel* GetPanel() const { return m_panel; }
    // What a run answers when nobody can see the alert: its texts are
    // reported, and the first button's code comes back.
    NSInteger AnswerUnattended() const;
    // The panel's texts: the message text in bold, the informative text
    // below it, wrapped.
    void DrawTexts(NSView* view) const;

protected:
    id Init();
    NSString* MessageText() const { return m_messageText; }
    void SetMessageText(NSString* text);
    NSString* InformativeText() const { return m_informativeText; }
    void SetInformativeText(NSString* text);
    NSUInteger AlertStyle() const { return m_style; }
    void SetAlertStyle(NSUInteger style) { m_style = style; }
    NSButton* AddButtonWithTitle(NSString* title);
    NSArray* Buttons();
    NSInteger RunModal();
    NSWindow* Window() const;
    void ButtonPressed(id sender);

private:
    static Class BuildClass();
    // Sizes the panel to its texts, the buttons along its bottom edge, the
    // first one the default (Return), and centres it.
    void LayOut();

    NSPanel* m_panel = nullptr;    // retained
    NSView* m_textView = nullptr;  // retained, a subview of the content
    std::vector<std::string> m_lines; // the informative text as laid out
    NSString* m_messageText;       // retained
    NSString* m_informativeText;   // retained
    NSUInteger m_style = NSWarningAlertStyle;
    std::vector<NSButton*> m_buttons; // retained
    NSArray* m_buttonArray = nullptr;
};

// ---------------------------------------------------------------------------
// The screen

class NSScreen : public Tavrel::Platform::CObject
{
public:
    explicit NSScreen(Class cls = GetNativeClass());

    static Class GetNativeClass();
    static NSScreen* GetMain();

    // The size the screen has until a program gives it another.
    static const CGFloat kDefaultWidth;
    static const CGFloat kDefaultHeight;
    static NSSize GetMainSize();
    // Windows keep their frames (bottom-left origin): a program that wants
    // them to keep their place from the top moves them itself.
    static void SetMainSize(NSSize size);
    // The height the screen's top row stands on, max(0, height - 1): the
    // framework's screen coordinates (top-left origin) map a row or top
    // edge y to this minus y, and back.
    static CGFloat GetFlipBase();

protected:
    NSRect Frame() const;
    NSRect VisibleFrame() const;

private:
    static Class BuildClass();
};

// ---------------------------------------------------------------------------
// Colours and drawing

// Colour space names.
extern NSString* const NSCalibratedRGBColorSpace;
extern NSString* const NSDeviceRGBColorSpace;
extern NSString* const NSCalibratedWhiteColorSpace;
extern NSString* const NSPatternColorSpace;

class NSColor : public Tavrel::Platform::CObject
{
public:
    enum class EKind
    {
        kCalibratedRGB,
        kDeviceRGB,
        kCalibratedWhite,
        kPattern
    };

    explicit NSColor(Class cls = GetNativeClass());
    ~NSColor() override;

    static Class GetNativeClass();
    // A new colour (one reference, the caller's).
    static NSColor* Create(EKind kind, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static NSColor* CreatePattern(CFTypeRef image);

    EKind GetKind() const { return m_kind; }
    CGFloat GetRed() const { return m_red; }
    CGFloat GetGreen() const { return m_green; }
    CGFloat GetBlue() const { return m_blue; }
    CGFloat GetAlpha() const { return m_alpha; }
    CFTypeRef GetPatternImage() const { return m_pattern; }

protected:
    NSColor* ColorUsingColorSpaceName(NSString* name) const;
    NSString* ColorSpaceName() const;
    CGFloat RedComponent() const;
    CGFloat GreenComponent() const;
    CGFloat BlueComponent() const;
    CGFloat AlphaComponent() const { return m_alpha; }
    CGFloat WhiteComponent() const;
    void Set();

private:
    static Class BuildClass();
    bool IsRGB() const;

    EKind m_kind = EKind::kCalibratedRGB;
    CGFloat m_red = 0, m_green = 0, m_blue = 0, m_alpha = 1;
    CFTypeRef m_pattern = nullptr; // retained image
};

class NSGraphicsContext : public Tavrel::Platform::CObject
{
public:
    explicit NSGraphicsContext(Class cls = GetNativeClass());
    ~NSGraphicsContext() override;

    static Class GetNativeClass();
    // The calling thread's current context; null when none.
    static NSGraphicsContext* GetCurrent();

    CGContextRef GetPort() const { return m_port; }
    NSColor* GetFillColor() const { return m_fill; }
    void SetFillColor(NSColor* color);

protected:
    void* GraphicsPort() const { return m_port; }
    bool IsFlipped() const { return m_flipped; }

private:
    friend struct CGraphicsContextAccess;
    static Class BuildClass();

    CGContextRef m_port = nullptr; // retained
    bool m_flipped = false;
    NSColor* m_fill = nullptr; // retained
};

// Fills the rectangle of the current context with its fill colour.
void NSRectFill(NSRect rect);

// ---------------------------------------------------------------------------
// Cursors

class NSCursor : public Tavrel::Platform::CObject
{
public:
    explicit NSCursor(Class cls = GetNativeClass());

    static Class GetNativeClass();
    // The shared cursor of that name ("arrow", "IBeam", "pointingHand",
    // "crosshair", "openHand", "closedHand", "resizeUp", "resizeDown",
    // "resizeLeft", "resizeRight", "resizeLeftRight", "resizeUpDown",
    // "operationNotAllowed"); null for another name.
    static NSCursor* GetShared(const char* name);
    static NSCursor* GetCurrent();

    const char* GetName() const { return m_name.c_str(); }

protected:
    void Set();

private:
    static Class BuildClass();

    std::string m_name;
};
