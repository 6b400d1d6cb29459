/*
 * Checks that a counted item frees its value when the last reference goes, and that the count
 * stays exact under concurrent use. The items own a CCounted, whose static counter shows from
 * outside whether the value still lives. The first test moves one item between slots on a single
 * thread. The second lets four threads take and drop references together, then looks at the count
 * that is left.
 */
#include "foundation/core/RefCountItem.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Tavrel::Core::IRefCountItem;
using Tavrel::Core::MTRefCountItem;
using Tavrel::Core::OwnedPtr;
using Tavrel::Core::RefCountItem;
using Tavrel::Core::RefCountItemPtr;

namespace {

// Counts its living instances, to show when an item frees its value.
struct CCounted
{
    explicit CCounted(int v) : value(v) { ++s_alive; }
    ~CCounted() { --s_alive; }
    int value;
    static int s_alive;
};
int CCounted::s_alive = 0;

typedef RefCountItem<const CCounted&, OwnedPtr<CCounted>> CItem;
typedef MTRefCountItem<const CCounted&, OwnedPtr<CCounted>> CMTItem;

} // namespace

TEST(RefCountItemTest, ASlotTakesItsReferenceBeforeGivingBackTheOldOne)
{
    IRefCountItem<const CCounted&>* item = new CItem(new CCounted(7));
    {
        RefCountItemPtr<const CCounted&> slot(item);
        item->Release(); // the creator's reference; the slot's keeps it
        ASSERT_EQ(CCounted::s_alive, 1);
        EXPECT_EQ(item->GetRefCount(), 1);

        // Assigning a slot its own item must not free it on the way.
        slot = slot.Get();
        ASSERT_EQ(CCounted::s_alive, 1);
        EXPECT_EQ(slot.Get()->GetValue().value, 7);

        RefCountItemPtr<const CCounted&> copy(slot);
        EXPECT_EQ(item->GetRefCount(), 2);
        // The copy holds the second reference, so emptying this slot takes the count from 2 to 1
        // and frees nothing.
        slot.Reset(nullptr);
        EXPECT_EQ(CCounted::s_alive, 1);
        EXPECT_EQ(item->GetRefCount(), 1);
    }
    EXPECT_EQ(CCounted::s_alive, 0);
}

TEST(RefCountItemTest, TheThreadSafeItemKeepsAnExactCountAcrossThreads)
{
    IRefCountItem<const CCounted&>* item = new CMTItem(new CCounted(3));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([item] {
            for (int i = 0; i < 20000; ++i)
            {
                RefCountItemPtr<const CCounted&> slot(item);
                EXPECT_EQ(slot.Get()->GetValue().value, 3);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // The creator's reference kept the item alive while 4 times 20000 slots came and went, so
    // exactly 1 must be left.
    EXPECT_EQ(item->GetRefCount(), 1);
    EXPECT_EQ(CCounted::s_alive, 1);
    item->Release();
    EXPECT_EQ(CCounted::s_alive, 0);
}
