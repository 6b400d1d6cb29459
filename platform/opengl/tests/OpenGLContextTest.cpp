/*
 * Drives the pixel format, context and view classes by message, as a program on the platform
 * would, and checks what OpenGL drew. The order is the same in both drawing tests: make a format,
 * make a context from it, give the context a view, make it current, draw, flush, then detach and
 * release. One test reads the context's own off-screen image, the other the window's backing after
 * the flush. Objects made with alloc belong to the test, which releases them itself.
 */
#include "platform/opengl/OpenGLContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;

namespace {

class OpenGLContextTest : public Testing::CPlatformTest
{
protected:
    // The caller owns the format and must release it; a refused attribute list gives null.
    NSOpenGLPixelFormat* MakeFormat(const NSOpenGLPixelFormatAttribute* attributes)
    {
        return Send<NSOpenGLPixelFormat*>(Send<id>(NSOpenGLPixelFormat::GetNativeClass(), "alloc"),
                                          "initWithAttributes:", attributes);
    }
};

TEST_F(OpenGLContextTest, PixelFormatsAcceptTheViewAttributesAndRefuseUnknownOnes)
{
    // The list ends with 0. Some attributes stand alone, while the depth size, sample buffers and
    // samples are each followed by their value, here 32, 1 and 4.
    const NSOpenGLPixelFormatAttribute full[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                 NSOpenGLPFANoRecovery,  NSOpenGLPFADepthSize, 32,
                                                 NSOpenGLPFASampleBuffers, 1, NSOpenGLPFASamples, 4, 0};
    NSOpenGLPixelFormat* format = MakeFormat(full);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetDepthSize(), 32);
    format->Release();
    const NSOpenGLPixelFormatAttribute unknown[] = {NSOpenGLPFAAccelerated, 9999, 0};
    // Announced before the call on the next line, which is the one that raises the error.
    ExpectError("unknown attribute");
    EXPECT_EQ(MakeFormat(unknown), nullptr);
}

TEST_F(OpenGLContextTest, ContextDrawsAtItsViewsSizeWhileCurrent)
{
    const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                       NSOpenGLPFADepthSize, 32, 0};
    NSOpenGLPixelFormat* format = MakeFormat(attributes);
    // There is no context to share with; the cast gives the bare null the type of an object
    // argument.
    NSOpenGLContext* context = Send<NSOpenGLContext*>(Send<id>(NSOpenGLContext::GetNativeClass(), "alloc"),
                                                      "initWithFormat:shareContext:", format, static_cast<id>(nullptr));
    // The test gives up its reference as soon as the context exists, and everything below works
    // without it.
    format->Release();
    ASSERT_NE(context, nullptr);
    // Width and height differ so that swapping them would show in the checks below. This view is
    // never put into a window.
    NSView* view = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:", NSMakeRect(0, 0, 6, 3));
    Send(context, "setView:", view);
    EXPECT_EQ(Send<id>(context, "view"), view);
    Send(context, "makeCurrentContext");
    EXPECT_EQ(Send<id>(NSOpenGLContext::GetNativeClass(), "currentContext"), context);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Send(context, "flushBuffer");
    EXPECT_EQ(context->GetOffscreenContext()->GetWidth(), 6);
    EXPECT_EQ(context->GetOffscreenContext()->GetHeight(), 3);
    // The last column and last row of the 6 by 3 image, so the clear must have reached the view's
    // whole size.
    EXPECT_EQ(context->GetOffscreenContext()->GetPixel(5, 2), 0x00FF00FFu);
    Send(NSOpenGLContext::GetNativeClass(), "clearCurrentContext");
    EXPECT_EQ(Send<id>(NSOpenGLContext::GetNativeClass(), "currentContext"), nullptr);
    // Detaches the view while the test still holds it, so the context has let go before the view
    // is released.
    Send(context, "clearDrawable");
    EXPECT_EQ(Send<id>(context, "view"), nullptr);
    context->Release();
    view->Release();
}

} // namespace

