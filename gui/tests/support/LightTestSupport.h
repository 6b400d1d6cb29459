/*
 * Lets tests watch what light widgets are told and what they report. Event handlers turn their
 * calls into text in a log and then run an optional callback, so a test can act from inside a
 * handler. The two listeners connect to a provider on construction and disconnect on destruction,
 * so the provider must outlive them. The fixture builds the window before the adapter and takes
 * them down in the reverse order.
 */
#pragma once

// Light widgets for tests: a widget whose look is a probing colour drawer
// (counting its draws, remembering the opacity it was given, accepting it
// or not) and whose own targets log every call ("down (3, 4)", "leave",
// "key down 5", ...); a recorder of invalidated rectangles; and a fixture
// that hosts a tree in an adapter inside a stand-in window.

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/ColorDrawer.h"
#include "gui/LightWidget.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/macos/tests/support/TestWidget.h"

namespace Tavrel {
namespace GUI {
namespace Testing {

// Records what it is asked to do and still passes the work to the base drawer, so it also produces
// real pixels.
class CProbeDrawer : public Graphics::CColorDrawer
{
public:
    CProbeDrawer(const Graphics::CColor& color, bool acceptsOpacity)
        : CColorDrawer(color, true), acceptsOpacity(acceptsOpacity)
    {
    }

    void Draw(Graphics::IDrawSurface& surface) const override
    {
        ++draws;
        CColorDrawer::Draw(surface);
    }
    // Inside its own rectangle.
    bool HitTest(const Core::C2DPoint& p) const override
    {
        // The left and top edges count as inside, the right and bottom ones do not: at 10 x 10,
        // (0, 0) and (9, 9) hit while (10, 9) misses.
        const Core::C2DSize size = GetSize();
        return p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height;
    }
    // Stores the requested value even when it is refused. With acceptsOpacity false, a call with
    // 0.5 leaves opacity at 0.5, sets the base drawer to 1.0 and returns false.
    bool SetOpacity(double value) override
    {
        opacity = value;
        if (!acceptsOpacity)
        {
            CColorDrawer::SetOpacity(1.0);
            return false;
        }
        return CColorDrawer::SetOpacity(value);
    }

    bool acceptsOpacity;
    // Mutable because Draw is const.
    mutable int draws = 0;
    // The value last asked for, which is not the one drawn with when opacity is refused.
    double opacity = 1.0;
};

// Serves as its own look provider, mouse target and keyboard target, so events sent to the widget
// end up in its own log.
class CLoggingLight : public CLightWidget, public virtual IMouseTarget, public virtual IKeyboardTarget
{
public:
    // The rectangle is split: its size goes to the drawer, its position to the widget.
    // ConnectGraphics is called in this body because only now does the drawer exist and
    // GetGraphics resolve to this class's override; neither is true while the base constructor
    // runs.
    CLoggingLight(const Core::C2DRectangle& rectangle, const Graphics::CColor& color, bool acceptsOpacity = true)
        : drawer(color, acceptsOpacity)
    {
        drawer.SetSize(Core::C2DSize(rectangle.width, rectangle.height));
        SetPosition(Core::C2DPoint(rectangle.x, rectangle.y));
        ConnectGraphics();
    }
    ~CLoggingLight() override
    {
        // Runs while the drawer is still alive, since members are destroyed after this body.
        DisconnectGraphics();
        if (deleted != nullptr)
            *deleted = true;
    }

    Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    IMouseTarget* GetOwnMouseTarget() override { return this; }
    IKeyboardTarget* GetOwnKeyboardTarget() override { return this; }

    void OnLeftButtonDown(const IMouseEvent& e) override { Log("down", e); }
    void OnLeftButtonUp(const IMouseEvent& e) override { Log("up", e); }
    void OnLeftClick(const IMouseEvent& e) override { Log("click", e); }
    void OnLeftDoubleClick(const IMouseEvent& e) override { Log("double click", e); }
    void OnRightButtonDown(const IMouseEvent& e) override { Log("right down", e); }
    void OnRightButtonUp(const IMouseEvent& e) override { Log("right up", e); }
    void OnRightClick(const IMouseEvent& e) override { Log("right click", e); }
    void OnRightDoubleClick(const IMouseEvent& e) override { Log("right double click", e); }
    void OnMouseEnter(const IMouseEvent& e) override { Log("enter", e); }
    void OnMouseMove(const IMouseEvent& e) override { Log("move", e); }
    void OnMouseHover(const IMouseEvent& e) override { Log("hover", e); }
    // This event carries no position, so the entry is the bare word.
    void OnMouseLeave(const IEvent&) override { Log("leave"); }
    void OnMouseDrag(const IMouseEvent& e) override { Log("drag", e); }
    void OnMouseWheel(const IMouseWheelEvent& e) override { Log("wheel " + std::to_string(e.GetDelta())); }

    void OnKeyDown(const IKeyEvent& e) override { Log("key down " + std::to_string(e.GetKeyCode())); }
    void OnKeyUp(const IKeyEvent& e) override { Log("key up " + std::to_string(e.GetKeyCode())); }
    void OnKeyNotification(const IKeyEvent&) override { Log("key notification"); }
    // Not logged, so key queries leave no entry; a test clears acceptsKeys to have keys refused.
    bool AcceptsKey(const IKeyEvent&) override { return acceptsKeys; }
    void OnFocusGained(const IEvent&) override { Log("focus gained"); }
    void OnFocusLost(const IEvent&) override { Log("focus lost"); }

