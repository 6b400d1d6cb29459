// Curve proxy and curve combination: evaluation, ownership of members,
// copies, and writing / reading through XML text and incremental streams.

#include <cmath>
#include "math/tests/support/FunctionTestDoubles.h"
#include "math/tests/support/XmlRoundTrip.h"
#include "serialization/tests/support/IncrementalView.h"
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/runtime/ObjectsFactory.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionCombination.h"
#include "math/FunctionProxy.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace {

using namespace Tavrel;
using Math::CFunctionProxy;
using Math::CFunctionsCombination;
using Math::FunctionsLibrary;
using Math::IBinaryFunction;
using Math::IFunction;
using Serialization::CTypeSerializer;
using Serialization::CXmlDataObject;
using Serialization::IDeSerialize;
using Serialization::IReadDataStream;
using Serialization::ISerialize;
using Serialization::IWriteDataStream;

const char* const kProxyId = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";
const char* const kCombinationId = "{FA439331-DF20-4e00-8922-1FEEE83F9B39}";
const char* const kFunctionInterfaceId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kBinaryInterfaceId = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
const char* const kIdentityId = "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}";
const char* const kSquareId = "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}";
const char* const kSinId = "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}";
const char* const kSumId = "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}";
const char* const kAverageId = "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}";

// The Shared helpers return the instance that GetInstance hands out, which many objects may borrow
// at once. Pass the pointer with the ownership argument off, or pass ->Clone() with it on. An
// owner deletes what it holds, so giving it the shared instance would break the later users. The
// tests also compare pointers with these to tell a borrowed default from an owned copy of the same
// class.
IFunction* SharedIdentity()
{
    return Math::TFunction<&FunctionsLibrary::Identity>::GetInstance();
}
IFunction* SharedSquare()
{
    return Math::TFunction<&FunctionsLibrary::Square>::GetInstance();
}
IFunction* SharedSin()
{
    return Math::TFunction<&FunctionsLibrary::Sin>::GetInstance();
}
IBinaryFunction* SharedAverage()
{
    return Math::TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
}
IBinaryFunction* SharedSum()
{
    return Math::TBinaryFunction<&FunctionsLibrary::Sum>::GetInstance();
}
IBinaryFunction* SharedProduct()
{
    return Math::TBinaryFunction<&FunctionsLibrary::Product>::GetInstance();
}

// The cast does no runtime check, so the interface id requested must be the IFunction one. The
// result can be null, which the callers test first, and they release the object with delete.
IFunction* CreateFunction(const char* classId)
{
    return static_cast<IFunction*>(Runtime::CreateObject(classId, kFunctionInterfaceId));
}

using Math::Testing::CTrackedFunction;
using Math::Testing::CUnknownTypeWriter;
using Math::Testing::RoundTripTyped;

using Tavrel::Serialization::Testing::CIncrementalView;

// Writes the object below a fresh root element and returns the printed document. A failed
// Serialize is recorded as a test failure, but the text is still returned, so the caller's own
// checks can show it.
std::string ToXmlText(const ISerialize& object)
{
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(object.Serialize(xml));
    char* text = nullptr;
    xml.PrintToString(text);
    // The characters are copied before the buffer is released. The buffer belongs to this function
    // after PrintToString and has to go with delete[], not delete.
    std::string result(text);
    delete[] text;
    return result;
}

// Takes a plain function pointer, so a lambda passed as the expected curve must have no captures.
void ExpectSweep(const IFunction& function, double (*expected)(double))
{
    // The step is a power of two, so each x is exact: the loop visits 49 points and hits 0 and 3.0
    // without drift. A step such as 0.1 could miss the last point.
    for (double x = -3.0; x <= 3.0; x += 0.125)
        EXPECT_NEAR(function.Evaluate(x), expected(x), 1e-12) << "at x = " << x;
}

// ---------------------------------------------------------------------------
// CFunctionProxy

