#pragma once

// The custom-property value that holds a hosted Audio Unit: its identity is
// the component description {type, subtype, manufacturer}.
//
// Saved form, in order: "ioMap", "type" ("au"), "pluginName" (the stored
// name), "pluginID.type", "pluginID.subType", "pluginID.manufacturer",
// "savedState" and, when a unit or a kept state is held, the state object
// "plugin<type>_<manufacturer>_<subtype>" (each in decimal, unsigned).
// Writing reports whether every write but "savedState" succeeded. Reading a
// form of another component opens that one; a component that cannot be
// opened leaves the value missing with the saved state kept. A changed map
// is stored without initialising a held unit again.

#include "audio/host/FormatPluginPropertyValue.h"
#include "audio/host/au/AUPluginAdapter.h"

namespace Tavrel {
namespace Audio {
namespace AUHost {

class CAUPluginPropertyValue : public PluginHost::CFormatPluginPropertyValue
{
public:
    CAUPluginPropertyValue() = default;
    CAUPluginPropertyValue(const CAUPluginPropertyValue& other);
    ~CAUPluginPropertyValue() override = default;

    DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CAUPluginPropertyValue(*this); }
    const char* GetTypeId() const override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // Opens the component (dropping what was held) under the given name;
    // true when a unit is held afterwards, else the value is missing with an
    // empty kept state.
    bool LoadPlugin(const AUComponentId& id, const char* name);

    const AUComponentId& GetComponentId() const { return m_id; }

protected:
    // The same component description.
    bool HasSameIdentity(const CFormatPluginPropertyValue& other) const override;
    PluginHost::CKeptStateRecord* NewHolder() const override { return new CAUStateData; }
    Core::CCharString StateKey() const override;

private:
    AUComponentId m_id;
};

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Audio::AUHost::CAUPluginPropertyValue, "CAUPluginPropertyValue",
                 "{79935EFF-4C1D-46F0-8D57-A07A821A3345}")
