/*
 * Checks the off-screen context through real OpenGL clears: when the library is loaded, how pixels
 * are packed and ordered, and that contexts keep separate images. Each drawing test makes its
 * context current, clears to a known colour, reads pixels back and then leaves no context current.
 * The loading test compares the library's own answer with the process's memory map, so it holds
 * whichever test runs first.
 */
#include "platform/opengl/OffscreenContext.h"
#include "platform/opengl/OpenGLLibrary.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

using Tavrel::Platform::OpenGL::COffscreenContext;

namespace {

// Whether the process has the OpenGL library mapped.
bool LibraryMapped()
{
    // Linux lists each mapping of the process here, with the path of the mapped file, so a loaded
    // library shows by its name. If the file cannot be opened the loop ends at once and the answer
    // is false.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libOSMesa") != std::string::npos)
            return true;
    return false;
}

// As the process started, before any test ran.
const bool s_mappedAtStart = LibraryMapped();

// A program that makes no context never maps the library (nor the compiler
// it brings); the first context loads it.
TEST(OffscreenContext, TheLibraryIsLoadedWithTheFirstContext)
{
    EXPECT_FALSE(s_mappedAtStart);
    // Another test in the same process may have made a context already, so the library must be
    // unmapped only while it reports itself not loaded.
    if (!Tavrel::Platform::OpenGL::IsLibraryLoaded())
    {
        EXPECT_FALSE(LibraryMapped());
    }
    COffscreenContext context(4, 4);
    ASSERT_TRUE(context.IsValid());
    EXPECT_TRUE(Tavrel::Platform::OpenGL::IsLibraryLoaded());
    EXPECT_TRUE(LibraryMapped());
    ASSERT_TRUE(context.MakeCurrent());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A pixel is packed with red in the top byte and alpha in the lowest: opaque green is
    // 0x00FF00FF.
    EXPECT_EQ(context.GetPixel(1, 1), 0x00FF00FFu);
    COffscreenContext::ClearCurrent();
}

TEST(OffscreenContext, ClearColourReadsBackInEveryPixel)
{
    COffscreenContext context(16, 8);
    ASSERT_TRUE(context.IsValid());
    ASSERT_TRUE(context.MakeCurrent());
    EXPECT_EQ(COffscreenContext::GetCurrent(), &context);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<unsigned char> pixels = context.ReadPixels();
    // Four bytes a pixel without row padding: 16 * 8 * 4 = 512. The loop below relies on whole
    // pixels, so a wrong size stops the test here.
    ASSERT_EQ(pixels.size(), 16u * 8u * 4u);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ((std::vector<unsigned char>(pixels.begin() + i, pixels.begin() + i + 4)),
                  (std::vector<unsigned char>{255, 0, 0, 255}))
            << "pixel " << i / 4;
    COffscreenContext::ClearCurrent();
    EXPECT_EQ(COffscreenContext::GetCurrent(), nullptr);
}

TEST(OffscreenContext, RowsReadTopFirst)
{
    COffscreenContext context(4, 4);
    ASSERT_TRUE(context.MakeCurrent());
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A green band over the top half of the viewport (y up in OpenGL).
    glEnable(GL_SCISSOR_TEST);
    // The clear obeys the scissor box, which covers OpenGL rows 2 and 3; read from the top these
    // are rows 0 and 1, while row 3 stays blue.
    glScissor(0, 2, 4, 2);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(context.GetPixel(0, 0), 0x00FF00FFu);
    EXPECT_EQ(context.GetPixel(3, 1), 0x00FF00FFu);
    EXPECT_EQ(context.GetPixel(0, 3), 0x0000FFFFu);
    // x = 4 is one past the last column and answers 0, which neither opaque colour can give.
    EXPECT_EQ(context.GetPixel(4, 0), 0u);
    COffscreenContext::ClearCurrent();
}

TEST(OffscreenContext, TwoContextsKeepTheirOwnPixelsAndSizesAreChecked)
{
    COffscreenContext first(2, 2);
    COffscreenContext second(2, 2);
    ASSERT_TRUE(first.MakeCurrent());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(second.MakeCurrent());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(first.MakeCurrent());
    EXPECT_EQ(first.GetPixel(1, 1), 0xFFFFFFFFu);
    // Read while the first context is current: a context's pixels can be fetched without making it
    // current.
    EXPECT_EQ(second.GetPixel(1, 1), 0x000000FFu);
    EXPECT_TRUE(first.SetSize(3, 5));
    EXPECT_EQ(first.GetHeight(), 5);
    // A width of 0 is refused by the return value, as a bad size is in the constructor below.
    EXPECT_FALSE(first.SetSize(0, 5));
    COffscreenContext::ClearCurrent();

    // A zero, a negative and a too large dimension each give an object that reports itself
    // invalid.
    for (const auto& size : {std::make_pair(0, 4), std::make_pair(4, -1), std::make_pair(20000, 4)})
        EXPECT_FALSE(COffscreenContext(size.first, size.second).IsValid());
}

} // namespace
