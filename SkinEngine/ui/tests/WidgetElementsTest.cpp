// The empty box and the script canvas: their sizes, and a canvas that
// cannot be made keeping the nesting of the elements around it; a window
// whose content is a sub-skin.

#include "SkinEngine/ui/tests/support/ElementsRig.h"

#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// Checks the canvas, the box and the sub-skin window mainly by what happens around them. PROBE
// elements record the parent and text colour in force where they stand, so probes before, inside
// and after an element show whether its scope was opened and closed in balance. A null current
// cell at the end shows the same for the layout cells. The box is checked by the size its graphics
// receive.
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
    // The outcomes differ although no canvas is made in any row: a missing engine logs an error
    // and the parse goes on to succeed, while a missing or empty script makes it fail.
    const SCase cases[] = {
        {"no script engine", false, "<CANVAS render_script=\"int x = 1;\"/>", true,
         "No script engine available, cannot use script canvas."},
        {"no script", true, "<CANVAS/>", false, "render_script attribute is empty"},
        {"an empty script", true, "<CANVAS render_script=\"\"/>", false, "render_script attribute is empty"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each row, since two rows expect the same message and each must find it once.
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
        // The second probe still has the colour of the column, so the failed canvas did not pop a
        // text style that was not its own.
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
    // One side alone is not enough: with only a width of 30 the look stays at 0 x 0 and is not
    // made 30 x 0.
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

TEST_F(WidgetElementsTest, ASubSkinWindowsContentTakesTheWindowsIdAndItsEndClosesBoth)
{
    // Both ids are required, so the absence of "w.src" below means that the content was given the
    // other id, not that nobody asked for it.
    Require("w.content.src");
    Require("w.src");
    ASSERT_TRUE(builder->Parse("<COLUMN><PROBE/><TUIML_WINDOW id=\"w\" innerTUIML=\"&lt;SKIN/&gt;\" "
                               "visible=\"false\"><PROBE/></TUIML_WINDOW><PROBE/></COLUMN>"));
    auto* src = Runtime::QueryInterface<DataModel::ICaptureString>(Model().GetObjectsDictionary().GetObject("w.content.src"));
    ASSERT_NE(nullptr, src) << "the content's id";
    EXPECT_EQ(nullptr, Model().GetObjectsDictionary().GetObject("w.src"));
    EXPECT_STREQ("", src->GetValue()) << "a text source, no file";
    EXPECT_EQ(1, Handler().GetPostOpenCommandCount()) << "the sub-skin loads once the skin has opened";
    const auto& probes = builder->factory.probes;
    // In order of parsing: in the column before the window, inside the window, and in the column
    // after it.
    ASSERT_EQ(3u, probes.size());
    EXPECT_NE(probes[0].parent, probes[1].parent) << "inside the window's content";
    EXPECT_EQ(probes[0].parent, probes[2].parent) << "after the window, back in the column";
    EXPECT_EQ(nullptr, Handler().GetCurrentLayoutCell()) << "everything pushed was popped";

    CBuilder& rig = AddBuilder();
    // No id and no children here, only the scopes the element opens itself: one for the window and
    // one for its content.
    ASSERT_TRUE(rig.Parse("<TUIML_WINDOW/>"));
    const CSkinUIElementsHandler::SHostEntry& closed = rig.handler->GetLastClosedHost();
    EXPECT_NE(nullptr, closed.window) << "the window's own scope closed last";
    // Had the content's scope closed last, its light widget would be found here.
    EXPECT_EQ(nullptr, closed.lightWidget);
}

} // namespace
