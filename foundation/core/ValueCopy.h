#pragma once

// How a value of kind T is copied for whoever keeps it, and how a kept copy
// is released:
//   char const*      a new[] copy of the text (with its terminating zero),
//                    released with delete[]; null stays null
//   X const&         the object's Clone (a function, a surface, a property
//                    value), deleted through its interface
// Type is what a copy is held in, Stored the constant address of a value.

#include <cstddef>
#include <cstring>

namespace Tavrel {
namespace Core {

template <class T>
struct TValueCopy;

template <>
struct TValueCopy<const char*>
{
    typedef char* Type;
    typedef const char* Stored;

    static char* Make(const char* text)
    {
        if (text == nullptr)
            return nullptr;
        const std::size_t size = std::strlen(text) + 1;
        char* copy = new char[size];
        std::memcpy(copy, text, size);
        return copy;
    }
    static void Delete(const char* copy) { delete[] copy; }
    static Stored Address(const char* text) { return text; }
    static const char* Value(Stored stored) { return stored; }
};

template <class X>
struct TValueCopy<const X&>
{
    typedef X* Type;
    typedef const X* Stored;

    static X* Make(const X& value) { return value.Clone(); }
    static void Delete(const X* copy) { delete copy; }
    static Stored Address(const X& value) { return &value; }
    static const X& Value(Stored stored) { return *stored; }
};

} // namespace Core
} // namespace Tavrel
