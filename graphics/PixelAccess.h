#pragma once

// Pixel accessors: read and write single pixels of a pixel buffer as 8-bit
// R, G, B colours. Positions are not checked; callers stay inside the size.

#include <cstddef>
#include <cstdint>

#include "foundation/core/Color.h"
#include "foundation/core/Geometry.h"

namespace Tavrel {
namespace Graphics {

class IRGBPixelAccess
{
public:
    virtual CColor GetPixel(const Core::C2DPoint& point) const = 0;
    virtual void SetPixel(const Core::C2DPoint& point, const CColor& color) = 0;
    virtual ~IRGBPixelAccess() = default;
};

// One grey byte: read as (v, v, v), written as (R + 2G + B) / 4.
struct CDIB8MonoIterator
{
    typedef std::uint8_t Unit;
    static CColor Get(const Unit* row, int x)
    {
        const std::uint8_t v = row[x];
        return CColor(v, v, v);
    }
    static void Set(Unit* row, int x, const CColor& c) { row[x] = static_cast<Unit>((c.R + 2 * c.G + c.B) >> 2); }
};

// A 16-bit word 0RRRRRGGGGGBBBBB: each five-bit field reads shifted left by 3.
struct CDIB16BGRIterator
{
    typedef std::uint16_t Unit;
    static CColor Get(const Unit* row, int x)
    {
        const Unit w = row[x];
        return CColor(static_cast<std::uint8_t>(((w >> 10) & 0x1F) << 3),
                      static_cast<std::uint8_t>(((w >> 5) & 0x1F) << 3), static_cast<std::uint8_t>((w & 0x1F) << 3));
    }
    static void Set(Unit* row, int x, const CColor& c)
    {
        row[x] = static_cast<Unit>(((c.R << 7) & 0x7C00) | ((c.G << 2) & 0x3E0) | (c.B >> 3));
    }
};

// Three bytes B, G, R.
struct CDIB24BGRIterator
{
    typedef std::uint8_t Unit;
    static CColor Get(const Unit* row, int x)
    {
        const Unit* p = row + 3 * x;
        return CColor(p[2], p[1], p[0]);
    }
    static void Set(Unit* row, int x, const CColor& c)
    {
        Unit* p = row + 3 * x;
        p[0] = c.B;
        p[1] = c.G;
        p[2] = c.R;
    }
};

// A 32-bit word AARRGGBB: alpha ignored when read, written as 255.
struct CDIB32BGRIterator
{
    typedef std::uint32_t Unit;
    static CColor Get(const Unit* row, int x)
    {
        const Unit w = row[x];
        return CColor(static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8),
                      static_cast<std::uint8_t>(w));
    }
    static void Set(Unit* row, int x, const CColor& c)
    {
        row[x] = 0xFF000000u | (static_cast<Unit>(c.R) << 16) | (static_cast<Unit>(c.G) << 8) | c.B;
    }
};

// An accessor over a buffer of rows of `rowLength` units of the iterator.
// The origin is added to every position given.
template <class Iterator>
class TDIBPixelAccess : public virtual IRGBPixelAccess
{
public:
    typedef typename Iterator::Unit Unit;

    TDIBPixelAccess(void* buffer, int width, int height, std::size_t rowLength,
                    const Core::C2DPoint& origin = Core::C2DPoint(0, 0))
        : m_buffer(static_cast<Unit*>(buffer)), m_width(width), m_height(height), m_rowLength(rowLength),
          m_origin(origin)
    {
    }

    CColor GetPixel(const Core::C2DPoint& point) const override
    {
        return Iterator::Get(Row(point.y + m_origin.y), point.x + m_origin.x);
    }

    void SetPixel(const Core::C2DPoint& point, const CColor& color) override
    {
        Iterator::Set(Row(point.y + m_origin.y), point.x + m_origin.x, color);
    }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    Unit* Row(int y) const { return m_buffer + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(m_rowLength); }

    Unit* m_buffer;
    int m_width;
    int m_height;
    std::size_t m_rowLength;
    Core::C2DPoint m_origin;
};

} // namespace Graphics
} // namespace Tavrel
