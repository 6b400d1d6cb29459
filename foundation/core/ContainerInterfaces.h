#pragma once

// The counting and iterating faces of containers. They depend on nothing, so
// that ring buffers and directory walks below the containers present
// themselves the way every container does; the vectors and their iterators
// build on them in foundation/containers/.

namespace Tavrel {
namespace Containers {

class IConstCount
{
public:
    virtual int GetCount() const = 0;
    virtual ~IConstCount() = default;
};

class ICount : public virtual IConstCount
{
public:
    virtual void SetCount(int count) = 0;
};

// Iterators handed out by containers are new objects that start at their
// end; GoFirst moves to the first item. GetValue and GoNext are not called at
// end; Reset puts the iterator back at end. The caller deletes it.
template <class T>
class IConstValueIterator
{
public:
    virtual bool IsEnd() const = 0;
    virtual void Reset() = 0;
    virtual void GoFirst() = 0;
    virtual void GoNext() = 0;
    virtual T GetValue() const = 0;
    virtual ~IConstValueIterator() = default;
};

} // namespace Containers
} // namespace Tavrel