TEST(FunctionProxyTest, PlaceholderIsIdentityUntilTargetIsSet)
{
    // Counts the tracked functions alive at the moment. It is declared outside the inner block so
    // that it outlives every object that counts itself in it and can be read after the proxy is
    // gone.
    int live = 0;
    {
        CFunctionProxy proxy(nullptr, false);
        EXPECT_EQ(proxy.GetTarget(), SharedIdentity());
        EXPECT_FALSE(proxy.IsTargetOwned());
        ExpectSweep(proxy, [](double x) { return x; });

        // The target being replaced here is the borrowed identity, so this call must delete
        // nothing. The clone belongs to the proxy from now on.
        proxy.SetTarget(SharedSquare()->Clone(), true);
        EXPECT_DOUBLE_EQ(proxy.Evaluate(3.0), 9.0);
        EXPECT_TRUE(proxy.IsTargetOwned());

        // A tracked function answers factor * x + 1, so with factor 2.0 the value at 3.0 is 7.0.
        // The added 1 tells it apart from the identity and the square.
        proxy.SetTarget(new CTrackedFunction(live, 2.0), true);
        EXPECT_EQ(live, 1);
        EXPECT_DOUBLE_EQ(proxy.Evaluate(3.0), 7.0);
    }
    // Disposal deleted the owned target; the shared identity is untouched.
    EXPECT_EQ(live, 0);
    // Evaluating the shared instance after the proxy has gone would expose a proxy that had
    // deleted its borrowed placeholder.
    EXPECT_DOUBLE_EQ(SharedIdentity()->Evaluate(4.0), 4.0);
}

TEST(FunctionProxyTest, ReplacementDeletesOwnedTargetsOnly)
{
    // The count starts at 2, one tracked function on the stack and one owned by the proxy. Each
    // later value of the count shows which of the two has been deleted.
    int live = 0;
    CTrackedFunction borrowed(live, 5.0);
    CFunctionProxy proxy(new CTrackedFunction(live, 2.0), true);
    ASSERT_EQ(live, 2);

    // Setting the same pointer again must not delete it.
    const IFunction* owned = proxy.GetTarget();
    // If the old target were deleted before the pointers are compared, the proxy would be left
    // holding a dead object. The count of 2 and the value 2 * 1 + 1 = 3 show that it survives.
    proxy.SetTarget(owned, true);
    EXPECT_EQ(live, 2);
    EXPECT_DOUBLE_EQ(proxy.Evaluate(1.0), 3.0);

    // Owned target replaced by a borrowed one: the owned one goes.
    proxy.SetTarget(&borrowed, false);
    // The count falls from 2 to 1, and the one left is the stack object, which now answers 5 * 1 +
    // 1 = 6.
    EXPECT_EQ(live, 1);
    EXPECT_DOUBLE_EQ(proxy.Evaluate(1.0), 6.0);

    // Borrowed target replaced: it stays alive.
    proxy.SetTarget(nullptr, false);
    // The remaining tracked function lives on the stack. A count of 0 here would mean that the
    // proxy had called delete on a stack object.
    EXPECT_EQ(live, 1);
    EXPECT_EQ(proxy.GetTarget(), SharedIdentity());
    EXPECT_FALSE(proxy.IsTargetOwned());
}

TEST(FunctionProxyTest, ProxiesOfOneParameterShareOneClone)
{
    int live = 0;
    CTrackedFunction supplied(live, 3.0);
    {
        CFunctionProxy first(nullptr, false);
        CFunctionProxy second(nullptr, false);
        CFunctionProxy third(nullptr, false);
        {
            // As the parametrized formulas do: one clone, the first proxy owns it.
            const IFunction* clone = supplied.Clone();
            // Exactly one proxy may take ownership of the clone. With two owners it would be
            // deleted twice, and with none it would leak.
            first.SetTarget(clone, true);
            second.SetTarget(clone, false);
            third.SetTarget(clone, false);
        }
        // The two are the supplied function and the single clone. Had each proxy made its own
        // copy, the count would be 4.
        EXPECT_EQ(live, 2);
        for (const CFunctionProxy* proxy : {&first, &second, &third})
            EXPECT_DOUBLE_EQ(proxy->Evaluate(2.0), 7.0);
        // Borrowers are declared after the owner, so they go first.
    }
    // Only the supplied function is left. The proxies held its clone, not the function itself, so
    // their disposal does not reach it.
    EXPECT_EQ(live, 1);
}

