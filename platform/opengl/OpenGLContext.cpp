#include "platform/opengl/OpenGLContext.h"

#include "platform/objc/Diagnostics.h"

using namespace Tavrel::Platform;
using Tavrel::Platform::OpenGL::COffscreenContext;

namespace {

thread_local NSOpenGLContext* t_currentContext = nullptr;

id ClearCurrentContext(id self, SEL)
{
    COffscreenContext::ClearCurrent();
    t_currentContext = nullptr;
    return self;
}

id CurrentContextMethod(id, SEL) { return NSOpenGLContext::CurrentContext(); }

Class BuildPixelFormatClass()
{
    Class cls = AllocateNativeClass<NSOpenGLPixelFormat>("NSOpenGLPixelFormat", GetRootClass());
    AddMethod<&NSOpenGLPixelFormat::InitWithAttributes>(cls, "initWithAttributes:");
    objc_registerClassPair(cls);
    return cls;
}

Class BuildContextClass()
{
    Class cls = AllocateNativeClass<NSOpenGLContext>("NSOpenGLContext", GetRootClass());
    AddMethod<&NSOpenGLContext::InitWithFormat>(cls, "initWithFormat:shareContext:");
    AddMethod<&NSOpenGLContext::MakeCurrentContext>(cls, "makeCurrentContext");
    AddMethod<&NSOpenGLContext::SetView>(cls, "setView:");
    AddMethod<&NSOpenGLContext::View>(cls, "view");
    AddMethod<&NSOpenGLContext::Update>(cls, "update");
    AddMethod<&NSOpenGLContext::ClearDrawable>(cls, "clearDrawable");
    AddMethod<&NSOpenGLContext::FlushBuffer>(cls, "flushBuffer");
    AddMethod(object_getClass(cls), "clearCurrentContext", &ClearCurrentContext);
    AddMethod(object_getClass(cls), "currentContext", &CurrentContextMethod);
    objc_registerClassPair(cls);
    return cls;
}

} // namespace

NSOpenGLPixelFormat::NSOpenGLPixelFormat(Class cls) : CObject(cls) {}

Class NSOpenGLPixelFormat::GetNativeClass()
{
    static Class cls = BuildPixelFormatClass();
    return cls;
}

NSOpenGLPixelFormat* NSOpenGLPixelFormat::InitWithAttributes(const NSOpenGLPixelFormatAttribute* attributes)
{
    if (attributes == nullptr)
    {
        Release();
        return nullptr;
    }
    for (const NSOpenGLPixelFormatAttribute* a = attributes; *a != 0; ++a)
    {
        switch (*a)
        {
        case NSOpenGLPFADepthSize:
            if (a[1] == 0 || a[1] > 32)
            {
                Release();
                return nullptr;
            }
            m_depthSize = static_cast<int>(*++a);
            break;
        case NSOpenGLPFASampleBuffers:
        case NSOpenGLPFASamples:
            if (a[1] == 0 && *a == NSOpenGLPFASamples)
            {
                Release();
                return nullptr;
            }
            ++a;
            break;
        case NSOpenGLPFADoubleBuffer:
        case NSOpenGLPFANoRecovery:
        case NSOpenGLPFAAccelerated:
            break;
        default:
            ReportMessage(EMessageLevel::kError, "initWithAttributes: was given an unknown attribute.");
            Release();
            return nullptr;
        }
    }
    return this;
}

NSOpenGLContext::NSOpenGLContext(Class cls) : CObject(cls) {}

NSOpenGLContext::~NSOpenGLContext()
{
    if (t_currentContext == this)
        t_currentContext = nullptr;
}

Class NSOpenGLContext::GetNativeClass()
{
    static Class cls = BuildContextClass();
    return cls;
}

NSOpenGLContext* NSOpenGLContext::InitWithFormat(NSOpenGLPixelFormat* format, NSOpenGLContext*)
{
    m_context.reset(new COffscreenContext(1, 1, format != nullptr ? format->GetDepthSize() : 0));
    if (!m_context->IsValid())
    {
        Release();
        return nullptr;
    }
    return this;
}

void NSOpenGLContext::MakeCurrentContext()
{
    if (m_context && m_context->MakeCurrent())
        t_currentContext = this;
}

NSOpenGLContext* NSOpenGLContext::CurrentContext() { return t_currentContext; }

void NSOpenGLContext::SetView(NSView* view)
{
    m_view = view;
    Update();
}

void NSOpenGLContext::Update()
{
    if (!m_context || m_view == nullptr)
        return;
    const NSRect frame = m_view->GetFrame();
    const int width = frame.size.width >= 1 ? static_cast<int>(frame.size.width) : 1;
    const int height = frame.size.height >= 1 ? static_cast<int>(frame.size.height) : 1;
    if (width != m_context->GetWidth() || height != m_context->GetHeight())
        m_context->SetSize(width, height);
}

void NSOpenGLContext::ClearDrawable() { m_view = nullptr; }

void NSOpenGLContext::FlushBuffer()
{
    if (m_context)
        m_context->Flush();
}

static const bool s_openGLClassesMade =
    NSOpenGLPixelFormat::GetNativeClass() != nullptr && NSOpenGLContext::GetNativeClass() != nullptr;
