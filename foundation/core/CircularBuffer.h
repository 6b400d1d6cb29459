#pragma once

#include <cstdint>

#include "foundation/core/ContainerInterfaces.h"

namespace Tavrel {
namespace Core {

// A ring of T whose size is a power of two, so positions wrap with a mask.
// Users advance the position as (position + 1) AND mask, store the newest
// element there and read the element k places older at (position - k) AND
// mask.
template <class T>
class TCircularBuffer : public virtual Containers::ICount
{
public:
    // The largest size SetCount makes.
    static constexpr int kMaxSize = 1 << 30;

    // One element (mask 0, position 0, content undefined).
    TCircularBuffer() : m_data(new T[1]), m_mask(0), m_position(0), m_size(1) {}
    TCircularBuffer(const TCircularBuffer& other)
        : Containers::IConstCount(), Containers::ICount(), m_data(new T[other.m_size]), m_mask(other.m_mask),
          m_position(other.m_position), m_size(other.m_size)
    {
        CopyElements(other);
    }
    TCircularBuffer& operator=(const TCircularBuffer& other)
    {
        if (this != &other)
        {
            if (m_size != other.m_size)
            {
                T* data = new T[other.m_size];
                delete[] m_data;
                m_data = data;
            }
            m_mask = other.m_mask;
            m_position = other.m_position;
            m_size = other.m_size;
            CopyElements(other);
        }
        return *this;
    }
    ~TCircularBuffer() override { delete[] m_data; }

    // The size.
    int GetCount() const override { return m_size; }

    // The size becomes RoundSize(count); when that changes, the storage is
    // replaced (content undefined) and the mask follows. The position stays.
    void SetCount(int count) override
    {
        const int size = RoundSize(count);
        if (size == m_size)
            return;
        delete[] m_data;
        m_data = nullptr;
        m_size = size;
        m_data = new T[size];
        m_mask = size - 1;
    }

    // count when it is a power of two of at least 2, otherwise 2 raised to
    // the bit length of count: 0 gives 1, 1 gives 2, 5 gives 8. A negative
    // count counts as 0; sizes stop at kMaxSize.
    static int RoundSize(int count)
    {
        if (count <= 0)
            return 1;
        if (count >= kMaxSize)
            return kMaxSize;
        if (count >= 2 && (count & (count - 1)) == 0)
            return count;
        int size = 1;
        while (size <= count)
            size <<= 1;
        return size;
    }

    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    int GetMask() const { return m_mask; }
    int GetPosition() const { return m_position; }
    void SetPosition(int position) { m_position = position & m_mask; }

    // The element at position AND mask.
    T& operator[](int position) { return m_data[position & m_mask]; }
    const T& operator[](int position) const { return m_data[position & m_mask]; }

    void Fill(const T& value)
    {
        for (int i = 0; i < m_size; ++i)
            m_data[i] = value;
    }

private:
    void CopyElements(const TCircularBuffer& other)
    {
        for (int i = 0; i < m_size; ++i)
            m_data[i] = other.m_data[i];
    }

    T* m_data;
    std::int32_t m_mask;
    std::int32_t m_position;
    std::int32_t m_size;
};

} // namespace Core
} // namespace Tavrel
