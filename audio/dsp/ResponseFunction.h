#pragma once

// What the frequency-response functions of the filters share: their numbers
// are plain public doubles that the owning filter writes directly, stored
// under fixed keys, and each function class is a copyable value that clones
// itself.

#include <cstddef>

#include "math/Function.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Functions {

// One stored number of a response: its key, its member and the value a full
// stream gives it when the key is missing.
template <class Response>
struct TResponseValue
{
    const char* key;
    double Response::*member;
    double defaultValue;
};

// Writes every number under its key, in table order; true when every write
// succeeded.
template <class Response, std::size_t Count>
bool WriteResponseValues(Serialization::IWriteDataStream& stream, const Response& response,
                         const TResponseValue<Response> (&values)[Count])
{
    bool result = true;
    for (const TResponseValue<Response>& value : values)
        result = stream.WriteDouble(value.key, response.*value.member) && result;
    return result;
}

// Reads every number, in table order: a missing one takes its default on a
// full stream and keeps its value on an incremental one. True when all were
// read.
template <class Response, std::size_t Count>
bool ReadResponseValues(const Serialization::IReadDataStream& stream, Response& response,
                        const TResponseValue<Response> (&values)[Count])
{
    bool result = true;
    for (const TResponseValue<Response>& value : values)
    {
        if (stream.ReadDouble(value.key, response.*value.member))
            continue;
        if (!stream.IsIncremental())
            response.*value.member = value.defaultValue;
        result = false;
    }
    return result;
}

// A response function class: the numbers of Response, and a clone that is a
// copy of the Derived object.
template <class Response, class Derived>
class TResponseFunction : public Response
{
public:
    Math::IFunction* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
