// Composite surfaces: the composition function(binaryFunction(x, y)), the
// surface proxy and the surface combination. Evaluation, ownership of
// members, copies, and writing / reading through XML text and incremental
// streams.

#include <cmath>
#include "math/tests/support/FunctionTestDoubles.h"
#include "math/tests/support/XmlRoundTrip.h"
#include "serialization/tests/support/IncrementalView.h"
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/runtime/ObjectsFactory.h"
#include "math/BinaryCompositions.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace {

using namespace Tavrel;
using Math::CBinaryFunctionComposition;
using Math::CBinaryFunctionProxy;
using Math::CBinaryFunctionsCombination;
using Math::FunctionsLibrary;
using Math::IBinaryFunction;
using Math::IFunction;
using Serialization::CTypeSerializer;
using Serialization::CXmlDataObject;
using Serialization::IDeSerialize;
using Serialization::IReadDataStream;
using Serialization::ISerialize;
using Serialization::IWriteDataStream;

// The ids are compared as exact text, by EXPECT_STREQ against GetTypeId and by find in the XML, so
// the mixed upper and lower case must match the classes' own ids.
const char* const kCompositionId = "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}";
const char* const kProxyId = "{3F409A8F-20F5-4531-80DA-99441215C125}";
const char* const kCombinationId = "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}";
// The two interface ids go in as the second argument of CreateObject. The surfaces answer to the
// binary one, while the function id serves as a request that must be refused.
const char* const kFunctionInterfaceId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kBinaryInterfaceId = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
const char* const kAverageId = "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}";
const char* const kProductId = "{6CD1764A-CCA1-4872-B522-E5D286388A08}";
const char* const kPowerId = "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}";
const char* const kXId = "{665E9CCB-3130-40d1-A010-CF45501EF826}";
const char* const kYId = "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}";
const char* const kIdentityId = "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}";

// The Shared helpers hand out the one common instance of a library function. Composites may borrow
// it, with the ownership flag false; where a composite is to own its member, the tests pass a
// Clone() instead, since deleting the shared object would break every later user. Tests also
// compare addresses with it to tell a borrowed default from a private copy.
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
IBinaryFunction* SharedPower()
{
    return Math::TBinaryFunction<&FunctionsLibrary::Power>::GetInstance();
}
IBinaryFunction* SharedX()
{
    return Math::TBinaryFunction<&FunctionsLibrary::X>::GetInstance();
}
IBinaryFunction* SharedY()
{
    return Math::TBinaryFunction<&FunctionsLibrary::Y>::GetInstance();
}

// The static_cast checks nothing at run time; it relies on the request naming the binary
// interface. The result is null when the factory refuses, and otherwise belongs to the caller, who
// deletes it.
IBinaryFunction* CreateSurface(const char* classId)
{
    return static_cast<IBinaryFunction*>(Runtime::CreateObject(classId, kBinaryInterfaceId));
}

// A surface a * x + y that counts its live instances, so tests see exactly
// which objects a composite deletes. Not registered with the factory.
class CTrackedSurface : public virtual IBinaryFunction
{
public:
    // The counter is held by reference, so it must outlive the surface and its clones. Tests
    // therefore declare it before the composite that owns them.
    CTrackedSurface(int& live, double slope) : m_live(live), m_slope(slope) { ++m_live; }
    ~CTrackedSurface() override { --m_live; }

    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("slope", m_slope); }
    const char* GetTypeId() const override { return "{2B7F0E94-61C3-4d8a-9E25-7A14C0D3B658}"; }
    // Uneven in x and y on purpose of detection: slope 2 at (1, 5) gives 7, while swapped
    // arguments would give 11.
    double Evaluate(double x, double y) const override { return m_slope * x + y; }
    // The clone shares the counter, so a test sees copies made inside a composite as well as the
    // objects it created itself.
    IBinaryFunction* Clone() const override { return new CTrackedSurface(m_live, m_slope); }
    bool DeSerialize(const IReadDataStream& stream) override { return stream.ReadDouble("slope", m_slope); }

private:
    int& m_live;
    double m_slope;
};

using Math::Testing::CTrackedFunction;
using Math::Testing::CUnknownTypeWriter;
using Math::Testing::RoundTripTyped;

using Tavrel::Serialization::Testing::CIncrementalView;

