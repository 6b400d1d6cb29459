/*
 * Holds a name, a comment, a default value and an optional post-create callback for a custom
 * property. The description owns private duplicates of the value and the callback, so callers keep
 * ownership of whatever they pass in. Setters and CopyFrom duplicate first, then release the old
 * object, and notify listeners last.
 */
#include "datamodel/objects/CustomPropertyInfo.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

// A null callback is valid and stays null, meaning that there is none; otherwise the caller owns
// the duplicate.
CCustomPropertyPostCreateCallBack* DuplicateCallback(const CCustomPropertyPostCreateCallBack* callback)
{
    return callback != nullptr ? callback->Duplicate() : nullptr;
}

// A clone of `value`; an empty value when the value cannot clone itself, so
// that a description never holds a null default value.
IDynamicPropertyValue* CloneValue(const IDynamicPropertyValue& value)
{
    IDynamicPropertyValue* clone = value.Clone();
    return clone != nullptr ? clone : new CEmptyDynamicPropertyValue();
}

} // namespace

CCustomPropertyInfo::CCustomPropertyInfo(const char* name, const char* comment,
                                         const CCustomPropertyPostCreateCallBack* callback)
    : CObjectInfo(name, comment), m_defaultValue(new CEmptyDynamicPropertyValue()),
      m_postCreateCallback(DuplicateCallback(callback))
{
}

// The virtual interface bases are listed because the most derived class has to construct them
// itself. Both copy constructors duplicate the value and callback, so no two descriptions delete
// the same object.
CCustomPropertyInfo::CCustomPropertyInfo(const CCustomPropertyInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstCustomPropertyInfo(), CObjectInfo(other.GetName(), other.GetComment()),
      m_defaultValue(CloneValue(other.GetDefaultValue())),
      m_postCreateCallback(DuplicateCallback(other.GetPostCreateCallback()))
{
}

CCustomPropertyInfo::CCustomPropertyInfo(const IConstCustomPropertyInfo& other)
    : CObjectInfo(other.GetName(), other.GetComment()), m_defaultValue(CloneValue(other.GetDefaultValue())),
      m_postCreateCallback(DuplicateCallback(other.GetPostCreateCallback()))
{
}

CCustomPropertyInfo::~CCustomPropertyInfo()
{
    delete m_defaultValue;
    m_defaultValue = nullptr;
    delete m_postCreateCallback;
    m_postCreateCallback = nullptr;
}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(const CCustomPropertyInfo& other)
{
    CopyFrom(other);
    return *this;
}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(const IConstCustomPropertyInfo& other)
{
    CopyFrom(other);
    return *this;
}

const IDynamicPropertyValue& CCustomPropertyInfo::GetDefaultValue() const
{
    return *m_defaultValue;
}

// The description keeps ownership: the pointer is null without a callback and dangles after the
// next SetPostCreateCallback or CopyFrom.
CCustomPropertyPostCreateCallBack* CCustomPropertyInfo::GetPostCreateCallback() const
{
    return m_postCreateCallback;
}

void CCustomPropertyInfo::CopyFrom(const IConstCustomPropertyInfo& other)
{
    // Everything is taken from the other before anything of this description
    // is released, so copying a description onto itself changes nothing.
    IDynamicPropertyValue* value = CloneValue(other.GetDefaultValue());
    CCustomPropertyPostCreateCallBack* callback = DuplicateCallback(other.GetPostCreateCallback());
    CopyNameAndComment(other);

    delete m_defaultValue;
    m_defaultValue = value;
    delete m_postCreateCallback;
    m_postCreateCallback = callback;

    // Fired once, after all fields are in place, so a listener reading the description never sees
    // a half-copied state.
    NotifyInfoChanged();
}

void CCustomPropertyInfo::CopyFrom(const CCustomPropertyInfo& other)
{
    // The cast selects the interface overload; without it this method would call itself endlessly.
    CopyFrom(static_cast<const IConstCustomPropertyInfo&>(other));
}

void CCustomPropertyInfo::SetDefaultValue(const IDynamicPropertyValue& value)
{
    // Cloned before the delete because the argument may be this description's own value, as
    // returned by GetDefaultValue.
    IDynamicPropertyValue* clone = CloneValue(value);
    delete m_defaultValue;
    m_defaultValue = clone;
    NotifyInfoChanged();
}

void CCustomPropertyInfo::SetPostCreateCallback(const CCustomPropertyPostCreateCallBack* callback)
{
    // Duplicated first for the same reason, since the argument may be the stored callback. Passing
    // null removes the callback and still notifies.
    CCustomPropertyPostCreateCallBack* duplicate = DuplicateCallback(callback);
    delete m_postCreateCallback;
    m_postCreateCallback = duplicate;
    NotifyInfoChanged();
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
