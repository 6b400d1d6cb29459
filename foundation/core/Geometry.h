#pragma once

// Integer screen geometry: small value types, copied freely, no heap data.
// A rectangle is its top-left corner and its extent; its right edge
// (x + width) and bottom edge (y + height) lie outside it.

namespace Tavrel {
namespace Core {

class C2DRectangle;

class C2DVector;

class C2DPoint
{
public:
    C2DPoint() : x(0), y(0) {}
    C2DPoint(int x_, int y_) : x(x_), y(y_) {}

    bool operator==(const C2DPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const C2DPoint& other) const { return !(*this == other); }

    inline C2DPoint& operator+=(const C2DVector& vector);

    int GetX() const { return x; }
    int GetY() const { return y; }
    void SetX(int value) { x = value; }
    void SetY(int value) { y = value; }

    // Left and top edges are inside, right and bottom edges outside.
    bool IsInside(const C2DRectangle& rectangle) const;

    int x;
    int y;
};

class C2DVector
{
public:
    C2DVector() : dx(0), dy(0) {}
    C2DVector(int dx_, int dy_) : dx(dx_), dy(dy_) {}
    // The displacement that takes `from` to `to`.
    C2DVector(const C2DPoint& from, const C2DPoint& to) : dx(to.x - from.x), dy(to.y - from.y) {}
    C2DVector(const C2DVector&) = default;
    C2DVector& operator=(const C2DVector&) = default;

    bool operator==(const C2DVector& other) const { return dx == other.dx && dy == other.dy; }
    bool operator!=(const C2DVector& other) const { return !(*this == other); }

    C2DVector& Negate()
    {
        dx = -dx;
        dy = -dy;
        return *this;
    }

    int GetDx() const { return dx; }
    int GetDy() const { return dy; }
    void SetDx(int value) { dx = value; }
    void SetDy(int value) { dy = value; }

    int dx;
    int dy;
};

inline C2DPoint& C2DPoint::operator+=(const C2DVector& vector)
{
    x += vector.dx;
    y += vector.dy;
    return *this;
}

class C2DSize
{
public:
    C2DSize() : width(0), height(0) {}
    C2DSize(int width_, int height_) : width(width_), height(height_) {}

    bool operator==(const C2DSize& other) const { return width == other.width && height == other.height; }
    bool operator!=(const C2DSize& other) const { return !(*this == other); }

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    void SetWidth(int value) { width = value; }
    void SetHeight(int value) { height = value; }

    int width;
    int height;
};

class C2DRectangle
{
public:
    C2DRectangle() : x(0), y(0), width(0), height(0) {}
    C2DRectangle(const C2DPoint& position, const C2DSize& size)
        : x(position.x), y(position.y), width(size.width), height(size.height)
    {
    }
    C2DRectangle(int x_, int y_, int width_, int height_) : x(x_), y(y_), width(width_), height(height_) {}
    // Both corners lie inside the rectangle: (2, 3)-(2, 3) is one pixel.
    C2DRectangle(const C2DPoint& corner1, const C2DPoint& corner2)
        : x(corner1.x), y(corner1.y), width(corner2.x - corner1.x + 1), height(corner2.y - corner1.y + 1)
    {
    }

    // Moves the position; the size is unchanged.
    C2DRectangle& operator+=(const C2DVector& vector)
    {
        x += vector.dx;
        y += vector.dy;
        return *this;
    }

    bool operator==(const C2DRectangle& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }

    // Turns a negative width or height positive, moving the position so the
    // rectangle covers the same pixels.
    C2DRectangle& Normalize();

    // The common part; an empty result keeps its computed position with a
    // width or height of 0.
    C2DRectangle GetIntersection(const C2DRectangle& other) const;

    // In place: the smallest rectangle holding both. An empty rectangle still
    // takes part with its position.
    C2DRectangle& Union(const C2DRectangle& other);

    // In place: removes the part covered by `other` when what is left is
    // still one rectangle (other spans this one fully in one direction);
    // otherwise nothing changes.
    C2DRectangle& Subtract(const C2DRectangle& other);

    int x;
    int y;
    int width;
    int height;
};

class C2DDoublePoint
{
public:
    C2DDoublePoint() : x(0.0), y(0.0) {}
    C2DDoublePoint(double x_, double y_) : x(x_), y(y_) {}

    bool operator==(const C2DDoublePoint& other) const { return x == other.x && y == other.y; }

    double x;
    double y;
};

class C2DSegment
{
public:
    C2DSegment() {}
    C2DSegment(const C2DPoint& first_, const C2DPoint& second_) : first(first_), second(second_) {}

    C2DSegment& operator+=(const C2DVector& vector)
    {
        first += vector;
        second += vector;
        return *this;
    }

    C2DPoint first;
    C2DPoint second;
};

class C2DCircle
{
public:
    C2DCircle() : radius(0) {}
    C2DCircle(const C2DPoint& centre_, int radius_) : centre(centre_), radius(radius_) {}

    C2DCircle& operator+=(const C2DVector& vector)
    {
        centre += vector;
        return *this;
    }

    C2DRectangle GetBoundingRectangle() const
    {
        return C2DRectangle(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
    }

    C2DPoint centre;
    int radius;
};

} // namespace Core
} // namespace Tavrel
