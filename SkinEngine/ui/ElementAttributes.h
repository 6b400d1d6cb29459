#pragma once

// The small readers the UI element handlers share: a value tested against
// one word (case counts; an absent attribute equals no word), a value
// looked up in a table of words, and a value that is present and not
// empty.

#include "SkinEngine/reader/ReaderLimits.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/Geometry.h"

#include <cstring>
#include <string>
#include <initializer_list>
#include <utility>

namespace Tavrel {
namespace AppEngine {
namespace ElementAttributes {

inline bool Is(const Containers::IConstNamedAttributes& attributes, const char* name, const char* word)
{
    return Containers::CNamedAttributesUtilities::IsValueEqual(attributes, name, word);
}

inline bool IsPresent(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    return attributes.GetValue(name) != nullptr;
}

inline bool IsGiven(const char* text) { return text != nullptr && *text != 0; }

// True when neither side of `size` is above kMaxSkinSide; else the error
// that refuses it, beginning with `what`.
inline bool FitsSkinSides(const Core::C2DSize& size, const char* what, std::string& error)
{
    const bool wide = size.width > kMaxSkinSide;
    const bool tall = size.height > kMaxSkinSide;
    if (!wide && !tall)
        return true;
    error = std::string(what) + ":";
    if (wide)
        error += " width " + std::to_string(size.width);
    if (wide && tall)
        error += " and";
    if (tall)
        error += " height " + std::to_string(size.height);
    error += " pixels; a skin, window or widget is at most " + std::to_string(kMaxSkinSide) + " pixels a side";
    return false;
}

// The number of the first word equal to the value, else `otherwise`.
inline int ReadWord(const Containers::IConstNamedAttributes& attributes, const char* name,
                    std::initializer_list<std::pair<const char*, int>> words, int otherwise)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return otherwise;
    for (const auto& word : words)
    {
        if (std::strcmp(value, word.first) == 0)
            return word.second;
    }
    return otherwise;
}

// "layout_type": "row" 0, "layer_stack" 2, anything else a column (1).
inline int ReadLayoutType(const Containers::IConstNamedAttributes& attributes)
{
    return ReadWord(attributes, "layout_type", {{"row", 0}, {"layer_stack", 2}}, 1);
}

} // namespace ElementAttributes
} // namespace AppEngine
} // namespace Tavrel
