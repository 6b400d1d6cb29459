// The empty box and the script canvas: their sizes, and a canvas that
// cannot be made keeping the nesting of the elements around it.

#include "SkinEngine/ui/tests/support/ElementsRig.h"

#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

class WidgetElementsTest : public CElementsTest
{
protected:
    int Errors(const std::string& text) const { return CountMessages(Core::IMessageLog::kError, text); }
};

TEST_F(WidgetElementsTest, ACanvasThatCannotBeMadeLeavesItsSiblingsInPlace)
{
    struct SCase
    {
        const char* name;
        bool engine;
        const char* canvas;
        bool success;
        const char* error;
    };
    const SCase cases[] = {
        {"no script engine", false, "<CANVAS render_script=\"int x = 1;\"/>", true,
         "No script engine available, cannot use script canvas."},
        {"no script", true, "<CANVAS/>", false, "render_script attribute is empty"},
        {"an empty script", true, "<CANVAS render_script=\"\"/>", false, "render_script attribute is empty"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        CBuilder& rig = AddBuilder();
        if (c.engine)
        {
            ASSERT_NE(nullptr, rig.handler->GetModelFactory().GetScriptEngine());
        }
        const std::string text = std::string("<COLUMN text_color=\"#00FF00\"><PROBE/>") + c.canvas + "<PROBE/></COLUMN>";
        EXPECT_EQ(c.success, rig.Parse(text.c_str()));
        EXPECT_EQ(1, Errors(c.error));
        ASSERT_EQ(2u, rig.factory.probes.size());
        EXPECT_EQ(rig.factory.probes[0].parent, rig.factory.probes[1].parent) << "the second probe is no child of it";
        EXPECT_EQ(Graphics::CColor(0, 255, 0), rig.factory.probes[1].color);
        EXPECT_EQ(nullptr, rig.handler->GetCurrentLayoutCell()) << "everything pushed was popped";
    }
}

TEST_F(WidgetElementsTest, ABoxsLookTakesItsSizeOnlyWhenBothSidesAreGiven)
{
    struct SCase
    {
        const char* element;
        Core::C2DSize lookSize;
    };
    const SCase cases[] = {
        {"<WIDGET width=\"30\"/>", Core::C2DSize(0, 0)},
        {"<WIDGET width=\"30\" height=\"12\"/>", Core::C2DSize(30, 12)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(builder->Parse(c.element));
        GUI::ILightWidget* box = Handler().GetLastClosedHost().lightWidget;
        ASSERT_NE(nullptr, box);
        ASSERT_NE(nullptr, box->GetGraphics());
        EXPECT_EQ(c.lookSize, box->GetGraphics()->GetSize());
    }
}

} // namespace
