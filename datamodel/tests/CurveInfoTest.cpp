/*
 * Checks a curve description made of a name, a comment, two axis descriptions and a default
 * function. That function is either one that was set, which the description clones and keeps, or a
 * constant derived from the y default. The tests change a description while a counter listens to
 * its change event, then compare texts, axis values, object addresses and the number of events.
 * Much of the file is about which copies keep the derived constant tied to the y axis and which
 * turn it into a function of their own.
 */
#include "datamodel/objects/CurveInfo.h"

#include <memory>

#include <gtest/gtest.h>

#include "math/Constants.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

using Tavrel::Core::ICommand;
using Tavrel::DataModel::IConstObjectInfo;
using Tavrel::DataModel::Objects::CCurveInfo;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::IConstCurveInfo;
using Tavrel::DataModel::Objects::IConstParamInfo;
using Tavrel::DataModel::Objects::kParamTypeInteger;
using Tavrel::DataModel::Objects::kParamTypeReal;
using Tavrel::Math::CConstantFunction;
using Tavrel::Math::FunctionsLibrary;
using Tavrel::Math::IFunction;
using Tavrel::Math::TFunction;

namespace {

// Nothing resets the count, so the totals expected in a test add up over all its steps.
struct CCounter : ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

// A counter connected to a description's change event for its own lifetime.
struct CListened
{
    // Only a reference to the description is kept, so the description must outlive this object.
    // The tests declare the listener after the description, which makes it go first at the end of
    // the scope.
    explicit CListened(const IConstObjectInfo& info) : m_info(info) { m_info.GetInfoChangedEvent().Connect(counter); }
    // The destructor body runs before the counter member is destroyed, so the event is not left
    // holding a pointer to a dead command.
    ~CListened() { m_info.GetInfoChangedEvent().DisconnectAll(&counter); }
    CCounter counter;

private:
    const IConstObjectInfo& m_info;
};

// Unit and comment are fixed because the tests tell axes apart by name and numbers alone.
CParamInfo MakeAxis(const char* name, double minimum, double maximum, double defaultValue)
{
    return CParamInfo(kParamTypeReal, minimum, maximum, defaultValue, name, "Hz", "axis comment");
}

// The constant value of a default function, checking that it is a constant.
double ConstantValue(const IFunction& function)
{
    const CConstantFunction* constant = dynamic_cast<const CConstantFunction*>(&function);
    // EXPECT_NE does not leave the function, so the null case still has to return something. No
    // caller expects -1.0, so a wrong function type also fails the caller's comparison.
    EXPECT_NE(constant, nullptr);
    return constant != nullptr ? constant->GetValue() : -1.0;
}

// A frequency-response description: "Frequency" in "Hz" against "Gain" in
// "dB", default gain 3.
std::unique_ptr<CCurveInfo> MakeResponseInfo()
{
    const CParamInfo x(kParamTypeReal, 20.0, 20000.0, 1000.0, "Frequency", "Hz", nullptr);
    const CParamInfo y(kParamTypeReal, -24.0, 24.0, 3.0, "Gain", "dB", nullptr);
    // The axes x and y die on return, so this relies on the description holding copies of them.
    return std::unique_ptr<CCurveInfo>(new CCurveInfo("Response", "Frequency response", x, y));
}

} // namespace

// A null text and an empty text are different states. A fresh description has null for its own
// texts, while the names of its axes are empty strings, and empty strings given to the constructor
// stay empty instead of becoming null.
TEST(CurveInfoTest, FreshDescriptionDefaults)
{
    CCurveInfo info;
    EXPECT_EQ(info.GetName(), nullptr);
    EXPECT_EQ(info.GetComment(), nullptr);
    for (const IConstParamInfo* axis : {&info.GetXInfo(), &info.GetYInfo()})
    {
        EXPECT_EQ(axis->GetType(), kParamTypeReal);
        EXPECT_EQ(axis->GetMin(), 0.0);
        EXPECT_EQ(axis->GetMax(), 0.0);
        EXPECT_EQ(axis->GetDefault(), 0.0);
        ASSERT_NE(axis->GetName(), nullptr);
        EXPECT_STREQ(axis->GetName(), "");
    }

    CCurveInfo empty("", "");
    ASSERT_NE(empty.GetName(), nullptr);
    ASSERT_NE(empty.GetComment(), nullptr);
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_STREQ(empty.GetComment(), "");
}

