// tavrel-host skin: a skin loaded without a plug-in, its report printed and
// its window's picture written; a broken skin or no display to show it on
// exits 1 with a message, and an alert that nobody is there to read
// answers at once with its text reported.

#include "tools/host/SkinCommandLine.h"
#include "platform/testing/Driver.h"
#include "tools/tests/support/HostTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using Tavrel::Tools::RunSkinCommand;
using Tavrel::Tools::Testing::CCapture;
using Tavrel::Tools::Testing::CScratchFolder;

namespace {

struct CRun
{
    int code = -1;
    std::string out;
    std::string err;
};

CRun RunSkin(const std::vector<std::string>& arguments)
{
    CCapture out;
    CCapture err;
    CRun run;
    run.code = RunSkinCommand(arguments, out.Get(), err.Get());
    run.out = out.Text();
    run.err = err.Text();
    return run;
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream file(path);
    file << text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The pixel of a PNG file (0xAARRGGBB), or 0 when it cannot be read.
std::uint32_t PixelOf(const std::string& path, int x, int y, int* width = nullptr, int* height = nullptr)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    std::uint32_t pixel = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_flush(image);
        if (width != nullptr)
            *width = cairo_image_surface_get_width(image);
        if (height != nullptr)
            *height = cairo_image_surface_get_height(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        pixel = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
    }
    cairo_surface_destroy(image);
    return pixel;
}

// The skin's script draws the red rectangle; the canvas runs it.
const char kCanvasScript[] = "void DrawRed()\n"
                             "{\n"
                             "    Tv::Graphics::Context@ c = Tv::Graphics::GetCurrentContext();\n"
                             "    c.source.SetRGB(1, 0, 0);\n"
                             "    c.path.Rectangle(20, 10, 20, 20);\n"
                             "    c.FillPath();\n"
                             "}\n";
const char kCanvasSkin[] =
    "<SKIN><SCRIPT src=\"canvas.as\"/><CANVAS width=\"60\" height=\"40\" render_script=\"DrawRed();\"/></SKIN>";

TEST(SkinCommandTest, ACanvasSkinsPictureIsWrittenWithWhatItsScriptDrew)
{
    CScratchFolder folder;
    Write(folder.File("canvas.as"), kCanvasScript);
    Write(folder.File("canvas.xml"), kCanvasSkin);
    const std::string png = folder.File("canvas.png");
    const CRun run = RunSkin({"skin", folder.File("canvas.xml"), "--snapshot", png});
    ASSERT_EQ(0, run.code) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "info: Pre-Parsing the model...")) << "the report is printed";
    EXPECT_TRUE(Contains(run.out, "info: Building widgets..."));
    int width = 0;
    int height = 0;
    EXPECT_EQ(0xFFFF0000u, PixelOf(png, 30, 20, &width, &height)) << "red at the centre";
    EXPECT_EQ(60, width);
    EXPECT_EQ(40, height);
    EXPECT_NE(0xFFFF0000u, PixelOf(png, 2, 2)) << "outside the rectangle the script drew";
}

// A script the engine aborts while the skin draws is reported after the
// loading report, once, and the run exits 1 with the picture written.
TEST(SkinCommandTest, AScriptAbortedWhileTheSkinDrawsIsReportedAndExitsOne)
{
    CScratchFolder folder;
    Write(folder.File("canvas.as"), kCanvasScript);
    Write(folder.File("hungry.xml"), "<SKIN><SCRIPT src=\"canvas.as\"/><CANVAS width=\"60\" height=\"40\" "
                                     "render_script=\"array&lt;double&gt; a(200000000); a[0] = 1;\"/></SKIN>");
    const std::string png = folder.File("hungry.png");
    const CRun run = RunSkin({"skin", folder.File("hungry.xml"), "--snapshot", png});
    EXPECT_EQ(1, run.code);
    const std::string aborted = "error: Aborted: the script took more than 128 MiB of memory in ";
    const std::size_t first = run.out.find(aborted);
    ASSERT_NE(std::string::npos, first) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find(aborted, first + 1)) << "once";
    EXPECT_LT(run.out.find("info: Building widgets..."), first) << "after the loading report";
    EXPECT_TRUE(Contains(run.err, "reported errors while it ran")) << run.err;
    EXPECT_EQ(std::vector<std::string>({"canvas.as", "hungry.png", "hungry.xml"}), folder.List());
}

TEST(SkinCommandTest, ABrokenSkinOrNoDisplayExitsWithAMessage)
{
    CScratchFolder folder;
    Write(folder.File("broken.xml"), "<SKIN><ROW></SKIN>");
    Write(folder.File("plain.xml"), "<SKIN width=\"30\" height=\"20\" background_color=\"#0000FF\"/>");
    struct SCase
    {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        const char* message;
    };
    const SCase cases[] = {
        {"a broken skin", {"skin", folder.File("broken.xml"), "--snapshot", folder.File("b.png")}, 1, "did not load"},
        {"a missing file", {"skin", folder.File("none.xml"), "--snapshot", folder.File("n.png")}, 1, "did not load"},
        {"no display", {"skin", folder.File("plain.xml")}, 1, "no display"},
        {"no file", {"skin"}, 2, "needs a skin file"},
        {"no picture name", {"skin", folder.File("plain.xml"), "--snapshot"}, 2, "--snapshot needs a file"},
    };
    // No display opens under this name.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    setenv("DISPLAY", "no-such-host:99", 1);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CRun run = RunSkin(c.arguments);
        EXPECT_EQ(c.code, run.code);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
    if (display != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_EQ(std::vector<std::string>({"broken.xml", "plain.xml"}), folder.List()) << "no picture written";
}

// A sub-skin that fails to load shows its report in an alert, and the
// product's own skin misses the plug-in's objects when loaded without it:
// with no display nobody could answer those alerts, so they answer at once,
// their texts go to the frameworks' messages, and the command ends with its
// own report.
TEST(SkinCommandTest, AnAlertWithNoDisplayToShowItOnAnswersAtOnceAndIsReported)
{
    CScratchFolder folder;
    Write(folder.File("outer.xml"), "<SKIN><TUIML_WIDGET src=\"bad.xml\"/></SKIN>");
    Write(folder.File("bad.xml"), "<SKIN><PARAM_TEXT param_id=\"nothere\"/></SKIN>");
    const std::string product = TAVREL_PRODUCT_SKIN;
    struct SCase
    {
        const char* name;
        std::string skin;
        const char* alert;
    };
    const SCase cases[] = {
        {"a sub-skin that does not load", folder.File("outer.xml"), "nothere: Unknown identifier"},
        {"the product's skin without the plug-in", product, "Unknown identifier"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tavrel::Platform::Testing::CMessageRecorder messages;
        const CRun run = RunSkin({"skin", c.skin, "--snapshot", folder.File("picture.png")});
        EXPECT_EQ(1, run.code);
        EXPECT_TRUE(Contains(run.err, "did not load")) << run.err;
        EXPECT_GE(messages.Count(Tavrel::Platform::EMessageLevel::kWarning, "TUIML Loading Error"), 1);
        EXPECT_GE(messages.Count(Tavrel::Platform::EMessageLevel::kWarning, c.alert), 1);
    }
}

} // namespace
