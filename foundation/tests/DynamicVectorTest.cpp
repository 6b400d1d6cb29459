#include "foundation/containers/Collections.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/Array.h"
#include "foundation/core/Dirty.h"
#include "foundation/core/DynamicVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel::Core;
using Tavrel::Containers::IConstVector;
using Tavrel::Containers::IValueVector;
using Tavrel::Containers::IVector;
using Tavrel::Containers::ValueVector;
using Tavrel::Containers::Vector;
using Tavrel::CoreUtilities::TCollection;
using Tavrel::CoreUtilities::TDynamicCollection;

namespace {

// Stand-ins for the data model's descriptions: a read interface and a
// default-constructible, assignable description that counts its instances.
class IConstDescription
{
public:
    virtual const char* GetName() const = 0;
    virtual double GetMax() const = 0;
    virtual ~IConstDescription() = default;
};

class CDescription : public virtual IConstDescription
{
public:
    CDescription() { ++s_live; }
    CDescription(const char* name, double max) : m_name(name), m_max(max) { ++s_live; }
    CDescription(const CDescription& other) : IConstDescription(), m_name(other.m_name), m_max(other.m_max)
    {
        ++s_live;
    }
    CDescription& operator=(const CDescription& other)
    {
        m_name = other.m_name;
        m_max = other.m_max;
        ++m_changes;
        return *this;
    }
    ~CDescription() override { --s_live; }

    const char* GetName() const override { return m_name.c_str(); }
    double GetMax() const override { return m_max; }
    int GetChanges() const { return m_changes; }

    static int s_live;

private:
    std::string m_name;
    double m_max = 0.0;
    int m_changes = 0;
};
int CDescription::s_live = 0;

// An element whose default value is recognisable.
struct CMarked
{
    int value = -1;
};

class IStandInFunction
{
public:
    virtual double Evaluate(double x) const = 0;
    virtual ~IStandInFunction() = default;
};

class CScale : public IStandInFunction
{
public:
    explicit CScale(double factor) : m_factor(factor) {}
    double Evaluate(double x) const override { return m_factor * x; }

private:
    double m_factor;
};

typedef TDynamicVector<CMarked, CStepGrowthStrategy, TEqualOperatorCopier> CMarkedVector;

CMarkedVector MakeNumbered(int count)
{
    CMarkedVector vector(count);
    for (int i = 0; i < count; ++i)
        vector[i].value = i;
    return vector;
}

} // namespace

TEST(GrowthStrategyTest, TargetsTable)
{
    struct Case
    {
        bool exp;
        int step;
        int count;
        int capacity;
        int target;
    };
    const Case cases[] = {
        // Exp: grow to 1.5 times (at least the count), multiples of 4.
        {true, 0, 1, 0, 4},
        {true, 0, 5, 4, 8},
        {true, 0, 9, 8, 12},
        {true, 0, 13, 12, 20},
        {true, 0, 100, 12, 100},
        {true, 0, 101, 12, 104},
        // Exp: keep while at least two thirds, else the rounded count.
        {true, 0, 8, 12, 12},
        {true, 0, 7, 12, 8},
        {true, 0, 3, 12, 4},
        {true, 0, 0, 12, 0},
        {true, 0, 0, 0, 0},
        {true, 0, 1, 3, 3}, // a tiny adopted buffer is not "shrunk" into a bigger one
        // Step 1: exactly the count.
        {false, 1, 11, 10, 11},
        {false, 1, 20, 10, 20},
        {false, 1, 9, 10, 10},
        {false, 1, 8, 10, 8},
        {false, 1, 0, 10, 0},
        // Step 4.
        {false, 4, 11, 10, 14},
        {false, 4, 6, 10, 10},
        {false, 4, 5, 10, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE((c.exp ? std::string("exp") : "step " + std::to_string(c.step)) + " count " +
                     std::to_string(c.count) + " capacity " + std::to_string(c.capacity));
        const int target = c.exp ? CExpGrowthStrategy().GetTarget(c.count, c.capacity)
                                 : CStepGrowthStrategy(c.step).GetTarget(c.count, c.capacity);
        EXPECT_EQ(c.target, target);
    }
}

TEST(DynamicVectorTest, StepVectorSetSizeTable)
{
    struct Case
    {
        int size;
        bool allowShrink;
        int capacity;
        bool reallocated;
    };
    const Case cases[] = {
        {9, true, 10, false},  // 9 is not below 10 - 1
        {8, true, 8, true},    // keeps the first 8
        {8, false, 10, false},
        {11, false, 11, true}, // copies the 10 old elements
        {10, true, 10, false},
        {0, true, 0, true},    // frees the array
        {0, false, 10, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size) + (c.allowShrink ? " shrink" : " keep"));
        CMarkedVector vector = MakeNumbered(10);
        const CMarked* before = vector.GetData();
        vector.SetSize(c.size, c.allowShrink);
        EXPECT_EQ(c.size, vector.GetSize());
        EXPECT_EQ(c.capacity, vector.GetCapacity());
        EXPECT_EQ(c.reallocated, vector.GetData() != before);
        const int kept = c.size < 10 ? c.size : 10;
        for (int i = 0; i < kept; ++i)
            ASSERT_EQ(i, vector[i].value);
        for (int i = kept; i < c.size; ++i)
            ASSERT_EQ(-1, vector[i].value);
        if (c.capacity == 0)
        {
            EXPECT_EQ(nullptr, vector.GetData());
        }
    }
}

