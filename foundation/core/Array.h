#pragma once

// Array<T>: a plain growable array without virtual operations, for DSP state
// and event lists. With the clear-on-grow flag set, elements that come into
// use by growing are zero; without it, growing within the capacity exposes
// whatever the elements held before.

#include <cstring>
#include <type_traits>

namespace Tavrel {
namespace Core {

template <class T>
class Array
{
public:
    explicit Array(int count = 0, bool clearOnGrow = true) : m_clearOnGrow(clearOnGrow)
    {
        if (count > 0)
        {
            m_data = new T[count]();
            m_capacity = count;
            m_size = count;
        }
    }

    Array(const Array& other) : m_clearOnGrow(other.m_clearOnGrow) { CopyFrom(other); }

    Array& operator=(const Array& other)
    {
        if (this != &other)
        {
            Free();
            m_clearOnGrow = other.m_clearOnGrow;
            CopyFrom(other);
        }
        return *this;
    }

    ~Array() { Free(); }

    void SetSize(int count)
    {
        if (count <= 0)
        {
            m_size = 0;
            return;
        }
        if (count == m_size)
            return;
        if (count > m_capacity)
        {
            // Keep what was in use (or, without the flag, everything that was
            // allocated); the rest starts as zero.
            const int kept = m_clearOnGrow ? m_size : m_capacity;
            T* data = new T[count];
            for (int i = 0; i < kept; ++i)
                data[i] = m_data[i];
            Zero(data, kept, count);
            delete[] m_data;
            m_data = data;
            m_capacity = count;
        }
        else if (count > m_size && m_clearOnGrow)
            Zero(m_data, m_size, count);
        m_size = count;
    }

    int GetSize() const { return m_size; }
    int GetCapacity() const { return m_capacity; }
    bool GetClearOnGrow() const { return m_clearOnGrow; }
    void SetClearOnGrow(bool clearOnGrow) { m_clearOnGrow = clearOnGrow; }

    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    T& operator[](int index) { return m_data[index]; }
    const T& operator[](int index) const { return m_data[index]; }

private:
    // Zero bytes for plain elements; a freshly made element for classes,
    // whose bytes must not be overwritten.
    static void Zero(T* data, int from, int to)
    {
        if (to <= from)
            return;
        if (std::is_trivially_copyable<T>::value)
            std::memset(static_cast<void*>(data + from), 0, sizeof(T) * static_cast<size_t>(to - from));
        else
            for (int i = from; i < to; ++i)
                data[i] = T();
    }

    void CopyFrom(const Array& other)
    {
        if (other.m_size > 0)
        {
            m_data = new T[other.m_size];
            for (int i = 0; i < other.m_size; ++i)
                m_data[i] = other.m_data[i];
            m_capacity = other.m_size;
            m_size = other.m_size;
        }
    }

    void Free()
    {
        delete[] m_data;
        m_data = nullptr;
        m_capacity = 0;
        m_size = 0;
    }

    int m_capacity = 0;
    int m_size = 0;
    bool m_clearOnGrow;
    T* m_data = nullptr;
    // Views of this array's own fields, for inspection in a debugger.
    int* const m_sizeField = &m_size;
    T** const m_dataField = &m_data;
};

} // namespace Core
} // namespace Tavrel