// PrintToString hands over an array that the caller frees, so the text is copied into the string
// before delete[].
std::string ToXmlText(const ISerialize& object)
{
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(object.Serialize(xml));
    char* text = nullptr;
    xml.PrintToString(text);
    std::string result(text);
    delete[] text;
    return result;
}

// Reads XML text into `object` as a full stream.
bool ReadXmlText(const std::string& text, IDeSerialize& object)
{
    // A failed load is reported here but does not stop the read; the return value tells only how
    // DeSerialize went.
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(xml.LoadFromString(text.c_str(), text.size()));
    return object.DeSerialize(xml);
}

// Compares the surface with a plain formula at 17 * 12 = 204 points. The step 0.25 is exact in
// binary, so both loops reach their end values, and y stays above zero. The tolerance is absolute
// and leaves room for a formula that rounds in another order than the surface does.
template <class Expected>
void ExpectSweep(const IBinaryFunction& surface, Expected expected)
{
    for (double x = -2.0; x <= 2.0; x += 0.25)
        for (double y = 0.25; y <= 3.0; y += 0.25)
            EXPECT_NEAR(surface.Evaluate(x, y), expected(x, y), 1e-12) << "at (" << x << ", " << y << ")";
}

// Picks the stream for one test case; the result refers to one of the arguments, so both must stay
// alive while it is used. The cast gives the two branches a common type, which the conditional
// operator needs. In the tests below, the same flag is also the expected result of DeSerialize:
// their defective data fails a full read and passes an incremental one.
const IReadDataStream& Select(bool incremental, const CXmlDataObject& full, const CIncrementalView& view)
{
    return incremental ? static_cast<const IReadDataStream&>(view) : full;
}

// ---------------------------------------------------------------------------
// Identities and factories

TEST(BinaryCompositionsTest, ClassesAreCreatedAsSurfacesOnly)
{
    const char* const ids[] = {kCompositionId, kProxyId, kCombinationId};
    for (const char* id : ids)
    {
        SCOPED_TRACE(id);
        // The default members collapse to a plain average in each class. For the combination at
        // (2, 4), both inner surfaces give 3 and the average of 3 and 3 is 3 again; the
        // composition passes 3 through the identity.
        IBinaryFunction* made = CreateSurface(id);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetTypeId(), id);
        // Every factory default evaluates as Average.
        ExpectSweep(*made, [](double x, double y) { return (x + y) * 0.5; });
        IBinaryFunction* clone = made->Clone();
        EXPECT_STREQ(clone->GetTypeId(), id);
        delete clone;
        delete made;
        // A known class asked for through the wrong interface must give null, and so must a class
        // id used in place of an interface id.
        EXPECT_EQ(Runtime::CreateObject(id, kFunctionInterfaceId), nullptr);
        EXPECT_EQ(Runtime::CreateObject(id, id), nullptr);
    }
    EXPECT_STREQ(Runtime::TTypeInfo<CBinaryFunctionComposition>::TypeName(), "CBinaryFunctionComposition");
    EXPECT_STREQ(Runtime::TTypeInfo<CBinaryFunctionProxy>::TypeName(), "CBinaryFunctionProxy");
    EXPECT_STREQ(Runtime::TTypeInfo<CBinaryFunctionsCombination>::TypeName(), "CBinaryFunctionsCombination");
    // The shared defaults outlived the factory-made objects.
    EXPECT_DOUBLE_EQ(SharedAverage()->Evaluate(2.0, 4.0), 3.0);
    EXPECT_DOUBLE_EQ(SharedIdentity()->Evaluate(2.0), 2.0);
}

// ---------------------------------------------------------------------------
// CBinaryFunctionComposition

TEST(BinaryFunctionCompositionTest, AppliesTheCurveToTheSurface)
{
    // With true the composition takes over and deletes both members, hence the clones. At (2, 3)
    // the sum is 5 and the square 25.
    CBinaryFunctionComposition composition(SharedSquare()->Clone(), SharedSum()->Clone(), true);
    EXPECT_DOUBLE_EQ(composition.Evaluate(2.0, 3.0), 25.0);
    ExpectSweep(composition, [](double x, double y) { return (x + y) * (x + y); });

    // Members pass infinities through unchanged.
    CBinaryFunctionComposition division(SharedIdentity(),
                                        Math::TBinaryFunction<&FunctionsLibrary::Division>::GetInstance(), false);
    // The quotient 1 / 0 is infinite, and the identity must hand it on as it is.
    EXPECT_EQ(division.Evaluate(1.0, 0.0), HUGE_VAL);
}