TEST(FunctionProxyTest, CloneOwnsAnIndependentCopyOfTheTarget)
{
    CFunctionProxy proxy;
    IFunction* clone = proxy.Clone();
    const CFunctionProxy* typed = dynamic_cast<const CFunctionProxy*>(clone);
    ASSERT_NE(typed, nullptr);
    // Cloning changes the kind of ownership: whatever the original does with its target, the clone
    // holds a new object and must delete it. The class id is the same while the address differs
    // from the shared identity.
    EXPECT_TRUE(typed->IsTargetOwned());
    EXPECT_NE(typed->GetTarget(), SharedIdentity());
    EXPECT_STREQ(typed->GetTarget()->GetTypeId(), kIdentityId);
    EXPECT_STREQ(clone->GetTypeId(), kProxyId);

    // Retargeting the original does not reach the clone.
    proxy.SetTarget(SharedSquare(), false);
    EXPECT_DOUBLE_EQ(proxy.Evaluate(3.0), 9.0);
    EXPECT_DOUBLE_EQ(clone->Evaluate(3.0), 3.0);
    delete clone;
    // Deleting the clone removed its own identity object, so the shared one must still answer.
    EXPECT_DOUBLE_EQ(SharedIdentity()->Evaluate(3.0), 3.0);
}

TEST(FunctionProxyTest, FactoryRecreatesProxyFromXmlAndItEvaluatesTheSame)
{
    // Starts as a bare placeholder from the factory, so that the later read has to bring in the
    // whole target by itself.
    IFunction* made = CreateFunction(kProxyId);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTypeId(), kProxyId);
    ExpectSweep(*made, [](double x) { return x; });
    // Registered under IFunction only.
    EXPECT_EQ(Runtime::CreateObject(kProxyId, kBinaryInterfaceId), nullptr);
    // The second argument must name an interface. The proxy's own class id is not registered as
    // one, so the factory returns null.
    EXPECT_EQ(Runtime::CreateObject(kProxyId, kProxyId), nullptr);
    EXPECT_STREQ(Runtime::TTypeInfo<CFunctionProxy>::TypeName(), "CFunctionProxy");
    EXPECT_STREQ(Runtime::TTypeInfo<CFunctionsCombination>::TypeName(), "CFunctionsCombination");
    EXPECT_STREQ(Runtime::TTypeInfo<CFunctionsCombination>::TypeId(), kCombinationId);

    // Ownership is nested: the proxy owns the combination, and the final 1 makes the combination
    // own all three clones. The whole tree goes when the proxy leaves scope.
    CFunctionProxy source(new CFunctionsCombination(SharedSquare()->Clone(), SharedSin()->Clone(),
                                                    SharedSum()->Clone(), 1),
                          true);
    const std::string text = ToXmlText(source);
    // The target is stored under the name "value" together with its class id. The reader needs
    // that id to know which class to create before it can fill it.
    EXPECT_NE(text.find("<value"), std::string::npos) << text;
    EXPECT_NE(text.find(kCombinationId), std::string::npos) << text;

    // Read into the factory-made proxy (full stream) ...
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    ASSERT_TRUE(xml.LoadFromString(text.c_str(), text.size()));
    EXPECT_TRUE(made->DeSerialize(xml));
    ExpectSweep(*made, [](double x) { return x * x + std::sin(x); });
    // An object created during the read has no other holder, so the proxy must own it, although
    // before the read it had only the placeholder.
    EXPECT_TRUE(dynamic_cast<CFunctionProxy*>(made)->IsTargetOwned());

    // ... and re-created whole from its own typed form.
    const std::unique_ptr<IFunction> recreated = RoundTripTyped<IFunction>(*made);
    // The recreated object is held by a unique_ptr and needs no delete, unlike the factory-made
    // one, which is deleted by hand at the end.
    ASSERT_NE(recreated, nullptr);
    EXPECT_STREQ(recreated->GetTypeId(), kProxyId);
    ExpectSweep(*recreated, [](double x) { return x * x + std::sin(x); });
    delete made;
}

