/*
 * Keeps file names in a fixed table whose slots go from free through busy to held, and back
 * through busy to free. Whoever wins the atomic exchange to busy has the slot's path to itself
 * until it stores the next state. No step takes a lock or allocates, which lets
 * RemoveTemporaryFiles run inside a signal handler.
 */
#include "foundation/system/TemporaryFiles.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace Tavrel {
namespace System {

namespace {

enum ESlotState
{
    kSlotFree = 0,
    // Being filled or emptied: a signal handler leaves it alone.
    kSlotBusy = 1,
    // The path is complete and may be unlinked.
    kSlotHeld = 2
};

struct CSlot
{
    std::atomic<int> state{kSlotFree};
    char path[kMaxTemporaryFileName];
};

// Static storage, never freed: a handler may run at any time, also while
// the process exits.
CSlot g_slots[kMaxTemporaryFiles];

// An atomic built on a hidden lock could deadlock when the handler interrupts the thread holding
// it.
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots' states");

} // namespace

int RegisterTemporaryFile(const char* path)
{
    if (path == nullptr)
        return -1;
    const std::size_t length = std::strlen(path);
    // 4,095 characters and the terminator just fit; 4,096 are refused.
    if (length == 0 || length >= kMaxTemporaryFileName)
        return -1;
    for (int i = 0; i < kMaxTemporaryFiles; ++i)
    {
        // Set anew each round, because a failed exchange overwrites it with the state it found.
        int expected = kSlotFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kSlotBusy))
            continue;
        std::memcpy(g_slots[i].path, path, length + 1);
        // Stored only after the copy, so a handler that sees the slot held finds the whole name.
        g_slots[i].state.store(kSlotHeld);
        return i;
    }
    return -1;
}

void ForgetTemporaryFile(int slot)
{
    if (slot < 0 || slot >= kMaxTemporaryFiles)
        return;
    // A slot that RemoveTemporaryFiles has already freed fails the exchange and stays as it is.
    int expected = kSlotHeld;
    if (g_slots[slot].state.compare_exchange_strong(expected, kSlotBusy))
        g_slots[slot].state.store(kSlotFree);
}

void RemoveTemporaryFiles()
{
    for (CSlot& slot : g_slots)
    {
        int expected = kSlotHeld;
        if (!slot.state.compare_exchange_strong(expected, kSlotBusy))
            continue;
        ::unlink(slot.path);
        slot.state.store(kSlotFree);
    }
}

int CountTemporaryFiles()
{
    int count = 0;
    for (const CSlot& slot : g_slots)
        count += slot.state.load() == kSlotHeld ? 1 : 0;
    return count;
}

} // namespace System
} // namespace Tavrel
