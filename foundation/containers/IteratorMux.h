/*
 * Chains two iterators into one by keeping a pointer to whichever is current and forwarding each
 * query to it. The pair holds the switching rules, and the two mux classes only adapt it to the
 * value and object interfaces. Since the end of the first is passed over when walking forwards,
 * the mux is at its end when the second is.
 */
#pragma once

// Iterators that walk two iterators one after the other: every item of the
// first, then every item of the second. The mux owns both.

#include "foundation/containers/Containers.h"
#include "foundation/containers/Iterators.h"

namespace Tavrel {
namespace Containers {

namespace Detail {

template <class Iterator>
class TIteratorPair
{
public:
    // Takes ownership of both, so they must be distinct objects made with new. Starting on the
    // second makes the mux report that iterator's state until GoFirst or GoLast is called.
    TIteratorPair(Iterator* first, Iterator* second) : m_first(first), m_second(second), m_current(second) {}
    TIteratorPair(const TIteratorPair&) = delete;
    TIteratorPair& operator=(const TIteratorPair&) = delete;
    ~TIteratorPair()
    {
        delete m_first;
        delete m_second;
    }

    void GoFirst()
    {
        m_current = m_first;
        m_first->GoFirst();
        if (m_first->IsEnd())
            TakeSecond();
    }
    void GoNext()
    {
        m_current->GoNext();
        // With a, b in the first and c in the second, the step after b ends the first and lands on
        // c at once, so callers see no end in between.
        if (m_current == m_first && m_first->IsEnd())
            TakeSecond();
    }
    void Reset()
    {
        m_first->Reset();
        m_second->Reset();
        m_current = m_second;
    }
    // Backwards (object iterators only): the second, then the first.
    void GoLast()
    {
        m_first->Reset();
        m_current = m_second;
        m_second->GoLast();
        if (m_second->IsEnd())
        {
            m_current = m_first;
            m_first->GoLast();
        }
    }
    void GoPrevious()
    {
        m_current->GoPrevious();
        // Stepping back off the second's first item moves to the last item of the first; if the
        // first is empty, its end becomes the mux's end.
        if (m_current == m_second && m_second->IsEnd())
        {
            m_current = m_first;
            m_first->GoLast();
        }
    }
    Iterator& Current() const { return *m_current; }

private:
    void TakeSecond()
    {
        m_current = m_second;
        m_second->GoFirst();
    }

    Iterator* m_first;
    Iterator* m_second;
    Iterator* m_current;
};

} // namespace Detail

// Over two value iterators (names, read-only objects).
template <class T, class Iterator = IConstValueIterator<T>>
class TConstValueIteratorMux : public virtual IConstValueIterator<T>
{
public:
    TConstValueIteratorMux(Iterator* first, Iterator* second) : m_pair(first, second) {}

    bool IsEnd() const override { return m_pair.Current().IsEnd(); }
    void Reset() override { m_pair.Reset(); }
    void GoFirst() override { m_pair.GoFirst(); }
    void GoNext() override { m_pair.GoNext(); }
    T GetValue() const override { return m_pair.Current().GetValue(); }

private:
    Detail::TIteratorPair<Iterator> m_pair;
};

template <class T, class Iterator = IConstValueIterator<const T*>>
using TConstIteratorMux = TConstValueIteratorMux<const T*, Iterator>;

// Over two object iterators. Walking backwards runs through the second, then
// the first.
template <class T, class Iterator = IIterator<T>>
class TIteratorMux : public virtual IIterator<T>
{
public:
    TIteratorMux(Iterator* first, Iterator* second) : m_pair(first, second) {}

    bool IsEnd() const override { return m_pair.Current().IsEnd(); }
    void Reset() override { m_pair.Reset(); }
    void GoFirst() override { m_pair.GoFirst(); }
    void GoNext() override { m_pair.GoNext(); }
    // Current returns a non-const reference even here, so the cast is what selects the const
    // GetValue.
    T* GetValue() const override { return static_cast<const Iterator&>(m_pair.Current()).GetValue(); }
    T* GetValue() override { return m_pair.Current().GetValue(); }
    void GoLast() override { m_pair.GoLast(); }
    void GoPrevious() override { m_pair.GoPrevious(); }

private:
    Detail::TIteratorPair<Iterator> m_pair;
};

} // namespace Containers
} // namespace Tavrel