// Comparing addresses rather than values shows that the const, mutable and interface accessors all
// reach one axis object, and that x and y are two separate ones.
TEST(CurveInfoTest, AccessorPairsReturnTheSameAxis)
{
    CCurveInfo info("a", "b");
    const CCurveInfo& constInfo = info;
    IConstCurveInfo& view = info;
    EXPECT_EQ(&info.GetXInfo(), &constInfo.GetXInfo());
    EXPECT_EQ(static_cast<const IConstParamInfo*>(&view.GetXInfo()), &constInfo.GetXInfo());
    EXPECT_EQ(&info.GetYInfo(), &constInfo.GetYInfo());
    EXPECT_EQ(static_cast<const IConstParamInfo*>(&view.GetYInfo()), &constInfo.GetYInfo());
    EXPECT_NE(&constInfo.GetXInfo(), &constInfo.GetYInfo());
}

TEST(CurveInfoTest, TextSettersKeepNullAndNotifyOnEveryCall)
{
    CCurveInfo info;
    CListened listened(info);
    info.SetName("Gain");
    // Setting the same text again still counts as a change: two names and one comment give 3
    // events.
    info.SetName("Gain");
    info.SetComment("c");
    EXPECT_STREQ(info.GetName(), "Gain");
    EXPECT_STREQ(info.GetComment(), "c");
    EXPECT_EQ(listened.counter.count, 3);

    // Null is stored as null, not as an empty string, and these two calls raise the count from 3
    // to 5.
    info.SetName(nullptr);
    info.SetComment(nullptr);
    EXPECT_EQ(info.GetName(), nullptr);
    EXPECT_EQ(info.GetComment(), nullptr);
    EXPECT_EQ(listened.counter.count, 5);

    // Setting a text from its own storage keeps it.
    info.SetName("self");
    // The argument can point into the very text being replaced, so the setter has to take its copy
    // before it releases the old one.
    info.SetName(info.GetName());
    EXPECT_STREQ(info.GetName(), "self");
}

TEST(CurveInfoTest, ConstantDefaultFunctionFollowsTheYDefault)
{
    CCurveInfo info("n", "c");
    CListened listened(info);

    const IFunction& first = info.GetDefaultFunction();
    EXPECT_EQ(ConstantValue(first), 0.0);
    // Asking again without a change in between returns the same object, so a caller may hold the
    // reference until the description changes.
    EXPECT_EQ(&info.GetDefaultFunction(), &first);

    // Replacing a whole axis is one event, not one per field. The reference "first" must not be
    // used from here on, because the constant follows the new default of 3.
    info.SetYInfo(MakeAxis("Gain", -10.0, 10.0, 3.0));
    EXPECT_EQ(listened.counter.count, 1);
    EXPECT_STREQ(info.GetYInfo().GetName(), "Gain");
    const IFunction& second = info.GetDefaultFunction();
    EXPECT_EQ(ConstantValue(second), 3.0);
    EXPECT_EQ(second.Evaluate(123.0), 3.0);
    EXPECT_EQ(&info.GetDefaultFunction(), &second);

    // A change through the axis description's own setters reaches the curve
    // description and drops the constant as well.
    info.GetYInfo().SetDefault(5.0);
    EXPECT_EQ(listened.counter.count, 2);
    EXPECT_EQ(ConstantValue(info.GetDefaultFunction()), 5.0);

    // Any change of the x axis also notifies (once per change).
    info.GetXInfo().SetName("Frequency");
    // The name and the whole axis are one event each, so the count goes from 2 to 4. Neither
    // touches the y default, so the constant stays at 5.
    info.SetXInfo(MakeAxis("Time", -1.0, 0.0, 0.0));
    EXPECT_EQ(listened.counter.count, 4);
    EXPECT_STREQ(info.GetXInfo().GetName(), "Time");
    EXPECT_EQ(info.GetXInfo().GetMin(), -1.0);
    EXPECT_EQ(ConstantValue(info.GetDefaultFunction()), 5.0);
}

// The default function is asked for before one is set, so the setter also has to take over from an
// already derived constant.
TEST(CurveInfoTest, SetDefaultFunctionStoresAClone)
{
    CCurveInfo info;
    CListened listened(info);
    (void)info.GetDefaultFunction();

    // The shared instance is only borrowed by the caller: the description
    // keeps a clone of its own and never deletes the instance.
    IFunction* shared = TFunction<&FunctionsLibrary::Square>::GetInstance();
    info.SetDefaultFunction(*shared);
    EXPECT_EQ(listened.counter.count, 1);
    const IFunction& stored = info.GetDefaultFunction();
    EXPECT_NE(&stored, shared);
    EXPECT_EQ(stored.Evaluate(3.0), 9.0);

    // The y default no longer matters.
    info.GetYInfo().SetDefault(4.0);
    EXPECT_EQ(info.GetDefaultFunction().Evaluate(3.0), 9.0);

    // Replacing the function with itself keeps a valid clone.
    info.SetDefaultFunction(info.GetDefaultFunction());
    EXPECT_EQ(info.GetDefaultFunction().Evaluate(2.0), 4.0);
    EXPECT_EQ(listened.counter.count, 3);
    EXPECT_EQ(shared->Evaluate(2.0), 4.0);
}

