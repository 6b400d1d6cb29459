/*
 * Wraps an OSMesa context together with the memory it draws into, and remembers per thread which
 * wrapper is current. Making a context current hands OSMesa the buffer's address and size, so both
 * must stay in step with the members. Reading pixels finishes pending drawing first, but only if
 * the context is current on the calling thread.
 */
#include "platform/opengl/OffscreenContext.h"

#include <GL/osmesa.h>

namespace Tavrel {
namespace Platform {
namespace OpenGL {

namespace {
thread_local COffscreenContext* t_current = nullptr;
} // namespace

COffscreenContext::COffscreenContext(int width, int height, int depthBits)
{
    // A refused size leaves the context null and the dimensions 0, so pixel reads give 0 or an
    // empty vector. At the limit the buffer takes 16384 x 16384 x 4 bytes, which is 1 GiB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return;
    m_context = OSMesaCreateContextExt(OSMESA_RGBA, depthBits, 0, 0, nullptr);
    if (m_context != nullptr)
    {
        m_width = width;
        m_height = height;
        m_buffer.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    }
}

COffscreenContext::~COffscreenContext()
{
    // The binding must go before the context is destroyed and the buffer it points to is freed.
    if (t_current == this)
        ClearCurrent();
    if (m_context != nullptr)
        OSMesaDestroyContext(static_cast<OSMesaContext>(m_context));
}

bool COffscreenContext::SetSize(int width, int height)
{
    if (m_context == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    m_width = width;
    m_height = height;
    m_buffer.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    // The assignment may have moved the buffer, so a current context is bound again; any other
    // picks up the new buffer at its next MakeCurrent.
    return t_current != this || MakeCurrent();
}

bool COffscreenContext::MakeCurrent()
{
    if (m_context == nullptr)
        return false;
    if (!OSMesaMakeCurrent(static_cast<OSMesaContext>(m_context), m_buffer.data(), GL_UNSIGNED_BYTE, m_width,
                           m_height))
        return false;
    t_current = this;
    return true;
}

void COffscreenContext::ClearCurrent()
{
    OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    t_current = nullptr;
}

COffscreenContext* COffscreenContext::GetCurrent() { return t_current; }

void COffscreenContext::Flush()
{
    if (t_current == this)
        glFinish();
}

std::uint32_t COffscreenContext::GetPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    Flush();
    // The buffer's first row is the bottom one.
    const std::size_t row = static_cast<std::size_t>(m_height - 1 - y);
    const unsigned char* p = &m_buffer[(row * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4];
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::vector<unsigned char> COffscreenContext::ReadPixels()
{
    Flush();
    std::vector<unsigned char> pixels(m_buffer.size());
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    // With height 4, output row 0 is copied from buffer row 3.
    for (int y = 0; y < m_height; ++y)
        std::copy(m_buffer.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(m_height - 1 - y) * rowBytes),
                  m_buffer.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(m_height - y) * rowBytes),
                  pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes));
    return pixels;
}

} // namespace OpenGL
} // namespace Platform
} // namespace Tavrel