TEST(DynamicVectorTest, GrowingCopiesOnlyTheElementsInUse)
{
    CMarkedVector vector = MakeNumbered(10);
    vector.SetSize(5, false); // the array of 10 stays, elements 5..9 keep their values
    vector.SetSize(11, false);
    EXPECT_EQ(11, vector.GetCapacity());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i, vector[i].value);
    for (int i = 5; i < 11; ++i)
        EXPECT_EQ(-1, vector[i].value);
}

TEST(DynamicVectorTest, StepOneReallocatesOnEveryGrowthButNotWhenShrinkingByOne)
{
    TDynamicVector<double, CStepGrowthStrategy, TMemoryCopier> vector;
    for (int i = 1; i <= 6; ++i)
    {
        const double* before = vector.GetData();
        vector.SetSize(i, false);
        vector[i - 1] = i * 0.5;
        EXPECT_NE(before, vector.GetData());
        EXPECT_EQ(i, vector.GetCapacity());
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ((i + 1) * 0.5, vector[i]);

    const double* before = vector.GetData();
    vector.SetSize(5, true);
    EXPECT_EQ(before, vector.GetData());
    EXPECT_EQ(6, vector.GetCapacity());
}

// An element that counts the assignments made to any element.
struct CCountedAssignments
{
    CCountedAssignments() = default;
    CCountedAssignments(const CCountedAssignments&) = default;
    CCountedAssignments& operator=(const CCountedAssignments& other)
    {
        value = other.value;
        ++s_assignments;
        return *this;
    }
    int value = -1;
    static long long s_assignments;
};
long long CCountedAssignments::s_assignments = 0;

// Appending doubles a full array whatever the strategy's step, so that
// lists built entry by entry copy each element a bounded number of times.
TEST(DynamicVectorTest, AppendDoublesAFullArrayAndKeepsTheContent)
{
    TDynamicVector<CCountedAssignments, CStepGrowthStrategy, TEqualOperatorCopier> vector;
    std::vector<int> capacities;
    CCountedAssignments::s_assignments = 0;
    for (int i = 0; i < 1000; ++i)
    {
        if (capacities.empty() || capacities.back() != vector.GetCapacity())
            capacities.push_back(vector.GetCapacity());
        CCountedAssignments element;
        element.value = i;
        vector.Append() = element;
    }
    EXPECT_EQ(capacities, (std::vector<int>{0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024}));
    EXPECT_EQ(vector.GetSize(), 1000);
    EXPECT_EQ(vector.GetCapacity(), 1024);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(vector[i].value, i);
    // One assignment per append and one per move to a larger array: fewer
    // than two moves per element.
    EXPECT_LT(CCountedAssignments::s_assignments, 3 * 1000);

    // A slot the array kept holds its old element until assigned.
    vector.SetSize(10, false);
    EXPECT_EQ(vector.Append().value, 10);
    EXPECT_EQ(vector.GetCapacity(), 1024);
}

TEST(DynamicVectorTest, ExpVectorKeepsContentThroughGrowth)
{
    TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier> vector;
    for (int i = 0; i < 40; ++i)
    {
        vector.SetSize(i + 1, false);
        vector[i] = static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(48, vector.GetCapacity());
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ('a' + i % 26, vector[i]);
    vector.SetSize(10, true);
    EXPECT_EQ(12, vector.GetCapacity());
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ('a' + i, vector[i]);
}

TEST(DynamicVectorTest, NonKeepingVectorLosesItsElementsWhenItReallocates)
{
    TNCDynamicVector<CMarked, CStepGrowthStrategy> vector(3);
    for (int i = 0; i < 3; ++i)
        vector[i].value = 7;
    vector.SetSize(2, false); // no new array: the content stays
    EXPECT_EQ(7, vector[0].value);
    vector.SetSize(5, false);
    EXPECT_EQ(5, vector.GetCapacity());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(-1, vector[i].value);

    // Through the virtual slot, a keeping vector keeps.
    CMarkedVector keeping = MakeNumbered(3);
    TNCDynamicVector<CMarked, CStepGrowthStrategy>& base = keeping;
    base.SetSize(6, false);
    EXPECT_EQ(2, keeping[2].value);
}

TEST(DynamicVectorTest, CopyIsExactlyAsLargeAsTheContent)
{
    CMarkedVector source = MakeNumbered(12);
    source.GetGrowthStrategy().SetStep(3);
    source.SetSize(5, false);
    ASSERT_EQ(12, source.GetCapacity());

    CMarkedVector copy(source);
    EXPECT_EQ(5, copy.GetSize());
    EXPECT_EQ(5, copy.GetCapacity());
    EXPECT_EQ(1, copy.GetGrowthStrategy().GetStep());
    EXPECT_NE(source.GetData(), copy.GetData());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i, copy[i].value);
    copy[0].value = 99;
    EXPECT_EQ(0, source[0].value);

    CMarkedVector assigned;
    assigned = source;
    EXPECT_EQ(5, assigned.GetCapacity());
    EXPECT_EQ(4, assigned[4].value);
    assigned = assigned;
    EXPECT_EQ(4, assigned[4].value);

    const CMarkedVector empty;
    const CMarkedVector emptyCopy(empty);
    EXPECT_EQ(nullptr, emptyCopy.GetData());
    EXPECT_EQ(0, emptyCopy.GetCapacity());
}

TEST(DynamicVectorTest, DescriptionElementsAreDefaultMadeAssignedAndDestroyed)
{
    {
        TDynamicVector<CDescription, CStepGrowthStrategy, TEqualOperatorCopier> vector(2);
        EXPECT_EQ(2, CDescription::s_live);
        EXPECT_STREQ("", vector[0].GetName());
        vector[0] = CDescription("gain", 12.0);
        vector.SetSize(3, false); // copied through the assignment operator
        EXPECT_EQ(3, CDescription::s_live);
        EXPECT_STREQ("gain", vector[0].GetName());
        EXPECT_EQ(1, vector[0].GetChanges());
    }
    EXPECT_EQ(0, CDescription::s_live);
}

TEST(DirtyVectorTest, SetCountGrowsWithClearFlagsAndKeepsTheFirst)
{
    Vector<IDirty, CDirty> flags;
    flags.SetCount(3);
    flags.GetItem(0).SetDirty();
    flags.GetItem(2).SetDirty();
    flags.SetCount(5);

    const IVector<IDirty>& vector = flags;
    ASSERT_EQ(5, vector.GetCount());
    const bool expected[] = {true, false, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], vector.GetItem(i).IsDirty()) << i;

    flags.SetCount(2);
    EXPECT_EQ(2, flags.GetCount());
    EXPECT_TRUE(flags.GetItem(0).IsDirty());

    CDirty flag;
    EXPECT_FALSE(flag.IsDirty());
    flag.SetDirty();
    const CDirty copy(flag);
    EXPECT_TRUE(copy.IsDirty());
    flag.ClearDirty();
    EXPECT_FALSE(flag.IsDirty());
}

