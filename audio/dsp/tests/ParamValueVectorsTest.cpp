/*
 * Checks vectors of double parameter values: a fixed-size one, a resizable one, and a view that
 * reads any vector of the common interface. Two helper classes stand in for foreign
 * implementations, one with separate storage and one that derives from the resizable type but
 * answers differently. The tests pin down what happens on size mismatches, indexes out of range
 * and NaN, and which operations copy, which keep their buffer and which read in place. Sizes
 * matter throughout: CopyFrom and ComputeIncrements leave the target as it was when the counts
 * differ, whereas assignment and Assign take over the count of the source.
 */
#include "audio/dsp/ParamValueVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Tavrel::Audio::DSP::CDynamicParamsValues;
using Tavrel::Audio::DSP::CParamsValues;
using Tavrel::Audio::DSP::CParamsView;
using Tavrel::Containers::IConstValueVector;

namespace {

// A read-only vector that is not a CParamsValues, to show that the members
// read other vectors only through the interface.
class CListValues : public virtual IConstValueVector<double>
{
public:
    explicit CListValues(std::vector<double> values) : m_values(std::move(values)) {}
    int GetCount() const override { return static_cast<int>(m_values.size()); }
    // The index is not checked here, so a reader has to stay within 0 to GetCount() - 1.
    double GetValue(int index) const override { return m_values[static_cast<size_t>(index)]; }

private:
    std::vector<double> m_values;
};

// A vector of the plain type's family that answers otherwise than its
// storage: a reader must not take it for the plain type.
class CScaledValues : public CDynamicParamsValues
{
public:
    CScaledValues(int count, const double* values) : CDynamicParamsValues(count, values) {}
    // Both answers differ from the storage: {1.5, -2.0, 0.25, 8.0} reads as the three values 15,
    // -20 and 2.5. A reader that went straight to the inherited buffer would be caught by the
    // count as well as by the values.
    int GetCount() const override { return CDynamicParamsValues::GetCount() - 1; }
    double GetValue(int index) const override { return 10.0 * CDynamicParamsValues::GetValue(index); }
};

} // namespace

TEST(ParamsValuesTest, ConstructionFromCountAndValues)
{
    // A null pointer is allowed with a positive count and gives zeros.
    const CParamsValues zeros(3, nullptr);
    EXPECT_EQ(zeros.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(zeros.GetValue(i), 0.0);

    const double values[] = {1.5, -2.0};
    const CParamsValues given(2, values);
    EXPECT_EQ(given.GetCount(), 2);
    EXPECT_EQ(given.GetValue(0), 1.5);
    EXPECT_EQ(given.GetValue(1), -2.0);

    // An empty vector has no buffer at all, yet reading index 0 still answers zero.
    const CParamsValues empty(0, nullptr);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetValue(0), 0.0);
    EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(ParamsValuesTest, IndexesOutsideTheVectorReadZeroAndAreIgnoredOnWriting)
{
    const double values[] = {4.0, 5.0};
    CParamsValues vector(2, values);
    // -1 and 2 are the nearest indexes outside a vector of two, where an off-by-one check would
    // show.
    for (int index : {-1, 2, 1000})
    {
        EXPECT_EQ(vector.GetValue(index), 0.0) << index;
        vector.SetValue(index, 9.0);
    }
    // The ignored writes neither grew the vector nor landed in a neighbouring element.
    EXPECT_EQ(vector.GetCount(), 2);
    EXPECT_EQ(vector.GetValue(0), 4.0);
    EXPECT_EQ(vector.GetValue(1), 5.0);
    vector.SetValue(1, 7.0);
    EXPECT_EQ(vector.GetValue(1), 7.0);
}

TEST(ParamsValuesTest, CopiesHaveStorageOfTheirOwn)
{
    const CListValues four({1.0, 2.0, 3.0, 4.0});
    CParamsValues fromInterface(four);
    ASSERT_EQ(fromInterface.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fromInterface.GetValue(i), four.GetValue(i));

    CParamsValues copy(fromInterface);
    EXPECT_TRUE(copy.IsEqual(fromInterface));
    EXPECT_NE(copy.GetData(), fromInterface.GetData());
    // Writing to the copy must leave its source alone, which shared storage would not allow.
    copy.SetValue(0, 10.0);
    EXPECT_EQ(fromInterface.GetValue(0), 1.0);

    CParamsValues assigned(1, nullptr);
    // The target starts with one element and ends with four, so assignment takes over the size as
    // well as the values.
    assigned = copy;
    EXPECT_TRUE(assigned.IsEqual(copy));
    assigned.SetValue(1, -1.0);
    EXPECT_EQ(copy.GetValue(1), 2.0);
}

TEST(ParamsValuesTest, IsEqual)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        std::vector<double> a;
        std::vector<double> b;
        bool equal;
    };
    // Vectors of different counts are never equal here, even when one begins with the other. A NaN
    // on either side does not make a pair differ, which an element-wise == would, so equality here
    // does not mean that both hold the same numbers.
    const Case cases[] = {
        {{}, {}, true},
        {{1.0, 2.0}, {1.0, 2.0}, true},
        {{1.0, 2.0}, {1.0, 2.5}, false},
        {{1.0, 2.0}, {1.0}, false},
        {{1.0}, {1.0, 2.0}, false},
        {{nan, 2.0}, {1.0, 2.0}, true},
        {{1.0, 2.0}, {nan, 2.0}, true},
        {{0.0}, {-0.0}, true},
    };
    for (const Case& c : cases)
    {
        const CParamsValues a(static_cast<int>(c.a.size()), c.a.data());
        // The right side is a CListValues, so the comparison has to go through the interface and
        // cannot rely on matching storage.
        EXPECT_EQ(a.IsEqual(CListValues(c.b)), c.equal);
    }
}

