#pragma once

// Input made by an X server itself through its test extension, as if a
// person moved the mouse, pressed its buttons, turned its wheel and typed:
// the events go to whichever window is there, grabs and focus included.
// The extension's client library is looked up at run time, so the build
// needs none of its headers; without it (or without the extension on the
// server) IsAvailable is false and the tests that need it skip.

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <cctype>
#include <string>

namespace Tavrel {
namespace Tools {
namespace Testing {

class CScreenInput
{
public:
    // Over a connection of its own to the display.
    explicit CScreenInput(const char* displayName) : m_display(XOpenDisplay(displayName))
    {
        static void* const library = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr || m_display == nullptr)
            return;
        m_motion = reinterpret_cast<FakeMotion>(::dlsym(library, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<FakeButton>(::dlsym(library, "XTestFakeButtonEvent"));
        m_key = reinterpret_cast<FakeKey>(::dlsym(library, "XTestFakeKeyEvent"));
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (!XQueryExtension(m_display, "XTEST", &opcode, &event, &error))
            m_motion = nullptr;
    }
    ~CScreenInput()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    CScreenInput(const CScreenInput&) = delete;
    CScreenInput& operator=(const CScreenInput&) = delete;

    bool IsAvailable() const { return m_motion != nullptr && m_button != nullptr && m_key != nullptr; }
    Display* GetDisplay() const { return m_display; }

    void MoveTo(int x, int y)
    {
        m_motion(m_display, DefaultScreen(m_display), x, y, 0);
        XFlush(m_display);
    }
    void Press(unsigned button)
    {
        m_button(m_display, button, True, 0);
        XFlush(m_display);
    }
    void Release(unsigned button)
    {
        m_button(m_display, button, False, 0);
        XFlush(m_display);
    }
    // A press and a release at the point.
    void Click(int x, int y, unsigned button = Button1)
    {
        MoveTo(x, y);
        Press(button);
        Release(button);
    }
    void DoubleClick(int x, int y)
    {
        Click(x, y);
        Click(x, y);
    }
    // A notch of the wheel up (4) or down (5) at the point.
    void Wheel(int x, int y, bool up) { Click(x, y, up ? Button4 : Button5); }
    // A key pressed (held) or released.
    void Hold(KeySym symbol, bool down)
    {
        m_key(m_display, XKeysymToKeycode(m_display, symbol), down ? True : False, 0);
        XFlush(m_display);
    }
    void Key(KeySym symbol, bool shift = false)
    {
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        if (shift)
            m_key(m_display, shiftCode, True, 0);
        m_key(m_display, code, True, 0);
        m_key(m_display, code, False, 0);
        if (shift)
            m_key(m_display, shiftCode, False, 0);
        XFlush(m_display);
    }
    // Letters, digits and the usual signs of paths and numbers.
    void Type(const std::string& text)
    {
        for (char c : text)
        {
            switch (c)
            {
            case '/':
                Key(XK_slash);
                break;
            case '.':
                Key(XK_period);
                break;
            case '-':
                Key(XK_minus);
                break;
            case '_':
                Key(XK_underscore, true);
                break;
            case ' ':
                Key(XK_space);
                break;
            default:
                if (std::isalnum(static_cast<unsigned char>(c)))
                    Key(XStringToKeysym(std::string(1, static_cast<char>(std::tolower(c))).c_str()),
                        std::isupper(static_cast<unsigned char>(c)) != 0);
                break;
            }
        }
    }

private:
    using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
    using FakeButton = int (*)(Display*, unsigned, Bool, unsigned long);
    using FakeKey = int (*)(Display*, unsigned, Bool, unsigned long);

    Display* m_display;
    FakeMotion m_motion = nullptr;
    FakeButton m_button = nullptr;
    FakeKey m_key = nullptr;
};

} // namespace Testing
} // namespace Tools
} // namespace Tavrel
