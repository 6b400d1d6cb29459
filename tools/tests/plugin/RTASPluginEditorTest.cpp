// tavrel-host plugin editor --snapshot: the plug-in's editor shown in a host
// window of the older window toolkit and saved as the window shows it, for
// the test plug-in (the product with a small editor of one colour) and the
// product itself (which has no editor yet).

#include "tools/host/RTASPluginEditor.h"

#include "effect/ProductDefinition.h"
#include "platform/carbon/Windows.h"
#include "platform/testing/Fixture.h"
#include "tools/tests/support/HostTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Tavrel::Tools::Testing::CHostRun;
using Tavrel::Tools::Testing::CScratchFolder;

const char* const kEditorModule = TAVREL_RTAS_EDITOR_MODULE;
const char* const kProductModule = TAVREL_RTAS_MODULE;
// The test editor's size and colour (formats/rtas/tests/support/TestGUI.h).
const int kEditorWidth = 120;
const int kEditorHeight = 80;
const std::uint32_t kEditorColour = 0x2080E0;

// The plug-in's folders go to a scratch root of their own.
CHostRun RunHost(std::vector<std::string> arguments, const std::string& userRoot)
{
    arguments.push_back("--user-root");
    arguments.push_back(userRoot);
    return Tavrel::Tools::Testing::RunHostCommand(arguments, &CreatePluginFilter);
}

// A PNG file read back with cairo; null when it cannot be read.
struct CImage
{
    explicit CImage(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str()))
    {
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface);
            surface = nullptr;
        }
    }
    ~CImage()
    {
        if (surface != nullptr)
            cairo_surface_destroy(surface);
    }
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    // 0xAARRGGBB.
    std::uint32_t Pixel(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }

    cairo_surface_t* surface;
};

class RTASPluginEditorTest : public Tavrel::Platform::Testing::CPlatformTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(Tavrel::Platform::Carbon::GetWindowCount(), 0);
        CPlatformTest::TearDown();
    }

    CHostRun Run(const std::vector<std::string>& arguments) { return RunHost(arguments, m_root.GetPath()); }

    CScratchFolder m_folder;
    CScratchFolder m_root;
};

TEST_F(RTASPluginEditorTest, TheSnapshotShowsTheEditorBelowTheHostHeader)
{
    const std::string png = m_folder.File("editor.png");
    const CHostRun run = Run({"plugin", "editor", kEditorModule, "--snapshot", png});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("120 x 80"), std::string::npos) << run.out;
    EXPECT_EQ(m_folder.List(), std::vector<std::string>{"editor.png"});

    CImage image(png);
    ASSERT_NE(image.surface, nullptr);
    const int header = Tavrel::Tools::kEditorHeaderHeight;
    ASSERT_EQ(image.Width(), kEditorWidth);
    ASSERT_EQ(image.Height(), kEditorHeight + header);
    const std::uint32_t opaque = 0xFF000000u;
    struct
    {
        int x;
        int y;
        std::uint32_t expected;
    } const probes[] = {
        {0, 0, opaque | Tavrel::Tools::kEditorHostHeader},
        {kEditorWidth - 1, header - 1, opaque | Tavrel::Tools::kEditorHostHeader},
        {0, header, opaque | kEditorColour},
        {kEditorWidth / 2, header + kEditorHeight / 2, opaque | kEditorColour},
        {kEditorWidth - 1, header + kEditorHeight - 1, opaque | kEditorColour},
    };
    for (const auto& p : probes)
        EXPECT_EQ(image.Pixel(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST_F(RTASPluginEditorTest, FailuresSayWhyAndWriteNothing)
{
    const std::string folder = m_folder.File("a folder.png");
    std::filesystem::create_directories(folder);
    const std::string kept = m_folder.File("kept.png");
    Tavrel::Tools::Testing::WriteTextFile(kept, "old");
    struct
    {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        const char* message;
    } const cases[] = {
        {"a plug-in without an editor", {"plugin", "editor", kProductModule, "--snapshot", kept}, 1, "has no editor"},
        {"no plug-in file", {"plugin", "editor", m_folder.File("none.so"), "--snapshot", kept}, 1, "cannot be loaded"},
        {"a folder in the way", {"plugin", "editor", kEditorModule, "--snapshot", folder}, 1, "a folder.png"},
        {"a missing folder", {"plugin", "editor", kEditorModule, "--snapshot", m_folder.File("no/such.png")}, 1,
         "no/such.png"},
        {"an unknown type", {"plugin", "editor", kEditorModule, "--snapshot", kept, "--type", "Zzzz"}, 1,
         "no effect type"},
        {"no snapshot", {"plugin", "editor", kEditorModule}, 2, "--snapshot"},
        {"a snapshot without its file", {"plugin", "editor", kEditorModule, "--snapshot"}, 2, "needs a value"},
        {"no plug-in", {"plugin", "editor", "--snapshot", kept}, 2, "plug-in file"},
    };
    for (const auto& c : cases)
    {
        const CHostRun run = Run(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(Tavrel::Tools::Testing::ReadTextFile(kept), "old") << c.name;
        EXPECT_EQ(m_folder.List(), (std::vector<std::string>{"a folder.png", "kept.png"})) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.name;
    }
}

TEST_F(RTASPluginEditorTest, AnExistingSnapshotIsReplacedWhole)
{
    const std::string png = m_folder.File("editor.png");
    Tavrel::Tools::Testing::WriteTextFile(png, std::string(100000, 'x'));
    const CHostRun run = Run({"plugin", "editor", kEditorModule, "--snapshot", png});
    ASSERT_EQ(run.code, 0) << run.err;
    CImage image(png);
    ASSERT_NE(image.surface, nullptr);
    EXPECT_EQ(image.Width(), kEditorWidth);
    EXPECT_LT(std::filesystem::file_size(png), 100000u);
}

} // namespace
