/*
 * Implements a named group of model objects, and the reading and writing of single model objects,
 * groups included. The group listens to its own dictionary, so members gain and lose its change
 * handler with their entries. Writing and the default-filling reading test an object's interfaces
 * one after another and recurse into groups through the two content classes. The all-or-nothing
 * reading first gathers assignments for the whole tree and runs them after the last read has
 * succeeded.
 */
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

#include <functional>
#include <memory>
#include <vector>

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
    // GetObjects hands out the writable dictionary, so the handlers hang on its events and not on
    // AddObject.
    m_members.GetEntryAddedEvent().Connect(m_entryAddedHandler);
    m_members.GetEntryRemovedEvent().Connect(m_entryRemovedHandler);
}

CObjectsGroup::~CObjectsGroup()
{
    // The members go while the two handlers are still connected: clearing announces each entry to
    // OnEntryRemoved, which takes the change handler off the member. In the other order members
    // that outlive the group would keep a handler of a destroyed object.
    Disconnect();
    m_members.GetEntryAddedEvent().DisconnectAll(&m_entryAddedHandler);
    m_members.GetEntryRemovedEvent().DisconnectAll(&m_entryRemovedHandler);
}

void CObjectsGroup::Disconnect()
{
    m_members.Clear();
}

// Searches depth first and compares addresses. With A holding B and B holding C, Contains(A, C)
// goes through B and returns true, while Contains(C, A) returns false. The recursion ends because
// AddObject admits no cycles.
bool CObjectsGroup::Contains(const DataModel::IConstObjectsGroup& group, const DataModel::IConstObjectsGroup& inner)
{
    if (&group == &inner)
        return true;
    // A null iterator counts as a group without members.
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
    // Checked before the entry is made. If this group G already sits in H, adding H to G would
    // make G contain itself by way of H, and the recursive walks would not end.
    if (const DataModel::IConstObjectsGroup* group = QueryInterface<DataModel::IConstObjectsGroup>(object))
    {
        if (Contains(*group, *this))
            return false;
    }
    return m_members.AddObject(name, object, false);
}

void CObjectsGroup::OnEntryAdded(IConstSkinDynamicObjectsDictionary::Entry& entry)
{
    // A member without a change event is accepted too; its changes just do not reach the group's
    // own event.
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
    // Stays true when an iterator is missing: nothing is written and that counts as success.
    bool ok = true;
    if (objects != nullptr && names != nullptr)
    {
        objects->GoFirst();
        names->GoFirst();
        // One iterator gives the objects and the other their names. They are paired by position
        // alone, so both have to walk the dictionary in the same order.
        for (; !objects->IsEnd() && !names->IsEnd(); objects->GoNext(), names->GoNext())
        {
            const Runtime::IDynamicObject* object = objects->GetValue();
            // The write stands to the left of the old result, so one failure is remembered but
            // does not keep the later members from being written.
            ok = (object != nullptr && SerializeModelObject(stream, names->GetValue(), *object)) && ok;
        }
    }
    delete objects;
    delete names;
    return ok;
}

// The walk follows the members the group already has, not the stream. No member is created, and a
// value in the stream that has no member of its name is not looked at.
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
            // A missing value counts as success in DeSerializeModelObject, so a false result here
            // comes from a null member or from an object of no writable kind.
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
    // The first interface the object answers decides the form of the value. DeSerializeModelObject
    // tests the same kinds in the same order; if the two differed, an object that answers two
    // interfaces could be written in one form and read in another.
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
    // The content serializer calls this function again for each member, so a group within a group
    // becomes an object within an object.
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
    // Whatever the reader creates belongs to this function, so it is deleted at the end even when
    // the read reported a failure.
    Interface* value = nullptr;
    Serialization::TRuntimeDeSerializer<Interface> reader(&value);
    const bool read = stream.ReadObject(name, reader);
    // A read that reports success but brings no object is treated like a missing value.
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
            // The text read belongs to the caller of ReadString and is needed no longer than the
            // SetValue call.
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
        // A nested group finds nothing in the empty object either, so it arrives at this same
        // branch and resets its own members in turn.
        content.DeSerialize(empty);
        return true;
    }
    return false;
}

