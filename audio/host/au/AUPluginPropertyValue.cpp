/*
 * Holds a hosted Audio Unit as a property value that can be saved, read back and compared.
 * LoadPlugin sets the identity and the name and leaves either an open adapter or, if the component
 * does not open, a holder for its saved state. DeSerialize gathers name and identity, calls
 * LoadPlugin only for a changed identity and reads the state last, so that it meets what is then
 * held.
 */
#include "audio/host/au/AUPluginPropertyValue.h"

#include "audio/host/HostedStateRecord.h"
#include "foundation/runtime/ObjectsFactory.h"

#include <cstdio>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace AUHost {

// IAudioPluginPropertyValue is a virtual base, so this class, when it is the most derived one,
// must construct it itself.
CAUPluginPropertyValue::CAUPluginPropertyValue(const CAUPluginPropertyValue& other)
    : IAudioPluginPropertyValue(), CFormatPluginPropertyValue(other), m_id(other.m_id)
{
}

const char* CAUPluginPropertyValue::GetTypeId() const { return Runtime::TTypeInfo<CAUPluginPropertyValue>::TypeId(); }

bool CAUPluginPropertyValue::HasSameIdentity(const CFormatPluginPropertyValue& other) const
{
    // A value of another plug-in format fails the cast and counts as different.
    const CAUPluginPropertyValue* value = dynamic_cast<const CAUPluginPropertyValue*>(&other);
    return value != nullptr && value->m_id == m_id;
}

Core::CCharString CAUPluginPropertyValue::StateKey() const
{
    // Type 1, subtype 2 and manufacturer 3 give "plugin1_3_2"; the manufacturer comes second.
    // Three numbers of up to 10 digits need at most 39 characters with the closing null.
    char key[64];
    std::snprintf(key, sizeof(key), "plugin%u_%u_%u", static_cast<unsigned>(m_id.type),
                  static_cast<unsigned>(m_id.manufacturer), static_cast<unsigned>(m_id.subType));
    return Core::CCharString(key);
}

bool CAUPluginPropertyValue::LoadPlugin(const AUComponentId& id, const char* name)
{
    SetPluginItem(nullptr);
    DropHolder();
    m_storedName = name != nullptr ? name : "";
    // Set even if opening fails, so the value keeps the identity of the missing component and
    // saves it again.
    m_id = id;
    CAUPluginAdapter* adapter = CreateAUPluginAdapter(id);
    if (adapter != nullptr)
        InstallAdapter(adapter);
    else
        EnsureHolder();
    return GetPlugin() != nullptr;
}

bool CAUPluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool written = WriteIOMap(stream);
    written = stream.WriteString("type", "au") && written;
    written = stream.WriteString("pluginName", m_storedName.GetString()) && written;
    written = stream.WriteInt32("pluginID.type", static_cast<std::int32_t>(m_id.type)) && written;
    written = stream.WriteInt32("pluginID.subType", static_cast<std::int32_t>(m_id.subType)) && written;
    written = stream.WriteInt32("pluginID.manufacturer", static_cast<std::int32_t>(m_id.manufacturer)) && written;
    bool savedState = true;
    written = WriteSavedState(stream, savedState) && written;
    return written;
}

bool CAUPluginPropertyValue::DeSerialize(const Serialization::IReadDataStream& stream)
{
    ReadIOMap(stream);
    bool result = true;
    char* type = nullptr;
    // Only the presence of the key counts; the text is not compared.
    if (stream.ReadString("type", type))
        delete[] type;
    else
        result = false;

    char* name = nullptr;
    if (stream.ReadString("pluginName", name))
    {
        PluginHost::CText kept(name);
        m_storedName = name;
    }
    else
    {
        m_storedName = "";
        result = false;
    }
    // Starts from the present id, so a part the stream leaves out keeps its value.
    AUComponentId id = m_id;
    std::int32_t part = 0;
    const struct
    {
        const char* key;
        OSType& field;
    } parts[] = {{"pluginID.type", id.type},
                 {"pluginID.subType", id.subType},
                 {"pluginID.manufacturer", id.manufacturer}};
    for (const auto& p : parts)
    {
        if (stream.ReadInt32(p.key, part))
            p.field = static_cast<OSType>(part);
        else
            result = false;
    }
    if (id != m_id)
    {
        // A copy, because LoadPlugin assigns m_storedName from the pointer it is given.
        const Core::CCharString storedName = m_storedName;
        LoadPlugin(id, storedName.GetString());
    }
    result = ReadSavedState(stream) && result;
    return result || stream.IsIncremental();
}

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel


// Registered once for each of the two interfaces it can be created through.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::AUHost::CAUPluginPropertyValue,
                               Tavrel::DataModel::Objects::IDynamicPropertyValue)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::AUHost::CAUPluginPropertyValue,
                               Tavrel::Audio::PluginHost::IAudioPluginPropertyValue)
