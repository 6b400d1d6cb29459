#pragma once

// Pixel probes for drawing tests: bitmaps to draw on, their surfaces, and
// reads of single pixels straight from memory (32-bit pixels as the word
// 0xAARRGGBB, premultiplied; 8-bit pixels as the byte).

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include "graphics/Bitmap.h"
#include "graphics/BitmapContext.h"
#include "graphics/DrawSurface.h"

namespace Tavrel {
namespace Graphics {
namespace Testing {

// A bitmap together with a surface drawing into it.
struct CCanvas
{
    CCanvas(int width, int height, int bitsPerPixel = 32)
        : bitmap(new CDIBBitmap(Core::C2DSize(width, height), bitsPerPixel)),
          surface(bitmap->CreateDrawSurface(nullptr))
    {
    }

    IDrawSurface& operator*() const { return *surface; }
    IDrawSurface* operator->() const { return surface.get(); }

    // The word of a 32-bit pixel, after completing pending drawing.
    std::uint32_t Word(int x, int y) const
    {
        surface->Flush();
        return WordOf(*bitmap, x, y);
    }
    std::uint8_t Byte(int x, int y) const
    {
        surface->Flush();
        return ByteOf(*bitmap, x, y);
    }
    std::uint8_t Alpha(int x, int y) const { return static_cast<std::uint8_t>(Word(x, y) >> 24); }

    static std::size_t RowOf(const IBitmap& bitmap)
    {
        return CGBitmapContextGetBytesPerRow(bitmap.GetNativeBitmap());
    }
    static std::uint32_t WordOf(const IBitmap& bitmap, int x, int y)
    {
        std::uint32_t word;
        std::memcpy(&word, static_cast<const unsigned char*>(bitmap.GetData()) + y * RowOf(bitmap) + 4 * x, 4);
        return word;
    }
    static std::uint8_t ByteOf(const IBitmap& bitmap, int x, int y)
    {
        return static_cast<const unsigned char*>(bitmap.GetData())[y * RowOf(bitmap) + x];
    }

    std::unique_ptr<CDIBBitmap> bitmap;
    std::unique_ptr<IDrawSurface> surface;
};

// The cairo context behind a surface.
inline cairo_t* CairoOf(IDrawSurface& surface)
{
    return static_cast<cairo_t*>(surface.GetObject(Runtime::TTypeInfo<CairoContext>::TypeId()));
}

// A fresh temporary folder, removed with what is in it.
class CTemporaryFolder
{
public:
    CTemporaryFolder();
    ~CTemporaryFolder();
    CTemporaryFolder(const CTemporaryFolder&) = delete;
    CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& GetPath() const { return m_path; }
    // Names of the entries, "." and ".." left out, in name order.
    std::string List() const;

private:
    std::string m_path;
};

} // namespace Testing
} // namespace Graphics
} // namespace Tavrel
