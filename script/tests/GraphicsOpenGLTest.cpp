/*
 * Runs short AngelScript snippets through a real engine and checks what they leave behind: fixture
 * variables, bitmap pixels, a PNG on disk or OpenGL state. Scripts report back by writing to
 * properties registered at the addresses of the fixture's members, so a test reads the result
 * straight after running a string. Drawing tests install a surface as the current one, run the
 * script, then restore the previous surface before the new one is destroyed. OpenGL tests that
 * draw or read state need an offscreen context made current first. Script errors are looked up in
 * the same log the engine writes to.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include "graphics/Bitmap.h"
#include "graphics/CurrentDrawSurface.h"
#include "graphics/PixelAccess.h"
#include "platform/opengl/OffscreenContext.h"
#include "script/ASEngine.h"
#include "script/OpenGLScriptAPI.h"
#include "script/tests/support/ScriptFixtures.h"

using namespace Tavrel;
using namespace Tavrel::AngelScriptEngine;
using ScriptTests::Lines;

namespace {

class ScriptDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Init comes first because the API and property registrations act on the engine it sets
        // up. A failed ASSERT here makes googletest skip the test body, so no test runs on a
        // half-built engine.
        ASSERT_TRUE(engine.Init(&log));
        engine.SetMessageLog(&log);
        ASSERT_TRUE(engine.RequireAPI("Tv::Graphics"));
        ASSERT_TRUE(engine.RequireAPI("OpenGL"));
        // The engine gets the addresses of these members: a script's "value = 5;" changes the
        // fixture's own field, and the types in the declarations must match the C++ ones.
        ASSERT_TRUE(engine.RegisterGlobalProperty("string path", &path));
        ASSERT_TRUE(engine.RegisterGlobalProperty("uint value", &value));
        ASSERT_TRUE(engine.RegisterGlobalProperty("bool flag", &flag));
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const auto& message : log.GetMessages())
                std::printf("log %d: %s\n", message.type, message.text.GetString());
    }
    // Compares only the start of each type 0 line, so trailing detail after the text is ignored.
    // The 11 is the length of "Exception: "; for "Dead object access" (18 characters) the first 29
    // are compared. A shorter line simply compares unequal.
    bool HasException(const char* text) const
    {
        for (const std::string& line : Lines(log, 0))
            if (line.compare(0, 11 + std::strlen(text), std::string("Exception: ") + text) == 0)
                return true;
        return false;
    }

    // Declared before the engine, so it is destroyed after it: the engine holds this log's
    // address.
    CoreUtilities::CMemMessageLog log;
    CASEngine engine;
    std::string path;
    unsigned int value = 0;
    bool flag = false;
};

TEST_F(ScriptDrawingTest, CreatedBitmapDrawnAndSavedIsAnRGBAPNGOfItsSize)
{
    path = ::testing::TempDir() + "script-bitmap.png";
    // A file left by an earlier run must not be able to satisfy the checks below.
    std::remove(path.c_str());
    // Packs both dimensions into one number: 100 * 1000 + 50 = 100050, whereas swapped dimensions
    // would give 50100.
    ASSERT_TRUE(engine.ExecuteString(
        "Tv::Graphics::Bitmap@ b = Tv::Graphics::CreateBitmap(100, 50);"
        "value = b.width * 1000 + b.height;"
        "Tv::Graphics::Context@ c = b.BuildContext();"
        "c.source.SetRGBA(0, 1, 0, 1); c.path.Rectangle(10, 10, 20, 20); c.FillPath();"
        "flag = Tv::Graphics::SaveImageFile(b, path);"));
    EXPECT_EQ(value, 100050u);
    EXPECT_TRUE(flag);

    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // Reads the chunks ahead of the image data, which is enough for size, colour type and bit
    // depth; no pixel is decoded.
    png_read_info(png, info);
    EXPECT_EQ(png_get_image_width(png, info), 100u);
    EXPECT_EQ(png_get_image_height(png, info), 50u);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
}

// Draws a mark at (10, 2) after turning by the angle about (10, 10) and
// returns the bitmap's pixels.
std::vector<std::uint32_t> RotatedMark(CASEngine& engine, const char* angle)
{
    Graphics::CDIBBitmap bitmap(Core::C2DSize(20, 20), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
    // GetCurrentContext in the script below depends on this surface being current.
    Graphics::IDrawSurface* previous = Graphics::SetCurrentDrawSurface(surface.get());
    // The two translations move the centre (10, 10) to the origin and back around the turn. The
    // mark covers x 9 to 12 and y 1 to 3 before it.
    const std::string script = std::string("Tv::Graphics::Context@ c = Tv::Graphics::GetCurrentContext();"
                                           "c.transform.Translate(10, 10); c.transform.Rotate(") +
                               angle +
                               "); c.transform.Translate(-10, -10);"
                               "c.source.SetRGB(1, 1, 1); c.path.Rectangle(9, 1, 3, 2); c.FillPath();";
    // EXPECT rather than ASSERT: the function returns a value, and the previous surface must be
    // put back even when the script fails.
    EXPECT_TRUE(engine.ExecuteString(script.c_str()));
    Graphics::SetCurrentDrawSurface(previous);
    surface.reset();
    std::vector<std::uint32_t> pixels(400);
    // 20 * 20 pixels of 4 bytes are 1600 bytes, copied in one go because the rows of 80 bytes
    // follow each other without padding. The copy outlives the bitmap.
    std::memcpy(pixels.data(), bitmap.GetData(), pixels.size() * 4);
    return pixels;
}

TEST_F(ScriptDrawingTest, RotateBy450IsAQuarterTurnExactly)
{
    // 450 is 360 + 90, so every pixel must match, antialiased edges included; a small rounding
    // difference in the angle could already show there.
    const std::vector<std::uint32_t> quarter = RotatedMark(engine, "90");
    const std::vector<std::uint32_t> turned = RotatedMark(engine, "450");
    const std::vector<std::uint32_t> none = RotatedMark(engine, "0");
    EXPECT_EQ(quarter, turned);
    // Without this, a Rotate that ignored its argument would pass the comparison above.
    EXPECT_NE(quarter, none);
    // A quarter turn takes the mark above the centre to its right (y down).
    EXPECT_NE(quarter[10 * 20 + 17], 0u);
    // Turned by 90 degrees the mark covers x 17 to 19 and y 9 to 12, which includes pixel (17,
    // 10); unturned it lies nowhere near.
    EXPECT_EQ(none[10 * 20 + 17], 0u);
}

TEST_F(ScriptDrawingTest, CanvasContextUsedAfterItsDrawIsDeadNotFreed)
{
    ASSERT_TRUE(engine.AddScriptFile(TAVREL_SCRIPT_FIXTURES "/draw.as"));
    ASSERT_TRUE(engine.BuildModule());
    // Outside a canvas's drawing there is no context.
    ASSERT_TRUE(engine.ExecuteString("flag = Tv::Graphics::GetCurrentContext() is null;"));
    EXPECT_TRUE(flag);
    {
        Graphics::CDIBBitmap bitmap(Core::C2DSize(20, 10), 32);
        std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
        Graphics::IDrawSurface* previous = Graphics::SetCurrentDrawSurface(surface.get());
        // The handle stored in the script's global "kept" survives this call, while the surface it
        // draws on goes away a few steps later.
        ASSERT_TRUE(engine.ExecuteString("Draw(); Keep();"));
        Graphics::SetCurrentDrawSurface(previous);
        surface.reset();
        const std::uint32_t* pixels = static_cast<const std::uint32_t*>(bitmap.GetData());
        // Index 5 * 20 + 15 = 115 is column 15 of row 5; the next check takes column 5 of the same
        // row, so each half of the bitmap is sampled.
        EXPECT_EQ(pixels[5 * 20 + 15], 0xFFFF0000u);
        EXPECT_EQ(pixels[5 * 20 + 5], 0xFF0000FFu);
    }
    // The stale handle must end in a script exception, not in a read of released memory.
    EXPECT_FALSE(engine.ExecuteString("UseKept();"));
    EXPECT_TRUE(HasException("Dead object access"));
    // Letting go of the handle must still work after its context has died.
    ASSERT_TRUE(engine.ExecuteString("@kept = null;"));
}

TEST_F(ScriptDrawingTest, OpenGLConstantsAndFunctionsUnderAnOffscreenContext)
{
    Platform::OpenGL::COffscreenContext context(8, 8);
    ASSERT_TRUE(context.IsValid());
    ASSERT_TRUE(context.MakeCurrent());
    ASSERT_TRUE(engine.ExecuteString("value = GL_BGRA_EXT;"));
    EXPECT_EQ(value, 0x80E1u);
    // GL_POINTS is 0, so the sum equals the bit alone; it also shows that an enum and a bitfield
    // constant mix in one expression.
    ASSERT_TRUE(engine.ExecuteString("value = GL_POINTS + GL_COLOR_BUFFER_BIT;"));
    EXPECT_EQ(value, unsigned(GL_COLOR_BUFFER_BIT));
    ASSERT_TRUE(engine.ExecuteString("glClearColor(1, 0, 0, 1); glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);"
                                     "value = glGetError();"));
    // GL_NO_ERROR is 0 and value still held the nonzero bit from before, so a zero here proves the
    // script assigned it.
    EXPECT_EQ(value, unsigned(GL_NO_ERROR));
    // Full red and full alpha fill the outer two bytes; green and blue are the zeros between.
    // Opposite corners show that the whole 8 by 8 area was cleared.
    EXPECT_EQ(context.GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(context.GetPixel(7, 7), 0xFF0000FFu);

    // Pointer-taking functions are not bound.
    log.Clear();
    EXPECT_FALSE(engine.ExecuteString("array<GLfloat> v(16); glGetFloatv(GL_MODELVIEW_MATRIX, v);"));
    EXPECT_FALSE(Lines(log, 0).empty());
    Platform::OpenGL::COffscreenContext::ClearCurrent();
}

TEST_F(ScriptDrawingTest, OpenGLArrayAdaptersRefuseArraysShorterThanTheParameter)
{
    Platform::OpenGL::COffscreenContext context(4, 4);
    ASSERT_TRUE(context.MakeCurrent());
    struct Case
    {
        const char* script;
        bool called; // the diffuse colour (or the spot direction) was set
    };
    // Diffuse colour takes four values, spot direction three and spot cutoff one. The last case
    // has an unknown parameter name, which is refused whatever the array's length.
    const Case cases[] = {
        {"glMaterialfv(GL_FRONT, GL_DIFFUSE, array<GLfloat> = {0.25, 0.5, 0.75, 1});", true},
        {"glMaterialfv(GL_FRONT, GL_DIFFUSE, array<GLfloat> = {0.25, 0.5, 0.75});", false},
        {"glMaterialfv(GL_FRONT, GL_DIFFUSE, array<GLfloat>());", false},
        {"glLightfv(GL_LIGHT0, GL_DIFFUSE, array<GLfloat> = {0.25, 0.5, 0.75});", false},
        {"glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, array<GLfloat> = {0.25, 0.5, 0.75});", true},
        {"glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, array<GLfloat> = {0.25, 0.5});", false},
        {"glLightiv(GL_LIGHT0, GL_SPOT_CUTOFF, array<GLint> = {45});", true},
        {"glMaterialiv(GL_FRONT, 0x1234, array<GLint> = {1, 2, 3});", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        // OpenGL state carries over between cases: without the reset, the second would still see
        // the 0.25 set by the first.
        const GLfloat reset[4] = {0, 0, 0, 0};
        glMaterialfv(GL_FRONT, GL_DIFFUSE, reset);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, reset);
        glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, reset);
        glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
        log.Clear();
        EXPECT_EQ(engine.ExecuteString(c.script), c.called);
        EXPECT_EQ(HasException("Index out of bounds"), !c.called);
        GLfloat material[4] = {};
        GLfloat light[4] = {};
        GLfloat spot[4] = {};
        GLfloat cutoff = 0;
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, material);
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, light);
        glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spot);
        glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
        // Looking at first components is enough, as each accepted case writes 0.25 there or a
        // cutoff of 45 in place of 180.
        const bool changed = material[0] != 0 || light[0] != 0 || spot[0] != 0 || cutoff != 180;
        EXPECT_EQ(changed, c.called);
    }
    EXPECT_EQ(GetOpenGLParameterCount(GL_POSITION), 4);
    Platform::OpenGL::COffscreenContext::ClearCurrent();
}

// Every name of the table reaches scripts: the constants with the header's
// values, the functions with their prototypes.
TEST_F(ScriptDrawingTest, EveryOpenGLNameOfTheTableIsRegistered)
{
    AngelScript::asIScriptEngine* script = engine.GetEngine();
    std::vector<std::string> missing;
    // Reads the constant through its registered address, so a wrong value counts as missing just
    // like an absent name. A negative index stops the test before the lookup by index.
    auto constant = [&](const char* name, unsigned int expected) {
        const int index = script->GetGlobalPropertyIndexByName(name);
        void* address = nullptr;
        if (index < 0 || script->GetGlobalPropertyByIndex(index, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                          &address) < 0 ||
            address == nullptr || *static_cast<const std::uint32_t*>(address) != expected)
            missing.push_back(name);
    };
    auto function = [&](const char* declaration) {
        if (script->GetGlobalFunctionByDecl(declaration) == nullptr)
            missing.push_back(declaration);
    };
// The included list expands each entry into one of the calls above. The # operator takes the name
// unexpanded, while the cast sees the header's value, so GL_POINTS becomes "GL_POINTS" and 0.
#define TV_GL_ENUM(name) constant(#name, static_cast<unsigned int>(name));
#define TV_GL_BITFIELD(name) constant(#name, static_cast<unsigned int>(name));
#define TV_GL_ENUM_VALUE(name, value) constant(#name, static_cast<unsigned int>(value));
#define TV_GL_FUNCTION(name, declaration) function(declaration);
#include "script/OpenGLNames.inc"
#undef TV_GL_ENUM
#undef TV_GL_BITFIELD
#undef TV_GL_ENUM_VALUE
#undef TV_GL_FUNCTION
    // The array overloads are checked by hand, with their full declarations.
    for (const char* adapter : {"void glLightfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                                "void glMaterialiv(GLenum light, GLenum pname, const array<GLint>& ) "})
        function(adapter);
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << (missing.empty() ? "" : missing[0]);
}

} // namespace