// The clone is evaluated after the original and its owned members are gone, so a clone that shared
// a member would read a deleted object.
TEST(BinaryFunctionCompositionTest, CloneSurvivesTheOriginal)
{
    CBinaryFunctionComposition* original =
        new CBinaryFunctionComposition(SharedSquare()->Clone(), SharedSum()->Clone(), true);
    IBinaryFunction* clone = original->Clone();
    delete original;
    EXPECT_DOUBLE_EQ(clone->Evaluate(2.0, 3.0), 25.0);
    delete clone;

    // A copy of a borrowing composition owns clones of both members.
    CBinaryFunctionComposition borrowing;
    CBinaryFunctionComposition copy(borrowing);
    EXPECT_TRUE(copy.IsFunctionOwned());
    EXPECT_TRUE(copy.IsBinaryFunctionOwned());
    // The copy marks its members as owned, so they must differ from the shared instances;
    // otherwise its destructor would delete objects that others still use.
    EXPECT_NE(copy.GetFunction(), SharedIdentity());
    EXPECT_NE(copy.GetBinaryFunction(), SharedAverage());
}

// The two locals set the base count to 2. Borrowing must leave it there, and the owning
// composition raises it to 4 through its two clones and brings it back to 2 at the end of its
// block.
TEST(BinaryFunctionCompositionTest, DisposalDeletesOwnedMembersOnly)
{
    int live = 0;
    CTrackedFunction curve(live, 2.0);
    CTrackedSurface surface(live, 3.0);
    {
        CBinaryFunctionComposition borrowing(&curve, &surface, false);
        // The surface gives 3 * 1 + 1 = 4, and the curve turns that into 2 * 4 + 1 = 9.
        EXPECT_DOUBLE_EQ(borrowing.Evaluate(1.0, 1.0), 2.0 * 4.0 + 1.0);
    }
    EXPECT_EQ(live, 2);
    {
        CBinaryFunctionComposition owning(curve.Clone(), surface.Clone(), true);
        EXPECT_EQ(live, 4);
    }
    EXPECT_EQ(live, 2);
    // A null member takes the shared default rather than leaving a hole.
    CBinaryFunctionComposition defaults(nullptr, nullptr, true);
    EXPECT_EQ(defaults.GetFunction(), SharedIdentity());
    EXPECT_EQ(defaults.GetBinaryFunction(), SharedAverage());
    // The flag passed was true, yet a default put in for null is the shared instance and so must
    // not count as owned. Ownership is kept per member here.
    EXPECT_FALSE(defaults.IsFunctionOwned());
    EXPECT_FALSE(defaults.IsBinaryFunctionOwned());
}

// Reads into a factory-made object, whose members are borrowed defaults, and expects owned members
// afterwards. The object that was read is then written and recreated once more, so a member that
// was read but cannot be written again also shows up.
TEST(BinaryFunctionCompositionTest, FactoryRecreatesItFromXml)
{
    // sin(x * y)
    CBinaryFunctionComposition source(SharedSin()->Clone(), SharedProduct()->Clone(), true);
    const std::string text = ToXmlText(source);
    EXPECT_LT(text.find("<function"), text.find("<binaryFunction")) << text;

    IBinaryFunction* made = CreateSurface(kCompositionId);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(ReadXmlText(text, *made));
    auto expected = [](double x, double y) { return std::sin(x * y); };
    ExpectSweep(*made, expected);
    // The ownership queries belong to the concrete class, not to the surface interface, so the
    // test has to cast down.
    const CBinaryFunctionComposition* typed = dynamic_cast<const CBinaryFunctionComposition*>(made);
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->IsFunctionOwned());
    EXPECT_TRUE(typed->IsBinaryFunctionOwned());

    const std::unique_ptr<IBinaryFunction> recreated = RoundTripTyped<IBinaryFunction>(*made);
    ASSERT_NE(recreated, nullptr);
    EXPECT_STREQ(recreated->GetTypeId(), kCompositionId);
    ExpectSweep(*recreated, expected);
    delete made;
}

