#pragma once

// Growable arrays {data, size, capacity} driven by a growth strategy.
//
// The growth strategy owns the whole rule for choosing the capacity of the
// next array; the vectors only decide whether to act on it (a smaller array is
// made only when shrinking is allowed). TNCDynamicVector drops its content when
// it reallocates; TDynamicVector derives from it and keeps its content through
// a copier.

#include <cstring>
#include <type_traits>

namespace Tavrel {
namespace Core {

// ---------------------------------------------------------------------------
// Growth strategies. GetTarget(count, capacity) answers the capacity the
// vector should have for `count` elements; an answer equal to `capacity`
// means "keep the current array".

// Grows to 1.5 times the capacity (at least the needed count), keeps the array
// while the count is at least two thirds of it, and rounds every new capacity
// up to a multiple of 4.
class CExpGrowthStrategy
{
public:
    int GetTarget(int count, int capacity) const
    {
        if (capacity < count)
        {
            const int grown = capacity * 3 / 2;
            return RoundUp(count > grown ? count : grown);
        }
        if (count >= capacity * 2 / 3)
            return capacity;
        const int target = RoundUp(count);
        // A tiny (adopted) buffer whose rounded target would not be smaller
        // is simply kept; reallocating it would only make it bigger.
        return target < capacity ? target : capacity;
    }

private:
    static int RoundUp(int value) { return value > 0 ? (value + 3) / 4 * 4 : 0; }
};

// Grows by a fixed step (at least to the needed count) and shrinks to the
// exact count once it is more than one step below the capacity.
class CStepGrowthStrategy
{
public:
    explicit CStepGrowthStrategy(int step = 1) : m_step(step) {}

    int GetStep() const { return m_step; }
    void SetStep(int step) { m_step = step > 0 ? step : 1; }

    int GetTarget(int count, int capacity) const
    {
        if (capacity < count)
        {
            const int grown = capacity + m_step;
            return count > grown ? count : grown;
        }
        return count < capacity - m_step ? count : capacity;
    }

private:
    int m_step;
};

// ---------------------------------------------------------------------------
// Copiers: move the first `count` elements of an old array into a new one.

// One block copy of the element bytes; for plain numbers and characters.
template <class T>
struct TMemoryCopier
{
    static_assert(std::is_trivially_copyable<T>::value, "TMemoryCopier needs trivially copyable elements");

    static void Copy(T* target, const T* source, int count)
    {
        if (count > 0)
            std::memcpy(target, source, sizeof(T) * static_cast<size_t>(count));
    }
};

// Element by element through the element's assignment operator.
template <class T>
struct TEqualOperatorCopier
{
    static void Copy(T* target, const T* source, int count)
    {
        for (int i = 0; i < count; ++i)
            target[i] = source[i];
    }
};

// A non-owning pointer that starts null; the element of pointer vectors.
template <class T>
class WrappedPtr
{
public:
    WrappedPtr() = default;
    WrappedPtr(T* pointer) : m_pointer(pointer) {}

    T* Get() const { return m_pointer; }
    operator T*() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }

private:
    T* m_pointer = nullptr;
};

// ---------------------------------------------------------------------------
// TNCDynamicVector: reallocation does not keep the content; after a new array
// is made every element is default-constructed.

template <class T, class GrowthStrategy>
class TNCDynamicVector
{
public:
    typedef T ElementType;

    TNCDynamicVector() = default;
    explicit TNCDynamicVector(int count)
    {
        if (count > 0)
        {
            m_data = new T[count];
            m_size = count;
            m_capacity = count;
        }
    }
    TNCDynamicVector(const TNCDynamicVector&) = delete;
    TNCDynamicVector& operator=(const TNCDynamicVector&) = delete;

    virtual ~TNCDynamicVector() { FreeArray(); }

    virtual void SetSize(int count, bool allowShrink) { Resize<CNoCopier>(count, allowShrink); }