TEST(CurveInfoTest, ConstructionFromAxesCopiesAxesAndClonesTheFunction)
{
    const CParamInfo x = MakeAxis("X", 1.0, 2.0, 1.5);
    const CParamInfo y = MakeAxis("Y", -3.0, 3.0, 0.5);
    const CConstantFunction function(8.0);
    // The function is a local object passed by pointer. The description clones it, so the caller
    // keeps ownership, and its value 8 wins over the y default of 0.5.
    CCurveInfo info("name", nullptr, x, y, &function);
    EXPECT_STREQ(info.GetName(), "name");
    EXPECT_EQ(info.GetComment(), nullptr);
    EXPECT_NE(&info.GetXInfo(), &x);
    EXPECT_STREQ(info.GetXInfo().GetName(), "X");
    EXPECT_EQ(info.GetYInfo().GetDefault(), 0.5);
    EXPECT_NE(&info.GetDefaultFunction(), &function);
    EXPECT_EQ(ConstantValue(info.GetDefaultFunction()), 8.0);

    // Without a function argument the constant comes from the y default, here 0.5.
    CCurveInfo withoutFunction("name", "comment", x, y);
    EXPECT_EQ(ConstantValue(withoutFunction.GetDefaultFunction()), 0.5);
}

// The source is asked for its function first, so it already has a derived constant when it is
// copied. The copy must not take that constant for a function that was set.
TEST(CurveInfoTest, CopyConstructorKeepsTheLackOfADefaultFunction)
{
    std::unique_ptr<CCurveInfo> source = MakeResponseInfo();
    CListened sourceListened(*source);
    (void)source->GetDefaultFunction();

    CCurveInfo copy(*source);
    EXPECT_STREQ(copy.GetName(), "Response");
    EXPECT_STREQ(copy.GetComment(), "Frequency response");
    EXPECT_STREQ(copy.GetXInfo().GetName(), "Frequency");
    EXPECT_STREQ(copy.GetYInfo().GetUnit(), "dB");
    EXPECT_NE(&copy.GetDefaultFunction(), &source->GetDefaultFunction());
    EXPECT_EQ(ConstantValue(copy.GetDefaultFunction()), 3.0);

    // No function of its own: the copy follows its own y default.
    CListened copyListened(copy);
    // Only the copy's axis changes, so the copy moves to -6 with one event while the source stays
    // at 3 with none.
    copy.GetYInfo().SetDefault(-6.0);
    EXPECT_EQ(ConstantValue(copy.GetDefaultFunction()), -6.0);
    EXPECT_EQ(copyListened.counter.count, 1);
    EXPECT_EQ(sourceListened.counter.count, 0);
    EXPECT_EQ(ConstantValue(source->GetDefaultFunction()), 3.0);

    // With a function of its own, the copy owns a clone of it.
    source->SetDefaultFunction(*TFunction<&FunctionsLibrary::Square>::GetInstance());
    CCurveInfo withFunction(*source);
    EXPECT_NE(&withFunction.GetDefaultFunction(), &source->GetDefaultFunction());
    EXPECT_EQ(withFunction.GetDefaultFunction().Evaluate(4.0), 16.0);
}