TEST(FunctionProxyTest, FullStreamWithoutValueFallsBackToIdentity)
{
    int live = 0;
    CFunctionProxy proxy(new CTrackedFunction(live, 2.0), true);
    CXmlDataObject empty("Root", Serialization::kXmlModeAttributes);
    // The false result reports the missing value, yet the proxy is left fully usable: its old
    // target is deleted and the identity takes its place. Callers must not read false as "nothing
    // changed".
    EXPECT_FALSE(proxy.DeSerialize(empty));
    EXPECT_EQ(live, 0);
    EXPECT_EQ(proxy.GetTarget(), SharedIdentity());
    EXPECT_FALSE(proxy.IsTargetOwned());
    EXPECT_DOUBLE_EQ(proxy.Evaluate(-2.5), -2.5);
}

TEST(FunctionProxyTest, IncrementalStreamWithoutValueKeepsTarget)
{
    int live = 0;
    CFunctionProxy proxy(new CTrackedFunction(live, 2.0), true);
    const IFunction* before = proxy.GetTarget();
    CXmlDataObject empty("Root", Serialization::kXmlModeAttributes);
    CIncrementalView incremental(empty);
    // In an incremental stream an absent value means "unchanged", so this counts as success. The
    // target must be the very same object, not an equal copy, which is why the addresses are
    // compared.
    EXPECT_TRUE(proxy.DeSerialize(incremental));
    EXPECT_EQ(proxy.GetTarget(), before);
    EXPECT_EQ(live, 1);
    // 2 * 2 + 1 = 5, the answer of the original target; the identity would give 2.
    EXPECT_DOUBLE_EQ(proxy.Evaluate(2.0), 5.0);
}

// A stored null empties an owning holder, so the previous target cannot be
// kept: the default takes its place in every kind of stream.
TEST(FunctionProxyTest, UnreadableValueIsRefused)
{
    // One row for each pairing of a bad value with a kind of stream. The last field is the result
    // expected from DeSerialize, not the fate of the target: the row "null, incremental" returns
    // true and still loses its target.
    struct Case
    {
        const char* what;
        bool storeNull; // else an unknown class
        bool incremental;
        bool expected;
    };
    const Case cases[] = {
        {"null, full", true, false, false},
        {"null, incremental", true, true, true},
        {"unknown class, full", false, false, false},
        {"unknown class, incremental", false, true, true},
    };
    for (const Case& c : cases)
    {
        // Adds the row's label to any failure message below, since all rows share the same
        // assertions.
        SCOPED_TRACE(c.what);
        int live = 0;
        CFunctionProxy proxy(new CTrackedFunction(live, 2.0), true);
        const IFunction* before = proxy.GetTarget();

        CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
        // Both branches store an element under the expected name, so the value is present but
        // gives no object. That differs from the two tests above, where the name is absent.
        if (c.storeNull)
            xml.WriteObject("value", CTypeSerializer(nullptr));
        else
            xml.WriteObject("value", CUnknownTypeWriter());
        CIncrementalView view(xml);
        // The two stream classes differ, so the conditional needs the cast to settle on the common
        // interface. Both arms then bind by reference, and no stream is copied.
        const IReadDataStream& stream = c.incremental ? static_cast<const IReadDataStream&>(view) : xml;

        EXPECT_EQ(proxy.DeSerialize(stream), c.expected);
        // Whatever was read, the proxy must hold some target, because Evaluate is called on it
        // next.
        ASSERT_NE(proxy.GetTarget(), nullptr);
        // An unknown class in an incremental stream is the single row that keeps the old target.
        // The other three delete it and fall back to the borrowed identity.
        if (c.incremental && !c.storeNull)
        {
            EXPECT_EQ(proxy.GetTarget(), before);
            EXPECT_EQ(live, 1);
            EXPECT_DOUBLE_EQ(proxy.Evaluate(2.0), 5.0);
        }
        else
        {
            EXPECT_EQ(proxy.GetTarget(), SharedIdentity());
            EXPECT_EQ(live, 0);
            EXPECT_DOUBLE_EQ(proxy.Evaluate(2.0), 2.0);
        }
    }
}

