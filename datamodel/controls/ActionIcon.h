#pragma once

// What an action description needs of the 2-D graphics layer: its icon, a
// read-only graphics object that the description may own and then deletes
// through its virtual tear-down. The graphics layer extends this interface
// with its drawing operations.

namespace Tavrel {
namespace Graphics {

class I2DGraphics
{
public:
    virtual ~I2DGraphics() = default;
};

} // namespace Graphics
} // namespace Tavrel
