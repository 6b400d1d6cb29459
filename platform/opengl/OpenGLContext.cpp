/*
 * Exposes pixel formats and drawing contexts as run-time classes and carries finished frames into
 * a window's image. A format checks its attribute list and keeps the depth size, which the context
 * then uses to create its off-screen buffer. Setting a view or calling update fits that buffer to
 * the view's frame, and flushing copies it to the window. The current context is recorded here per
 * thread, beside the off-screen layer's own record, so the two have to change together.
 */
#include "platform/opengl/OpenGLContext.h"

#include "platform/objc/Diagnostics.h"

#include <atomic>
#include <cairo.h>
#include <cstring>

using namespace Tavrel::Platform;
using Tavrel::Platform::OpenGL::COffscreenContext;

namespace {

thread_local NSOpenGLContext* t_currentContext = nullptr;
// Shared by all threads, unlike the current context.
std::atomic<bool> g_refusesMultisample{false};

id ClearCurrentContext(id self, SEL)
{
    // Both records are cleared, otherwise currentContext would still answer a context that is no
    // longer bound.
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
    // These two go on the class's own class, so they answer messages sent to the class and not to
    // an instance.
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
        // A failed initialiser gives up the receiver's reference, so the caller must go on with
        // the returned pointer only.
        Release();
        return nullptr;
    }
    for (const NSOpenGLPixelFormatAttribute* a = attributes; *a != 0; ++a)
    {
        switch (*a)
        {
        case NSOpenGLPFADepthSize:
            // Sizes 1 to 32 pass. Refusing 0 also stops a list that ends straight after this
            // attribute from being walked past its terminator.
            if (a[1] == 0 || a[1] > 32)
            {
                Release();
                return nullptr;
            }
            m_depthSize = static_cast<int>(*++a);
            break;
        case NSOpenGLPFASampleBuffers:
        case NSOpenGLPFASamples:
            // Zero sample buffers is accepted as asking for none, while zero samples is always
            // refused. A count above 0 fails only while the refusal switch is on.
            if ((a[1] == 0 && *a == NSOpenGLPFASamples) || (a[1] > 0 && g_refusesMultisample))
            {
                Release();
                return nullptr;
            }
            // Steps over the value, which would otherwise be read as the next attribute, or as the
            // end of the list when it is 0.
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
    // Runs before the off-screen context is destroyed as a member, which in turn drops its own
    // binding.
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
    // Starts at 1 x 1 because no view is known yet; Update brings the real size. A null format
    // means no depth buffer.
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
    // If binding fails, the context recorded before stays recorded.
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
    // Fractions are cut off, so 99.7 becomes 99, and anything below 1 becomes 1 because SetSize
    // refuses an empty buffer.
    const int width = frame.size.width >= 1 ? static_cast<int>(frame.size.width) : 1;
    const int height = frame.size.height >= 1 ? static_cast<int>(frame.size.height) : 1;
    // SetSize wipes the pixels, so an unchanged size must not reach it.
    if (width != m_context->GetWidth() || height != m_context->GetHeight())
        m_context->SetSize(width, height);
}

void NSOpenGLContext::ClearDrawable() { m_view = nullptr; }

void NSOpenGLContext::FlushBuffer()
{
    if (!m_context)
        return;
    // Comes before the window check, so drawing is completed even without a view or window to copy
    // to.
    m_context->Flush();
    NSWindow* window = m_view != nullptr ? m_view->GetWindow() : nullptr;
    if (window == nullptr)
        return;
    window->EnsureBackingForFocus();
    cairo_surface_t* backing = window->GetBackingSurface();
    if (backing == nullptr)
        return;
    const int backingWidth = window->GetBackingWidth();
    const int backingHeight = window->GetBackingHeight();
    const NSRect place = m_view->GetRectInWindow();
    const int left = static_cast<int>(place.origin.x);
    // The view's place counts y from the bottom and the image counts rows from the top: with a
    // backing 300 high, a view at y 20 and 100 high starts at row 180.
    const int top = backingHeight - static_cast<int>(place.origin.y + place.size.height);
    const int width = m_context->GetWidth();
    const int height = m_context->GetHeight();
    const std::vector<unsigned char> pixels = m_context->ReadPixels();
    // Cairo requires a flush before its pixels are touched directly, and the dirty mark afterwards
    // so that it notices the change.
    cairo_surface_flush(backing);
    unsigned char* data = cairo_image_surface_get_data(backing);
    const int stride = cairo_image_surface_get_stride(backing);
    for (int y = 0; y < height; ++y)
    {
        const int row = top + y;
        // Parts of the view outside the backing image are skipped, since writing them would run
        // past its memory.
        if (row < 0 || row >= backingHeight)
            continue;
        for (int x = 0; x < width; ++x)
        {
            const int column = left + x;
            if (column < 0 || column >= backingWidth)
                continue;
            const unsigned char* rgba = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            // Packs the pixel as a native-endian word with alpha on top: bytes 12 34 56 in
            // hexadecimal become 0xFF123456, whatever alpha was drawn.
            const std::uint32_t word = 0xFF000000u | (std::uint32_t(rgba[0]) << 16) | (std::uint32_t(rgba[1]) << 8) | rgba[2];
            std::memcpy(data + row * stride + column * 4, &word, 4);
        }
    }
    cairo_surface_mark_dirty(backing);
}

void NSOpenGLPixelFormat::SetRefusesMultisample(bool refuses) { g_refusesMultisample = refuses; }

// Registers both classes during static initialisation, without waiting for a first call to
// GetNativeClass.
static const bool s_openGLClassesMade =
    NSOpenGLPixelFormat::GetNativeClass() != nullptr && NSOpenGLContext::GetNativeClass() != nullptr;