// A full stream is a complete description: a missing member falls back to its default and the read
// reports false. An incremental stream carries changes: a missing member is kept and the read
// reports true. In both, the stored member is taken.
TEST(BinaryFunctionCompositionTest, MissingMembersFollowTheReadingRule)
{
    for (bool incremental : {false, true})
    {
        SCOPED_TRACE(incremental ? "incremental" : "full");
        int live = 0;
        CBinaryFunctionComposition composition(new CTrackedFunction(live, 2.0), new CTrackedSurface(live, 3.0), true);
        // The addresses are remembered to tell a kept member from a replaced one.
        const IFunction* function = composition.GetFunction();
        const IBinaryFunction* binaryFunction = composition.GetBinaryFunction();

        // Only "function" is stored; "binaryFunction" is missing.
        CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
        xml.WriteObject("function", CTypeSerializer(SharedSquare()));
        CIncrementalView view(xml);
        EXPECT_EQ(composition.DeSerialize(Select(incremental, xml, view)), incremental);

        EXPECT_NE(composition.GetFunction(), function);
        EXPECT_TRUE(composition.IsFunctionOwned());
        if (incremental)
        {
            EXPECT_EQ(composition.GetBinaryFunction(), binaryFunction);
            // Of the two tracked members only the surface is left; the curve was deleted when the
            // stored square took its place.
            EXPECT_EQ(live, 1);
            ExpectSweep(composition, [](double x, double y) { return (3.0 * x + y) * (3.0 * x + y); });
        }
        else
        {
            EXPECT_EQ(composition.GetBinaryFunction(), SharedAverage());
            EXPECT_FALSE(composition.IsBinaryFunctionOwned());
            // Both tracked members are gone: the curve replaced by the stored square, the surface
            // by the shared default. The square of the average explains the factor below, as ((x +
            // y) / 2)^2 = (x + y)^2 / 4.
            EXPECT_EQ(live, 0);
            ExpectSweep(composition, [](double x, double y) { return (x + y) * (x + y) * 0.25; });
        }
    }
}

// A stored null empties the owning holder: the default takes its place in
// every kind of stream; an unknown class is replaced only from a full stream.
TEST(BinaryFunctionCompositionTest, UnreadableFunctionIsReplacedByItsDefault)
{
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
        CBinaryFunctionComposition composition(new CTrackedFunction(live, 2.0), SharedSum()->Clone(), true);
        CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
        if (c.storeNull)
            xml.WriteObject("function", CTypeSerializer(nullptr));
        else
            xml.WriteObject("function", CUnknownTypeWriter());
        // The other member is stored properly, so the result of the read depends on "function"
        // alone.
        xml.WriteObject("binaryFunction", CTypeSerializer(SharedSum()));
        CIncrementalView view(xml);
        EXPECT_EQ(composition.DeSerialize(Select(c.incremental, xml, view)), c.incremental);
        ASSERT_NE(composition.GetFunction(), nullptr);
        // Just one of the four cases keeps the old curve: an unknown class in an incremental
        // stream. It still computes 2 * (x + y) + 1, while the other three cases end with the
        // shared identity.
        if (c.incremental && !c.storeNull)
        {
            EXPECT_EQ(live, 1);
            ExpectSweep(composition, [](double x, double y) { return 2.0 * (x + y) + 1.0; });
        }
        else
        {
            EXPECT_EQ(live, 0);
            EXPECT_EQ(composition.GetFunction(), SharedIdentity());
            ExpectSweep(composition, [](double x, double y) { return x + y; });
        }
    }
}

// ---------------------------------------------------------------------------
// CBinaryFunctionProxy

TEST(BinaryFunctionProxyTest, PlaceholderIsAverageUntilTargetIsSet)
{
    int live = 0;
    {
        // Asking for ownership of null gives the shared Average without ownership, so the
        // SetTarget below must replace it without deleting it.
        CBinaryFunctionProxy proxy(nullptr, true);
        EXPECT_EQ(proxy.GetTarget(), SharedAverage());
        EXPECT_FALSE(proxy.IsTargetOwned());
        ExpectSweep(proxy, [](double x, double y) { return (x + y) * 0.5; });

        proxy.SetTarget(SharedProduct()->Clone(), true);
        ExpectSweep(proxy, [](double x, double y) { return x * y; });

        // This replaces an owned clone, and the tracked surface is in turn deleted with the proxy
        // at the end of the block, which the count of 0 confirms.
        proxy.SetTarget(new CTrackedSurface(live, 2.0), true);
        EXPECT_EQ(live, 1);
        EXPECT_DOUBLE_EQ(proxy.Evaluate(1.0, 5.0), 7.0);
    }
    EXPECT_EQ(live, 0);
    EXPECT_DOUBLE_EQ(SharedAverage()->Evaluate(1.0, 5.0), 3.0);
}

