#pragma once

// Stable, in-place sort of MIDI event arrays by time: a bottom-up block merge
// sort. Groups of 4 to 8 events are sorted by stable sorting networks; runs
// are merged through a fixed cache of events on the stack while they fit it,
// and otherwise block by block in place, through internal buffers made of
// distinct events pulled out of the array itself. No heap allocation and no
// recursion, so it can run on the audio thread.

#include "audio/dsp/MIDIEvent.h"

#include <algorithm>
#include <cmath>

namespace Tavrel {
namespace Audio {
namespace MIDI {

// Sorts count events stably by time. Does nothing for a null pointer or a
// count of 0 or below.
void SortEventsByTime(CMIDIEvent* first, int count);

namespace Detail {

// The order of the sort: x before y unless x's time is at or after y's.
struct CEventTimeLess
{
    bool operator()(const CMIDIEvent& x, const CMIDIEvent& y) const { return !(x.GetTime() >= y.GetTime()); }
};

struct CRange
{
    int start;
    int end;
    CRange() : start(0), end(0) {}
    CRange(int s, int e) : start(s), end(e) {}
    int Length() const { return end - start; }
};

// Rotates [range.start, range.end) left by amount.
inline void Rotate(CMIDIEvent* first, int amount, CRange range)
{
    if (range.Length() == 0)
        return;
    std::rotate(first + range.start, first + range.start + amount, first + range.end);
}

inline void Exchange(CMIDIEvent& a, CMIDIEvent& b)
{
    CMIDIEvent temp(a);
    a = b;
    b = temp;
}

// Exchanges count events at start1 with count events at start2, pairwise in
// ascending order.
inline void BlockSwap(CMIDIEvent* first, int start1, int start2, int count)
{
    for (int i = 0; i < count; ++i)
        Exchange(first[start1 + i], first[start2 + i]);
}

inline void Copy(const CMIDIEvent* from, const CMIDIEvent* fromEnd, CMIDIEvent* to)
{
    while (from != fromEnd)
        *to++ = *from++;
}

// Lower bound: the first place in range whose event is not before value.
template <class Less>
int BinaryFirst(const CMIDIEvent* first, const CMIDIEvent& value, CRange range, Less& less)
{
    int start = range.start;
    int count = range.Length();
    while (count > 0)
    {
        const int half = count / 2;
        const int mid = start + half;
        if (less(first[mid], value))
        {
            start = mid + 1;
            count -= half + 1;
        }
        else
            count = half;
    }
    return start;
}

// Upper bound: the first place in range whose event is after value.
template <class Less>
int BinaryLast(const CMIDIEvent* first, const CMIDIEvent& value, CRange range, Less& less)
{
    int start = range.start;
    int count = range.Length();
    while (count > 0)
    {
        const int half = count / 2;
        const int mid = start + half;
        if (!less(value, first[mid]))
        {
            start = mid + 1;
            count -= half + 1;
        }
        else
            count = half;
    }
    return start;
}

// Searches that skip ahead by range length / unique before a binary search:
// fast when about `unique` distinct values are expected in the range.
template <class Less>
int FindFirstForward(const CMIDIEvent* first, const CMIDIEvent& value, CRange range, Less& less, int unique)
{
    if (range.Length() == 0)
        return range.start;
    const int skip = std::max(range.Length() / unique, 1);
    int index = range.start + skip;
    for (; less(first[index - 1], value); index += skip)
        if (index >= range.end - skip)
            return BinaryFirst(first, value, CRange(index, range.end), less);
    return BinaryFirst(first, value, CRange(index - skip, index), less);
}

template <class Less>
int FindLastForward(const CMIDIEvent* first, const CMIDIEvent& value, CRange range, Less& less, int unique)
{
    if (range.Length() == 0)
        return range.start;
    const int skip = std::max(range.Length() / unique, 1);
    int index = range.start + skip;
    for (; !less(value, first[index - 1]); index += skip)
        if (index >= range.end - skip)
            return BinaryLast(first, value, CRange(index, range.end), less);
    return BinaryLast(first, value, CRange(index - skip, index), less);
}

template <class Less>
int FindFirstBackward(const CMIDIEvent* first, const CMIDIEvent& value, CRange range, Less& less, int unique)
{
    if (range.Length() == 0)
        return range.start;
    const int skip = std::max(range.Length() / unique, 1);
    int index = range.end - skip;
    for (; index > range.start && !less(first[index - 1], value); index -= skip)
        if (index < range.start + skip)
            return BinaryFirst(first, value, CRange(range.start, index), less);
    return BinaryFirst(first, value, CRange(index, index + skip), less);
}

template <class Less>
int FindLastBackward(const CMIDIEvent* first, const CMIDIEvent& value, CRange range, Less& less, int unique)
{
    if (range.Length() == 0)
        return range.start;
    const int skip = std::max(range.Length() / unique, 1);
    int index = range.end - skip;
    for (; index > range.start && less(value, first[index - 1]); index -= skip)
        if (index < range.start + skip)
            return BinaryLast(first, value, CRange(range.start, index), less);
    return BinaryLast(first, value, CRange(index, index + skip), less);
}

// Merges the adjacent runs a and b of `from` into `into`.
template <class Less>
void MergeInto(const CMIDIEvent* from, CRange a, CRange b, Less& less, CMIDIEvent* into)
{
    const CMIDIEvent* aIndex = from + a.start;
    const CMIDIEvent* aLast = from + a.end;
    const CMIDIEvent* bIndex = from + b.start;
    const CMIDIEvent* bLast = from + b.end;
    CMIDIEvent* insert = into;
    while (true)
    {
        if (!less(*bIndex, *aIndex))
        {
            *insert++ = *aIndex++;
            if (aIndex == aLast)
            {
                Copy(bIndex, bLast, insert);
                break;
            }
        }
        else
        {
            *insert++ = *bIndex++;
            if (bIndex == bLast)
            {
                Copy(aIndex, aLast, insert);
                break;
            }
        }
    }
}

// Merges a, whose events have been copied to the start of the cache, with b,
// which follows a's place in the array.
template <class Less>
void MergeExternal(CMIDIEvent* first, CRange a, CRange b, Less& less, const CMIDIEvent* cache)
{
    const CMIDIEvent* aIndex = cache;
    const CMIDIEvent* aLast = cache + a.Length();
    CMIDIEvent* bIndex = first + b.start;
    CMIDIEvent* bLast = first + b.end;
    CMIDIEvent* insert = first + a.start;
    if (b.Length() > 0 && a.Length() > 0)
    {
        while (true)
        {
            if (!less(*bIndex, *aIndex))
            {
                *insert++ = *aIndex++;
                if (aIndex == aLast)
                    break;
            }
            else
            {
                *insert++ = *bIndex++;
                if (bIndex == bLast)
                    break;
            }
        }
    }
    Copy(aIndex, aLast, insert);
}

// Merges a, whose events have been exchanged into buffer, with b: every
// placement is an exchange, so buffer keeps its events (in another order).
template <class Less>
void MergeInternal(CMIDIEvent* first, CRange a, CRange b, Less& less, CRange buffer)
{
    int aCount = 0;
    int bCount = 0;
    int insert = 0;
    if (b.Length() > 0 && a.Length() > 0)
    {
        while (true)
        {
            if (!less(first[b.start + bCount], first[buffer.start + aCount]))
            {
                Exchange(first[a.start + insert], first[buffer.start + aCount]);
                ++aCount;
                ++insert;
                if (aCount >= a.Length())
                    break;
            }
            else
            {
                Exchange(first[a.start + insert], first[b.start + bCount]);
                ++bCount;
                ++insert;
                if (bCount >= b.Length())
                    break;
            }
        }
    }
    BlockSwap(first, buffer.start + aCount, a.start + insert, a.Length() - aCount);
}

// Merges adjacent runs a and b without any buffer, by rotations.
template <class Less>
void MergeInPlace(CMIDIEvent* first, CRange a, CRange b, Less& less)
{
    if (a.Length() == 0 || b.Length() == 0)
        return;
    while (true)
    {
        const int mid = BinaryFirst(first, first[a.start], b, less);
        const int amount = mid - a.end;
        Rotate(first, a.Length(), CRange(a.start, mid));
        if (b.end == mid)
            break;
        b.start = mid;
        a = CRange(a.start + amount, b.start);
        a.start = BinaryLast(first, first[a.start], a, less);
        if (a.Length() == 0)
            break;
    }
}

template <class Less>
void InsertionSort(CMIDIEvent* first, CRange range, Less& less)
{
    for (int i = range.start + 1; i < range.end; ++i)
    {
        const CMIDIEvent temp(first[i]);
        int j = i;
        for (; j > range.start && less(temp, first[j - 1]); --j)
            first[j] = first[j - 1];
        first[j] = temp;
    }
}

// Walks the runs of one merge level: the runs tile [0, size) and have length
// L or L + 1, spread evenly by a fixed-point step.
class CLevelIterator
{
public:
    CLevelIterator(int size, int minLevel) : m_size(size)
    {
        int powerOfTwo = 1;
        while (powerOfTwo <= size / 2)
            powerOfTwo *= 2;
        m_denominator = powerOfTwo / minLevel;
        m_decimalStep = size / m_denominator;
        m_numeratorStep = size % m_denominator;
        Begin();
    }

