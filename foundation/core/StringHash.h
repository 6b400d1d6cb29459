#pragma once

// Hashing and equality for the framework's string-keyed hash maps.
//
// Every string-keyed map of the framework hashes its keys with 32-bit FNV-1a
// over the key's bytes and compares keys byte for byte (strcmp), so keys are
// case-sensitive. The maps are Boost unordered maps kept at a maximum load
// factor of 1.0 (kMaxLoadFactor).
//
//   boost::unordered_map<const char*, V, CCharHash, CCharEquals>            keys as C strings
//   boost::unordered_map<CCharString, V, CCharStringHash, CCharStringEquals> keys as framework strings
//
// A null C string hashes and compares as the empty text.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace CoreUtilities {

const std::uint32_t kFNV1aOffsetBasis = 0x811c9dc5u; // 2166136261
const std::uint32_t kFNV1aPrime = 16777619u;
const float kMaxLoadFactor = 1.0f;

// 32-bit FNV-1a over `count` bytes: for each byte, XOR it in, then multiply.
inline std::uint32_t FNV1aHash(const void* bytes, std::size_t count)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    std::uint32_t hash = kFNV1aOffsetBasis;
    for (std::size_t i = 0; i < count; ++i)
    {
        hash ^= p[i];
        hash *= kFNV1aPrime;
    }
    return hash;
}

// 32-bit FNV-1a over the bytes of a C string (terminator excluded).
inline std::uint32_t FNV1aHash(const char* text)
{
    std::uint32_t hash = kFNV1aOffsetBasis;
    if (text != nullptr)
    {
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        {
            hash ^= *p;
            hash *= kFNV1aPrime;
        }
    }
    return hash;
}

// Hash functor for C-string keys.
struct CCharHash
{
    std::size_t operator()(const char* text) const { return FNV1aHash(text); }
};

// Equality functor for C-string keys (strcmp == 0).
struct CCharEquals
{
    bool operator()(const char* a, const char* b) const
    {
        return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
    }
};

// Hash and equality for framework-string keys (anything with GetString()).
struct CCharStringHash
{
    template <class TString>
    std::size_t operator()(const TString& text) const { return FNV1aHash(text.GetString()); }
};

struct CCharStringEquals
{
    template <class TString>
    bool operator()(const TString& a, const TString& b) const
    {
        return CCharEquals()(a.GetString(), b.GetString());
    }
};

} // namespace CoreUtilities
} // namespace Tavrel