// Plays through how one supplied function serves several proxies: a single clone, owned by the
// first proxy and borrowed by the others.
TEST(BinaryFunctionProxyTest, ReplacementDeletesOwnedTargetsOnlyAndBorrowersShareOneClone)
{
    int live = 0;
    CTrackedSurface supplied(live, 3.0);
    {
        CBinaryFunctionProxy owner;
        CBinaryFunctionProxy borrower;
        for (int round = 0; round < 3; ++round)
        {
            // Each supply: one clone, owned by the first proxy, the previous one deleted.
            const IBinaryFunction* clone = supplied.Clone();
            // The owner goes first and deletes the previous clone, to which the borrower still
            // points from the second round on. The borrower must therefore be given the new clone
            // before it is evaluated, and its SetTarget must not touch the old target.
            owner.SetTarget(clone, true);
            borrower.SetTarget(clone, false);
            // The supplied surface and the current clone make 2 in each round; a clone left over
            // from an earlier round would raise the count.
            EXPECT_EQ(live, 2);
            EXPECT_DOUBLE_EQ(borrower.Evaluate(1.0, 1.0), 4.0);
        }
        // Re-setting the same pointer keeps it.
        owner.SetTarget(owner.GetTarget(), true);
        EXPECT_EQ(live, 2);
        // The borrower goes back to Average without deleting anything.
        borrower.SetTarget(nullptr, false);
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 1);
}

// The original borrows the shared Average, but its clone owns a private one of the same class.
// Retargeting the original to the product must not reach the clone: at (2, 4) it still gives 3,
// not 8.
TEST(BinaryFunctionProxyTest, CloneOwnsAnIndependentCopy)
{
    CBinaryFunctionProxy proxy;
    IBinaryFunction* clone = proxy.Clone();
    const CBinaryFunctionProxy* typed = dynamic_cast<const CBinaryFunctionProxy*>(clone);
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->IsTargetOwned());
    EXPECT_NE(typed->GetTarget(), SharedAverage());
    EXPECT_STREQ(typed->GetTarget()->GetTypeId(), kAverageId);
    proxy.SetTarget(SharedProduct(), false);
    EXPECT_DOUBLE_EQ(clone->Evaluate(2.0, 4.0), 3.0);
    delete clone;
}

// The target is itself a composite, so the write and the read have to recurse: the proxy stores it
// under "value" together with its class id, from which the reader creates the right class.
TEST(BinaryFunctionProxyTest, FactoryRecreatesItFromXml)
{
    // proxy -> composition sin(x * y)
    CBinaryFunctionProxy source(new CBinaryFunctionComposition(SharedSin()->Clone(), SharedProduct()->Clone(), true),
                                true);
    const std::string text = ToXmlText(source);
    EXPECT_NE(text.find("<value"), std::string::npos) << text;
    EXPECT_NE(text.find(kCompositionId), std::string::npos) << text;

    IBinaryFunction* made = CreateSurface(kProxyId);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(ReadXmlText(text, *made));
    auto expected = [](double x, double y) { return std::sin(x * y); };
    ExpectSweep(*made, expected);

    const std::unique_ptr<IBinaryFunction> recreated = RoundTripTyped<IBinaryFunction>(*made);
    ASSERT_NE(recreated, nullptr);
    ExpectSweep(*recreated, expected);
    delete made;
}

