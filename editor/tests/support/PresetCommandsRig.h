#pragma once

// A plug-in core around the plug-in tests' filter (two parameters and one
// output value, under a fresh user root and data folder) with the platform
// layer of the editor's tests: virtual time, a shown window whose content
// widget owns menus and dialogs, and the responders that answer menus,
// alerts and file panels. The editor's preset commands and the control
// setup commands run against this core.

#include "audio/plugin/tests/support/FaceFixture.h"
#include "foundation/core/Capture.h"
#include "gui/macos/FrameWindow.h"
#include "gui/macos/tests/support/PanelResponder.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/Clock.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Events.h"
#include "serialization/Clipboard.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tavrel {
namespace EditorTests {

// An edit gesture that counts, and nests as the skin's does: only the
// outermost begin and end fire the events.
class CCountingGesture : public virtual Core::ICapture
{
public:
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endEvent; }
    bool IsCaptured() const override { return depth > 0; }
    void BeginCapture() override
    {
        ++begins;
        if (depth++ == 0)
            m_beginEvent.Notify();
    }
    void EndCapture() override
    {
        if (depth == 0)
            return;
        ++ends;
        if (--depth == 0)
            m_endEvent.Notify();
    }

    int begins = 0;
    int ends = 0;
    int depth = 0;

private:
    mutable Core::CEventProvider m_beginEvent;
    mutable Core::CEventProvider m_endEvent;
};

class CPresetCommandsTest : public Audio::Plugin::Testing::CFaceFixture
{
protected:
    void SetUp() override
    {
        CFaceFixture::SetUp();
        Platform::SetVirtualClock(true, 0.0);
        // Every error the frameworks report fails the test.
        m_recorder.reset(new Platform::Testing::CMessageRecorder([](const auto& message) {
            if (message.level == Platform::EMessageLevel::kError)
                ADD_FAILURE() << "The frameworks reported: " << message.text;
        }));
        m_pool = Platform::AutoreleasePoolPush();
        System::GetClipboard()->Clear();
        window.reset(new GUI::CFrameWindow);
        window->SetSize(Core::C2DSize(300, 200));
        ASSERT_TRUE(window->CreateNative(nullptr));
    }
    void TearDown() override
    {
        window.reset();
        Platform::Testing::Advance(1);
        System::GetClipboard()->Clear();
        Platform::AutoreleasePoolPop(m_pool);
        m_recorder.reset();
        Platform::SetVirtualClock(false);
        CFaceFixture::TearDown();
    }

    // The window's content: the owner of menus and dialogs.
    GUI::IWidget& Owner() const { return *window->GetContent(); }

    // The alerts shown so far, as title and message.
    std::vector<std::pair<std::string, std::string>> Alerts() const
    {
        std::vector<std::pair<std::string, std::string>> alerts;
        for (const auto& shown : modals.GetShown())
            alerts.emplace_back(shown.messageText, shown.informativeText);
        return alerts;
    }

    std::unique_ptr<GUI::CFrameWindow> window;
    Platform::Testing::CMenuResponder menus;
    Platform::Testing::CModalResponder modals;
    GUI::Testing::CScriptedPanelResponder panels;

private:
    std::unique_ptr<Platform::Testing::CMessageRecorder> m_recorder;
    void* m_pool = nullptr;
};

} // namespace EditorTests
} // namespace Tavrel
