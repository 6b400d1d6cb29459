/*
 * Checks a surface description made of a name, a comment, three axis descriptions and a default
 * function of two variables. The tests change or copy a description, then look at two things: how
 * often its change event fired, counted by a listener, and what its default function returns. That
 * function is either a constant taken from the z default or a clone of one set explicitly, and
 * much of what is tested is when the first follows the axes and the second does not. The helpers
 * above the tests build axes and sample functions and read a constant back.
 */
#include "datamodel/objects/SurfaceInfo.h"

#include <memory>

#include <gtest/gtest.h>

#include "math/BinaryFunctions.h"
#include "math/Constants.h"
#include "math/FunctionsLibrary.h"

using Tavrel::Core::ICommand;
using Tavrel::DataModel::IConstObjectInfo;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::CSurfaceInfo;
using Tavrel::DataModel::Objects::IConstParamInfo;
using Tavrel::DataModel::Objects::IConstSurfaceInfo;
using Tavrel::DataModel::Objects::kParamTypeReal;
using Tavrel::Math::CConstantBinaryFunction;
using Tavrel::Math::FunctionsLibrary;
using Tavrel::Math::IBinaryFunction;
using Tavrel::Math::TBinaryFunction;

namespace {

struct CCounter : ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

// A counter connected to a description's change event for its own lifetime.
struct CListened
{
    explicit CListened(const IConstObjectInfo& info) : m_info(info) { m_info.GetInfoChangedEvent().Connect(counter); }
    // The counter is a member, so it has to leave the event before it is destroyed.
    ~CListened() { m_info.GetInfoChangedEvent().DisconnectAll(&counter); }
    CCounter counter;

private:
    // Held by reference, so the description must outlive the listener; the tests declare it first,
    // which destroys it last.
    const IConstObjectInfo& m_info;
};

CParamInfo MakeAxis(const char* name, double defaultValue)
{
    return CParamInfo(kParamTypeReal, -10.0, 10.0, defaultValue, name, nullptr, nullptr);
}

// Doubles as a type check: any function that is not a constant fails the expectation, and -1.0 is
// returned so that the test goes on without dereferencing null.
double ConstantValue(const IBinaryFunction& function)
{
    const CConstantBinaryFunction* constant = dynamic_cast<const CConstantBinaryFunction*>(&function);
    EXPECT_NE(constant, nullptr);
    return constant != nullptr ? constant->GetValue() : -1.0;
}

// The shared instance, not a copy, so tests can compare addresses against it and notice if a
// description stored it directly.
IBinaryFunction& Product()
{
    return *TBinaryFunction<&FunctionsLibrary::Product>::GetInstance();
}

// Time (x) against frequency (y) with a level (z) defaulting to 2.
std::unique_ptr<CSurfaceInfo> MakeSweepInfo()
{
    return std::unique_ptr<CSurfaceInfo>(
        new CSurfaceInfo("Sweep", "Spectrum over time", MakeAxis("time", -1.0), MakeAxis("Frequency", 1.0),
                         MakeAxis("Level", 2.0)));
}

} // namespace

TEST(SurfaceInfoTest, FreshDescriptionDefaultsAndAccessors)
{
    CSurfaceInfo info;
    EXPECT_EQ(info.GetName(), nullptr);
    EXPECT_EQ(info.GetComment(), nullptr);
    const CSurfaceInfo& constInfo = info;
    IConstSurfaceInfo& view = info;
    const IConstParamInfo* axes[] = {&constInfo.GetXInfo(), &constInfo.GetYInfo(), &constInfo.GetZInfo()};
    for (const IConstParamInfo* axis : axes)
    {
        EXPECT_EQ(axis->GetType(), kParamTypeReal);
        EXPECT_EQ(axis->GetMin(), 0.0);
        EXPECT_EQ(axis->GetMax(), 0.0);
        EXPECT_EQ(axis->GetDefault(), 0.0);
    }
    EXPECT_EQ(&info.GetXInfo(), axes[0]);
    EXPECT_EQ(&info.GetYInfo(), axes[1]);
    EXPECT_EQ(&info.GetZInfo(), axes[2]);
    EXPECT_EQ(&view.GetXInfo(), axes[0]);
    EXPECT_EQ(&view.GetYInfo(), axes[1]);
    EXPECT_EQ(&view.GetZInfo(), axes[2]);

    CSurfaceInfo empty("", "");
    // An empty string stays an empty string, distinct from the null name of a default-built
    // description.
    ASSERT_NE(empty.GetName(), nullptr);
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_STREQ(empty.GetComment(), "");
}

