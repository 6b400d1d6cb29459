/*
 * Turns a sub-skin's saved source and values into a property value that can be copied, written and
 * read back. GetObject answers only to the class's own id, which is how a caller holding the plain
 * interface gets back to these fields. Reading leaves the type and the source as they were where
 * the stream lacks them.
 */
#include "SkinEngine/ui/SubSkinPersistentData.h"

#include <cstring>

using namespace Tavrel;

namespace {

bool IsOwnClassId(const char* name)
{
    return name != nullptr && std::strcmp(name, Runtime::TTypeInfo<CSubSkinPersistentData>::TypeId()) == 0;
}

} // namespace

Runtime::IDynamicObject* CSubSkinPersistentData::GetObject(const char* name)
{
    return IsOwnClassId(name) ? static_cast<Runtime::IDynamicObject*>(this) : nullptr;
}

const Runtime::IDynamicObject* CSubSkinPersistentData::GetObject(const char* name) const
{
    return IsOwnClassId(name) ? static_cast<const Runtime::IDynamicObject*>(this) : nullptr;
}

DataModel::Objects::IDynamicPropertyValue* CSubSkinPersistentData::Clone() const
{
    CSubSkinPersistentData* copy = new CSubSkinPersistentData;
    copy->sourceType = sourceType;
    copy->src = src;
    copy->state = state;
    return copy;
}

const char* CSubSkinPersistentData::GetTypeId() const { return Runtime::TTypeInfo<CSubSkinPersistentData>::TypeId(); }

bool CSubSkinPersistentData::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Checked before the first write, so a refused value leaves nothing in the stream.
    if (sourceType != 0 && sourceType != 1)
        return false;
    bool ok = stream.WriteString("srcType", sourceType == 0 ? "file" : "string");
    // The call stands left of && so that the later fields are still written after a failure.
    ok = stream.WriteString("src", src.GetString()) && ok;
    ok = stream.WriteObject("state", state) && ok;
    return ok;
}

bool CSubSkinPersistentData::DeSerialize(const Serialization::IReadDataStream& stream)
{
    char* type = nullptr;
    if (stream.ReadString("srcType", type) && type != nullptr)
    {
        if (std::strcmp(type, "file") == 0)
            sourceType = 0;
        else if (std::strcmp(type, "string") == 0)
            sourceType = 1;
    }
    delete[] type;
    char* text = nullptr;
    const bool readSrc = stream.ReadString("src", text);
    // src takes over the buffer here; only a failed read frees it.
    if (readSrc)
        src.Attach(text);
    else
        delete[] text;
    const bool readState = stream.ReadObject("state", state);
    // An incremental stream with only "state" gives true and keeps the old src.
    return (readSrc && readState) || stream.IsIncremental();
}

TAVREL_REGISTER_OBJECT_FACTORY(CSubSkinPersistentData, Tavrel::DataModel::Objects::IDynamicPropertyValue)