TEST(ParamsValuesTest, ComputeIncrements)
{
    struct Case
    {
        std::vector<double> start;
        int samples;
        std::vector<double> expected;
    };
    // Each increment is (end - start) / samples with the end values {1, 3}: over 4 samples from
    // {0, 1} that is 1 / 4 = 0.25 and 2 / 4 = 0.5. Zero samples give zero increments instead of a
    // division by zero, and a negative count flips the sign. When the start vector has another
    // count, the end values stay in place.
    const Case cases[] = {
        {{0.0, 1.0}, 4, {0.25, 0.5}},
        {{0.0, 1.0}, 0, {0.0, 0.0}},
        {{0.0, 1.0}, -2, {-0.5, -1.0}},
        {{0.0}, 4, {1.0, 3.0}},          // start values of another count
        {{0.0, 1.0, 2.0}, 4, {1.0, 3.0}}, // likewise
    };
    for (const Case& c : cases)
    {
        const double end[] = {1.0, 3.0};
        CParamsValues values(2, end);
        // The vector holds the end values before the call and the increments after it; the end
        // values are overwritten.
        values.ComputeIncrements(CListValues(c.start), c.samples);
        EXPECT_EQ(values.GetValue(0), c.expected[0]) << c.samples;
        EXPECT_EQ(values.GetValue(1), c.expected[1]) << c.samples;
    }
}

TEST(ParamsValuesTest, ComputeIncrementsMultipliesByTheReciprocal)
{
    // 1 / 3 is rounded before the multiplication: the result is the product,
    // not the quotient.
    const double end[] = {1.0};
    CParamsValues values(1, end);
    values.ComputeIncrements(CListValues({0.0}), 3);
    EXPECT_EQ(values.GetValue(0), 1.0 * (1.0 / 3.0));
}

TEST(ParamsValuesTest, CopyFromNeverChangesTheSize)
{
    const double initial[] = {1.0, 2.0};
    CParamsValues values(2, initial);
    // A longer source is not cut to fit: nothing is copied unless the counts match, so the old 1.0
    // remains.
    values.CopyFrom(CListValues({5.0, 6.0, 7.0}));
    EXPECT_EQ(values.GetCount(), 2);
    EXPECT_EQ(values.GetValue(0), 1.0);
    values.CopyFrom(CListValues({5.0}));
    EXPECT_EQ(values.GetValue(0), 1.0);
    values.CopyFrom(CListValues({5.0, 6.0}));
    EXPECT_EQ(values.GetValue(0), 5.0);
    EXPECT_EQ(values.GetValue(1), 6.0);
    // Copying a vector onto itself must leave its values intact.
    values.CopyFrom(values);
    EXPECT_EQ(values.GetValue(1), 6.0);
}

