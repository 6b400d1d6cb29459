#pragma once

// Objects that can be attached to another object of a given type.

namespace Tavrel {
namespace Core {

// Attaches the implementer to another object of type T.
template <class T>
class TIConnect
{
public:
    virtual void Connect(T& object) = 0;
    virtual ~TIConnect() {}
};

} // namespace Core
} // namespace Tavrel