TEST(BinaryFunctionProxyTest, MissingOrUnreadableValueFollowsTheReadingRule)
{
    // Says what the stream holds under "value"; kNothing leaves the key out altogether.
    enum Stored
    {
        kNothing,
        kNull,
        kUnknownClass
    };
    struct Case
    {
        const char* what;
        Stored stored;
        bool incremental;
    };
    const Case cases[] = {
        {"missing, full", kNothing, false},         {"missing, incremental", kNothing, true},
        {"null, full", kNull, false},               {"null, incremental", kNull, true},
        {"unknown class, full", kUnknownClass, false}, {"unknown class, incremental", kUnknownClass, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int live = 0;
        CBinaryFunctionProxy proxy(new CTrackedSurface(live, 2.0), true);
        const IBinaryFunction* before = proxy.GetTarget();
        CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
        if (c.stored == kNull)
            xml.WriteObject("value", CTypeSerializer(nullptr));
        else if (c.stored == kUnknownClass)
            xml.WriteObject("value", CUnknownTypeWriter());
        CIncrementalView view(xml);
        EXPECT_EQ(proxy.DeSerialize(Select(c.incremental, xml, view)), c.incremental);
        // Absence and an unknown class leave the target alone in an incremental stream. A stored
        // null is a readable value meaning no target, so it brings back the shared Average even
        // there, and the read still succeeds.
        if (c.incremental && c.stored != kNull)
        {
            EXPECT_EQ(proxy.GetTarget(), before);
            EXPECT_EQ(live, 1);
        }
        else
        {
            EXPECT_EQ(proxy.GetTarget(), SharedAverage());
            EXPECT_FALSE(proxy.IsTargetOwned());
            EXPECT_EQ(live, 0);
            ExpectSweep(proxy, [](double x, double y) { return (x + y) * 0.5; });
        }
    }
}

// A failed full read must still leave a usable proxy, and an incremental stream with nothing in it
// succeeds and changes nothing. The target stays the shared Average through both reads.
TEST(BinaryFunctionProxyTest, FactoryMadeProxyReadFromAnEmptyStream)
{
    IBinaryFunction* made = CreateSurface(kProxyId);
    ASSERT_NE(made, nullptr);
    CXmlDataObject empty("Root", Serialization::kXmlModeAttributes);
    EXPECT_FALSE(made->DeSerialize(empty));
    ExpectSweep(*made, [](double x, double y) { return (x + y) * 0.5; });
    CIncrementalView incremental(empty);
    EXPECT_TRUE(made->DeSerialize(incremental));
    EXPECT_EQ(dynamic_cast<CBinaryFunctionProxy*>(made)->GetTarget(), SharedAverage());
    delete made;
}

// ---------------------------------------------------------------------------
// CBinaryFunctionsCombination

TEST(BinaryFunctionsCombinationTest, CombinesTwoSurfaces)
{
    // The first two members feed the third: at (2, 3) they give 2 and 3, and the power is 2^3 = 8.
    // Exchanged operands would give 9.
    CBinaryFunctionsCombination combination(SharedX()->Clone(), SharedY()->Clone(), SharedPower()->Clone(), true);
    EXPECT_DOUBLE_EQ(combination.Evaluate(2.0, 3.0), 8.0);
    // One value covers all three members, unlike the composition, which answers for each member
    // separately.
    EXPECT_EQ(combination.GetOwned(), 1);

    // func1 goes first: (x * y) - (x + y).
    CBinaryFunctionsCombination ordered(SharedProduct(), SharedSum(),
                                        Math::TBinaryFunction<&FunctionsLibrary::Difference>::GetInstance(), false);
    EXPECT_EQ(ordered.GetOwned(), 0);
    ExpectSweep(ordered, [](double x, double y) { return x * y - (x + y); });
}

// Since ownership is common to the three members, an owning combination cannot hold the shared
// Average beside its own members: it would delete it. A null therefore becomes a private copy
// there, and the shared instance itself when the combination borrows.
TEST(BinaryFunctionsCombinationTest, NullMembersGivenToTheConstructorTakeAverage)
{
    CBinaryFunctionsCombination owning(nullptr, SharedProduct()->Clone(), nullptr, true);
    EXPECT_NE(owning.GetFunc1(), SharedAverage());
    EXPECT_NE(owning.GetCombineFunction(), SharedAverage());
    // At (2, 4) the average is 3 and the product 8, and their average is 5.5.
    ExpectSweep(owning, [](double x, double y) { return ((x + y) * 0.5 + x * y) * 0.5; });

    CBinaryFunctionsCombination borrowing(SharedProduct(), nullptr, nullptr, false);
    EXPECT_EQ(borrowing.GetFunc2(), SharedAverage());
    EXPECT_EQ(borrowing.GetCombineFunction(), SharedAverage());
}

TEST(BinaryFunctionsCombinationTest, WritesTheThreeMembersInOrderWithTheirClasses)
{
    CBinaryFunctionsCombination combination(SharedX()->Clone(), SharedY()->Clone(), SharedPower()->Clone(), true);
    const std::string text = ToXmlText(combination);
    const std::size_t func1 = text.find("<func1");
    const std::size_t func2 = text.find("<func2");
    const std::size_t combine = text.find("<combineFunction");
    ASSERT_NE(func1, std::string::npos) << text;
    EXPECT_LT(func1, func2);
    EXPECT_LT(func2, combine);
    const std::size_t x = text.find(kXId);
    const std::size_t y = text.find(kYId);
    const std::size_t power = text.find(kPowerId);
    // Each class id must lie between its own tag and the next one. The last check needs the
    // explicit npos test, because npos is larger than any position and would pass the comparison;
    // once the power id is found, the chain of comparisons proves that the other ids and tags were
    // found too.
    EXPECT_TRUE(func1 < x && x < func2) << text;
    EXPECT_TRUE(func2 < y && y < combine) << text;
    EXPECT_TRUE(combine < power && power != std::string::npos) << text;
}

// The three members are one and the same object, so an owning default would delete it three times.
// The evaluation at the end shows that the shared instance is still alive.
TEST(BinaryFunctionsCombinationTest, FactoryDefaultBorrowsAverageThriceAndDeletesNothing)
{
    IBinaryFunction* made = CreateSurface(kCombinationId);
    ASSERT_NE(made, nullptr);
    const CBinaryFunctionsCombination* typed = dynamic_cast<const CBinaryFunctionsCombination*>(made);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetOwned(), 0);
    EXPECT_EQ(typed->GetFunc1(), SharedAverage());
    EXPECT_EQ(typed->GetFunc2(), SharedAverage());
    EXPECT_EQ(typed->GetCombineFunction(), SharedAverage());
    ExpectSweep(*made, [](double x, double y) { return (x + y) * 0.5; });
    delete made; // deleting a shared instance would be caught by the sanitizer build
    EXPECT_DOUBLE_EQ(SharedAverage()->Evaluate(1.0, 3.0), 2.0);
}

