/*
 * Checks integer arithmetic that stops at the ends of int instead of overflowing. One test
 * compares each operator with the same sum done in long long and clamped afterwards; the other
 * runs compound and chained operations, where every step saturates by itself.
 */
#include "foundation/core/SaturatedInt.h"

#include <gtest/gtest.h>

#include <climits>

using Tavrel::Core::CSaturatedInt;

namespace {

// The exact result, stopped at the ends of int.
int Clamped(long long exact) { return exact > INT_MAX ? INT_MAX : exact < INT_MIN ? INT_MIN : static_cast<int>(exact); }

TEST(SaturatedInt, EachOperationIsTheExactResultStoppedAtTheEndsOfInt)
{
    struct SCase
    {
        int a;
        int b;
    };
    // No second value may be 0, as each pair is also divided. INT_MIN / -1 is the quotient that
    // does not fit: 2147483648 stops at INT_MAX.
    const SCase cases[] = {
        {3, 4},          {-7, 2},           {INT_MAX, 1},        {INT_MAX, INT_MAX}, {INT_MIN, -1},
        {INT_MIN, INT_MIN}, {INT_MIN, INT_MAX}, {INT_MAX, -1},   {100, 2},           {-100, 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        // long long holds even INT_MIN * INT_MIN, which is 2 to the power 62, so the reference
        // cannot overflow.
        const long long a = c.a;
        const long long b = c.b;
        EXPECT_EQ(Clamped(a + b), CSaturatedInt(c.a) + c.b);
        EXPECT_EQ(Clamped(a - b), c.a - CSaturatedInt(c.b));
        EXPECT_EQ(Clamped(a * b), CSaturatedInt(c.a) * CSaturatedInt(c.b));
        EXPECT_EQ(Clamped(a / b), CSaturatedInt(c.a) / c.b);
        EXPECT_EQ(Clamped(-a), -CSaturatedInt(c.a));
    }
}

TEST(SaturatedInt, CompoundOperationsAndChainsStaySaturating)
{
    CSaturatedInt cursor = INT_MAX - 5;
    cursor += 10;
    EXPECT_EQ(INT_MAX, cursor);
    // Exact arithmetic would leave 5 here; the surplus was lost at the previous step.
    cursor -= INT_MAX;
    EXPECT_EQ(0, cursor);
    // Saturation is not associative: each step stops at the end.
    EXPECT_EQ(INT_MAX - 10, CSaturatedInt(INT_MAX) + 10 - 10);
    // The product stops at INT_MIN first, and 20 is then added to that.
    EXPECT_EQ(INT_MIN + 20, 20 + CSaturatedInt(INT_MIN) * 2);
}

} // namespace
