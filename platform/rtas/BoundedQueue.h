#pragma once

// A fixed-capacity queue of plain records that any number of threads may
// push to and pop from without a lock and without allocating: the host's
// queues between its main thread and an instance's audio thread (MIDI in and
// out, the automation log) are made of it. The storage is made once, at
// construction; a full queue refuses a push.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

template <class T>
class TBoundedQueue
{
public:
    // Room for at least `capacity` records (rounded up to a power of two,
    // at least 2).
    explicit TBoundedQueue(std::size_t capacity)
    {
        std::size_t size = 2;
        while (size < capacity)
            size *= 2;
        m_mask = size - 1;
        m_cells.reset(new CCell[size]);
        for (std::size_t i = 0; i < size; ++i)
            m_cells[i].sequence.store(i, std::memory_order_relaxed);
        m_head.store(0, std::memory_order_relaxed);
        m_tail.store(0, std::memory_order_relaxed);
    }
    TBoundedQueue(const TBoundedQueue&) = delete;
    TBoundedQueue& operator=(const TBoundedQueue&) = delete;

    std::size_t GetCapacity() const { return m_mask + 1; }

    // False when the queue is full.
    bool Push(const T& record)
    {
        std::size_t position = m_tail.load(std::memory_order_relaxed);
        for (;;)
        {
            CCell& cell = m_cells[position & m_mask];
            const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
            const std::ptrdiff_t difference =
                static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
            if (difference == 0)
            {
                if (m_tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    cell.record = record;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = m_tail.load(std::memory_order_relaxed);
            }
        }
    }

    // False when the queue is empty.
    bool Pop(T& record)
    {
        std::size_t position = m_head.load(std::memory_order_relaxed);
        for (;;)
        {
            CCell& cell = m_cells[position & m_mask];
            const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
            const std::ptrdiff_t difference =
                static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position + 1);
            if (difference == 0)
            {
                if (m_head.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    record = cell.record;
                    cell.sequence.store(position + m_mask + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = m_head.load(std::memory_order_relaxed);
            }
        }
    }

    // Whether a record is waiting (a snapshot: other threads may change it).
    bool IsEmpty() const
    {
        const std::size_t position = m_head.load(std::memory_order_relaxed);
        const std::size_t sequence = m_cells[position & m_mask].sequence.load(std::memory_order_acquire);
        return sequence != position + 1;
    }

private:
    struct CCell
    {
        std::atomic<std::size_t> sequence;
        T record;
    };

    std::unique_ptr<CCell[]> m_cells;
    std::size_t m_mask = 0;
    alignas(64) std::atomic<std::size_t> m_head;
    alignas(64) std::atomic<std::size_t> m_tail;
};