TEST(BinaryFunctionsCombinationTest, FactoryRecreatesItFromXml)
{
    // x * y + sin(x * y)
    CBinaryFunctionsCombination source(SharedProduct()->Clone(),
                                       new CBinaryFunctionComposition(SharedSin()->Clone(), SharedProduct()->Clone(), true),
                                       SharedSum()->Clone(), true);
    auto expected = [](double x, double y) { return x * y + std::sin(x * y); };
    // The source is checked before it is written, so a later mismatch points at writing or reading
    // rather than at the setup.
    ExpectSweep(source, expected);

    IBinaryFunction* made = CreateSurface(kCombinationId);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(ReadXmlText(ToXmlText(source), *made));
    // The factory-made object started as a borrower with 0; the read installed new members and had
    // to switch the common flag.
    EXPECT_EQ(dynamic_cast<CBinaryFunctionsCombination*>(made)->GetOwned(), 1);
    ExpectSweep(*made, expected);

    const std::unique_ptr<IBinaryFunction> recreated = RoundTripTyped<IBinaryFunction>(*made);
    ASSERT_NE(recreated, nullptr);
    ExpectSweep(*recreated, expected);
    delete made;
}

// Two tracked members and their two clones make 4. Deleting the original must take away exactly
// its own two, and the clone goes on to multiply the remaining pair.
TEST(BinaryFunctionsCombinationTest, CloneIsIndependentOfTheOriginal)
{
    int live = 0;
    CBinaryFunctionsCombination* original = new CBinaryFunctionsCombination(
        new CTrackedSurface(live, 2.0), new CTrackedSurface(live, 3.0), SharedProduct()->Clone(), true);
    IBinaryFunction* clone = original->Clone();
    EXPECT_EQ(live, 4);
    delete original;
    EXPECT_EQ(live, 2);
    ExpectSweep(*clone, [](double x, double y) { return (2.0 * x + y) * (3.0 * x + y); });
    delete clone;
    EXPECT_EQ(live, 0);
}

