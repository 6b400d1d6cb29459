/*
 * Forwards each read to a wrapped stream unchanged and answers only IsIncremental itself. A nested
 * object would otherwise be handed the inner stream's own child stream and see that stream's
 * answer, so ReadObject passes an adapter in the object's place, which wraps the child in a new
 * view before the real object reads from it. Reads made through that view do the same, so the
 * answer holds at any depth.
 */
#pragma once

// Presents a stream, and every object nested in it, as incremental: the tests
// of every reader use it to check the incremental half of the reading rule.

#include <cstdint>

#include "serialization/DataStream.h"

namespace Tavrel {
namespace Serialization {
namespace Testing {

class CIncrementalView : public virtual IReadDataStream
{
public:
    explicit CIncrementalView(const IReadDataStream& inner) : m_inner(inner) {}

    bool IsIncremental() const override { return true; }
    bool ReadBool(const char* n, bool& v) const override { return m_inner.ReadBool(n, v); }
    bool ReadInt32(const char* n, std::int32_t& v) const override { return m_inner.ReadInt32(n, v); }
    bool ReadInt64(const char* n, std::int64_t& v) const override { return m_inner.ReadInt64(n, v); }
    bool ReadFloat(const char* n, float& v) const override { return m_inner.ReadFloat(n, v); }
    bool ReadDouble(const char* n, double& v) const override { return m_inner.ReadDouble(n, v); }
    bool ReadString(const char* n, char*& t) const override { return m_inner.ReadString(n, t); }
    bool ReadNewData(const char* n, void*& d, unsigned int& c) const override { return m_inner.ReadNewData(n, d, c); }
    bool ReadNewData(const char* n, void*& d, unsigned long& c) const override { return m_inner.ReadNewData(n, d, c); }
    bool ReadData(const char* n, void* b, unsigned int& c) const override { return m_inner.ReadData(n, b, c); }
    const Containers::IConstNamedAttributes* GetContext() const override { return m_inner.GetContext(); }
    bool HasValue(const char* n) const override { return m_inner.HasValue(n); }

    bool ReadObject(const char* name, IDeSerialize& object) const override
    {
        // Lives on the stack, so the inner stream has to call it back before ReadObject returns.
        CNested nested(object);
        return m_inner.ReadObject(name, nested);
    }

private:
    class CNested : public virtual IDeSerialize
    {
    public:
        explicit CNested(IDeSerialize& object) : m_object(object) {}
        bool DeSerialize(const IReadDataStream& stream) override
        {
            // Gone when this call returns: the object must not keep a reference to the stream it
            // is given.
            CIncrementalView view(stream);
            return m_object.DeSerialize(view);
        }

    private:
        IDeSerialize& m_object;
    };

    // Not owned; it must outlive the view.
    const IReadDataStream& m_inner;
};

} // namespace Testing
} // namespace Serialization
} // namespace Tavrel
