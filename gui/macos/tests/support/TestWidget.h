#pragma once

// A custom widget for tests: a colour drawer as its look, targets that log
// every call they get ("left down (3, 4)", "key down 5", "size 120 x 30",
// ...), and a fixture that hosts widgets in a plain window.

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/ColorDrawer.h"
#include "gui/CustomWidget.h"
#include "gui/macos/Utilities.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

namespace Tavrel {
namespace GUI {
namespace Testing {

class CLoggingWidget : public CCustomWidget,
                       public virtual IMouseTarget,
                       public virtual IKeyboardTarget,
                       public virtual IWidgetEventsTarget
{
public:
    explicit CLoggingWidget(const Graphics::CColor& color = Graphics::CColor(255, 0, 0), bool withGraphics = true)
        : m_drawer(color, true), m_withGraphics(withGraphics)
    {
    }
    ~CLoggingWidget() override { NotifyDestroyed(); }

    std::vector<std::string> log;
    // Whether the keyboard target takes keys.
    bool acceptsKeys = true;
    // The answer of OnCreate.
    bool acceptCreation = true;
    // Run after every logged call (a handler that deletes the widget).
    std::function<void(const std::string&)> afterCall;
    // When set, only the calls whose text starts with one of these are logged.
    std::vector<std::string> only;
    int draws = 0;

    Graphics::CColorDrawer& GetDrawer() { return m_drawer; }

    Graphics::I2DGraphics* GetGraphics() override { return m_withGraphics ? &m_drawer : nullptr; }
    IWidgetEventsTarget* GetEventsTarget() override { return this; }
    IMouseTarget* GetMouseTarget() override { return this; }
    IKeyboardTarget* GetKeyboardTarget() override { return this; }

    void OnDraw(Private::COSXNativeDrawEvent& event) override
    {
        ++draws;
        m_drawer.SetSize(GetSize());
        CCustomWidget::OnDraw(event);
    }

    // IMouseTarget
    void OnLeftButtonDown(const IMouseEvent& e) override { Log("left down", e); }
    void OnLeftButtonUp(const IMouseEvent& e) override { Log("left up", e); }
    void OnLeftClick(const IMouseEvent& e) override { Log("left click", e); }
    void OnLeftDoubleClick(const IMouseEvent& e) override { Log("left double click", e); }
    void OnRightButtonDown(const IMouseEvent& e) override { Log("right down", e); }
    void OnRightButtonUp(const IMouseEvent& e) override { Log("right up", e); }
    void OnRightClick(const IMouseEvent& e) override { Log("right click", e); }
    void OnRightDoubleClick(const IMouseEvent& e) override { Log("right double click", e); }
    void OnMouseEnter(const IMouseEvent& e) override { Log("enter", e); }
    void OnMouseMove(const IMouseEvent& e) override { Log("move", e); }
    void OnMouseHover(const IMouseEvent& e) override { Log("hover", e); }
    void OnMouseLeave(const IEvent&) override { Log("leave"); }
    void OnMouseDrag(const IMouseEvent& e) override { Log("drag", e); }
    void OnMouseWheel(const IMouseWheelEvent& e) override { Log("wheel " + std::to_string(e.GetDelta())); }

    // IKeyboardTarget
    void OnKeyDown(const IKeyEvent& e) override { Log("key down " + std::to_string(e.GetKeyCode())); }
    void OnKeyUp(const IKeyEvent& e) override { Log("key up " + std::to_string(e.GetKeyCode())); }
    void OnKeyNotification(const IKeyEvent&) override { Log("key notification"); }
    bool AcceptsKey(const IKeyEvent&) override { return acceptsKeys; }
    void OnFocusGained(const IEvent&) override { Log("focus gained"); }
    void OnFocusLost(const IEvent&) override { Log("focus lost"); }

    // IWidgetEventsTarget
    void OnSize(const ISizeEvent& e) override
    {
        Log("size " + std::to_string(e.GetSize().width) + " x " + std::to_string(e.GetSize().height));
    }
    void OnMove(const IPositionEvent&) override { Log("moved"); }
    void OnEnable(const IEnableEvent& e) override { Log(e.IsEnabled() ? "enabled" : "disabled"); }
    void OnWidgetNotification(const IEvent&) override { Log("widget notification"); }
    bool OnCreate(const IWindowCreateEvent& e) override
    {
        const Core::C2DRectangle r = e.GetRectangle();
        Log("create " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " "
            + std::to_string(r.height));
        return acceptCreation;
    }
    void OnClose(const IEvent&) override { Log("close"); }
    void OnNotification(const IEvent&) override { Log("notification"); }

    // The log's entries that start with the prefix, in order.
    std::vector<std::string> Entries(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& entry : log)
        {
            if (entry.compare(0, prefix.size(), prefix) == 0)
                found.push_back(entry);
        }
        return found;
    }

private:
    void Log(const std::string& text)
    {
        bool wanted = only.empty();
        for (const std::string& prefix : only)
            wanted = wanted || text.compare(0, prefix.size(), prefix) == 0;
        if (wanted)
            log.push_back(text);
        if (afterCall)
            afterCall(text);
    }
    void Log(const std::string& text, const IMouseEvent& e)
    {
        std::ostringstream out;
        out << text << " (" << e.GetPosition().x << ", " << e.GetPosition().y << ")";
        Log(out.str());
    }

