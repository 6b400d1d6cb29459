/*
 * Checks the read-only and the writable vector adapter as windows on a storage that they refer to
 * and do not copy. Numbers gives each stored item ten times its index, so a shifted window shows
 * up as a wrong value. The tests change the storage and look through the view, or write through
 * the view and look at the storage.
 */
#include "foundation/containers/VectorAdapters.h"

#include <gtest/gtest.h>

#include "foundation/core/Array.h"
#include "foundation/core/DynamicVector.h"

namespace Tavrel {
namespace Containers {
namespace {

class IConstNumber
{
public:
    virtual int Get() const = 0;
    virtual ~IConstNumber() = default;
};

class INumber : public virtual IConstNumber
{
public:
    virtual void Set(int value) = 0;
};

// The interfaces are virtual bases, so turning a CNumber into one takes a real conversion; reusing
// the item's address unchanged could give a wrong interface pointer.
class CNumber : public virtual INumber
{
public:
    int Get() const override { return m_value; }
    void Set(int value) override { m_value = value; }

private:
    int m_value = 0;
};

typedef Core::Array<CNumber> CNumbers;
typedef TConstVectorAdapter<CNumber, IConstNumber, CNumbers, Core::TIdentityConverter<IConstNumber, CNumber>>
    CConstView;
typedef TVectorAdapter<CNumber, INumber, CNumbers, Core::TIdentityConverter<INumber, CNumber>> CView;

CNumbers Numbers(int size)
{
    CNumbers numbers(size);
    for (int i = 0; i < size; ++i)
        numbers[i].Set(10 * i);
    return numbers;
}

// A count of -1 follows the storage; a given count is cut at what the
// storage holds from the start on; a start past the end shows nothing.
TEST(VectorAdaptersTest, CountFollowsTheStorageAndNeverReachesPastIt)
{
    struct Case
    {
        int size, start, count, expected;
    };
    // With size 5, start 3 and count 4, just 5 - 3 = 2 items are left, so 2 show. With start 7 the
    // difference is -2, and the count must be 0, not negative.
    const Case cases[] = {
        {5, 0, -1, 5}, {5, 2, -1, 3}, {5, 1, 2, 2}, {5, 3, 4, 2}, {5, 5, -1, 0}, {5, 7, -1, 0}, {5, 7, 2, 0}, {0, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        CNumbers numbers = Numbers(c.size);
        const CConstView constView(numbers, c.start, c.count);
        CView view(numbers, c.start, c.count);
        EXPECT_EQ(constView.GetCount(), c.expected) << c.size << " " << c.start << " " << c.count;
        EXPECT_EQ(view.GetCount(), c.expected) << c.size << " " << c.start << " " << c.count;
        for (int i = 0; i < c.expected; ++i)
        {
            EXPECT_EQ(constView.GetItem(i).Get(), 10 * (c.start + i));
            EXPECT_EQ(view.GetItem(i).Get(), 10 * (c.start + i));
        }
    }
}

TEST(VectorAdaptersTest, ViewsFollowTheStorageAsItChanges)
{
    CNumbers numbers = Numbers(4);
    CConstView constView(numbers, 1, 2);
    CView view(numbers);

    // constView starts at 1, so it keeps 2 - 1 = 1 item although its count is still 2.
    numbers.SetSize(2);
    EXPECT_EQ(constView.GetCount(), 1);
    EXPECT_EQ(view.GetCount(), 2);

    // Without a limit the view grows to 4 - 1 = 3; the old count would stop it at 2.
    constView.SetCount(-1);
    numbers.SetSize(4);
    EXPECT_EQ(constView.GetCount(), 3);
    EXPECT_EQ(view.GetCount(), 4);
}

// Both slots of the writable view give the stored item itself.
TEST(VectorAdaptersTest, WritableViewGivesTheStoredItemFromBothSlots)
{
    CNumbers numbers = Numbers(3);
    CView view(numbers, 1);
    view.GetItem(1).Set(7);
    EXPECT_EQ(numbers[2].Get(), 7);
    // The const reference selects the const GetItem. Comparing addresses, not values, would expose
    // a copy.
    const CView& constView = view;
    EXPECT_EQ(&constView.GetItem(0), static_cast<const IConstNumber*>(&numbers[1]));
    EXPECT_EQ(&view.GetItem(0), static_cast<INumber*>(&numbers[1]));
}

// Any storage with GetSize and operator[] serves, a dynamic vector too.
TEST(VectorAdaptersTest, DynamicVectorStorage)
{
    Core::TNCDynamicVector<CNumber, Core::CStepGrowthStrategy> numbers(3);
    numbers[2].Set(5);
    TVectorAdapter<CNumber, IConstNumber, decltype(numbers), Core::TIdentityConverter<IConstNumber, CNumber>> view(
        numbers, 2);
    // Stops on a wrong count, before GetItem could read an empty view.
    ASSERT_EQ(view.GetCount(), 1);
    EXPECT_EQ(view.GetItem(0).Get(), 5);
}

} // namespace
} // namespace Containers
} // namespace Tavrel
