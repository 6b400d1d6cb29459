#pragma once

// A shown, key framework window for tests of controls: widgets are created
// in its content, clicked and typed at through the application's event
// path, and logged.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/Command.h"
#include "gui/macos/FrameWindow.h"
#include "gui/macos/Utilities.h"
#include "platform/appkit/Controls.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

namespace Tavrel {
namespace GUI {
namespace Testing {

typedef std::vector<std::string> Log;

// A command that appends a fixed entry (or what a function answers) to a
// log.
class CLogCommand : public Core::ICommand
{
public:
    CLogCommand(Log& log, std::string entry) : m_log(log), m_entry(std::move(entry)) {}
    void Execute() override { m_log.push_back(m_entry); }

private:
    Log& m_log;
    std::string m_entry;
};

class CControlsTest : public Platform::Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        CPlatformTest::SetUp();
        window = std::make_unique<CFrameWindow>();
        window->SetSize(Core::C2DSize(400, 300));
        ASSERT_TRUE(window->CreateNative(nullptr));
        Platform::Send<void>(NativeWindow(), "makeKeyAndOrderFront:", nullptr);
        injector = std::make_unique<Platform::Testing::CEventInjector>(NativeWindow());
    }

    void TearDown() override
    {
        injector.reset();
        window.reset();
        CPlatformTest::TearDown();
    }

    NSWindow* NativeWindow() const { return OSX::AsWindow(window->GetNativeHandle()); }
    IWidget& Content() const { return *window->GetContent(); }

    // A left click in the middle of a widget of the content.
    void Click(const IWidget& widget)
    {
        const Core::C2DPoint position = widget.GetNativePosition();
        const Core::C2DSize size = widget.GetSize();
        injector->Click(position.x + size.width / 2, position.y + size.height / 2);
    }

    // Listens to an event while it lives.
    struct CWatch
    {
        CWatch(Core::IEventProvider& provider_, Log& log, std::string entry)
            : provider(provider_), command(log, std::move(entry))
        {
            provider.Connect(&command);
        }
        ~CWatch() { provider.DisconnectAll(&command); }
        Core::IEventProvider& provider;
        CLogCommand command;
    };

    std::unique_ptr<CFrameWindow> window;
    std::unique_ptr<Platform::Testing::CEventInjector> injector;
    Log log;
};

} // namespace Testing
} // namespace GUI
} // namespace Tavrel