    Graphics::CColorDrawer m_drawer;
    bool m_withGraphics;
};

// A window hosting widgets in a content widget of its own (an isolation
// widget filling the content), torn down after the test.
class CWidgetTest : public Platform::Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        Platform::Testing::CPlatformTest::SetUp();
        OpenWindow(200, 100);
    }

    void TearDown() override
    {
        CloseWindow();
        // What is still queued (empty callbacks of dropped commands, passes of
        // closed windows) runs now, not after the test.
        Platform::Testing::Advance(1);
        Platform::Testing::CPlatformTest::TearDown();
    }

    void OpenWindow(int width, int height)
    {
        CloseWindow();
        m_window = Platform::Testing::MakeHostWindow(width, height);
        m_content = std::make_unique<CContentWidget>(m_window->GetContentView());
        m_input = std::make_unique<Platform::Testing::CEventInjector>(m_window);
    }

    void CloseWindow()
    {
        m_widgets.clear();
        m_content.reset();
        if (m_window != nullptr)
        {
            Platform::Send<void>(m_window, "close");
            m_window->Release();
            m_window = nullptr;
        }
    }

    // A widget at the rectangle (framework coordinates), created in the
    // parent (the window's content by default); kept until the test ends.
    CLoggingWidget* AddWidget(const Core::C2DRectangle& rectangle, IWidget* parent = nullptr,
                              const Graphics::CColor& color = Graphics::CColor(255, 0, 0))
    {
        auto widget = std::make_unique<CLoggingWidget>(color);
        widget->SetPosition(Core::C2DPoint(rectangle.x, rectangle.y));
        widget->SetSize(Core::C2DSize(rectangle.width, rectangle.height));
        EXPECT_TRUE(widget->CreateInWidget(parent != nullptr ? *parent : Content()));
        CLoggingWidget* made = widget.get();
        made->log.clear();
        m_widgets.push_back(std::move(widget));
        return made;
    }

    // Deletes a widget made by AddWidget before the end of the test.
    void DeleteWidget(CLoggingWidget* widget)
    {
        for (auto it = m_widgets.begin(); it != m_widgets.end(); ++it)
        {
            if (it->get() == widget)
            {
                m_widgets.erase(it);
                return;
            }
        }
    }
    // Forgets a widget that deleted itself.
    void ForgetWidget(CLoggingWidget* widget)
    {
        for (auto& owned : m_widgets)
        {
            if (owned.get() == widget)
                owned.release();
        }
    }

    IWidget& Content() { return *m_content; }
    NSWindow* Window() { return m_window; }
    Platform::Testing::CEventInjector& Input() { return *m_input; }
    Platform::Testing::CPixel Pixel(int x, int y) { return Platform::Testing::GetBackingPixel(m_window, x, y); }
    void Display() { Platform::Testing::DisplayWindow(m_window); }

    static Platform::Testing::CPixel Opaque(unsigned r, unsigned g, unsigned b)
    {
        return Platform::Testing::CPixel{255, r, g, b};
    }

private:
    // The window's content view as a widget: a plain view it does not own.
    class CContentWidget : public CWidgetBase
    {
    public:
        explicit CContentWidget(NSView* view) { SetNativeHandle(view); }
        ~CContentWidget() override { SetNativeHandle(nullptr); }
        void SpareOperation2() override {}
    };

    NSWindow* m_window = nullptr;
    std::unique_ptr<CContentWidget> m_content;
    std::unique_ptr<Platform::Testing::CEventInjector> m_input;
    std::vector<std::unique_ptr<CLoggingWidget>> m_widgets;
};

} // namespace Testing
} // namespace GUI
} // namespace Tavrel
