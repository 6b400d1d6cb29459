#pragma once

// Reads a typed object ("isNull", "type", content) into the owned-or-borrowed
// holder of a composite function's member, keeping the holder's ownership
// right whatever the stream holds:
//
//   - an owned member is read in place, or replaced by a new object of the
//     stored class when the stored "type" differs (the old one is deleted);
//   - a borrowed member (a shared instance, or an object of someone else) is
//     never modified and never deleted: a full stream always creates the
//     stored class anew, an incremental stream without "type" applies its
//     changes to a private clone;
//   - after a successful read the holder owns its object.
//
// A failed read leaves the holder exactly as it was and returns the stream's
// IsIncremental(); the composite then installs its default member for a full
// stream.
//
// A member stored as null ("isNull" true) empties the holder: it becomes
// {null, owned} (an owned previous object is deleted, a borrowed one is left
// alone) and the read reports true. A null member is unreadable for a
// composite, which never evaluates one: after ReadObject the caller tests the
// holder and installs its default member when it is empty, and counts the
// member as failed for a full stream.
//
// Usage inside a composite's DeSerialize:
//
//   TOwnershipWithCloneTypeDeSerializer<Math::IFunction> reader(m_function);
//   const bool read = stream.ReadObject("function", reader);
//
// The reader is a stack object bound to one holder for one ReadObject call;
// it does not own the holder.

#include "foundation/core/Ownership.h"
#include "math/Function.h"
#include "serialization/DataStream.h"
#include "serialization/Serializers.h"

namespace Tavrel {
namespace Serialization {

template <class Interface>
class TOwnershipWithCloneTypeDeSerializer : public virtual IDeSerialize
{
public:
    // The holder of a read-only member (the form composites keep).
    typedef Core::TOwnershipWithClone<const Interface> CHolder;
    // Also accepted: a holder of a writable member.
    typedef Core::TOwnershipWithClone<Interface> CMutableHolder;

    explicit TOwnershipWithCloneTypeDeSerializer(CHolder& holder) : m_holder(&holder), m_mutableHolder(nullptr) {}
    explicit TOwnershipWithCloneTypeDeSerializer(CMutableHolder& holder)
        : m_holder(nullptr), m_mutableHolder(&holder)
    {
    }

    bool DeSerialize(const IReadDataStream& stream) override
    {
        if (m_holder != nullptr)
            return Read(*m_holder, stream);
        if (m_mutableHolder != nullptr)
            return Read(*m_mutableHolder, stream);
        return false;
    }

private:
    template <class Holder>
    static bool Read(Holder& holder, const IReadDataStream& stream)
    {
        // An owned object is ours to modify; the const of a read-only holder
        // only guards borrowed objects, which are never read into.
        Interface* const previous = const_cast<Interface*>(holder.Get());
        const bool owned = holder.IsOwned();
        const bool incremental = stream.IsIncremental();

        Interface* target = nullptr;
        if (owned)
        {
            target = previous;
        }
        else if (incremental)
        {
            bool isNull = false;
            const bool storedNull = stream.ReadBool("isNull", isNull) && isNull;
            char* type = nullptr;
            const bool hasType = stream.ReadString("type", type);
            delete[] type;
            // Changes of an incremental stream go to a private copy, never
            // to the borrowed object.
            if (!hasType && !storedNull && previous != nullptr)
                target = Core::Detail::CloneAs<Interface>(previous->Clone());
        }
        // Not owned, full stream: the stored class is always created anew.

        TRuntimeDeSerializer<Interface> reader(&target);
        if (reader.DeSerialize(stream))
        {
            holder.Set(target, true); // deletes the previous object if owned and replaced
            return true;
        }
        if (target != nullptr && target != previous)
            delete target;
        return incremental;
    }

    CHolder* m_holder;
    CMutableHolder* m_mutableHolder;
};

} // namespace Serialization
} // namespace Tavrel