TEST(DynamicParamsValuesTest, ResizingKeepsValuesAndStorage)
{
    const double initial[] = {1.0, 2.0, 3.0};
    CDynamicParamsValues values(3, initial);
    values.SetCount(1);
    EXPECT_EQ(values.GetCount(), 1);
    EXPECT_EQ(values.GetValue(0), 1.0);
    // Taken while the count is 1, to compare with the buffer after the vector has grown and after
    // Assign.
    const double* data = values.GetData();
    values.SetCount(3);
    // Growing back within the storage neither moves the buffer nor loses the
    // values that were kept in it.
    EXPECT_EQ(values.GetData(), data);
    EXPECT_EQ(values.GetValue(2), 3.0);

    // Unlike CopyFrom, Assign adopts the count of the source. Two values fit into the storage made
    // for three, so the buffer stays where it is.
    values.Assign(CListValues({7.0, 8.0}));
    EXPECT_EQ(values.GetCount(), 2);
    EXPECT_EQ(values.GetValue(1), 8.0);
    EXPECT_EQ(values.GetData(), data);
}

TEST(DynamicParamsValuesTest, CopiesAreIndependent)
{
    const double initial[] = {1.0, 2.0};
    CDynamicParamsValues values(2, initial);
    CDynamicParamsValues copy(values);
    copy.SetValue(0, 5.0);
    EXPECT_EQ(values.GetValue(0), 1.0);

    CDynamicParamsValues assigned;
    // The target is default-constructed and empty, so it has to obtain a buffer of its own here.
    assigned = copy;
    ASSERT_EQ(assigned.GetCount(), 2);
    EXPECT_EQ(assigned.GetValue(0), 5.0);
    EXPECT_NE(assigned.GetData(), copy.GetData());

    const CDynamicParamsValues fromInterface(CListValues({3.0, 4.0, 5.0}));
    EXPECT_EQ(fromInterface.GetCount(), 3);
    EXPECT_EQ(fromInterface.GetValue(2), 5.0);
}

TEST(ParamsViewTest, ReadsWhatEveryKindOfVectorAnswers)
{
    const double stored[] = {1.5, -2.0, 0.25, 8.0};
    const CDynamicParamsValues plain(4, stored);
    const CParamsValues fixed(4, stored);
    const CListValues listed({1.5, -2.0, 0.25, 8.0});
    // Built from the same four numbers as the others, but expected to read as three scaled values.
    const CScaledValues scaled(4, stored);
    const CDynamicParamsValues empty;
    const struct
    {
        const char* name;
        // Only a reference is held, so the vectors above must outlive the table.
        const IConstValueVector<double>& vector;
    } cases[] = {
        {"plain", plain}, {"fixed size", fixed}, {"other vector", listed}, {"derived from plain", scaled},
        {"empty", empty},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CParamsView view(c.vector);
        // Stops the case on a mismatch, because the loop below uses the view's count to index the
        // vector, and CListValues does not check its indexes.
        ASSERT_EQ(view.GetCount(), c.vector.GetCount());
        for (int i = 0; i < view.GetCount(); ++i)
            EXPECT_EQ(view.GetValue(i), c.vector.GetValue(i)) << i;
    }
}

TEST(ParamsViewTest, APlainVectorIsReadInPlace)
{
    // Values written after the view is made are read: it keeps no copy.
    CDynamicParamsValues values(3, nullptr);
    values.Fill(0.0);
    const CParamsView view(values);
    // Written through the vector, not the view; a view that had copied the values would still
    // answer 0.0.
    values.SetValue(2, 7.5);
    EXPECT_EQ(view.GetValue(2), 7.5);
}