TEST(FunctionProxyTest, ReadNeverTouchesABorrowedTarget)
{
    int live = 0;
    CTrackedFunction borrowed(live, 4.0);
    {
        CFunctionProxy proxy(&borrowed, false);
        CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
        // Writing the shared square stores only its class and data. The read creates another
        // object, so the address differs while the values agree.
        xml.WriteObject("value", CTypeSerializer(SharedSquare()));
        EXPECT_TRUE(proxy.DeSerialize(xml));
        EXPECT_TRUE(proxy.IsTargetOwned());
        EXPECT_NE(proxy.GetTarget(), SharedSquare());
        EXPECT_DOUBLE_EQ(proxy.Evaluate(-3.0), 9.0);
    }
    // Checked after the proxy's disposal, so it covers both moments at which the borrowed function
    // could have been deleted: the read and the destructor.
    EXPECT_EQ(live, 1);
    EXPECT_DOUBLE_EQ(borrowed.Evaluate(1.0), 5.0);
}

// ---------------------------------------------------------------------------
// CFunctionsCombination

TEST(FunctionsCombinationTest, CombinesTwoCurvesWithABinaryFunction)
{
    // The last argument covers all three members at once, so an owning combination must be given
    // clones for every one of them. At 3.0 the sum is 9 + 3 = 12.
    CFunctionsCombination combination(SharedSquare()->Clone(), SharedIdentity()->Clone(), SharedSum()->Clone(), 1);
    EXPECT_DOUBLE_EQ(combination.Evaluate(3.0), 12.0);
    ExpectSweep(combination, [](double x) { return x * x + x; });
    EXPECT_STREQ(combination.GetTypeId(), kCombinationId);
}

TEST(FunctionsCombinationTest, EvaluatesFunc1BeforeFunc2)
{
    // Non-commutative combination tells the two operands apart.
    CFunctionsCombination combination(SharedSquare(), SharedIdentity(),
                                      Math::TBinaryFunction<&FunctionsLibrary::Difference>::GetInstance(), 0);
    // At x = 3 the right order gives 9 - 3 = 6, and swapped operands would give -6. A sum or a
    // product could not show the difference.
    ExpectSweep(combination, [](double x) { return x * x - x; });
}

TEST(FunctionsCombinationTest, FactoryDefaultIsAverageOfIdentitiesAndBorrowsThem)
{
    IFunction* made = CreateFunction(kCombinationId);
    ASSERT_NE(made, nullptr);
    const CFunctionsCombination* combination = dynamic_cast<const CFunctionsCombination*>(made);
    ASSERT_NE(combination, nullptr);
    // The value 0 means that the three members are borrowed, which fits the shared instances
    // compared below.
    EXPECT_EQ(combination->GetOwned(), 0);
    EXPECT_EQ(combination->GetFunc1(), SharedIdentity());
    EXPECT_EQ(combination->GetFunc2(), SharedIdentity());
    EXPECT_EQ(combination->GetCombineFunction(), SharedAverage());
    // The average of x and x is x again, so a combination fresh from the factory behaves like the
    // identity.
    ExpectSweep(*made, [](double x) { return x; });
    // Deleting a shared instance here would be caught by the sanitizer build.
    delete made;
    EXPECT_DOUBLE_EQ(SharedAverage()->Evaluate(2.0, 4.0), 3.0);
    EXPECT_EQ(Runtime::CreateObject(kCombinationId, kBinaryInterfaceId), nullptr);
}

TEST(FunctionsCombinationTest, DisposalDeletesMembersOnlyWhenOwned)
{
    int live = 0;
    CTrackedFunction first(live, 1.0);
    CTrackedFunction second(live, 2.0);
    {
        CFunctionsCombination borrowing(&first, &second, SharedProduct(), 0);
        // (1 * 1 + 1) * (2 * 1 + 1) = 6. The operands are stack objects, so deleting them on
        // disposal would be an error.
        EXPECT_DOUBLE_EQ(borrowing.Evaluate(1.0), 2.0 * 3.0);
    }
    EXPECT_EQ(live, 2);
    {
        CFunctionsCombination owning(new CTrackedFunction(live, 1.0), new CTrackedFunction(live, 2.0),
                                     SharedProduct()->Clone(), 1);
        // Two stack objects and two owned ones. The product clone is not a tracked function, so it
        // does not appear in the count.
        EXPECT_EQ(live, 4);
    }
    EXPECT_EQ(live, 2);
}

