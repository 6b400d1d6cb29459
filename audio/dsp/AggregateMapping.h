#pragma once

// The building blocks with which an aggregate filter presents its members'
// descriptions and output values as its own lists:
//
//   TConstVectorMapper   a read-only description list whose entries are
//                        (source list, index) pairs, resolved at every read
//   COutputTexts         the aggregate's output strings: text pointers owned
//                        by the members
//   TOutputPointers      the aggregate's output curves, surfaces and custom
//                        property values: pointers to objects owned by the
//                        members (or by the aggregate's subclass)
//
// An output slot that holds no pointer reads as the default of the
// description at the same index, so a reader never meets a null pointer and
// nothing refers into a description list that may have been reallocated.
//
// Nothing here is locked or allocates when read; the lists grow only while
// the aggregate is being built.

#include "audio/dsp/Filter.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/DynamicVector.h"
#include "math/Function.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

// A read-only vector of T whose entry i is element `index` of entry i's
// source vector, looked up at each call: a source that grows or changes is
// seen at once. The sources are not owned and must outlive the mapper (or be
// redirected, see Redirect).
template <class T, class VectorInterface = Containers::IConstVector<T>>
class TConstVectorMapper : public Containers::IConstVector<T>
{
public:
    typedef VectorInterface ISource;

    struct CEntry
    {
        const ISource* source = nullptr;
        int index = -1;
    };

    TConstVectorMapper() = default;
    // The copy refers to the same sources.
    TConstVectorMapper(const TConstVectorMapper& other) : Containers::IConstCount(), Containers::IConstVector<T>()
    {
        CopyEntries(other);
    }
    TConstVectorMapper& operator=(const TConstVectorMapper& other)
    {
        if (this != &other)
            CopyEntries(other);
        return *this;
    }
    ~TConstVectorMapper() override = default;

    int GetCount() const override { return m_entries.GetSize(); }
    // The caller keeps the index below the count.
    const T& GetItem(int index) const override
    {
        const CEntry& entry = m_entries[index];
        return entry.source->GetItem(entry.index);
    }

    // Appends an entry and answers its index.
    int Append(const ISource* source, int index)
    {
        const int position = m_entries.GetSize();
        m_entries.SetSize(position + 1, false);
        m_entries[position].source = source;
        m_entries[position].index = index;
        return position;
    }
    // Grows or shrinks the entry list keeping the entries that stay; new
    // entries refer to nothing and must be set before they are read.
    void SetCount(int count)
    {
        const int oldCount = m_entries.GetSize();
        m_entries.SetSize(count, false);
        for (int i = oldCount; i < m_entries.GetSize(); ++i)
            m_entries[i] = CEntry();
    }
    void SetEntry(int position, const ISource* source, int index)
    {
        if (position < 0 || position >= m_entries.GetSize())
            return;
        m_entries[position].source = source;
        m_entries[position].index = index;
    }
    const CEntry& GetEntry(int position) const { return m_entries[position]; }

    // Every entry whose source is `from` refers to `to` instead, at the same
    // index. Used when an aggregate is copied: the copy's entries move from
    // the source's lists to the copy's own.
    void Redirect(const ISource* from, const ISource* to)
    {
        if (from == to)
            return;
        for (int i = 0; i < m_entries.GetSize(); ++i)
            if (m_entries[i].source == from)
                m_entries[i].source = to;
    }

private:
    void CopyEntries(const TConstVectorMapper& other)
    {
        m_entries.SetSize(other.m_entries.GetSize(), false);
        for (int i = 0; i < other.m_entries.GetSize(); ++i)
            m_entries[i] = other.m_entries[i];
    }

    Core::TDynamicVector<CEntry, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_entries;
};

// What an output slot without a pointer reads as.
inline const char* GetOutputDefault(const DataModel::Objects::IConstStringInfo& info)
{
    return info.GetDefaultValue();
}
inline const Math::IFunction& GetOutputDefault(const DataModel::Objects::IConstCurveInfo& info)
{
    return info.GetDefaultFunction();
}
inline const Math::IBinaryFunction& GetOutputDefault(const DataModel::Objects::IConstSurfaceInfo& info)
{
    return info.GetDefaultFunction();
}
inline const DataModel::Objects::IDynamicPropertyValue&
GetOutputDefault(const DataModel::Objects::IConstCustomPropertyInfo& info)
{
    return info.GetDefaultValue();
}

