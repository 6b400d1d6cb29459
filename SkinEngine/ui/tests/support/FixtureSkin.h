#pragma once

// A whole skin of tests/skins/ run in a skin widget of the test window: the
// fixture is copied into a scratch folder, beside the pictures the test
// writes there, and opened from it. Pixels and events go through the test
// window.

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/SkinWidget.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/macos/tests/support/TestWidget.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Tavrel {
namespace AppEngine {
namespace Testing {

// A PNG of that size painted opaque in one colour.
inline void WriteColouredPicture(const std::string& path, int width, int height, unsigned r, unsigned g, unsigned b)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgb(context, r / 255.0, g / 255.0, b / 255.0);
    cairo_paint(context);
    cairo_destroy(context);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(surface, path.c_str()));
    cairo_surface_destroy(surface);
}

class CFixtureSkinTest : public GUI::Testing::CWidgetTest
{
protected:
    void TearDown() override
    {
        widget.reset();
        GUI::Testing::CWidgetTest::TearDown();
    }

    // The fixture (a path under tests/skins/) opened in a new widget;
    // true when it loaded. The window is drawn once.
    bool OpenFixture(const std::string& relative)
    {
        const std::string text = ReadText(std::string(TAVREL_UI_FIXTURES) + "/" + relative);
        EXPECT_FALSE(text.empty()) << relative;
        const std::string path = folder.Write("skin.xml", text);
        widget = std::make_unique<CGUISkinWidget>();
        widget->SetShowLoadingReport(false);
        widget->SetReportTarget(&report);
        widget->SetSize(Core::C2DSize(200, 100));
        const bool opened = widget->Open(Content(), path.c_str(), true);
        Display();
        if (!opened)
        {
            for (const auto& message : report.GetMessages())
                ADD_FAILURE() << message.text.GetString();
        }
        return opened;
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

    CoreUtilities::CMemMessageLog report;
    CScratchFolder folder;
    std::unique_ptr<CGUISkinWidget> widget;
};

} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