TEST(FunctionsCombinationTest, NullMembersGivenToTheConstructorTakeTheirDefaults)
{
    // One ownership value governs all three members, so an owning combination fills its gaps with
    // clones. A shared instance placed here would be deleted along with the rest.
    CFunctionsCombination owning(nullptr, SharedSquare()->Clone(), nullptr, 1);
    EXPECT_NE(owning.GetFunc1(), SharedIdentity());
    EXPECT_STREQ(owning.GetFunc1()->GetTypeId(), kIdentityId);
    EXPECT_NE(owning.GetCombineFunction(), SharedAverage());
    ExpectSweep(owning, [](double x) { return (x + x * x) * 0.5; });

    // A borrowing combination deletes nothing, so its gaps can be filled with the shared instances
    // themselves, and the address checks expect exactly those.
    CFunctionsCombination borrowing(SharedSquare(), nullptr, nullptr, 0);
    EXPECT_EQ(borrowing.GetFunc2(), SharedIdentity());
    EXPECT_EQ(borrowing.GetCombineFunction(), SharedAverage());
    ExpectSweep(borrowing, [](double x) { return (x * x + x) * 0.5; });
}

TEST(FunctionsCombinationTest, WritesTheThreeMembersInOrderWithTheirClasses)
{
    CFunctionsCombination combination(SharedSquare(), SharedSin(), SharedSum(), 0);
    const std::string text = ToXmlText(combination);
    const std::size_t func1 = text.find("<func1");
    const std::size_t func2 = text.find("<func2");
    const std::size_t combine = text.find("<combineFunction");
    // The positions must be known to be valid first. npos is the largest size_t, so a missing last
    // element would otherwise pass the order checks below.
    ASSERT_NE(func1, std::string::npos) << text;
    ASSERT_NE(func2, std::string::npos) << text;
    ASSERT_NE(combine, std::string::npos) << text;
    EXPECT_LT(func1, func2);
    EXPECT_LT(func2, combine);
    const std::size_t square = text.find(kSquareId);
    const std::size_t sin = text.find(kSinId);
    const std::size_t sum = text.find(kSumId);
    // Each class id has to lie between the start of its own element and the start of the next,
    // which ties it to the right member. The ids differ and each class is used once, so the first
    // match is the one wanted.
    EXPECT_TRUE(func1 < square && square < func2) << text;
    EXPECT_TRUE(func2 < sin && sin < combine) << text;
    // No member follows combineFunction, so there is only a lower limit to check.
    EXPECT_TRUE(combine < sum) << text;
}

TEST(FunctionsCombinationTest, FactoryRecreatesNestedCombinationFromXml)
{
    // sin(x) * proxy(x^2), with a combination inside the proxy.
    CFunctionsCombination inner(SharedSquare()->Clone(), SharedIdentity()->Clone(), SharedSum()->Clone(), 1);
    // The proxy is given a clone of the inner combination, not its address, because it will delete
    // its target while the inner one is a local object that disposes of itself.
    CFunctionsCombination source(SharedSin()->Clone(), new CFunctionProxy(inner.Clone(), true),
                                 SharedProduct()->Clone(), 1);
    auto expected = [](double x) { return std::sin(x) * (x * x + x); };
    ExpectSweep(source, expected);

    IFunction* made = CreateFunction(kCombinationId);
    ASSERT_NE(made, nullptr);
    const std::string text = ToXmlText(source);
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    ASSERT_TRUE(xml.LoadFromString(text.c_str(), text.size()));
    EXPECT_TRUE(made->DeSerialize(xml));
    // The factory-made combination began by borrowing its defaults. Reading members created new
    // objects, so it must now own them.
    EXPECT_EQ(dynamic_cast<CFunctionsCombination*>(made)->GetOwned(), 1);
    ExpectSweep(*made, expected);

    // Writes and reads a second time from the object that was itself read, so anything lost on the
    // first pass would also show here.
    const std::unique_ptr<IFunction> recreated = RoundTripTyped<IFunction>(*made);
    ASSERT_NE(recreated, nullptr);
    ExpectSweep(*recreated, expected);
    delete made;
}

