#include "platform/opengl/OffscreenContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

using Tavrel::Platform::OpenGL::COffscreenContext;

namespace {

TEST(OffscreenContext, ClearColourReadsBackInEveryPixel)
{
    COffscreenContext context(16, 8);
    ASSERT_TRUE(context.IsValid());
    ASSERT_TRUE(context.MakeCurrent());
    EXPECT_EQ(COffscreenContext::GetCurrent(), &context);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<unsigned char> pixels = context.ReadPixels();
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
    glScissor(0, 2, 4, 2);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(context.GetPixel(0, 0), 0x00FF00FFu);
    EXPECT_EQ(context.GetPixel(3, 1), 0x00FF00FFu);
    EXPECT_EQ(context.GetPixel(0, 3), 0x0000FFFFu);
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
    EXPECT_EQ(second.GetPixel(1, 1), 0x000000FFu);
    EXPECT_TRUE(first.SetSize(3, 5));
    EXPECT_EQ(first.GetHeight(), 5);
    EXPECT_FALSE(first.SetSize(0, 5));
    COffscreenContext::ClearCurrent();

    for (const auto& size : {std::make_pair(0, 4), std::make_pair(4, -1), std::make_pair(20000, 4)})
        EXPECT_FALSE(COffscreenContext(size.first, size.second).IsValid());
}

} // namespace