    int GetSize() const { return m_size; }
    int GetCapacity() const { return m_capacity; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    T& operator[](int index) { return m_data[index]; }
    const T& operator[](int index) const { return m_data[index]; }

    GrowthStrategy& GetGrowthStrategy() { return m_growth; }
    const GrowthStrategy& GetGrowthStrategy() const { return m_growth; }

    // Hand-over of raw new[] arrays. AdoptArray frees the current array and
    // takes `data` (capacity elements, the first `size` in use); ReleaseArray
    // gives the array to the caller, who frees it with delete[], and leaves
    // the vector empty without an array.
    void AdoptArray(T* data, int size, int capacity)
    {
        if (data == m_data)
        {
            m_size = size;
            m_capacity = capacity;
            return;
        }
        FreeArray();
        m_data = data;
        m_size = data != nullptr ? size : 0;
        m_capacity = data != nullptr ? capacity : 0;
    }
    T* ReleaseArray()
    {
        T* data = m_data;
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
        return data;
    }

protected:
    struct CNoCopier
    {
        static void Copy(T*, const T*, int) {}
    };

    // The one implementation of the sizing rule of both vectors: ask the
    // strategy, make a new array when the answer is larger (or smaller and
    // shrinking is allowed), keep what Copier keeps.
    template <class Copier>
    void Resize(int count, bool allowShrink)
    {
        if (count < 0)
            count = 0;
        const int target = m_growth.GetTarget(count, m_capacity);
        if (target > m_capacity || (target < m_capacity && allowShrink))
            Reallocate<Copier>(target);
        m_size = count;
    }

    // A new array of `target` elements holding what Copier keeps of the
    // first min(size, target) elements.
    template <class Copier>
    void Reallocate(int target)
    {
        T* data = target > 0 ? new T[target] : nullptr;
        const int keep = m_size < target ? m_size : target;
        if (keep > 0)
            Copier::Copy(data, m_data, keep);
        delete[] m_data;
        m_data = data;
        m_capacity = target;
    }

    void FreeArray()
    {
        delete[] m_data;
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    T* m_data = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    GrowthStrategy m_growth;
};

// ---------------------------------------------------------------------------
// TDynamicVector: reallocation keeps the first min(old size, new capacity)
// elements through Copier.

template <class T, class GrowthStrategy, template <class> class Copier>
class TDynamicVector : public TNCDynamicVector<T, GrowthStrategy>
{
    typedef TNCDynamicVector<T, GrowthStrategy> Base;

public:
    TDynamicVector() = default;
    explicit TDynamicVector(int count) : Base(count) {}

    // The copy is exactly as large as the other's content and starts with a
    // default strategy (the other's step is not taken over).
    TDynamicVector(const TDynamicVector& other) : Base() { CopyFrom(other); }

    TDynamicVector& operator=(const TDynamicVector& other)
    {
        if (this != &other)
        {
            this->FreeArray();
            CopyFrom(other);
        }
        return *this;
    }

    void SetSize(int count, bool allowShrink) override
    {
        this->template Resize<Copier<T>>(count, allowShrink);
    }

    // Appends one element and answers it. The slot is a default-constructed
    // element, or holds what it held before when the array had room for it:
    // the caller assigns it. A full array grows to twice its capacity,
    // whatever the strategy says for SetSize, so that n appends copy O(n)
    // elements in all where growing by a fixed step would copy O(n^2).
    T& Append()
    {
        if (this->m_size == this->m_capacity)
        {
            const int doubled = this->m_capacity <= kMaxCapacity / 2 ? this->m_capacity * 2 : kMaxCapacity;
            this->template Reallocate<Copier<T>>(doubled > this->m_size ? doubled : this->m_size + 1);
        }
        return this->m_data[this->m_size++];
    }

private:
    static constexpr int kMaxCapacity = 0x7fffffff;

    void CopyFrom(const TDynamicVector& other)
    {
        if (other.m_size > 0)
        {
            this->m_data = new T[other.m_size];
            this->m_size = other.m_size;
            this->m_capacity = other.m_size;
            Copier<T>::Copy(this->m_data, other.m_data, other.m_size);
        }
    }
};

} // namespace Core
} // namespace Tavrel