TEST(FunctionsCombinationTest, CloneIsIndependentOfTheOriginal)
{
    int live = 0;
    // Allocated on the heap so that it can be deleted before the clone, which is then evaluated on
    // its own.
    CFunctionsCombination* original =
        new CFunctionsCombination(new CTrackedFunction(live, 2.0), SharedSquare()->Clone(), SharedSum()->Clone(), 1);
    IFunction* clone = original->Clone();
    // One tracked function in the original and one in the clone. A count of 1 would mean that both
    // combinations share a member that each of them would delete.
    EXPECT_EQ(live, 2);
    const CFunctionsCombination* typed = dynamic_cast<const CFunctionsCombination*>(clone);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetOwned(), 1);
    EXPECT_NE(typed->GetFunc1(), original->GetFunc1());
    EXPECT_NE(typed->GetFunc2(), original->GetFunc2());
    EXPECT_NE(typed->GetCombineFunction(), original->GetCombineFunction());
    delete original;
    // The clone's tracked function is still alive after the original has gone, and the sweep below
    // then uses it.
    EXPECT_EQ(live, 1);
    ExpectSweep(*clone, [](double x) { return 2.0 * x + 1.0 + x * x; });
    delete clone;
    EXPECT_EQ(live, 0);

    // A copy of a borrowing combination owns clones, never the shared ones.
    CFunctionsCombination borrowing;
    // The copy constructor follows the same rule as Clone: the result owns its members even when
    // the source only borrowed them.
    CFunctionsCombination copy(borrowing);
    EXPECT_EQ(copy.GetOwned(), 1);
    EXPECT_NE(copy.GetFunc1(), SharedIdentity());
    EXPECT_NE(copy.GetCombineFunction(), SharedAverage());
}

TEST(FunctionsCombinationTest, FullStreamWithOnlyFunc2InstallsOwnedDefaults)
{
    IFunction* made = CreateFunction(kCombinationId);
    ASSERT_NE(made, nullptr);
    CFunctionsCombination& combination = *dynamic_cast<CFunctionsCombination*>(made);

    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    xml.WriteObject("func2", CTypeSerializer(SharedSquare()));
    // Two of the three members are missing, so a full stream returns false. The combination is
    // complete all the same, with func2 from the stream and defaults for the others.
    EXPECT_FALSE(combination.DeSerialize(xml));

    // One member came from the stream and must be deleted later, so the defaults beside it have to
    // be owned clones too. Mixing them with shared instances would not fit a single ownership
    // value.
    EXPECT_EQ(combination.GetOwned(), 1);
    EXPECT_NE(combination.GetFunc1(), SharedIdentity());
    EXPECT_STREQ(combination.GetFunc1()->GetTypeId(), kIdentityId);
    EXPECT_NE(combination.GetFunc2(), SharedSquare());
    EXPECT_STREQ(combination.GetFunc2()->GetTypeId(), kSquareId);
    EXPECT_NE(combination.GetCombineFunction(), SharedAverage());
    EXPECT_STREQ(combination.GetCombineFunction()->GetTypeId(), kAverageId);
    // Identity and square joined by the average: at x = 3 this is (3 + 9) * 0.5 = 6.
    ExpectSweep(combination, [](double x) { return (x + x * x) * 0.5; });
    delete made;
    // The shared instances survived all of it.
    EXPECT_DOUBLE_EQ(SharedIdentity()->Evaluate(2.0), 2.0);
    EXPECT_DOUBLE_EQ(SharedSquare()->Evaluate(2.0), 4.0);
}

TEST(FunctionsCombinationTest, IncrementalReadOfABorrowingCombinationWorksOnClones)
{
    CFunctionsCombination combination;
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    xml.WriteObject("combineFunction", CTypeSerializer(SharedProduct()));
    CIncrementalView incremental(xml);
    EXPECT_TRUE(combination.DeSerialize(incremental));
    // Only combineFunction was in the stream, yet ownership changed for all three. The two absent
    // members are kept by value, as clones of the borrowed ones, so that disposal can delete every
    // member.
    EXPECT_EQ(combination.GetOwned(), 1);
    EXPECT_NE(combination.GetFunc1(), SharedIdentity());
    EXPECT_NE(combination.GetFunc2(), SharedIdentity());
    EXPECT_STREQ(combination.GetFunc1()->GetTypeId(), kIdentityId);
    // Two identities joined by the product that was read give x * x. The former average would give
    // x.
    ExpectSweep(combination, [](double x) { return x * x; });
}

