#pragma once

// Off-screen OpenGL contexts over OSMesa: a context renders into a pixel
// buffer of its own (32-bit RGBA, bottom row first, as glReadPixels gives
// it), with a depth buffer, and is made current on the calling thread.
// The OpenGL functions themselves are those of the OSMesa library, loaded
// with the first context (OpenGLLibrary.h).

#include <cstdint>
#include <vector>

namespace Tavrel {
namespace Platform {
namespace OpenGL {

class COffscreenContext
{
public:
    // A context of that size with a depth buffer of `depthBits`; IsValid
    // tells whether one could be made.
    COffscreenContext(int width, int height, int depthBits = 24);
    COffscreenContext(const COffscreenContext&) = delete;
    COffscreenContext& operator=(const COffscreenContext&) = delete;
    // Clears the current context first when it is this one.
    ~COffscreenContext();

    bool IsValid() const { return m_context != nullptr; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Gives the context a new size (its pixels are lost); false when it
    // cannot be made current with it.
    bool SetSize(int width, int height);
    // Makes the context current on this thread; false when it cannot be.
    bool MakeCurrent();
    // Leaves no context current on this thread.
    static void ClearCurrent();
    // The context current on this thread, or null.
    static COffscreenContext* GetCurrent();
    // Completes pending drawing.
    void Flush();
    // The pixel at (x, y), y counted from the top row, as 0xRRGGBBAA; 0
    // outside the buffer.
    std::uint32_t GetPixel(int x, int y);
    // All pixels, top row first, 4 bytes R, G, B, A each.
    std::vector<unsigned char> ReadPixels();

private:
    void* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_buffer;
};

} // namespace OpenGL
} // namespace Platform
} // namespace Tavrel
