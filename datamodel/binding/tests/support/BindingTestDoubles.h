#pragma once

// Test doubles for the binding templates: values of the three object kinds
// that carry a tag and count their live instances (atomically, so that
// threads may clone and free them), and a value factory with counters.

#include <atomic>
#include <mutex>

#include "datamodel/capture/ValueFactory.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "foundation/system/MTEventProvider.h"
#include "math/Function.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace DataModel {
namespace Testing {

// Live instances of the tagged values, all kinds together.
inline std::atomic<int>& LiveTaggedValues()
{
    static std::atomic<int> live(0);
    return live;
}

// The tag as a curve: f(x) = tag.
class CTagFunction : public virtual Math::IFunction
{
public:
    explicit CTagFunction(double tag) : m_tag(tag) { ++LiveTaggedValues(); }
    CTagFunction(const CTagFunction& other) : Serialization::ITypeSerializable(), Math::IFunction(), m_tag(other.m_tag)
    {
        ++LiveTaggedValues();
    }
    ~CTagFunction() override { --LiveTaggedValues(); }

    double Evaluate(double) const override { return m_tag; }
    Math::IFunction* Clone() const override { return new CTagFunction(*this); }
    const char* GetTypeId() const override { return "{8D0E5B21-3C7A-4f9e-B2D4-6A1F0C9E7B35}"; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteDouble("tag", m_tag); }
    bool DeSerialize(const Serialization::IReadDataStream& stream) override { return stream.ReadDouble("tag", m_tag); }

private:
    double m_tag;
};

// The tag as a surface: f(x, y) = tag.
class CTagSurface : public virtual Math::IBinaryFunction
{
public:
    explicit CTagSurface(double tag) : m_tag(tag) { ++LiveTaggedValues(); }
    CTagSurface(const CTagSurface& other)
        : Serialization::ITypeSerializable(), Math::IBinaryFunction(), m_tag(other.m_tag)
    {
        ++LiveTaggedValues();
    }
    ~CTagSurface() override { --LiveTaggedValues(); }

    double Evaluate(double, double) const override { return m_tag; }
    Math::IBinaryFunction* Clone() const override { return new CTagSurface(*this); }
    const char* GetTypeId() const override { return "{2B6F9A04-7E31-4c8d-95A2-D03E8C1B6F47}"; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteDouble("tag", m_tag); }
    bool DeSerialize(const Serialization::IReadDataStream& stream) override { return stream.ReadDouble("tag", m_tag); }

private:
    double m_tag;
};

// The tag as a custom property value.
class CTagProperty : public virtual Objects::IDynamicPropertyValue
{
public:
    explicit CTagProperty(double tag) : m_tag(tag) { ++LiveTaggedValues(); }
    CTagProperty(const CTagProperty& other)
        : Runtime::IDynamicObject(), Serialization::ITypeSerializable(), Objects::IDynamicPropertyValue(),
          m_tag(other.m_tag)
    {
        ++LiveTaggedValues();
    }
    ~CTagProperty() override { --LiveTaggedValues(); }

    Runtime::IDynamicObject* GetObject(const char*) override { return nullptr; }
    const Runtime::IDynamicObject* GetObject(const char*) const override { return nullptr; }
    Objects::IDynamicPropertyValue* Clone() const override { return new CTagProperty(*this); }
    bool IsEqual(const Objects::IDynamicPropertyValue& other) const override
    {
        const CTagProperty* tagged = dynamic_cast<const CTagProperty*>(&other);
        return tagged != nullptr && tagged->m_tag == m_tag;
    }
    const char* GetTypeId() const override { return "{C47A1E93-05B8-4d6f-A3C9-81E2F6D0B5A4}"; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteDouble("tag", m_tag); }
    bool DeSerialize(const Serialization::IReadDataStream& stream) override { return stream.ReadDouble("tag", m_tag); }

    double GetTag() const { return m_tag; }

private:
    double m_tag;
};

inline double TagOf(const Math::IFunction& value) { return value.Evaluate(0.0); }
inline double TagOf(const Math::IBinaryFunction& value) { return value.Evaluate(0.0, 0.0); }
inline double TagOf(const Objects::IDynamicPropertyValue& value)
{
    const CTagProperty* tagged = dynamic_cast<const CTagProperty*>(&value);
    return tagged != nullptr ? tagged->GetTag() : -1.0;
}

// A value factory of any kind, safe to use from several threads: the value
// under a lock, events with their own locks. Counts the copies it hands out
// and the calls it receives; SetValue and the gestures announce themselves
// on the calling thread, during the call, as the plug-in's factories do.
template <class T, class ConstInfo, class Info>
class TTestCaptureFactory : public virtual TICaptureObjectFactory<T, ConstInfo>
{
public:
    typedef typename Core::TValueCopy<T>::Type CopyType;

    TTestCaptureFactory() : m_captured(false) {}

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    const ConstInfo& GetInfo() const override { return m_info; }
    const ConstInfo& GetInfo() override { return m_info; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_begin; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_end; }
    bool IsCaptured() const override { return m_captured.load(); }

    CopyType CreateValue() const override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++copies;
        return m_value.CreateValue();
    }

    // Stores a copy and announces it, also when the text is equal.
    void SetValue(T value) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_value.SetValue(value);
        }
        ++sets;
        m_valueChanged.Notify();
    }
    void BeginCapture() override
    {
        ++begins;
        if (!m_captured.exchange(true))
            m_begin.Notify();
    }
    void EndCapture() override
    {
        ++ends;
        if (m_captured.exchange(false))
            m_end.Notify();
    }

    Info& GetWritableInfo() { return m_info; }

    mutable std::atomic<int> copies{0};
    std::atomic<int> sets{0};
    std::atomic<int> begins{0};
    std::atomic<int> ends{0};

private:
    Info m_info;
    mutable std::mutex m_mutex;
    Core::TValueFactory<T> m_value;
    std::atomic<bool> m_captured;
    mutable System::CMTEventProvider m_valueChanged;
    mutable System::CMTEventProvider m_begin;
    mutable System::CMTEventProvider m_end;
};

} // namespace Testing
} // namespace DataModel
} // namespace Tavrel
