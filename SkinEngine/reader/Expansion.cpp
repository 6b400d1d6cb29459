/*
 * Copies the text piece by piece into a local buffer, putting the table's value in place of each
 * known delimited name, and hands the buffer over at the end or once the limit is passed. Every
 * append goes through one helper, which checks the length before the buffer grows.
 */
#include "SkinEngine/reader/Expansion.h"

#include <cstring>

namespace Tavrel {
namespace AppEngine {

namespace {

// Appends `count` bytes unless the result would pass `limit`; then appends
// only up to limit + 1 bytes and answers false.
bool AppendBounded(Core::CCharString& result, const char* bytes, std::size_t count, std::size_t limit)
{
    const std::size_t length = static_cast<std::size_t>(result.GetLength());
    if (length + count > limit)
    {
        // The length is within the limit here, because a refused append ends the expansion. With
        // limit 10, length 8 and count 5, 3 bytes go in and 11 are held.
        result.Append(bytes, static_cast<int>(limit + 1 - length));
        return false;
    }
    if (count > 0)
        result.Append(bytes, static_cast<int>(count));
    return true;
}

} // namespace

EExpansion ExpandDelimited(const Containers::IConstNamedAttributes& values, const char* text, char delimiter,
                           std::size_t limit, Core::CCharString& result)
{
    if (text == nullptr)
        return EExpansion::kUnchanged;
    const char* open = std::strchr(text, delimiter);
    if (open == nullptr)
        return EExpansion::kUnchanged;

    Core::CCharString expanded;
    Core::CCharString name;
    const char* copied = text; // everything before this has been handled
    bool replaced = false;
    while (open != nullptr)
    {
        const char* close = std::strchr(open + 1, delimiter);
        if (close == nullptr)
            break;
        const char* value = nullptr;
        if (close > open + 1)
        {
            name.AssignLeft(open + 1, static_cast<int>(close - open - 1));
            value = values.GetValue(name.GetString());
        }
        if (value == nullptr)
        {
            // `copied` stays where it is, so the skipped part goes out with the next piece: in
            // "$a$b$" with only b known, "$a" is copied before b's value.
            open = close;
            continue;
        }
        if (!AppendBounded(expanded, copied, static_cast<std::size_t>(open - copied), limit) ||
            !AppendBounded(expanded, value, std::strlen(value), limit))
        {
            result = expanded;
            return EExpansion::kTooLong;
        }
        replaced = true;
        copied = close + 1;
        open = std::strchr(copied, delimiter);
    }
    if (!replaced)
        return EExpansion::kUnchanged;
    if (!AppendBounded(expanded, copied, std::strlen(copied), limit))
    {
        result = expanded;
        return EExpansion::kTooLong;
    }
    result = expanded;
    return EExpansion::kExpanded;
}

} // namespace AppEngine
} // namespace Tavrel