TEST(ValueVectorTest, WrappedPointersStoreAddressesAndStartNull)
{
    const CScale twice(2.0);
    const CScale thrice(3.0);
    ValueVector<IStandInFunction const&, WrappedPtr<IStandInFunction const>> functions;
    functions.SetCount(2);
    EXPECT_EQ(nullptr, functions.GetStorage()[0].Get());
    EXPECT_EQ(nullptr, functions.GetStorage()[1].Get());

    IValueVector<IStandInFunction const&>& vector = functions;
    vector.SetValue(0, twice);
    vector.SetValue(1, thrice);
    EXPECT_EQ(&twice, &vector.GetValue(0));
    EXPECT_DOUBLE_EQ(9.0, vector.GetValue(1).Evaluate(3.0));

    functions.SetCount(3);
    EXPECT_EQ(&thrice, &vector.GetValue(1));
    EXPECT_EQ(nullptr, functions.GetStorage()[2].Get());

    ValueVector<double, double> numbers(2);
    numbers.SetValue(0, 1.5);
    numbers.SetValue(1, -2.0);
    EXPECT_DOUBLE_EQ(-2.0, numbers.GetValue(1));
    EXPECT_EQ(2, numbers.GetCount());
}

TEST(ArrayTest, SetSizeWithAndWithoutClearOnGrow)
{
    for (bool clear : {true, false})
    {
        SCOPED_TRACE(clear ? "clear on grow" : "keep");
        Array<double> values(3, clear);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(0.0, values[i]); // made zero
        values[0] = 1.0;
        values[1] = 2.0;
        values[2] = 3.0;
        values.SetSize(1);
        values.SetSize(3);
        EXPECT_EQ(3, values.GetCapacity());
        EXPECT_DOUBLE_EQ(1.0, values[0]);
        EXPECT_DOUBLE_EQ(clear ? 0.0 : 2.0, values[1]);
        EXPECT_DOUBLE_EQ(clear ? 0.0 : 3.0, values[2]);

        // Beyond the capacity: with the flag only the elements in use move,
        // without it everything that was allocated; the rest is zero.
        values[1] = 5.0;
        values[2] = 6.0;
        values.SetSize(2);
        values.SetSize(5);
        EXPECT_EQ(5, values.GetCapacity());
        EXPECT_DOUBLE_EQ(1.0, values[0]);
        EXPECT_DOUBLE_EQ(5.0, values[1]);
        EXPECT_DOUBLE_EQ(clear ? 0.0 : 6.0, values[2]);
        EXPECT_DOUBLE_EQ(0.0, values[3]);
        EXPECT_DOUBLE_EQ(0.0, values[4]);
    }
}