// The lambdas take the source as IConstCurveInfo. This matters for the constructor case: with
// CCurveInfo as the static type the copy constructor would be chosen, and its result keeps
// following the y default.
TEST(CurveInfoTest, CopiesThroughTheInterfaceFreezeTheConstantFunction)
{
    std::unique_ptr<CCurveInfo> source = MakeResponseInfo();

    struct SCase
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*copy)(std::unique_ptr<CCurveInfo>& target, const IConstCurveInfo& source);
    };
    const SCase cases[] = {
        {"constructor", [](std::unique_ptr<CCurveInfo>& t, const IConstCurveInfo& s) { t.reset(new CCurveInfo(s)); }},
        {"CopyFrom",
         [](std::unique_ptr<CCurveInfo>& t, const IConstCurveInfo& s) {
             t.reset(new CCurveInfo());
             t->CopyFrom(s);
         }},
        {"assignment",
         [](std::unique_ptr<CCurveInfo>& t, const IConstCurveInfo& s) {
             t.reset(new CCurveInfo());
             *t = s;
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CCurveInfo> copy;
        c.copy(copy, *source);
        EXPECT_STREQ(copy->GetName(), "Response");
        EXPECT_STREQ(copy->GetXInfo().GetName(), "Frequency");
        EXPECT_EQ(copy->GetYInfo().GetDefault(), 3.0);
        EXPECT_NE(&copy->GetDefaultFunction(), &source->GetDefaultFunction());
        EXPECT_EQ(ConstantValue(copy->GetDefaultFunction()), 3.0);

        // The copy stores the constant as its own function: it keeps the
        // copied value when its y default changes.
        copy->GetYInfo().SetDefault(9.0);
        EXPECT_EQ(ConstantValue(copy->GetDefaultFunction()), 3.0);
    }
}

TEST(CurveInfoTest, CopyFromNotifiesOnceAndKeepsListeners)
{
    std::unique_ptr<CCurveInfo> source = MakeResponseInfo();
    CCurveInfo target("old", "old comment");
    // The target starts with other texts and a square function, so anything left over from before
    // the copy would show up below.
    target.SetDefaultFunction(*TFunction<&FunctionsLibrary::Square>::GetInstance());
    CListened listened(target);
    CListened sourceListened(*source);

    target.CopyFrom(*source);
    // Texts, both axes and the function are replaced, yet listeners hear a single event, and the
    // source's listeners hear none.
    EXPECT_EQ(listened.counter.count, 1);
    EXPECT_EQ(sourceListened.counter.count, 0);
    EXPECT_STREQ(target.GetName(), "Response");
    EXPECT_STREQ(target.GetComment(), "Frequency response");
    EXPECT_EQ(target.GetXInfo().GetMax(), 20000.0);
    EXPECT_EQ(ConstantValue(target.GetDefaultFunction()), 3.0);

    // The axis command is attached exactly once again: one axis change, one
    // event.
    target.GetXInfo().SetMax(100.0);
    target.GetYInfo().SetMin(-1.0);
    // One event from the copy plus one for each of the two axis changes. A command attached twice
    // would give 5.
    EXPECT_EQ(listened.counter.count, 3);

    // Assignment from a CCurveInfo is the same operation.
    CCurveInfo other("other", nullptr);
    target = other;
    EXPECT_EQ(listened.counter.count, 4);
    EXPECT_STREQ(target.GetName(), "other");
    EXPECT_EQ(target.GetComment(), nullptr);
}

// Source and target are the same object here, so a copy that cleared the target first would lose
// the data it is about to read.
TEST(CurveInfoTest, CopyOntoItselfIsHarmless)
{
    std::unique_ptr<CCurveInfo> info = MakeResponseInfo();
    CListened listened(*info);
    info->CopyFrom(*info);
    EXPECT_EQ(listened.counter.count, 1);
    EXPECT_STREQ(info->GetName(), "Response");
    EXPECT_STREQ(info->GetComment(), "Frequency response");
    EXPECT_STREQ(info->GetYInfo().GetName(), "Gain");
    EXPECT_EQ(ConstantValue(info->GetDefaultFunction()), 3.0);

    info->SetDefaultFunction(*TFunction<&FunctionsLibrary::Square>::GetInstance());
    *info = *info;
    EXPECT_EQ(info->GetDefaultFunction().Evaluate(5.0), 25.0);
    // The copy, the new function and the assignment count one each.
    EXPECT_EQ(listened.counter.count, 3);
}

TEST(CurveInfoTest, DescriptionsInAGrowingVector)
{
    typedef Tavrel::Core::TDynamicVector<CCurveInfo, Tavrel::Core::CExpGrowthStrategy,
                                         Tavrel::Core::TEqualOperatorCopier>
        CCurveInfoVector;
    CCurveInfoVector infos;
    infos.SetSize(1, false);
    infos[0].SetName("first");
    infos[0].SetYInfo(MakeAxis("Gain", -1.0, 1.0, 0.25));
    // Growing from 1 to 20 elements can move the first one to new storage, so its name and its y
    // default must survive and references to elements have to be taken again afterwards.
    infos.SetSize(20, false);
    EXPECT_STREQ(infos[0].GetName(), "first");
    EXPECT_EQ(ConstantValue(infos[0].GetDefaultFunction()), 0.25);

    // The moved element still hears its own axes, not the freed ones.
    CListened listened(infos[0]);
    infos[0].GetXInfo().SetName("x");
    EXPECT_EQ(listened.counter.count, 1);
}