namespace {

class OpenGLFlushTest : public Testing::CPlatformTest
{
};

TEST_F(OpenGLFlushTest, MultisampleFormatsAreRefusedWhileTheSwitchIsSet)
{
    const NSOpenGLPixelFormatAttribute multisample[] = {NSOpenGLPFASampleBuffers, 1, NSOpenGLPFASamples, 4, 0};
    const NSOpenGLPixelFormatAttribute plain[] = {NSOpenGLPFADepthSize, 24, 0};
    // This fixture does not derive from OpenGLContextTest, so its MakeFormat helper is not
    // available here.
    auto make = [](const NSOpenGLPixelFormatAttribute* attributes) {
        return Send<NSOpenGLPixelFormat*>(Send<id>(NSOpenGLPixelFormat::GetNativeClass(), "alloc"),
                                          "initWithAttributes:", attributes);
    };
    // The switch belongs to the class, not to one format, so it outlasts any object. It is turned
    // off again below; left on, it would make later tests' multisample formats fail.
    NSOpenGLPixelFormat::SetRefusesMultisample(true);
    EXPECT_EQ(make(multisample), nullptr);
    NSOpenGLPixelFormat* format = make(plain);
    EXPECT_NE(format, nullptr);
    format->Release();
    NSOpenGLPixelFormat::SetRefusesMultisample(false);
    format = make(multisample);
    EXPECT_NE(format, nullptr);
    format->Release();
}

// Uses a view smaller than its window and away from the edges, so that a flipped, shifted or
// oversized copy each changes a checked pixel.
TEST_F(OpenGLFlushTest, FlushCopiesTheDrawingUprightIntoTheWindowAtTheViewsPlace)
{
    NSWindow* window = Testing::MakeHostWindow(40, 30);
    NSView* view = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:", NSMakeRect(5, 4, 10, 6));
    // The view's place in the window comes from this parent, so it is added before the context
    // draws and flushes.
    Send(window->GetContentView(), "addSubview:", view);
    const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFADepthSize, 24, 0};
    NSOpenGLPixelFormat* format = Send<NSOpenGLPixelFormat*>(Send<id>(NSOpenGLPixelFormat::GetNativeClass(), "alloc"),
                                                             "initWithAttributes:", attributes);
    NSOpenGLContext* context = Send<NSOpenGLContext*>(Send<id>(NSOpenGLContext::GetNativeClass(), "alloc"),
                                                      "initWithFormat:shareContext:", format, static_cast<id>(nullptr));
    format->Release();
    Send(context, "setView:", view);
    Send(context, "makeCurrentContext");
    // Blue everywhere, a red bottom row (OpenGL's row 0).
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Only the bottom row is cleared to red. With the two ends of the image different, an
    // upside-down copy cannot pass.
    glScissor(0, 0, 10, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    Send(context, "flushBuffer");
    // The checks below read the window with no context current, so the pixels must already have
    // been copied by the flush.
    Send(NSOpenGLContext::GetNativeClass(), "clearCurrentContext");

    // The view's frame is (5, 4) from the bottom-left of a 30-high content:
    // its top row is the backing's row 30 - 4 - 6 = 20, its bottom row 25.
    auto pixel = [&](int x, int y) { return Testing::GetBackingPixel(window, x, y); };
    // Pixels are alpha, red, green, blue, so this is opaque red. The view spans columns 5 to 5 +
    // 10 - 1 = 14, and both ends of its bottom row are checked.
    EXPECT_EQ(pixel(5, 25), (Testing::CPixel{255, 255, 0, 0}));
    EXPECT_EQ(pixel(14, 25), (Testing::CPixel{255, 255, 0, 0}));
    EXPECT_EQ(pixel(5, 20), (Testing::CPixel{255, 0, 0, 255}));
    // Row 24 is directly above the red one and must be blue: the red band is exactly one row high.
    EXPECT_EQ(pixel(14, 24), (Testing::CPixel{255, 0, 0, 255}));
    // The next three pixels lie just outside the view, to the right, below and to the left, and
    // must not have taken its colours.
    EXPECT_NE(pixel(15, 25), (Testing::CPixel{255, 255, 0, 0}));
    EXPECT_NE(pixel(5, 26), (Testing::CPixel{255, 255, 0, 0}));
    EXPECT_NE(pixel(4, 22), (Testing::CPixel{255, 0, 0, 255}));

    // The context drops the view before either is released, and the window goes last.
    Send(context, "clearDrawable");
    context->Release();
    view->Release();
    Send(window, "close");
    window->Release();
}

} // namespace