// The target starts as a borrower of the shared Average. The read brings one new member that must
// be owned, so the defaults for the two missing members have to be private copies: same class id,
// different address. The read still reports false because members were missing.
TEST(BinaryFunctionsCombinationTest, FullStreamWithOnlyFunc2InstallsOwnedDefaults)
{
    IBinaryFunction* made = CreateSurface(kCombinationId);
    ASSERT_NE(made, nullptr);
    CBinaryFunctionsCombination& combination = *dynamic_cast<CBinaryFunctionsCombination*>(made);
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    xml.WriteObject("func2", CTypeSerializer(SharedProduct()));
    EXPECT_FALSE(combination.DeSerialize(xml));
    EXPECT_EQ(combination.GetOwned(), 1);
    for (const IBinaryFunction* member : {combination.GetFunc1(), combination.GetCombineFunction()})
    {
        EXPECT_NE(member, SharedAverage());
        EXPECT_STREQ(member->GetTypeId(), kAverageId);
    }
    EXPECT_STREQ(combination.GetFunc2()->GetTypeId(), kProductId);
    ExpectSweep(combination, [](double x, double y) { return ((x + y) * 0.5 + x * y) * 0.5; });
    delete made;
}

// The missing members keep their meaning but not their address. Reading func1 makes the
// combination an owner, so the borrowed Average in the other two places must give way to clones.
// At (2, 4) func1 gives 2 and func2 gives 3, which average to 2.5.
TEST(BinaryFunctionsCombinationTest, IncrementalReadOfABorrowingCombinationWorksOnClones)
{
    CBinaryFunctionsCombination combination;
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    xml.WriteObject("func1", CTypeSerializer(SharedX()));
    CIncrementalView incremental(xml);
    EXPECT_TRUE(combination.DeSerialize(incremental));
    EXPECT_EQ(combination.GetOwned(), 1);
    EXPECT_NE(combination.GetFunc2(), SharedAverage());
    EXPECT_NE(combination.GetCombineFunction(), SharedAverage());
    ExpectSweep(combination, [](double x, double y) { return (x + (x + y) * 0.5) * 0.5; });
}

// A stored null replaces the member by its default in every kind of stream;
// an unknown class is replaced only from a full stream.
TEST(BinaryFunctionsCombinationTest, UnreadableMemberIsReplacedByItsDefault)
{
    struct Case
    {
        const char* what;
        const char* key;
        bool storeNull; // else an unknown class
        bool incremental;
    };
    const Case cases[] = {
        {"func2 null, full", "func2", true, false},
        {"func2 null, incremental", "func2", true, true},
        {"combineFunction unknown, full", "combineFunction", false, false},
        {"combineFunction unknown, incremental", "combineFunction", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int live = 0;
        // The tracked surface that combines computes 10 * a + b from the two inner results, so a
        // changed order or a replaced member shows in the value.
        CBinaryFunctionsCombination combination(SharedX()->Clone(), new CTrackedSurface(live, 2.0),
                                                new CTrackedSurface(live, 10.0), true);
        CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
        xml.WriteObject("func1", CTypeSerializer(SharedX()));
        // The member under test is left out here and written below in its defective form, so each
        // key is stored once. The tracked class is unknown to the factory, so a tracked member
        // that is stored properly must survive by being kept, not by being created anew; the
        // counts below rely on that.
        if (std::strcmp(c.key, "func2") != 0)
            xml.WriteObject("func2", CTypeSerializer(combination.GetFunc2()));
        if (std::strcmp(c.key, "combineFunction") != 0)
            xml.WriteObject("combineFunction", CTypeSerializer(combination.GetCombineFunction()));
        if (c.storeNull)
            xml.WriteObject(c.key, CTypeSerializer(nullptr));
        else
            xml.WriteObject(c.key, CUnknownTypeWriter());
        CIncrementalView view(xml);
        EXPECT_EQ(combination.DeSerialize(Select(c.incremental, xml, view)), c.incremental);
        ASSERT_NE(combination.GetFunc2(), nullptr);
        ASSERT_NE(combination.GetCombineFunction(), nullptr);
        if (c.incremental && !c.storeNull)
        {
            // Both tracked surfaces remain, the unreadable one included, because an unknown class
            // in an incremental stream changes nothing.
            EXPECT_EQ(live, 2);
            // 10 * x + (2 * x + y)
            ExpectSweep(combination, [](double x, double y) { return 10.0 * x + 2.0 * x + y; });
        }
        else
        {
            EXPECT_EQ(live, 1); // only the unreadable member was replaced
            if (c.storeNull) // func2 became Average: 10 * x + (x + y) / 2
                ExpectSweep(combination, [](double x, double y) { return 10.0 * x + (x + y) * 0.5; });
            else // combineFunction became Average: (x + (2 * x + y)) / 2
                ExpectSweep(combination, [](double x, double y) { return (x + 2.0 * x + y) * 0.5; });
        }
    }
}

} // namespace