// The output texts of an aggregate: one text pointer per output string, owned
// by the member that produced it. A null slot reads as the description's
// default text, or as the empty text without descriptions.
class COutputTexts : public Containers::IConstValueVector<const char*>
{
public:
    typedef Containers::IConstVector<DataModel::Objects::IConstStringInfo> IInfos;

    explicit COutputTexts(const IInfos* infos = nullptr) : m_infos(infos) {}
    // The copy has no descriptions until its owner attaches its own.
    COutputTexts(const COutputTexts& other)
        : Containers::IConstCount(), Containers::IConstValueVector<const char*>(), m_infos(nullptr)
    {
        *this = other;
    }
    // Copies the pointers; the descriptions stay this vector's own.
    COutputTexts& operator=(const COutputTexts& other)
    {
        if (this != &other)
        {
            m_values.SetSize(other.m_values.GetSize(), false);
            for (int i = 0; i < other.m_values.GetSize(); ++i)
                m_values[i] = other.m_values[i];
        }
        return *this;
    }
    ~COutputTexts() override = default;

    int GetCount() const override { return m_values.GetSize(); }
    const char* GetValue(int index) const override
    {
        const char* value = m_values[index];
        if (value != nullptr)
            return value;
        if (m_infos != nullptr && index < m_infos->GetCount())
            return GetOutputDefault(m_infos->GetItem(index));
        return "";
    }

    // The descriptions that null slots read their defaults from.
    void AttachInfos(const IInfos* infos) { m_infos = infos; }
    // Keeps the slots that stay; new slots are null.
    void SetCount(int count)
    {
        const int oldCount = m_values.GetSize();
        m_values.SetSize(count, false);
        for (int i = oldCount; i < m_values.GetSize(); ++i)
            m_values[i] = nullptr;
    }
    void SetValue(int index, const char* value)
    {
        if (index >= 0 && index < m_values.GetSize())
            m_values[index] = value;
    }
    // The stored pointer itself (null for a slot that reads its default).
    const char* GetPointer(int index) const { return m_values[index]; }

private:
    Core::TDynamicVector<const char*, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_values;
    const IInfos* m_infos;
};

// The output curves, surfaces or custom property values of an aggregate: one
// pointer per output, not owned. A null slot reads as the default of the
// description at the same index; the descriptions must be attached before a
// null slot is read.
template <class T, class Info>
class TOutputPointers : public Containers::IConstValueVector<const T&>
{
public:
    typedef Containers::IConstVector<Info> IInfos;

    explicit TOutputPointers(const IInfos* infos = nullptr) : m_infos(infos) {}
    // The copy has no descriptions until its owner attaches its own.
    TOutputPointers(const TOutputPointers& other)
        : Containers::IConstCount(), Containers::IConstValueVector<const T&>(), m_infos(nullptr)
    {
        *this = other;
    }
    // Copies the pointers; the descriptions stay this vector's own.
    TOutputPointers& operator=(const TOutputPointers& other)
    {
        if (this != &other)
        {
            m_values.SetSize(other.m_values.GetSize(), false);
            for (int i = 0; i < other.m_values.GetSize(); ++i)
                m_values[i] = other.m_values[i];
        }
        return *this;
    }
    ~TOutputPointers() override = default;

    int GetCount() const override { return m_values.GetSize(); }
    // The caller keeps the index below the count.
    const T& GetValue(int index) const override
    {
        const T* value = m_values[index];
        if (value != nullptr)
            return *value;
        return GetOutputDefault(m_infos->GetItem(index));
    }

    void AttachInfos(const IInfos* infos) { m_infos = infos; }
    // Keeps the slots that stay; new slots are null.
    void SetCount(int count)
    {
        const int oldCount = m_values.GetSize();
        m_values.SetSize(count, false);
        for (int i = oldCount; i < m_values.GetSize(); ++i)
            m_values[i] = nullptr;
    }
    // Null makes the slot read its description's default again.
    void SetValue(int index, const T* value)
    {
        if (index >= 0 && index < m_values.GetSize())
            m_values[index] = value;
    }
    const T* GetPointer(int index) const { return m_values[index]; }

private:
    Core::TDynamicVector<const T*, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_values;
    const IInfos* m_infos;
};

typedef TOutputPointers<Math::IFunction, DataModel::Objects::IConstCurveInfo> COutputCurves;
typedef TOutputPointers<Math::IBinaryFunction, DataModel::Objects::IConstSurfaceInfo> COutputSurfaces;
typedef TOutputPointers<DataModel::Objects::IDynamicPropertyValue, DataModel::Objects::IConstCustomPropertyInfo>
    COutputCustomProperties;

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
