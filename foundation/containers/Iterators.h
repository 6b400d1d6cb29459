#pragma once

// Iterators handed out by containers:
// - IConstIterator<T>: a read-only forward walk over T objects, and
//   TStdConstIterator, its implementation over a standard container;
// - IIterator<T>: a walk over T objects (by pointer) in both directions, on
//   top of IConstValueIterator<T*> (Containers.h);
// - I2WaysIterator<T>: a walk in both directions whose end lies past both
//   ends, and TStd2WaysIterator, its implementation over a standard list.
// A container makes each iterator with new; the caller deletes it.

#include "foundation/containers/Containers.h"

namespace Tavrel {
namespace Containers {

template <class T>
class IConstIterator
{
public:
    // True past the last item (and for an empty list after GoFirst).
    virtual bool IsAtEnd() const = 0;
    virtual void GoFirst() = 0;
    // Not called at end.
    virtual void GoNext() = 0;
    // The current item; not called at end.
    virtual const T& GetCurrent() const = 0;
    virtual ~IConstIterator() = default;
};

// Visits the items of a standard container in order, each turned into a T by
// Converter::Convert(item). The container must outlive the walk and stay
// unchanged during it.
template <class T, class Container, class Converter>
class TStdConstIterator : public virtual IConstIterator<T>
{
public:
    explicit TStdConstIterator(const Container& container)
        : m_container(container), m_current(container.end()) {}

    bool IsAtEnd() const override { return m_current == m_container.end(); }
    void GoFirst() override { m_current = m_container.begin(); }
    void GoNext() override { ++m_current; }
    const T& GetCurrent() const override { return Converter::Convert(*m_current); }

private:
    const Container& m_container;
    typename Container::const_iterator m_current;
};

// The current item is answered by both forms of GetValue (null at end).
template <class T>
class IIterator : public virtual IConstValueIterator<T*>
{
public:
    using IConstValueIterator<T*>::GetValue;
    virtual T* GetValue() = 0;
    virtual void GoLast() = 0;
    virtual void GoPrevious() = 0;
};

template <class T>
class I2WaysIterator
{
public:
    // To the first item, or the end when there is none.
    virtual void GoFirst() = 0;
    // To the last item, or the end when there is none.
    virtual void GoLast() = 0;
    // From the end, the walk stays at the end.
    virtual void GoNext() = 0;
    // From the first item, the walk goes to the end.
    virtual void GoPrevious() = 0;
    // Not called at end.
    virtual T GetCurrent() const = 0;
    virtual bool IsAtEnd() const = 0;
    virtual ~I2WaysIterator() = default;
};

// Over a standard list with bidirectional iterators; the list must outlive
// the walk and keep the items it is on.
template <class T, class Container, class Converter>
class TStd2WaysIterator : public virtual I2WaysIterator<T>
{
public:
    explicit TStd2WaysIterator(const Container& container)
        : m_container(container), m_current(container.end()) {}

    void GoFirst() override { m_current = m_container.begin(); }
    void GoLast() override
    {
        m_current = m_container.end();
        if (!m_container.empty())
            --m_current;
    }
    void GoNext() override
    {
        if (m_current != m_container.end())
            ++m_current;
    }
    void GoPrevious() override
    {
        if (m_current == m_container.begin())
            m_current = m_container.end();
        else if (m_current != m_container.end())
            --m_current;
    }
    T GetCurrent() const override { return Converter::Convert(*m_current); }
    bool IsAtEnd() const override { return m_current == m_container.end(); }

private:
    const Container& m_container;
    typename Container::const_iterator m_current;
};

} // namespace Containers

namespace Core {

// Turns a pointer (or a smart pointer) item into a reference to its object.
struct TPointerToRefConverter
{
    template <class P>
    static auto& Convert(const P& pointer) { return *pointer; }
};

} // namespace Core
} // namespace Tavrel
