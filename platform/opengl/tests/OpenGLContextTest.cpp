#include "platform/opengl/OpenGLContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;

namespace {

class OpenGLContextTest : public Testing::CPlatformTest
{
protected:
    NSOpenGLPixelFormat* MakeFormat(const NSOpenGLPixelFormatAttribute* attributes)
    {
        return Send<NSOpenGLPixelFormat*>(Send<id>(NSOpenGLPixelFormat::GetNativeClass(), "alloc"),
                                          "initWithAttributes:", attributes);
    }
};

TEST_F(OpenGLContextTest, PixelFormatsAcceptTheViewAttributesAndRefuseUnknownOnes)
{
    const NSOpenGLPixelFormatAttribute full[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                 NSOpenGLPFANoRecovery,  NSOpenGLPFADepthSize, 32,
                                                 NSOpenGLPFASampleBuffers, 1, NSOpenGLPFASamples, 4, 0};
    NSOpenGLPixelFormat* format = MakeFormat(full);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetDepthSize(), 32);
    format->Release();
    const NSOpenGLPixelFormatAttribute unknown[] = {NSOpenGLPFAAccelerated, 9999, 0};
    ExpectError("unknown attribute");
    EXPECT_EQ(MakeFormat(unknown), nullptr);
}

TEST_F(OpenGLContextTest, ContextDrawsAtItsViewsSizeWhileCurrent)
{
    const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                       NSOpenGLPFADepthSize, 32, 0};
    NSOpenGLPixelFormat* format = MakeFormat(attributes);
    NSOpenGLContext* context = Send<NSOpenGLContext*>(Send<id>(NSOpenGLContext::GetNativeClass(), "alloc"),
                                                      "initWithFormat:shareContext:", format, static_cast<id>(nullptr));
    format->Release();
    ASSERT_NE(context, nullptr);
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
    EXPECT_EQ(context->GetOffscreenContext()->GetPixel(5, 2), 0x00FF00FFu);
    Send(NSOpenGLContext::GetNativeClass(), "clearCurrentContext");
    EXPECT_EQ(Send<id>(NSOpenGLContext::GetNativeClass(), "currentContext"), nullptr);
    Send(context, "clearDrawable");
    EXPECT_EQ(Send<id>(context, "view"), nullptr);
    context->Release();
    view->Release();
}

} // namespace