namespace {

// The values read for ReadWholeModelObject, each kept as the assignment
// that sets it, made once everything was read.
class CPendingValues
{
public:
    // Tests the same kinds as DeSerializeModelObject, but a missing value is a failure here and no
    // object is changed. A successful read appends an assignment to m_sets instead.
    bool Read(const Serialization::IReadDataStream& stream, const char* name, Runtime::IDynamicObject& object)
    {
        if (DataModel::ICaptureParam* param = QueryInterface<DataModel::ICaptureParam>(&object))
        {
            double value = 0.0;
            if (!stream.ReadDouble(name, value))
                return false;
            // The number is copied into the assignment, the object is held by a bare pointer. That
            // is enough because ReadWholeModelObject applies or drops the list before it returns.
            m_sets.push_back([param, value] { param->SetValue(value); });
            return true;
        }
        if (DataModel::ICaptureString* text = QueryInterface<DataModel::ICaptureString>(&object))
        {
            char* value = nullptr;
            if (!stream.ReadString(name, value))
                return false;
            // std::function needs assignments that can be copied, which a unique_ptr would
            // prevent. The array deleter is needed because the text is an array.
            std::shared_ptr<char> owned(value, std::default_delete<char[]>());
            m_sets.push_back([text, owned] { text->SetValue(owned.get()); });
            return true;
        }
        if (DataModel::ICaptureCurve* curve = QueryInterface<DataModel::ICaptureCurve>(&object))
            return ReadTyped<Math::IFunction>(stream, name, *curve);
        if (DataModel::ICaptureSurface* surface = QueryInterface<DataModel::ICaptureSurface>(&object))
            return ReadTyped<Math::IBinaryFunction>(stream, name, *surface);
        if (DataModel::ICaptureCustomProperty* property = QueryInterface<DataModel::ICaptureCustomProperty>(&object))
            return ReadTyped<DataModel::Objects::IDynamicPropertyValue>(stream, name, *property);
        if (DataModel::IObjectsGroup* group = QueryInterface<DataModel::IObjectsGroup>(&object))
        {
            CGroupContent content(*this, *group);
            // The members' values go into this same list, so nested groups share one decision. The
            // content's own flag starts as false, so a stream that reports success without having
            // run DeSerialize is refused as well.
            return stream.ReadObject(name, content) && content.IsComplete();
        }
        return false;
    }
    void Apply()
    {
        // Runs in the order of reading, a nested group's members at that group's place among its
        // siblings.
        for (const auto& set : m_sets)
            set();
    }

private:
    template <class Interface, class Object>
    bool ReadTyped(const Serialization::IReadDataStream& stream, const char* name, Object& object)
    {
        Interface* value = nullptr;
        Serialization::TRuntimeDeSerializer<Interface> reader(&value);
        const bool read = stream.ReadObject(name, reader);
        // Taken over before the checks, so an object that came with a failed read is deleted as
        // well.
        std::shared_ptr<Interface> owned(value);
        if (!read || owned == nullptr)
            return false;
        // The value stays alive as long as the list does, which is past Apply.
        m_sets.push_back([&object, owned] { object.SetValue(*owned); });
        return true;
    }

    // Reads the members of one group for CPendingValues and remembers whether all of them came. It
    // goes back through Read for each member, which is how groups within groups are reached.
    class CGroupContent : public virtual Serialization::IDeSerialize
    {
    public:
        CGroupContent(CPendingValues& values, DataModel::IObjectsGroup& group) : m_values(values), m_group(group) {}
        bool DeSerialize(const Serialization::IReadDataStream& stream) override
        {
            const ISkinDynamicObjectsDictionary& members = m_group.GetObjects();
            std::unique_ptr<Runtime::IConstDynamicObjectsDictionary::CIterator> objects(members.CreateIterator());
            std::unique_ptr<Runtime::IConstDynamicObjectsDictionary::CNamesIterator> names(
                members.CreateNamesIterator());
            // Missing iterators are a failure here, unlike in the content classes above: without
            // them it is unknown whether every value was there.
            m_complete = objects != nullptr && names != nullptr;
            if (!m_complete)
                return false;
            for (objects->GoFirst(), names->GoFirst(); !objects->IsEnd() && !names->IsEnd();
                 objects->GoNext(), names->GoNext())
            {
                Runtime::IDynamicObject* member = objects->GetValue();
                // Reading goes on after a failed member, but the result stays false. Of three
                // members with one missing, the other two are still gathered and then dropped
                // unapplied.
                m_complete = member != nullptr && m_values.Read(stream, names->GetValue(), *member) && m_complete;
            }
            return m_complete;
        }
        bool IsComplete() const { return m_complete; }

    private:
        CPendingValues& m_values;
        DataModel::IObjectsGroup& m_group;
        bool m_complete = false;
    };

    // One assignment for each parameter, string, curve, surface or custom property; a group adds
    // none of its own.
    std::vector<std::function<void()>> m_sets;
};

} // namespace

bool ReadWholeModelObject(const Serialization::IReadDataStream& stream, const char* name,
                          Runtime::IDynamicObject& object)
{
    CPendingValues values;
    // Leaving here destroys the gathered assignments without running them, which is what keeps the
    // object untouched.
    if (!values.Read(stream, name, object))
        return false;
    values.Apply();
    return true;
}

const char* GetModelObjectDataType(const Runtime::IDynamicObject& object)
{
    // Asks in the same order as SerializeModelObject, so the type id names the form in which that
    // function writes the object.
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