    void Begin() { m_decimal = m_numerator = 0; }

    CRange NextRange()
    {
        const int start = m_decimal;
        m_decimal += m_decimalStep;
        m_numerator += m_numeratorStep;
        if (m_numerator >= m_denominator)
        {
            m_numerator -= m_denominator;
            ++m_decimal;
        }
        return CRange(start, m_decimal);
    }

    bool Finished() const { return m_decimal >= m_size; }

    bool NextLevel()
    {
        m_decimalStep += m_decimalStep;
        m_numeratorStep += m_numeratorStep;
        if (m_numeratorStep >= m_denominator)
        {
            m_numeratorStep -= m_denominator;
            ++m_decimalStep;
        }
        return m_decimalStep < m_size;
    }

    int Length() const { return m_decimalStep; }

private:
    int m_size;
    int m_decimal = 0;
    int m_numerator = 0;
    int m_denominator;
    int m_decimalStep;
    int m_numeratorStep;
};

// A pull of distinct events out of a pair of runs, to serve as a buffer.
struct CPull
{
    int from = 0;
    int to = 0;
    int count = 0;
    CRange range;
};

// Stable compare-exchange of a sorting network on positions x < y of a group.
template <class Less>
inline void NetworkSwap(CMIDIEvent* group, int* order, int x, int y, Less& less)
{
    if (less(group[y], group[x]) || (order[x] > order[y] && !less(group[x], group[y])))
    {
        Exchange(group[x], group[y]);
        std::swap(order[x], order[y]);
    }
}

template <class Less>
void SortGroup(CMIDIEvent* group, int length, Less& less)
{
    static const int kNetwork4[][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {1, 2}};
    static const int kNetwork5[][2] = {{0, 1}, {3, 4}, {2, 4}, {2, 3}, {1, 4}, {0, 3}, {0, 2}, {1, 3}, {1, 2}};
    static const int kNetwork6[][2] = {{1, 2}, {4, 5}, {0, 2}, {3, 5}, {0, 1}, {3, 4},
                                       {2, 5}, {0, 3}, {1, 4}, {2, 4}, {1, 3}, {2, 3}};
    static const int kNetwork7[][2] = {{1, 2}, {3, 4}, {5, 6}, {0, 2}, {3, 5}, {4, 6}, {0, 1}, {4, 5},
                                       {2, 6}, {0, 4}, {1, 5}, {0, 3}, {2, 5}, {1, 3}, {2, 4}, {2, 3}};
    static const int kNetwork8[][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6},
                                       {5, 7}, {1, 2}, {5, 6}, {0, 4}, {3, 7}, {1, 5}, {2, 6},
                                       {1, 4}, {3, 6}, {2, 4}, {3, 5}, {3, 4}};
    const int (*network)[2] = nullptr;
    int steps = 0;
    switch (length)
    {
    case 4: network = kNetwork4; steps = sizeof(kNetwork4) / sizeof(kNetwork4[0]); break;
    case 5: network = kNetwork5; steps = sizeof(kNetwork5) / sizeof(kNetwork5[0]); break;
    case 6: network = kNetwork6; steps = sizeof(kNetwork6) / sizeof(kNetwork6[0]); break;
    case 7: network = kNetwork7; steps = sizeof(kNetwork7) / sizeof(kNetwork7[0]); break;
    case 8: network = kNetwork8; steps = sizeof(kNetwork8) / sizeof(kNetwork8[0]); break;
    default: return;
    }
    int order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < steps; ++i)
        NetworkSwap(group, order, network[i][0], network[i][1], less);
}

// Merges runs a and b (a first, adjacent) after the block merge: from the
// cache when a was copied there, through buffer2 when a was exchanged into
// it, else without a buffer.
template <int C, class Less>
void MergeLast(CMIDIEvent* first, CRange a, CRange b, Less& less, const CMIDIEvent* cache, CRange buffer2)
{
    if (a.Length() <= C)
        MergeExternal(first, a, b, less, cache);
    else if (buffer2.Length() > 0)
        MergeInternal(first, a, b, less, buffer2);
    else
        MergeInPlace(first, a, b, less);
}

// Merges one level whose runs do not fit the cache, in place.
template <int C, class Less>
void MergeLevelInPlace(CMIDIEvent* first, CLevelIterator& iterator, Less& less, CMIDIEvent* cache)
{
    int blockSize = static_cast<int>(std::sqrt(static_cast<double>(iterator.Length())));
    int bufferSize = iterator.Length() / blockSize + 1;

    // Find two internal buffers of bufferSize distinct events each: the first
    // tags the A blocks, the second swaps merged runs. When the cache holds a
    // block, one buffer is enough.
    CRange buffer1;
    CRange buffer2;
    int index = 0;
    int last = 0;
    int count = 0;
    int pullIndex = 0;
    int find = bufferSize + bufferSize;
    bool findSeparately = false;
    CPull pull[2];

    if (blockSize <= C)
        find = bufferSize;
    else if (find > iterator.Length())
    {
        find = bufferSize;
        findSeparately = true;
    }

    iterator.Begin();
    while (!iterator.Finished())
    {
        const CRange a = iterator.NextRange();
        const CRange b = iterator.NextRange();

        auto recordPull = [&](int to) {
            pull[pullIndex].range = CRange(a.start, b.end);
            pull[pullIndex].count = count;
            pull[pullIndex].from = index;
            pull[pullIndex].to = to;
        };

        // Distinct values at the start of a.
        for (last = a.start, count = 1; count < find; last = index, ++count)
        {
            index = FindLastForward(first, first[last], CRange(last + 1, a.end), less, find - count);
            if (index == a.end)
                break;
        }
        index = last;

        if (count >= bufferSize)
        {
            recordPull(a.start);
            pullIndex = 1;
            if (count == bufferSize + bufferSize)
            {
                buffer1 = CRange(a.start, a.start + bufferSize);
                buffer2 = CRange(a.start + bufferSize, a.start + count);
                break;
            }
            else if (find == bufferSize + bufferSize)
            {
                buffer1 = CRange(a.start, a.start + count);
                find = bufferSize;
            }
            else if (blockSize <= C)
            {
                buffer1 = CRange(a.start, a.start + count);
                break;
            }
            else if (findSeparately)
            {
                buffer1 = CRange(a.start, a.start + count);
                findSeparately = false;
            }
            else
            {
                buffer2 = CRange(a.start, a.start + count);
                break;
            }
        }
        else if (pullIndex == 0 && count > buffer1.Length())
        {
            buffer1 = CRange(a.start, a.start + count);
            recordPull(a.start);
        }

        // Distinct values at the end of b.
        for (last = b.end - 1, count = 1; count < find; last = index - 1, ++count)
        {
            index = FindFirstBackward(first, first[last], CRange(b.start, last), less, find - count);
            if (index == b.start)
                break;
        }
        index = last;

        if (count >= bufferSize)
        {
            recordPull(b.end);
            pullIndex = 1;
            if (count == bufferSize + bufferSize)
            {
                buffer1 = CRange(b.end - count, b.end - bufferSize);
                buffer2 = CRange(b.end - bufferSize, b.end);
                break;
            }
            else if (find == bufferSize + bufferSize)
            {
                buffer1 = CRange(b.end - count, b.end);
                find = bufferSize;
            }
            else if (blockSize <= C)
            {
                buffer1 = CRange(b.end - count, b.end);
                break;
            }
            else if (findSeparately)
            {
                buffer1 = CRange(b.end - count, b.end);
                findSeparately = false;
            }
            else
            {
                // Buffer1 was pulled from a and buffer2 from b of the same
                // pair: the first pull's range must not reach into the second.
                if (pull[0].range.start == a.start)
                    pull[0].range.end -= pull[1].count;
                buffer2 = CRange(b.end - count, b.end);
                break;
            }
        }
        else if (pullIndex == 0 && count > buffer1.Length())
        {
            buffer1 = CRange(b.end - count, b.end);
            recordPull(b.end);
        }
    }

    // Move the buffers' distinct values to the start of a (or end of b).
    for (pullIndex = 0; pullIndex < 2; ++pullIndex)
    {
        const int length = pull[pullIndex].count;
        if (pull[pullIndex].to < pull[pullIndex].from)
        {
            index = pull[pullIndex].from;
            for (count = 1; count < length; ++count)
            {
                index = FindFirstBackward(first, first[index - 1],
                                          CRange(pull[pullIndex].to, pull[pullIndex].from - (count - 1)), less,
                                          length - count);
                const CRange range(index + 1, pull[pullIndex].from + 1);
                Rotate(first, range.Length() - count, range);
                pull[pullIndex].from = index + count;
            }
        }
        else if (pull[pullIndex].to > pull[pullIndex].from)
        {
            index = pull[pullIndex].from + 1;
            for (count = 1; count < length; ++count)
            {
                index = FindLastForward(first, first[index], CRange(index, pull[pullIndex].to), less, length - count);
                const CRange range(pull[pullIndex].from, index - 1);
                Rotate(first, count, range);
                pull[pullIndex].from = index - 1 - count;
            }
        }
    }

    bufferSize = buffer1.Length();
    blockSize = iterator.Length() / bufferSize + 1;

    iterator.Begin();
    while (!iterator.Finished())
    {
        CRange a = iterator.NextRange();
        CRange b = iterator.NextRange();

        // Leave out the events pulled out as buffers.
        const int start = a.start;
        bool empty = false;
        for (int p = 0; p < 2 && !empty; ++p)
        {
            if (start != pull[p].range.start)
                continue;
            if (pull[p].from > pull[p].to)
            {
                a.start += pull[p].count;
                empty = a.Length() == 0;
            }
            else if (pull[p].from < pull[p].to)
            {
                b.end -= pull[p].count;
                empty = b.Length() == 0;
            }
        }
        if (empty)
            continue;

        if (less(first[b.end - 1], first[a.start]))
            Rotate(first, a.Length(), CRange(a.start, b.end));
        else if (less(first[a.end], first[a.end - 1]))
        {
            // Break a into blocks; the first one is the uneven remainder.
            CRange blockA(a.start, a.end);
            const CRange firstA(a.start, a.start + blockA.Length() % blockSize);

            // Tag each following A block with a value of buffer1, so that the
            // blocks' original order can be told apart when values are equal.
            int indexA = buffer1.start;
            for (index = firstA.end; index < blockA.end; index += blockSize)
                Exchange(first[indexA++], first[index]);

            CRange lastA = firstA;
            CRange lastB;
            CRange blockB(b.start, b.start + std::min(blockSize, b.Length()));
            blockA.start += firstA.Length();
            indexA = buffer1.start;

            if (lastA.Length() <= C)
                Copy(first + lastA.start, first + lastA.end, cache);
            else if (buffer2.Length() > 0)
                BlockSwap(first, lastA.start, buffer2.start, lastA.Length());

            while (blockA.Length() > 0)
            {
                if ((lastB.Length() > 0 && !less(first[lastB.end - 1], first[indexA])) || blockB.Length() == 0)
                {
                    // Drop the smallest A block behind: where it splits the
                    // previous B block.
                    const int bSplit = BinaryFirst(first, first[indexA], lastB, less);
                    const int bRemaining = lastB.end - bSplit;

                    int minA = blockA.start;
                    for (int findA = minA + blockSize; findA < blockA.end; findA += blockSize)
                        if (less(first[findA], first[minA]))
                            minA = findA;
                    BlockSwap(first, blockA.start, minA, blockSize);

                    // Restore the tag value into buffer1.
                    Exchange(first[blockA.start], first[indexA]);
                    ++indexA;

                    MergeLast<C>(first, lastA, CRange(lastA.end, bSplit), less, cache, buffer2);

                    if (buffer2.Length() > 0 || blockSize <= C)
                    {
                        if (blockSize <= C)
                            Copy(first + blockA.start, first + blockA.start + blockSize, cache);
                        else
                            BlockSwap(first, blockA.start, buffer2.start, blockSize);
                        BlockSwap(first, bSplit, blockA.start + blockSize - bRemaining, bRemaining);
                    }
                    else
                        Rotate(first, blockA.start - bSplit, CRange(bSplit, blockA.start + blockSize));

                    lastA = CRange(blockA.start - bRemaining, blockA.start - bRemaining + blockSize);
                    lastB = CRange(lastA.end, lastA.end + bRemaining);

                    blockA.start += blockSize;
                    if (blockA.Length() == 0)
                        break;
                }
                else if (blockB.Length() < blockSize)
                {
                    // The last B block is uneven: roll it before the A blocks.
                    Rotate(first, blockB.start - blockA.start, CRange(blockA.start, blockB.end));
                    lastB = CRange(blockA.start, blockA.start + blockB.Length());
                    blockA.start += blockB.Length();
                    blockA.end += blockB.Length();
                    blockB.end = blockB.start;
                }
                else
                {
                    // Roll the leftmost A block to the end by exchanging it
                    // with the next B block.
                    BlockSwap(first, blockA.start, blockB.start, blockSize);
                    lastB = CRange(blockA.start, blockA.start + blockSize);
                    blockA.start += blockSize;
                    blockA.end += blockSize;
                    blockB.start += blockSize;
                    if (blockB.end > b.end - blockSize)
                        blockB.end = b.end;
                    else
                        blockB.end += blockSize;
                }
            }

            MergeLast<C>(first, lastA, CRange(lastA.end, b.end), less, cache, buffer2);
        }
    }

    // Buffer2's merges left it out of order; buffer1's tags are restored in
    // order already.
    InsertionSort(first, buffer2, less);

    // Put the buffers' events back among the rest, each after its equals.
    for (pullIndex = 0; pullIndex < 2; ++pullIndex)
    {
        int unique = pull[pullIndex].count * 2;
        if (pull[pullIndex].from > pull[pullIndex].to)
        {
            CRange buffer(pull[pullIndex].range.start, pull[pullIndex].range.start + pull[pullIndex].count);
            while (buffer.Length() > 0)
            {
                index = FindFirstForward(first, first[buffer.start], CRange(buffer.end, pull[pullIndex].range.end),
                                         less, unique);
                const int amount = index - buffer.end;
                Rotate(first, buffer.Length(), CRange(buffer.start, index));
                buffer.start += amount + 1;
                buffer.end += amount;
                unique -= 2;
            }
        }
        else if (pull[pullIndex].from < pull[pullIndex].to)
        {
            CRange buffer(pull[pullIndex].range.end - pull[pullIndex].count, pull[pullIndex].range.end);
            while (buffer.Length() > 0)
            {
                index = FindLastBackward(first, first[buffer.end - 1], CRange(pull[pullIndex].range.start, buffer.start),
                                         less, unique);
                const int amount = buffer.start - index;
                Rotate(first, amount, CRange(index, buffer.end));
                buffer.start -= amount;
                buffer.end -= amount + 1;
                unique -= 2;
            }
        }
    }
}

// Merges one level whose runs fit the cache.
template <int C, class Less>
void MergeLevelThroughCache(CMIDIEvent* first, int size, CLevelIterator& iterator, Less& less, CMIDIEvent* cache)
{
    if ((iterator.Length() + 1) * 4 <= C && iterator.Length() * 4 <= size)
    {
        // Four runs at a time: two pairs into the cache, then the two merged
        // pairs back into the array; two levels in one pass.
        iterator.Begin();
        while (!iterator.Finished())
        {
            CRange a1 = iterator.NextRange();
            const CRange b1 = iterator.NextRange();
            CRange a2 = iterator.NextRange();
            const CRange b2 = iterator.NextRange();

            if (less(first[b1.end - 1], first[a1.start]))
            {
                Copy(first + b1.start, first + b1.end, cache);
                Copy(first + a1.start, first + a1.end, cache + b1.Length());
            }
            else if (less(first[b1.start], first[a1.end - 1]))
                MergeInto(first, a1, b1, less, cache);
            else
            {
                if (!less(first[b2.start], first[a2.end - 1]) && !less(first[a2.start], first[b1.end - 1]))
                    continue;
                Copy(first + a1.start, first + a1.end, cache);
                Copy(first + b1.start, first + b1.end, cache + a1.Length());
            }
            a1 = CRange(a1.start, b1.end);

            if (less(first[b2.end - 1], first[a2.start]))
            {
                Copy(first + b2.start, first + b2.end, cache + a1.Length());
                Copy(first + a2.start, first + a2.end, cache + a1.Length() + b2.Length());
            }
            else if (less(first[b2.start], first[a2.end - 1]))
                MergeInto(first, a2, b2, less, cache + a1.Length());
            else
            {
                Copy(first + a2.start, first + a2.end, cache + a1.Length());
                Copy(first + b2.start, first + b2.end, cache + a1.Length() + a2.Length());
            }
            a2 = CRange(a2.start, b2.end);

            const CRange a3(0, a1.Length());
            const CRange b3(a1.Length(), a1.Length() + a2.Length());
            if (less(cache[b3.end - 1], cache[a3.start]))
            {
                Copy(cache + b3.start, cache + b3.end, first + a1.start);
                Copy(cache + a3.start, cache + a3.end, first + a1.start + a2.Length());
            }
            else if (less(cache[b3.start], cache[a3.end - 1]))
                MergeInto(cache, a3, b3, less, first + a1.start);
            else
            {
                Copy(cache + a3.start, cache + a3.end, first + a1.start);
                Copy(cache + b3.start, cache + b3.end, first + a1.start + a1.Length());
            }
        }
        iterator.NextLevel();
    }
    else
    {
        iterator.Begin();
        while (!iterator.Finished())
        {
            const CRange a = iterator.NextRange();
            const CRange b = iterator.NextRange();
            if (less(first[b.end - 1], first[a.start]))
                Rotate(first, a.Length(), CRange(a.start, b.end));
            else if (less(first[b.start], first[a.end - 1]))
            {
                Copy(first + a.start, first + a.end, cache);
                MergeExternal(first, a, b, less, cache);
            }
        }
    }
}

// One instance of the sort, with a stack cache of C events.
template <int C, class Less>
void BlockMergeSort(CMIDIEvent* first, int size, Less& less)
{
    if (size < 4)
    {
        if (size == 3)
        {
            if (less(first[1], first[0]))
                Exchange(first[0], first[1]);
            if (less(first[2], first[1]))
            {
                Exchange(first[1], first[2]);
                if (less(first[1], first[0]))
                    Exchange(first[0], first[1]);
            }
        }
        else if (size == 2)
        {
            if (less(first[1], first[0]))
                Exchange(first[0], first[1]);
        }
        return;
    }

    CLevelIterator iterator(size, 4);
    while (!iterator.Finished())
    {
        const CRange range = iterator.NextRange();
        SortGroup(first + range.start, range.Length(), less);
    }
    if (size < 8)
        return;

    CMIDIEvent cache[C];
    while (true)
    {
        if (iterator.Length() < C)
            MergeLevelThroughCache<C>(first, size, iterator, less, cache);
        else
            MergeLevelInPlace<C>(first, iterator, less, cache);
        if (!iterator.NextLevel())
            break;
    }
}

// The instance for count events: the cache grows with the count.
template <class Less>
void SortEventsByTime(CMIDIEvent* first, int count, Less& less)
{
    if (first == nullptr || count <= 0)
        return;
    if (count < 64)
        BlockMergeSort<64>(first, count, less);
    else if (count < 256)
        BlockMergeSort<256>(first, count, less);
    else
        BlockMergeSort<512>(first, count, less);
}

} // namespace Detail

} // namespace MIDI
} // namespace Audio
} // namespace Tavrel