    // The entries that start with the prefix.
    std::vector<std::string> Entries(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& entry : log)
        {
            // Matches at the start only: "down" finds "down (3, 4)" but not "right down (3, 4)",
            // and "key" finds presses, releases and notifications alike. An empty prefix returns
            // the whole log.
            if (entry.compare(0, prefix.size(), prefix) == 0)
                found.push_back(entry);
        }
        return found;
    }

    CProbeDrawer drawer;
    std::vector<std::string> log;
    bool acceptsKeys = true;
    // Set to true when the widget goes.
    bool* deleted = nullptr;
    // Run after every logged call (a handler that deletes the widget).
    std::function<void(const std::string&)> afterCall;

private:
    void Log(const std::string& text)
    {
        // Stored before the callback runs, so the callback already finds the entry in the log.
        log.push_back(text);
        if (afterCall)
            afterCall(text);
    }
    void Log(const std::string& text, const IMouseEvent& e)
    {
        std::ostringstream out;
        out << text << " (" << e.GetPosition().x << ", " << e.GetPosition().y << ")";
        // Goes through the other overload, so the callback runs once per event and gets the full
        // text, such as "down (3, 4)".
        Log(out.str());
    }
};

// The rectangles an invalidate event carried, while it lives.
class CInvalidations
{
public:
    explicit CInvalidations(Core::TIArgEventProvider<const Core::C2DRectangle&>& provider,
                            std::function<void()> onEach = nullptr)
        : m_provider(provider), m_command(this, &CInvalidations::Add), m_onEach(std::move(onEach))
    {
        // Connected last, when the list and the callback are ready for a notification.
        m_provider.Connect(m_command);
    }
    ~CInvalidations() { m_provider.DisconnectAll(&m_command); }
    // The command holds a pointer to this object, so a copy would carry a command that still calls
    // the original.
    CInvalidations(const CInvalidations&) = delete;
    CInvalidations& operator=(const CInvalidations&) = delete;

    std::vector<Core::C2DRectangle> rectangles;

private:
    void Add(const Core::C2DRectangle& rectangle)
    {
        // Added before the callback runs, so the callback can read the newest rectangle from the
        // list. The callback may be empty.
        rectangles.push_back(rectangle);
        if (m_onEach)
            m_onEach();
    }

    Core::TIArgEventProvider<const Core::C2DRectangle&>& m_provider;
    Core::TArgCommand<CInvalidations, const Core::C2DRectangle&> m_command;
    std::function<void()> m_onEach;
};

// Counts the notifications of a provider while it lives.
class CEventCount
{
public:
    // Counting starts here, so notifications sent earlier are not included.
    explicit CEventCount(Core::IEventProvider& provider) : m_provider(provider), m_command(this, &CEventCount::Add)
    {
        m_provider.Connect(m_command);
    }
    ~CEventCount() { m_provider.DisconnectAll(&m_command); }
    CEventCount(const CEventCount&) = delete;
    CEventCount& operator=(const CEventCount&) = delete;
    int Count() const { return m_count; }

private:
    void Add() { ++m_count; }

    Core::IEventProvider& m_provider;
    Core::TCommand<CEventCount> m_command;
    int m_count = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Core::C2DRectangle& r)
{
    // A 200 x 100 rectangle at the origin prints as {0, 0, 200, 100}.
    return out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

// A window 200 x 100 whose content holds an adapter over a white root light
// widget of the same size.
class CLightTest : public CWidgetTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because Content() is needed below to host the adapter.
        CWidgetTest::SetUp();
        root = new CLoggingLight(Core::C2DRectangle(0, 0, 200, 100), Graphics::CColor(255, 255, 255));
        adapter = std::make_unique<CLightWidgetAdapter>(root, true);
        ASSERT_TRUE(adapter->CreateInWidget(Content()));
    }

    void TearDown() override
    {
        // Released before the base fixture is torn down, the reverse of SetUp. The fixture never
        // deletes root itself; it was handed to the adapter.
        adapter.reset();
        CWidgetTest::TearDown();
    }

    // A child of the parent (the root by default), owned by it.
    CLoggingLight* Add(const Core::C2DRectangle& rectangle, const Graphics::CColor& color,
                       ILightWidget* parent = nullptr, bool acceptsOpacity = true)
    {
        auto* child = new CLoggingLight(rectangle, color, acceptsOpacity);
        (parent != nullptr ? parent : root)->AddChild(child, true);
        return child;
    }

    // The expected value of one colour channel. The cast truncates, so adding 0.5 rounds to the
    // nearest: 255 over 0 at alpha 0.5 is 127.5 and gives 128.
    static int Blend(unsigned source, unsigned destination, double alpha)
    {
        return static_cast<int>(source * alpha + destination * (1.0 - alpha) + 0.5);
    }

    CLoggingLight* root = nullptr;
    std::unique_ptr<CLightWidgetAdapter> adapter;
};

} // namespace Testing
} // namespace GUI
} // namespace Tavrel