TEST(SurfaceInfoTest, ConstantDefaultFunctionFollowsTheZDefault)
{
    CSurfaceInfo info("s", nullptr);
    CListened listened(info);

    const IBinaryFunction& first = info.GetDefaultFunction();
    EXPECT_EQ(ConstantValue(first), 0.0);
    // The constant is kept between calls: asking again without a change returns the same object.
    EXPECT_EQ(&info.GetDefaultFunction(), &first);

    info.SetZInfo(MakeAxis("Level", 2.0));
    EXPECT_EQ(listened.counter.count, 1);
    EXPECT_EQ(ConstantValue(info.GetDefaultFunction()), 2.0);
    EXPECT_EQ(info.GetDefaultFunction().Evaluate(3.0, 4.0), 2.0);

    // Changes of the x and y axes drop the constant too; it is rebuilt from
    // the z default.
    info.SetXInfo(MakeAxis("time", 7.0));
    info.GetYInfo().SetDefault(6.0);
    info.GetZInfo().SetName("renamed");
    // One event from SetZInfo above, then one each for the new x axis, the y default and the z
    // name. Edits made through the returned axis objects are therefore reported by the description
    // as well.
    EXPECT_EQ(listened.counter.count, 4);
    EXPECT_EQ(ConstantValue(info.GetDefaultFunction()), 2.0);

    info.GetZInfo().SetDefault(-3.0);
    EXPECT_EQ(ConstantValue(info.GetDefaultFunction()), -3.0);

    info.SetName("n");
    info.SetName("n");
    info.SetComment(nullptr);
    // The z default made it 5; both SetName calls and SetComment add three more. Setting an equal
    // name, or null over a null comment, still fires, so listeners can't take an event as proof of
    // a difference.
    EXPECT_EQ(listened.counter.count, 8);
    EXPECT_EQ(info.GetComment(), nullptr);
}

TEST(SurfaceInfoTest, SetDefaultFunctionStoresACloneAndFiresNothing)
{
    CSurfaceInfo info;
    (void)info.GetDefaultFunction();
    // Connected after the constant was built, so the set below has to replace an existing function
    // without firing.
    CListened listened(info);

    info.SetDefaultFunction(Product());
    EXPECT_EQ(listened.counter.count, 0);
    EXPECT_NE(&info.GetDefaultFunction(), &Product());
    EXPECT_EQ(info.GetDefaultFunction().Evaluate(3.0, 4.0), 12.0);

    info.GetZInfo().SetDefault(5.0);
    // An explicit function survives axis changes: 3 * 4 is still 12, where a constant would now
    // give 5.
    EXPECT_EQ(info.GetDefaultFunction().Evaluate(3.0, 4.0), 12.0);

    // The argument is the very function the description holds, so it must still be readable while
    // its replacement is cloned.
    info.SetDefaultFunction(info.GetDefaultFunction());
    EXPECT_EQ(info.GetDefaultFunction().Evaluate(2.0, 4.0), 8.0);
    // The shared instance still works after a description has replaced its clone.
    EXPECT_EQ(Product().Evaluate(2.0, 2.0), 4.0);
}

