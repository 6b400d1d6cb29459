// tavrel-host plugin editor: the plug-in's editor shown in a host window of
// the older window toolkit and saved as the window shows it, for the test
// plug-in (the product with a small editor of one colour) and the product
// itself with its factory skin, after the parameters it was given and the
// sound it played; without a snapshot, the window on a display.

#include "tools/host/RTASPluginEditor.h"

#include "effect/ProductDefinition.h"
#include "platform/carbon/Windows.h"
#include "platform/testing/Fixture.h"
#include "tools/tests/support/HostTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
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
    CScratchFolder sounds;
    const std::string stereo = sounds.File("stereo.wav");
    ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(stereo, Tavrel::Tools::Testing::MakeSine(2, 4410, 44100, 440),
                                                       44100));
    struct
    {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        const char* message;
    } const cases[] = {
        {"an unknown parameter", {"plugin", "editor", kProductModule, "--snapshot", kept, "--set", "Nope=1"}, 1,
         "Nope"},
        {"a value out of range", {"plugin", "editor", kProductModule, "--snapshot", kept, "--set", "Drive=99"}, 1,
         "Drive"},
        {"no sound file", {"plugin", "editor", kProductModule, "--snapshot", kept, "--play", m_folder.File("no.wav")},
         1, "no.wav"},
        {"a sound for no effect type", {"plugin", "editor", kProductModule, "--snapshot", kept, "--type", "0000",
                                        "--play", stereo}, 1, "0000"},
        {"no plug-in file", {"plugin", "editor", m_folder.File("none.so"), "--snapshot", kept}, 1, "cannot be loaded"},
        {"a folder in the way", {"plugin", "editor", kEditorModule, "--snapshot", folder}, 1, "a folder.png"},
        {"a missing folder", {"plugin", "editor", kEditorModule, "--snapshot", m_folder.File("no/such.png")}, 1,
         "no/such.png"},
        {"an unknown type", {"plugin", "editor", kEditorModule, "--snapshot", kept, "--type", "Zzzz"}, 1,
         "no effect type"},
        {"a snapshot without its file", {"plugin", "editor", kEditorModule, "--snapshot"}, 2, "needs a value"},
        {"a sound without its file", {"plugin", "editor", kEditorModule, "--play"}, 2, "needs a value"},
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

// The factory skin's meter is the only green of its picture: the pixels of
// the snapshot that are clearly green (a lit meter).
int GreenPixels(const CImage& image)
{
    int count = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            const std::uint32_t pixel = image.Pixel(x, y);
            const int r = (pixel >> 16) & 0xFF;
            const int g = (pixel >> 8) & 0xFF;
            const int b = pixel & 0xFF;
            count += g > 150 && r < 100 && b < 120 ? 1 : 0;
        }
    return count;
}

TEST_F(RTASPluginEditorTest, TheProductsSnapshotIsItsSkinBelowTheHeaderWithTheMeterLitByWhatItPlayed)
{
    CScratchFolder sounds;
    const std::string sine = sounds.File("sine.wav");
    const std::string silence = sounds.File("silence.wav");
    ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(sine, Tavrel::Tools::Testing::MakeSine(2, 22050, 44100, 440, 1.0),
                                                       44100));
    ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(silence, Tavrel::Tools::Testing::MakeConstant(2, 22050, 0.0f),
                                                       44100));
    struct
    {
        const char* name;
        std::vector<std::string> extra;
        bool lit;
    } const cases[] = {
        {"nothing played", {}, false},
        {"silence", {"--play", silence}, false},
        {"a 0 dBFS sine", {"--play", sine}, true},
        {"a 0 dBFS sine, mix and drive set", {"--play", sine, "--set", "Drive=2", "--set", "Mix=100"}, true},
    };
    for (const auto& c : cases)
    {
        const std::string png = m_folder.File(std::string(c.name) + ".png");
        std::vector<std::string> arguments = {"plugin", "editor", kProductModule, "--snapshot", png};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const CHostRun run = Run(arguments);
        ASSERT_EQ(run.code, 0) << c.name << ": " << run.err;
        CImage image(png);
        ASSERT_NE(image.surface, nullptr) << c.name;
        // "Wrote the editor (W x H) ...": the picture is the skin's size plus
        // the host's header.
        int width = 0;
        int height = 0;
        ASSERT_EQ(std::sscanf(run.out.c_str(), "Wrote the editor (%d x %d)", &width, &height), 2) << run.out;
        EXPECT_GT(width, 200) << c.name;
        EXPECT_EQ(image.Width(), width) << c.name;
        EXPECT_EQ(image.Height(), height + Tavrel::Tools::kEditorHeaderHeight) << c.name;
        if (c.lit)
            EXPECT_GT(GreenPixels(image), 100) << c.name;
        else
            EXPECT_EQ(GreenPixels(image), 0) << c.name;
    }
}

TEST_F(RTASPluginEditorTest, WithoutASnapshotOrADisplayItExitsWithAMessage)
{
    // No display opens under this name.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    setenv("DISPLAY", "no-such-host:99", 1);
    const CHostRun run = Run({"plugin", "editor", kProductModule});
    if (display != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
}

} // namespace
