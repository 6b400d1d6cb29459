#pragma once

// A read-only forward iterator over items of type T, and its implementation
// over a standard container.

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
