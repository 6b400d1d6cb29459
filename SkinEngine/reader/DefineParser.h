#pragma once

// Element definitions: inside a DEFINE block every element introduces a new
// element name that stands for an existing element (its "base_type") with
// default attributes. A later element of the new name gets the defaults it
// lacks and is dispatched as its base element. Definitions live for one
// parse pass and travel to sub-skins in the reader's public state.
//
// Stream form: "itemsCount" (int32) and "item0", "item1", ... each a pair of
// the string "name" (the element name) and the object "value" (the
// definition's attributes, "base_type" included, in the named-attributes
// form of serialization/NamedAttributesSerializer.h).

#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/MessageLog.h"
#include "foundation/core/StringHash.h"
#include "serialization/DataStream.h"

#include <boost/unordered_map.hpp>

namespace Tavrel {
namespace AppEngine {

class CDefineParser : public virtual Serialization::ISerializable
{
public:
    // The log may be null: reports are then skipped.
    explicit CDefineParser(Core::IMessageLog* log);
    ~CDefineParser() override;
    CDefineParser(const CDefineParser&) = delete;
    CDefineParser& operator=(const CDefineParser&) = delete;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Defines or redefines `name` (with a warning when it was defined).
    virtual void Define(const char* name, const Containers::IConstNamedAttributes& attributes);
    // Merges the stream's definitions into the current ones; a name that is
    // defined already keeps its definition.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    // Checks and stores one definition (a copy of every attribute).
    virtual void AddDefinition(const char* name, const Containers::IConstNamedAttributes& attributes);

    // When `name` is defined: sets every attribute of the definition that
    // `attributes` lacks and answers the base type; otherwise null.
    const char* ApplyDefinition(const char* name, Containers::INamedAttributes& attributes) const;
    const char* GetBaseType(const char* name) const;
    void Undefine(const char* name);
    void Clear();
    int GetCount() const { return static_cast<int>(m_definitions.size()); }

private:
    typedef boost::unordered_map<const char*, Containers::CNamedAttributes*, CoreUtilities::CCharHash,
                                 CoreUtilities::CCharEquals>
        CMap;

    const Containers::CNamedAttributes* Find(const char* name) const;
    // Stores an owned definition under a copy of the name unless the name is
    // taken; false (and `definition` deleted) when it is.
    bool Insert(const char* name, Containers::CNamedAttributes* definition);
    void Log(int type, const Core::CCharString& text) const;

    Core::IMessageLog* m_log;
    CMap m_definitions;
};

} // namespace AppEngine
} // namespace Tavrel