TEST(FunctionsCombinationTest, IncrementalReadKeepsAbsentMembersAndReplacesChangedOnes)
{
    int live = 0;
    CFunctionsCombination combination(new CTrackedFunction(live, 2.0), new CTrackedFunction(live, 3.0),
                                      SharedSum()->Clone(), 1);
    // Remembered so that the check after the read can require the same object, not just an equal
    // function.
    const IFunction* func1 = combination.GetFunc1();
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    xml.WriteObject("func2", CTypeSerializer(SharedSquare()));
    CIncrementalView incremental(xml);
    EXPECT_TRUE(combination.DeSerialize(incremental));
    EXPECT_EQ(combination.GetFunc1(), func1);
    // The count drops from 2 to 1, so func1 was neither deleted nor copied.
    EXPECT_EQ(live, 1); // the replaced func2 was deleted
    ExpectSweep(combination, [](double x) { return 2.0 * x + 1.0 + x * x; });
}

// A stored null replaces the member by its default in every kind of stream,
// as in the composites with owning holders; an unknown class is replaced only
// from a full stream.
TEST(FunctionsCombinationTest, UnreadableMemberIsReplacedByItsDefault)
{
    // No field for the expected result is needed: in all four rows the read returns the same value
    // as the incremental field.
    struct Case
    {
        const char* what;
        bool storeNull; // else an unknown class
        bool incremental;
    };
    const Case cases[] = {
        {"null, full", true, false},
        {"null, incremental", true, true},
        {"unknown class, full", false, false},
        {"unknown class, incremental", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int live = 0;
        // Only func1 is a tracked function, so the count alone tells whether the member under test
        // was kept (1) or deleted (0).
        CFunctionsCombination combination(new CTrackedFunction(live, 2.0), SharedSquare()->Clone(),
                                          SharedSum()->Clone(), 1);
        CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
        if (c.storeNull)
            xml.WriteObject("func1", CTypeSerializer(nullptr));
        else
            xml.WriteObject("func1", CUnknownTypeWriter());
        // The other two members are stored in readable form, which leaves func1 as the only cause
        // of a false result or a changed curve.
        xml.WriteObject("func2", CTypeSerializer(SharedSquare()));
        xml.WriteObject("combineFunction", CTypeSerializer(SharedSum()));
        CIncrementalView view(xml);
        const IReadDataStream& stream = c.incremental ? static_cast<const IReadDataStream&>(view) : xml;

        EXPECT_EQ(combination.DeSerialize(stream), c.incremental);
        ASSERT_NE(combination.GetFunc1(), nullptr);
        if (c.incremental && !c.storeNull)
        {
            EXPECT_EQ(live, 1);
            ExpectSweep(combination, [](double x) { return 2.0 * x + 1.0 + x * x; });
        }
        else
        {
            EXPECT_EQ(live, 0);
            EXPECT_STREQ(combination.GetFunc1()->GetTypeId(), kIdentityId);
            // The default installed here is an owned clone, unlike in the proxy, which falls back
            // to the borrowed shared identity.
            EXPECT_NE(combination.GetFunc1(), SharedIdentity());
            ExpectSweep(combination, [](double x) { return x + x * x; });
        }
    }
}

TEST(FunctionsCombinationTest, UnreadableCombineFunctionBecomesAverageInAFullStream)
{
    CFunctionsCombination combination(SharedSquare()->Clone(), SharedIdentity()->Clone(), SharedSum()->Clone(), 1);
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    xml.WriteObject("func1", CTypeSerializer(SharedSquare()));
    xml.WriteObject("func2", CTypeSerializer(SharedIdentity()));
    xml.WriteObject("combineFunction", CTypeSerializer(nullptr));
    // One unreadable member is enough to make the full read return false, although the other two
    // were read.
    EXPECT_FALSE(combination.DeSerialize(xml));
    EXPECT_NE(combination.GetCombineFunction(), SharedAverage());
    EXPECT_STREQ(combination.GetCombineFunction()->GetTypeId(), kAverageId);
    // The average replaces the previous sum as well as the stored null: at x = 3 the result is 6,
    // where the sum would give 12.
    ExpectSweep(combination, [](double x) { return (x * x + x) * 0.5; });
}

} // namespace
