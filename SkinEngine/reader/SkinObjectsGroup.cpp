#include "SkinEngine/reader/SkinObjectsGroup.h"

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/runtime/InterfaceObject.h"
#include "math/Function.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace Tavrel {
namespace AppEngine {

using Runtime::QueryInterface;

// ---------------------------------------------------------------------------
// CObjectsGroup

CObjectsGroup::CObjectsGroup()
    : m_members(nullptr),
      m_entryAddedHandler(this, &CObjectsGroup::OnEntryAdded),
      m_entryRemovedHandler(this, &CObjectsGroup::OnEntryRemoved),
      m_memberChangedHandler(this, &CObjectsGroup::OnMemberChanged)
{
    m_members.GetEntryAddedEvent().Connect(m_entryAddedHandler);
    m_members.GetEntryRemovedEvent().Connect(m_entryRemovedHandler);
}

CObjectsGroup::~CObjectsGroup()
{
    Disconnect();
    m_members.GetEntryAddedEvent().DisconnectAll(&m_entryAddedHandler);
    m_members.GetEntryRemovedEvent().DisconnectAll(&m_entryRemovedHandler);
}

void CObjectsGroup::Disconnect()
{
    m_members.Clear();
}

bool CObjectsGroup::Contains(const DataModel::IConstObjectsGroup& group, const DataModel::IConstObjectsGroup& inner)
{
    if (&group == &inner)
        return true;
    Runtime::IConstDynamicObjectsDictionary::CConstIterator* members = group.GetObjects().CreateConstIterator();
    bool found = false;
    if (members != nullptr)
    {
        for (members->GoFirst(); !found && !members->IsEnd(); members->GoNext())
        {
            const DataModel::IConstObjectsGroup* member =
                QueryInterface<DataModel::IConstObjectsGroup>(members->GetValue());
            found = member != nullptr && Contains(*member, inner);
        }
    }
    delete members;
    return found;
}

bool CObjectsGroup::AddObject(const char* name, Runtime::IDynamicObject* object)
{
    if (const DataModel::IConstObjectsGroup* group = QueryInterface<DataModel::IConstObjectsGroup>(object))
    {
        if (Contains(*group, *this))
            return false;
    }
    return m_members.AddObject(name, object, false);
}

void CObjectsGroup::OnEntryAdded(IConstSkinDynamicObjectsDictionary::Entry& entry)
{
    if (Core::IValueChangedEventProvider* member = QueryInterface<Core::IValueChangedEventProvider>(entry.object))
        member->GetValueChangedEvent().Connect(m_memberChangedHandler);
}

void CObjectsGroup::OnEntryRemoved(IConstSkinDynamicObjectsDictionary::Entry& entry)
{
    if (Core::IValueChangedEventProvider* member = QueryInterface<Core::IValueChangedEventProvider>(entry.object))
        member->GetValueChangedEvent().DisconnectAll(&m_memberChangedHandler);
}

// ---------------------------------------------------------------------------
// Content

bool CObjectsGroupContentSerializer::Serialize(Serialization::IWriteDataStream& stream) const
{
    const IConstSkinDynamicObjectsDictionary& members = m_group.GetObjects();
    Runtime::IConstDynamicObjectsDictionary::CConstIterator* objects = members.CreateConstIterator();
    Runtime::IConstDynamicObjectsDictionary::CNamesIterator* names = members.CreateNamesIterator();
    bool ok = true;
    if (objects != nullptr && names != nullptr)
    {
        objects->GoFirst();
        names->GoFirst();
        for (; !objects->IsEnd() && !names->IsEnd(); objects->GoNext(), names->GoNext())
        {
            const Runtime::IDynamicObject* object = objects->GetValue();
            ok = (object != nullptr && SerializeModelObject(stream, names->GetValue(), *object)) && ok;
        }
    }
    delete objects;
    delete names;
    return ok;
}

bool CObjectsGroupContentDeSerializer::DeSerialize(const Serialization::IReadDataStream& stream)
{
    const ISkinDynamicObjectsDictionary& members = m_group.GetObjects();
    Runtime::IConstDynamicObjectsDictionary::CIterator* objects = members.CreateIterator();
    Runtime::IConstDynamicObjectsDictionary::CNamesIterator* names = members.CreateNamesIterator();
    bool ok = true;
    if (objects != nullptr && names != nullptr)
    {
        objects->GoFirst();
        names->GoFirst();
        for (; !objects->IsEnd() && !names->IsEnd(); objects->GoNext(), names->GoNext())
        {
            Runtime::IDynamicObject* object = objects->GetValue();
            ok = (object != nullptr && DeSerializeModelObject(stream, names->GetValue(), *object)) && ok;
        }
    }
    delete objects;
    delete names;
    return ok;
}

// ---------------------------------------------------------------------------
// One object

bool SerializeModelObject(Serialization::IWriteDataStream& stream, const char* name,
                          const Runtime::IDynamicObject& object)
{
    if (const DataModel::IConstCaptureParam* param = QueryInterface<DataModel::IConstCaptureParam>(&object))
        return stream.WriteDouble(name, param->GetValue());
    if (const DataModel::IConstCaptureString* text = QueryInterface<DataModel::IConstCaptureString>(&object))
        return stream.WriteString(name, text->GetValue());
    if (const DataModel::IConstCaptureCurve* curve = QueryInterface<DataModel::IConstCaptureCurve>(&object))
        return stream.WriteObject(name, Serialization::CTypeSerializer(&curve->GetValue()));
    if (const DataModel::IConstCaptureSurface* surface = QueryInterface<DataModel::IConstCaptureSurface>(&object))
        return stream.WriteObject(name, Serialization::CTypeSerializer(&surface->GetValue()));
    if (const DataModel::IConstCaptureCustomProperty* property =
            QueryInterface<DataModel::IConstCaptureCustomProperty>(&object))
        return stream.WriteObject(name, Serialization::CTypeSerializer(&property->GetValue()));
    if (const DataModel::IConstObjectsGroup* group = QueryInterface<DataModel::IConstObjectsGroup>(&object))
        return stream.WriteObject(name, CObjectsGroupContentSerializer(*group));
    return false;
}

namespace {

// Reads a typed value into a new object; sets it when one came, else the
// default on a full stream.
template <class Interface, class Object>
void ReadTypedValue(const Serialization::IReadDataStream& stream, const char* name, Object& object,
                    const Interface& defaultValue)
{
    Interface* value = nullptr;
    Serialization::TRuntimeDeSerializer<Interface> reader(&value);
    const bool read = stream.ReadObject(name, reader);
    if (read && value != nullptr)
        object.SetValue(*value);
    else if (!stream.IsIncremental())
        object.SetValue(defaultValue);
    delete value;
}

} // namespace

bool DeSerializeModelObject(const Serialization::IReadDataStream& stream, const char* name,
                            Runtime::IDynamicObject& object)
{
    if (DataModel::ICaptureParam* param = QueryInterface<DataModel::ICaptureParam>(&object))
    {
        double value = 0.0;
        if (stream.ReadDouble(name, value))
            param->SetValue(value);
        else if (!stream.IsIncremental())
            param->SetValue(param->GetInfo().GetDefault());
        return true;
    }
    if (DataModel::ICaptureString* text = QueryInterface<DataModel::ICaptureString>(&object))
    {
        char* value = nullptr;
        if (stream.ReadString(name, value))
        {
            text->SetValue(value);
            delete[] value;
        }
        else if (!stream.IsIncremental())
            text->SetValue(text->GetInfo().GetDefaultValue());
        return true;
    }
    if (DataModel::ICaptureCurve* curve = QueryInterface<DataModel::ICaptureCurve>(&object))
    {
        ReadTypedValue<Math::IFunction>(stream, name, *curve, curve->GetInfo().GetDefaultFunction());
        return true;
    }
    if (DataModel::ICaptureSurface* surface = QueryInterface<DataModel::ICaptureSurface>(&object))
    {
        ReadTypedValue<Math::IBinaryFunction>(stream, name, *surface, surface->GetInfo().GetDefaultFunction());
        return true;
    }
    if (DataModel::ICaptureCustomProperty* property = QueryInterface<DataModel::ICaptureCustomProperty>(&object))
    {
        ReadTypedValue<DataModel::Objects::IDynamicPropertyValue>(stream, name, *property,
                                                                  property->GetInfo().GetDefaultValue());
        return true;
    }
    if (DataModel::IObjectsGroup* group = QueryInterface<DataModel::IObjectsGroup>(&object))
    {
        CObjectsGroupContentDeSerializer content(*group);
        if (stream.ReadObject(name, content))
            return true;
        // Nothing readable: every member goes back to its default.
        Serialization::CXmlDataObject empty("Root", Serialization::kXmlModeAttributes);
        content.DeSerialize(empty);
        return true;
    }
    return false;
}

const char* GetModelObjectDataType(const Runtime::IDynamicObject& object)
{
    if (QueryInterface<DataModel::IConstCaptureParam>(&object) != nullptr)
        return Runtime::TTypeInfo<DataModel::IConstCaptureParam>::TypeId();
    if (QueryInterface<DataModel::IConstCaptureString>(&object) != nullptr)
        return Runtime::TTypeInfo<DataModel::IConstCaptureString>::TypeId();
    if (QueryInterface<DataModel::IConstCaptureCurve>(&object) != nullptr)
        return Runtime::TTypeInfo<DataModel::IConstCaptureCurve>::TypeId();
    if (QueryInterface<DataModel::IConstCaptureSurface>(&object) != nullptr)
        return Runtime::TTypeInfo<DataModel::IConstCaptureSurface>::TypeId();
    if (QueryInterface<DataModel::IConstCaptureCustomProperty>(&object) != nullptr)
        return Runtime::TTypeInfo<DataModel::IConstCaptureCustomProperty>::TypeId();
    if (QueryInterface<DataModel::IConstObjectsGroup>(&object) != nullptr)
        return Runtime::TTypeInfo<DataModel::IConstObjectsGroup>::TypeId();
    return nullptr;
}

} // namespace AppEngine
} // namespace Tavrel