TEST(SurfaceInfoTest, CopyConstructors)
{
    std::unique_ptr<CSurfaceInfo> source = MakeSweepInfo();
    CListened sourceListened(*source);

    // From a CSurfaceInfo without a function: the copy has none either.
    CSurfaceInfo copy(*source);
    EXPECT_STREQ(copy.GetName(), "Sweep");
    EXPECT_STREQ(copy.GetComment(), "Spectrum over time");
    EXPECT_STREQ(copy.GetXInfo().GetName(), "time");
    EXPECT_STREQ(copy.GetZInfo().GetName(), "Level");
    EXPECT_EQ(ConstantValue(copy.GetDefaultFunction()), 2.0);
    copy.GetZInfo().SetDefault(4.0);
    EXPECT_EQ(ConstantValue(copy.GetDefaultFunction()), 4.0);
    // Editing the copy's z axis is not heard on the source, so the two share no axes and the
    // source's listener is not notified by the copy.
    EXPECT_EQ(sourceListened.counter.count, 0);

    // From the interface: the source's constant becomes the copy's function.
    const IConstSurfaceInfo& view = *source;
    CSurfaceInfo fromView(view);
    EXPECT_STREQ(fromView.GetName(), "Sweep");
    EXPECT_NE(&fromView.GetDefaultFunction(), &source->GetDefaultFunction());
    EXPECT_EQ(ConstantValue(fromView.GetDefaultFunction()), 2.0);
    fromView.GetZInfo().SetDefault(9.0);
    // The constant taken over counts as an explicit function, so it stays at 2 although the z
    // default is now 9; the first copy above went from 2 to 4.
    EXPECT_EQ(ConstantValue(fromView.GetDefaultFunction()), 2.0);

    // With a function of its own the copy owns a clone.
    source->SetDefaultFunction(Product());
    CSurfaceInfo withFunction(*source);
    EXPECT_NE(&withFunction.GetDefaultFunction(), &source->GetDefaultFunction());
    EXPECT_EQ(withFunction.GetDefaultFunction().Evaluate(2.0, 5.0), 10.0);
}

TEST(SurfaceInfoTest, CopyFromKeepsTheTargetsOwnFunction)
{
    std::unique_ptr<CSurfaceInfo> source = MakeSweepInfo();
    source->SetDefaultFunction(Product());

    // A target without a function takes the copied z default for its constant.
    CSurfaceInfo plain("old", "old");
    (void)plain.GetDefaultFunction();
    CListened plainListened(plain);
    plain.CopyFrom(*source);
    // One event covers the whole copy, although the name, comment and axes all change.
    EXPECT_EQ(plainListened.counter.count, 1);
    EXPECT_STREQ(plain.GetName(), "Sweep");
    EXPECT_STREQ(plain.GetYInfo().GetName(), "Frequency");
    EXPECT_EQ(ConstantValue(plain.GetDefaultFunction()), 2.0);
    plain.GetZInfo().SetDefault(1.5);
    // The copied function of the source was not taken over: a product would have failed the cast
    // in ConstantValue.
    EXPECT_EQ(ConstantValue(plain.GetDefaultFunction()), 1.5);
    EXPECT_EQ(plainListened.counter.count, 2);

    // A target with a function keeps it.
    CSurfaceInfo own;
    own.SetDefaultFunction(*TBinaryFunction<&FunctionsLibrary::Average>::GetInstance());
    CListened ownListened(own);
    own = *source;
    EXPECT_EQ(ownListened.counter.count, 1);
    EXPECT_STREQ(own.GetName(), "Sweep");
    // The average of 2 and 4 is 3; the source's product would give 8.
    EXPECT_EQ(own.GetDefaultFunction().Evaluate(2.0, 4.0), 3.0);

    // Assignment through the interface, and onto itself.
    own = static_cast<const IConstSurfaceInfo&>(plain);
    EXPECT_EQ(ownListened.counter.count, 2);
    // Copying onto itself fires like any other copy and must leave the strings and axes intact,
    // which the next lines check.
    own.CopyFrom(own);
    EXPECT_EQ(ownListened.counter.count, 3);
    EXPECT_STREQ(own.GetName(), "Sweep");
    EXPECT_STREQ(own.GetComment(), "Spectrum over time");
    EXPECT_EQ(own.GetZInfo().GetDefault(), 1.5);

    // Every axis is attached exactly once after the copies.
    own.GetXInfo().SetName("a");
    own.GetYInfo().SetName("b");
    own.GetZInfo().SetName("c");
    // From 3, one event per axis makes 6. An axis attached twice would push the count higher, one
    // left unattached would keep it lower.
    EXPECT_EQ(ownListened.counter.count, 6);
}
