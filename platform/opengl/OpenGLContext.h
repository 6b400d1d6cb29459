#pragma once

// The platform's OpenGL glue for views, as run-time classes over the
// off-screen contexts of this layer:
//
// NSOpenGLPixelFormat  initWithAttributes: takes a zero-terminated list of
//                      the attributes below (a size follows the depth size,
//                      the sample buffers and the samples); an unknown
//                      attribute gives nil. Every format renders 32-bit
//                      RGBA without multisampling.
// NSOpenGLContext      initWithFormat:shareContext: (sharing is not
//                      offered: the second argument is ignored);
//                      makeCurrentContext, +clearCurrentContext,
//                      +currentContext; setView: and view (the view is not
//                      retained); update gives the buffer the view's frame
//                      size (one buffer per context); clearDrawable
//                      forgets the view; flushBuffer completes the
//                      drawing and copies it, turned top row first, into
//                      the backing image of the view's window at the
//                      view's place (opaque, as a view's OpenGL surface
//                      is); its pixels can also be read through
//                      GetOffscreenContext.
//
// One thread at a time uses a context; the current context is per thread.

#include <cstdint>
#include <memory>

#include "platform/appkit/AppKit.h"
#include "platform/opengl/OffscreenContext.h"

typedef std::uint32_t NSOpenGLPixelFormatAttribute;
enum : NSOpenGLPixelFormatAttribute
{
    NSOpenGLPFADoubleBuffer = 5,
    NSOpenGLPFADepthSize = 12,
    NSOpenGLPFASampleBuffers = 55,
    NSOpenGLPFASamples = 56,
    NSOpenGLPFANoRecovery = 72,
    NSOpenGLPFAAccelerated = 73
};

class NSOpenGLPixelFormat : public Tavrel::Platform::CObject
{
public:
    explicit NSOpenGLPixelFormat(Class cls = GetNativeClass());
    static Class GetNativeClass();

    int GetDepthSize() const { return m_depthSize; }

    // While set, formats asking for multisampling (sample buffers or
    // samples above 0) are refused, as on a machine without it. For tests.
    static void SetRefusesMultisample(bool refuses);

    // Methods.
    NSOpenGLPixelFormat* InitWithAttributes(const NSOpenGLPixelFormatAttribute* attributes);

private:
    int m_depthSize = 0;
};

class NSOpenGLContext : public Tavrel::Platform::CObject
{
public:
    explicit NSOpenGLContext(Class cls = GetNativeClass());
    ~NSOpenGLContext() override;
    static Class GetNativeClass();

    // The context behind, null before initialisation.
    Tavrel::Platform::OpenGL::COffscreenContext* GetOffscreenContext() const { return m_context.get(); }

    // Methods.
    NSOpenGLContext* InitWithFormat(NSOpenGLPixelFormat* format, NSOpenGLContext* share);
    void MakeCurrentContext();
    void SetView(NSView* view);
    NSView* View() const { return m_view; }
    void Update();
    void ClearDrawable();
    void FlushBuffer();

    static NSOpenGLContext* CurrentContext();

private:
    std::unique_ptr<Tavrel::Platform::OpenGL::COffscreenContext> m_context;
    NSView* m_view = nullptr;
};