TEST(ArrayTest, NestedArraysCopyDeeplyAndGrowWithFreshInnerArrays)
{
    struct CSection
    {
        double state[4];
    };
    static_assert(sizeof(CSection) == 32, "section state is 32 bytes");
    struct CChannel
    {
        Array<CSection> sections;
    };

    Array<CChannel> channels(2);
    channels[0].sections.SetSize(3);
    channels[0].sections[2].state[1] = 4.0;

    Array<CChannel> copy(channels);
    EXPECT_EQ(2, copy.GetSize());
    EXPECT_EQ(2, copy.GetCapacity());
    ASSERT_EQ(3, copy[0].sections.GetSize());
    EXPECT_NE(channels[0].sections.GetData(), copy[0].sections.GetData());
    EXPECT_DOUBLE_EQ(4.0, copy[0].sections[2].state[1]);
    EXPECT_DOUBLE_EQ(0.0, copy[0].sections[0].state[0]);

    channels.SetSize(4);
    EXPECT_EQ(3, channels[0].sections.GetSize());
    EXPECT_DOUBLE_EQ(4.0, channels[0].sections[2].state[1]);
    EXPECT_EQ(0, channels[3].sections.GetSize());
    channels[3].sections.SetSize(1); // a usable inner array, not zeroed bytes
    EXPECT_DOUBLE_EQ(0.0, channels[3].sections[0].state[3]);
}

TEST(CollectionTest, CollectionDeletesTheItemsItPointsTo)
{
    {
        TCollection<CDescription, IConstDescription, IConstVector<IConstDescription>> collection(3);
        collection.SetItem(0, new CDescription("a", 1.0));
        collection.SetItem(2, new CDescription("c", 3.0));
        EXPECT_EQ(2, CDescription::s_live);
        collection.SetItem(2, new CDescription("C", 30.0)); // the old item goes
        EXPECT_EQ(2, CDescription::s_live);

        const IConstVector<IConstDescription>& vector = collection;
        EXPECT_EQ(3, vector.GetCount());
        EXPECT_STREQ("a", vector.GetItem(0).GetName());
        EXPECT_DOUBLE_EQ(30.0, vector.GetItem(2).GetMax());
    }
    EXPECT_EQ(0, CDescription::s_live);
}

TEST(CollectionTest, DynamicCollectionPresentsAndDestroysItsStorage)
{
    typedef TDynamicVector<CDescription, CStepGrowthStrategy, TEqualOperatorCopier> CStorage;
    typedef TNCDynamicVector<CDescription, CStepGrowthStrategy> CNCStorage;
    {
        TDynamicCollection<CDescription, IConstDescription, IConstVector<IConstDescription>, CStorage> collection;
        collection.GetStorage().SetSize(2, false);
        collection.GetStorage()[1] = CDescription("drive", 24.0);
        EXPECT_EQ(2, CDescription::s_live);

        const IConstVector<IConstDescription>& vector = collection;
        EXPECT_EQ(2, vector.GetCount());
        EXPECT_STREQ("", vector.GetItem(0).GetName());
        EXPECT_DOUBLE_EQ(0.0, vector.GetItem(0).GetMax());
        EXPECT_STREQ("drive", vector.GetItem(1).GetName());

        TDynamicCollection<CDescription, IConstDescription, IConstVector<IConstDescription>, CNCStorage> other(3);
        EXPECT_EQ(3, other.GetCount());
        EXPECT_EQ(5, CDescription::s_live);
    }
    EXPECT_EQ(0, CDescription::s_live);
}
