#pragma once

// Whole skins for the element tests: a skin widget opened in the test
// window on a fixture of tests/skins/, copied into a scratch folder where
// the test has written the pictures it names, and a log of the edit
// gestures and value changes of the objects a test watches. Pixels and
// events go through the test window.

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/SkinWidget.h"
#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "foundation/core/Capture.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/macos/tests/support/TestWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace AppEngine {
namespace Testing {

// Entries "<name> begin", "<name> value", "<name> end", in the order the
// events came; a run of equal entries is written once.
class CGestureLog
{
public:
    CGestureLog() = default;
    CGestureLog(const CGestureLog&) = delete;
    CGestureLog& operator=(const CGestureLog&) = delete;

    void WatchCapture(const std::string& name, const Core::IConstCapture& source)
    {
        Add(name + " begin", source.GetBeginCaptureEvent());
        Add(name + " end", source.GetEndCaptureEvent());
    }
    void WatchValue(const std::string& name, Core::IEventProvider& changed) { Add(name + " value", changed); }
    const std::vector<std::string>& GetEntries() const { return m_entries; }
    void Clear() { m_entries.clear(); }

private:
    class CWatch
    {
    public:
        CWatch(CGestureLog& log, const std::string& entry, Core::IEventProvider& event)
            : m_log(log), m_entry(entry), m_event(event), m_command(this, &CWatch::Record)
        {
            m_event.Connect(m_command);
        }
        CWatch(const CWatch&) = delete;
        CWatch& operator=(const CWatch&) = delete;
        ~CWatch() { m_event.DisconnectAll(&m_command); }

    private:
        void Record()
        {
            if (m_log.m_entries.empty() || m_log.m_entries.back() != m_entry)
                m_log.m_entries.push_back(m_entry);
        }

        CGestureLog& m_log;
        std::string m_entry;
        Core::IEventProvider& m_event;
        Core::TCommand<CWatch> m_command;
    };

    void Add(const std::string& entry, Core::IEventProvider& event)
    {
        m_watches.push_back(std::make_unique<CWatch>(*this, entry, event));
    }

    std::vector<std::string> m_entries;
    std::vector<std::unique_ptr<CWatch>> m_watches;
};

class CFixtureSkinTest : public GUI::Testing::CWidgetTest
{
protected:
    void TearDown() override
    {
        widget.reset();
        GUI::Testing::CWidgetTest::TearDown();
    }
    // Opens the fixture (a path below tests/skins/) at the top-left corner
    // of the window, at that size; true when it loaded without error. The
    // load's messages go to `report`.
    bool Open(const std::string& fixture, const Core::C2DSize& size)
    {
        const std::string text = ReadText(std::string(TAVREL_UI_FIXTURES) + "/" + fixture);
        EXPECT_FALSE(text.empty()) << fixture;
        const std::string path = folder.Write("skin.xml", text);
        widget = std::make_unique<CGUISkinWidget>();
        widget->SetShowLoadingReport(false);
        widget->SetReportTarget(&report);
        widget->SetSize(size);
        return widget->Open(Content(), path.c_str(), true);
    }
    // The fixture opened at 200 x 100 and the window drawn once; a failed
    // load fails the test with its messages.
    bool OpenFixture(const std::string& relative)
    {
        const bool opened = Open(relative, Core::C2DSize(200, 100));
        Display();
        if (!opened)
        {
            for (const auto& message : report.GetMessages())
                ADD_FAILURE() << message.text.GetString();
        }
        return opened;
    }
    // The fixture with "@ROOT@" standing for the scratch folder.
    bool OpenWithRoot(const std::string& fixture)
    {
        std::string text = ReadText(std::string(TAVREL_UI_FIXTURES) + "/" + fixture);
        for (std::size_t at = text.find("@ROOT@"); at != std::string::npos; at = text.find("@ROOT@", at))
            text.replace(at, 6, folder.GetPath());
        const std::string path = folder.Write("skin.xml", text);
        widget = std::make_unique<CGUISkinWidget>();
        widget->SetShowLoadingReport(false);
        widget->SetReportTarget(&report);
        widget->SetSize(Core::C2DSize(200, 100));
        const bool opened = widget->Open(Content(), path.c_str(), true);
        for (const auto& message : report.GetMessages())
            if (message.type == 0)
                ADD_FAILURE() << message.text.GetString();
        return opened;
    }
    CStringFaces::Writable& String(const char* id)
    {
        auto* text = GetDictionaryObject<CStringFaces::Writable>(Model().GetObjectsDictionary(), id, false);
        EXPECT_NE(nullptr, text) << id;
        return *text;
    }
    void Run(const char* id)
    {
        auto* action = GetDictionaryObject<DataModel::Objects::IConstAction>(Model().GetObjectsDictionary(), id, false);
        ASSERT_NE(nullptr, action) << id;
        action->Execute();
    }
    // The messages of every load, in order.
    int CountReported(int type, const std::string& text) const
    {
        int count = 0;
        for (const auto& message : report.GetMessages())
            count += message.type == type && text == message.text.GetString() ? 1 : 0;
        return count;
    }
    std::string Picture(const std::string& name) const { return folder.GetPath() + "/" + name; }
    ISkinModel& Model() { return widget->GetSkinUI()->GetSkinModel(); }
    ISkinUI& Skin() { return *widget->GetSkinUI(); }
    CParamFaces::Writable& Param(const char* id)
    {
        CParamFaces::Writable* param = ModelTests::FindWritableParam(Model(), id);
        EXPECT_NE(nullptr, param) << id;
        return *param;
    }

    CoreUtilities::CMemMessageLog report;
    CScratchFolder folder;
    std::unique_ptr<CGUISkinWidget> widget;
};

} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
