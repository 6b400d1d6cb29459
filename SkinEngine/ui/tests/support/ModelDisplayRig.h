#pragma once

// What the tests of the elements that display model data share: the
// fixtures of tests/skins/, a handler set that requires the model ids its
// elements name (as the pre-parse pass of a whole skin would), and a skin
// widget in a window loading a fixture, with its model's parameters at
// hand. The loading report and the message log are printed when a test
// failed.

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "SkinEngine/ui/SkinWidget.h"
#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "gui/macos/tests/support/TestWidget.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Tavrel {
namespace AppEngine {
namespace Testing {

inline std::string UIFixture(const std::string& relative)
{
    return std::string(TAVREL_UI_FIXTURES) + "/" + relative;
}

inline void PrintMessages(const CoreUtilities::CMemMessageLog& log)
{
    for (const auto& message : log.GetMessages())
        if (message.type != Core::IMessageLog::kInfo)
            std::printf("log %d: %s\n", message.type, message.text.GetString());
}

// The model the element tests bind to: curves c and d, surface s and the
// description of parameter p ("p.info").
const char* const kDisplayModel = "<MODEL><CURVE id=\"c\" y_max=\"1\" y_default=\"0.5\"/><CURVE id=\"d\"/>"
                                  "<SURFACE id=\"s\"/><PARAM id=\"p\" max=\"10\"/></MODEL>";

inline void RequireDisplayModelIds(CSkinUIElementsHandler& handler)
{
    for (const char* id : {"c", "d", "s", "p.info"})
        handler.GetModelFactory().GetRequiredIds().AddId(id);
}

class CModelDisplayTest : public CElementsTest
{
protected:
    void SetUp() override
    {
        CElementsTest::SetUp();
        RequireDisplayModelIds(Handler());
    }
    void TearDown() override
    {
        if (HasFailure())
            PrintMessages(log);
        // The model lets go of what it publishes over the displays first.
        skin->Close();
        CElementsTest::TearDown();
    }
    CBuilder& AddDisplayBuilder()
    {
        CBuilder& rig = AddBuilder();
        RequireDisplayModelIds(*rig.handler);
        return rig;
    }
    int Errors(const std::string& text) const { return CountMessages(Core::IMessageLog::kError, text); }
};

class CSkinFileTest : public GUI::Testing::CWidgetTest
{
protected:
    void TearDown() override
    {
        if (HasFailure())
            PrintMessages(report);
        widget.reset();
        GUI::Testing::CWidgetTest::TearDown();
    }
    // A new skin widget of that size at the top left of the window, on the
    // fixture.
    bool Open(const char* fixture, const Core::C2DSize& size = Core::C2DSize(120, 80))
    {
        widget = std::make_unique<CGUISkinWidget>();
        widget->SetShowLoadingReport(false);
        widget->SetReportTarget(&report);
        widget->SetSize(size);
        return widget->Open(Content(), UIFixture(fixture).c_str(), true);
    }
    CParamFaces::Writable* Param(const char* id)
    {
        return ModelTests::FindWritableParam(widget->GetSkinUI()->GetSkinModel(), id);
    }
    double Value(const char* id)
    {
        CParamFaces::Writable* param = Param(id);
        EXPECT_NE(nullptr, param) << id;
        return param != nullptr ? param->GetValue() : -1000.0;
    }

    CoreUtilities::CMemMessageLog report;
    std::unique_ptr<CGUISkinWidget> widget;
};

} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
