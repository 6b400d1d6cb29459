#pragma once

// Streams for record tests: XML text in and out, and an undo delta built
// from two real snapshots.

#include "serialization/IncrementalMemoryDataObject.h"
#include "serialization/XMLDataObject.h"

#include <cstring>
#include <memory>
#include <string>

namespace Tavrel {
namespace Audio {
namespace Plugin {
namespace Testing {

// The compact XML of an object written into a root element "r".
inline std::string WrittenXml(const Serialization::ISerialize& object, bool* result = nullptr)
{
    Serialization::CXmlDataObject xml("r", Serialization::kXmlModeAttributes);
    const bool written = object.Serialize(xml);
    if (result != nullptr)
        *result = written;
    char* text = nullptr;
    xml.PrintToString(text);
    std::string printed = text;
    delete[] text;
    return printed;
}

// Reads the object from XML text; the stream's result.
inline bool ReadXml(Serialization::IDeSerialize& object, const std::string& text)
{
    Serialization::CXmlDataObject xml("r", Serialization::kXmlModeAttributes);
    if (!xml.LoadFromString(text.c_str(), text.size()))
        return false;
    return object.DeSerialize(xml);
}

// What an incremental undo hands an object in state `current` to bring it
// back to the earlier state `target`: the delta between the two snapshots,
// which holds only the values that differ ("state" is the object's key).
class CUndoDelta
{
public:
    CUndoDelta(const Serialization::ISerialize& target, const Serialization::ISerialize& current)
        : m_target(nullptr, false, nullptr), m_current(&m_target, false, nullptr), m_delta(nullptr)
    {
        m_target.WriteObject("state", target);
        m_current.WriteObject("state", current);
        m_built = Serialization::CIncrementalMemDataObject::BuildDelta(m_current, m_target, m_delta);
    }

    bool IsBuilt() const { return m_built; }
    const Serialization::CIncrementalMemDataObject& Stream() const { return m_delta; }
    // Reads the delta's "state" into the object.
    bool ReadInto(Serialization::IDeSerialize& object) const { return m_delta.ReadObject("state", object); }

private:
    Serialization::CIncrementalMemDataObject m_target;
    Serialization::CIncrementalMemDataObject m_current;
    Serialization::CIncrementalMemDataObject m_delta;
    bool m_built = false;
};

} // namespace Testing
} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
