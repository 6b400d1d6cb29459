/*
 * Checks the lists that combine several one-argument functions into one, as a composition, sum,
 * difference, product or ratio. Tests build lists that own or borrow their entries and compare the
 * results with values computed directly. CTracked counts its live instances and the fixture
 * compares that count around each test, so a wrong deletion shows even where the values are right.
 * The storage tests write a list to XML, or shape its nested stream by hand, then read it back in
 * full or through CIncrementalView, where absent data leaves the list as it was.
 */
#include "math/FunctionAggregates.h"
#include "serialization/tests/support/IncrementalView.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/runtime/ObjectsFactory.h"
#include "math/Constants.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"
#include "math/tests/support/XmlRoundTrip.h"

namespace {

using namespace Tavrel;
using namespace Tavrel::Math;
using namespace Tavrel::Serialization;

// The ids are spelled out instead of being taken from TTypeInfo, so a changed id makes the
// comparisons with GetTypeId and with the stored "type" text fail.
const char* const kIFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kIConstantId = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
const char* const kCompositionId = "{C6B18AB7-10C4-46c3-975E-91255060ECA9}";
const char* const kDiffId = "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}";
const char* const kProductId = "{3D5E106B-C306-476c-8817-24E755168A5C}";
const char* const kRatioId = "{41B8F3B2-540C-4c85-B874-FFA435C71129}";
const char* const kSumId = "{B8280134-87FF-44ae-809E-1B645160B214}";
const char* const kSquareId = "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}";
const char* const kConstantFunctionId = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";

// GetInstance gives an instance shared by the whole program, so the tests put it only into
// borrowing lists; an owning list gets a Clone that it may delete.
typedef TFunction<&FunctionsLibrary::Square> CSquare;
typedef TFunction<&FunctionsLibrary::Negate> CNegate;
typedef TFunction<&FunctionsLibrary::Exp> CExp;
typedef TFunction<&FunctionsLibrary::TodB> CTodB;
typedef TNFunctionsAggregate<IFunction> CAggregate;

// Covers both signs, a fraction and zero. Zero matters for the ratio, because Square gives 0 there
// and becomes a zero divisor.
const double kSweep[] = {-7.5, -2.0, -0.5, 0.0, 0.25, 1.0, 3.0, 10.0};

using Tavrel::Serialization::Testing::CIncrementalView;

// Runs a callback on the nested stream it is handed.
struct CProbe : public IDeSerialize
{
    // The callback runs while the parent stream's ReadObject is in progress, and its result is
    // what DeSerialize reports to that call.
    explicit CProbe(std::function<bool(const IReadDataStream&)> body) : m_body(std::move(body)) {}
    bool DeSerialize(const IReadDataStream& stream) override { return m_body(stream); }
    std::function<bool(const IReadDataStream&)> m_body;
};

// Writes what a callback writes.
struct CWriter : public ISerialize
{
    // The callback's result becomes the result of Serialize, so chained writes joined with &&
    // report the first failure to WriteObject.
    explicit CWriter(std::function<bool(IWriteDataStream&)> body) : m_body(std::move(body)) {}
    bool Serialize(IWriteDataStream& stream) const override { return m_body(stream); }
    std::function<bool(IWriteDataStream&)> m_body;
};

// Returns the XML as a string, or an empty string with a test failure if no text was produced.
std::string Print(CXmlDataObject& xml)
{
    char* text = nullptr;
    EXPECT_TRUE(xml.PrintToString(text));
    std::string result = text != nullptr ? text : "";
    // PrintToString hands over an array that the caller frees, so the text is copied into the
    // string first. Deleting null does nothing.
    delete[] text;
    return result;
}

// x + offset; counts its live instances (factory-made ones included) so that
// tests see exactly what a list deletes. Registered under IFunction.
class CTracked : public virtual IFunction
{
public:
    // Raised by every constructor and lowered by the destructor, so it equals the number of
    // objects that exist now, those on the stack included.
    static int s_alive;

    CTracked() : m_offset(0.0) { ++s_alive; }
    explicit CTracked(double offset) : m_offset(offset) { ++s_alive; }
    // Written out because an implicit copy constructor would not raise the counter while the
    // destructor would still lower it, and each Clone would then push the count one too low.
    CTracked(const CTracked& other) : IFunction(), m_offset(other.m_offset) { ++s_alive; }
    ~CTracked() override { --s_alive; }

    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("offset", m_offset); }
    const char* GetTypeId() const override;
    double Evaluate(double x) const override { return x + m_offset; }
    IFunction* Clone() const override { return new CTracked(*this); }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        // A missing offset fails a full read but is accepted from an incremental stream, the same
        // rule that the lists are tested for.
        return stream.ReadDouble("offset", m_offset) || stream.IsIncremental();
    }

    // Lets a test see whether a read changed this very object, which the value of the whole list
    // alone would not tell.
    double GetOffset() const { return m_offset; }

private:
    double m_offset;
};
int CTracked::s_alive = 0;

// A function whose class no factory knows.
class CUnknown : public virtual IFunction
{
public:
    // Succeeds without writing values, so storing such an entry works and the failure comes only
    // when a reader tries to make the object from its type id.
    bool Serialize(IWriteDataStream&) const override { return true; }
    const char* GetTypeId() const override { return "{00000000-1111-4222-8333-555555555555}"; }
    double Evaluate(double x) const override { return x; }
    IFunction* Clone() const override { return new CUnknown(); }
    bool DeSerialize(const IReadDataStream&) override { return true; }
};

} // namespace

// Stands outside the unnamed namespace and ahead of GetTypeId, whose body reads the
// TTypeInfo<CTracked> data given here. The registration lets a read create CTracked objects, which
// the counter then includes.
TAVREL_TYPE_INFO(CTracked, "CTracked", "{2C4E6A8B-0D1F-4e3a-9b5c-7D9E1F3A5B7C}")
TAVREL_REGISTER_OBJECT_FACTORY(CTracked, Tavrel::Math::IFunction)

const char* CTracked::GetTypeId() const
{
    return Runtime::TTypeInfo<CTracked>::TypeId();
}

namespace {

// A list of the given class filled with the given entries (owned as given).
template <class List>
std::unique_ptr<List> Make(std::initializer_list<const IFunction*> entries, int owned)
{
    // The list is created at its full size because SetFunction only fills existing slots. A
    // nonzero owned flag means the list deletes its entries.
    std::unique_ptr<List> list(new List(static_cast<int>(entries.size()), owned));
    int index = 0;
    // Null entries are passed on as well, so each entry keeps its position: {&a, nullptr, &b}
    // gives three slots with the middle one empty.
    for (const IFunction* entry : entries)
        list->SetFunction(index++, entry);
    return list;
}

// The nested "functions" stream of a list written to XML: count and
// "item<i>" typed objects written by the callback.
void WriteFunctions(CXmlDataObject& xml, std::function<bool(IWriteDataStream&)> body)
{
    // ASSERT_TRUE needs a function that returns void. A failure here leaves only this helper; the
    // calling test goes on.
    ASSERT_TRUE(xml.WriteObject("functions", CWriter(std::move(body))));
}

// Each test must leave as many CTracked objects as it found. The count is compared with the one at
// the start, not with zero, so one test's result does not depend on another's.
class FunctionAggregatesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_alive = CTracked::s_alive; }
    // Runs after the test body has returned, so its local lists and stack objects are already
    // destroyed when the counts are compared.
    void TearDown() override { EXPECT_EQ(m_alive, CTracked::s_alive) << "tracked functions leaked or lost"; }

    int m_alive = 0;
};

// ---------------------------------------------------------------------------

TEST_F(FunctionAggregatesTest, FactoryMakesEachClassUnderIFunctionOnly)
{
    struct Row
    {
        const char* classId;
        const char* typeName;
        const char* declaredName;
    };
    const Row rows[] = {
        {kCompositionId, "CFunctionsComposition", Runtime::TTypeInfo<CFunctionsComposition>::TypeName()},
        {kDiffId, "CFunctionsDiff", Runtime::TTypeInfo<CFunctionsDiff>::TypeName()},
        {kProductId, "CFunctionsProduct", Runtime::TTypeInfo<CFunctionsProduct>::TypeName()},
        {kRatioId, "CFunctionsRatio", Runtime::TTypeInfo<CFunctionsRatio>::TypeName()},
        {kSumId, "CFunctionsSum", Runtime::TTypeInfo<CFunctionsSum>::TypeName()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.typeName);
        EXPECT_STREQ(row.typeName, row.declaredName);
        // The classes are registered under the IFunction id alone, so asking for another
        // interface, or for the class's own id as the interface, gives null.
        EXPECT_EQ(nullptr, Runtime::CreateObject(row.classId, kIConstantId));
        EXPECT_EQ(nullptr, Runtime::CreateObject(row.classId, row.classId));
        // The cast relies on the request: the object was asked for under the IFunction id, so the
        // returned pointer is taken as an IFunction.
        std::unique_ptr<IFunction> made(static_cast<IFunction*>(Runtime::CreateObject(row.classId, kIFunctionId)));
        ASSERT_NE(nullptr, made);
        EXPECT_STREQ(row.classId, made->GetTypeId());
        CAggregate* list = dynamic_cast<CAggregate*>(made.get());
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(0, list->GetCount());
        // A list made by the factory starts as a borrowing one; reading stored entries later turns
        // it into an owning one.
        EXPECT_EQ(0, list->GetOwned());
        // Empty: the composition is the identity, every operation gives 0.
        const bool composition = std::strcmp(row.classId, kCompositionId) == 0;
        // For the input 3.5 the empty composition returns 3.5, while the other four classes return
        // 0.
        EXPECT_EQ(composition ? 3.5 : 0.0, made->Evaluate(3.5));
    }
}

TEST_F(FunctionAggregatesTest, CompositionAppliesEntriesInListOrder)
{
    std::unique_ptr<CFunctionsComposition> squareThenNegate =
        Make<CFunctionsComposition>({CSquare::GetInstance(), CNegate::GetInstance()}, 0);
    std::unique_ptr<CFunctionsComposition> negateThenSquare =
        Make<CFunctionsComposition>({CNegate::GetInstance(), CSquare::GetInstance()}, 0);
    // Entry 0 is applied first. With 3, square then negate goes 3, 9, -9, and the reversed list
    // goes 3, -3, 9.
    EXPECT_EQ(-9.0, squareThenNegate->Evaluate(3.0));
    EXPECT_EQ(9.0, negateThenSquare->Evaluate(3.0));

    // exp(x + 1) squared, with a null entry in the middle skipped.
    std::unique_ptr<CFunctionsComposition> chain =
        Make<CFunctionsComposition>({new CTracked(1.0), nullptr, CExp::GetInstance()->Clone(), CSquare::GetInstance()->Clone()}, 1);
    // For x = 0 the chain goes 1, e, e squared. The list owns its entries, which is why the shared
    // instances were cloned for it.
    for (double x : kSweep)
        EXPECT_DOUBLE_EQ(std::exp(x + 1.0) * std::exp(x + 1.0), chain->Evaluate(x));

    // Null entries only: identity.
    CFunctionsComposition nulls(3, 1);
    // A composition of nulls passes its input through unchanged, just like an empty one.
    EXPECT_EQ(-4.25, nulls.Evaluate(-4.25));
}

TEST_F(FunctionAggregatesTest, OperationsFoldFromTheFirstEntry)
{
    // f = x + 1, g = x * x, h = -x: expected values computed directly.
    auto f = [](double x) { return x + 1.0; };
    auto g = [](double x) { return x * x; };
    auto h = [](double x) { return -x; };
    struct Row
    {
        const char* name;
        // A maker instead of a ready list, so that each row gets a fresh owning list of three
        // empty slots and the table itself owns nothing.
        std::function<CAggregate*()> make;
        std::function<double(double)> expected;
        std::function<double(double)> expectedOne;
    };
    // For x = 3 the entries give 4, 9 and -3, so the sum is 10, the difference 4 - 9 + 3 = -2, the
    // product -108 and the ratio 4 / 9 / -3. Grouping from the right would change the difference
    // and the ratio.
    const Row rows[] = {
        {"Sum", [] { return new CFunctionsSum(3, 1); }, [&](double x) { return f(x) + g(x) + h(x); }, f},
        {"Diff", [] { return new CFunctionsDiff(3, 1); }, [&](double x) { return f(x) - g(x) - h(x); }, f},
        {"Product", [] { return new CFunctionsProduct(3, 1); }, [&](double x) { return f(x) * g(x) * h(x); }, f},
        {"Ratio", [] { return new CFunctionsRatio(3, 1); }, [&](double x) { return f(x) / g(x) / h(x); }, f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CAggregate> list(row.make());
        list->SetFunction(0, new CTracked(1.0));
        list->SetFunction(1, CSquare::GetInstance()->Clone());
        list->SetFunction(2, CNegate::GetInstance()->Clone());
        // At x = 0 the ratio is 1 / 0 / -0, which is minus infinity and not NaN, so it can still
        // be compared for equality.
        for (double x : kSweep)
            EXPECT_DOUBLE_EQ(row.expected(x), list->Evaluate(x)) << "x = " << x;

        // One entry: its own value.
        list->SetCount(1);
        for (double x : kSweep)
            EXPECT_EQ(row.expectedOne(x), list->Evaluate(x));

        // Empty: 0 for every operation (a product too).
        list->SetCount(0);
        EXPECT_EQ(0.0, list->Evaluate(2.0));

        // A null first entry starts the fold at 0; later nulls are skipped.
        list->SetCount(3);
        // Slots 0 and 2 stay null after growing from empty, so the only real entry stands in the
        // middle.
        list->SetFunction(1, new CTracked(2.0));
        // The copy must keep the nulls in their places. If it dropped them, x + 2 would become the
        // first entry and a sum-like result would no longer start from 0.
        std::unique_ptr<CAggregate> copy(list->CloneAggregate());
        for (double x : {1.0, 4.0})
        {
            // With x = 1 the entry gives 3, so the sum is 3, the difference -3, and the product
            // and ratio are 0. Neither input makes the divisor zero.
            const double expected = std::strcmp(row.name, "Sum") == 0    ? 0.0 + (x + 2.0)
                                    : std::strcmp(row.name, "Diff") == 0 ? 0.0 - (x + 2.0)
                                    : std::strcmp(row.name, "Product") == 0 ? 0.0 * (x + 2.0)
                                                                            : 0.0 / (x + 2.0);
            EXPECT_EQ(expected, list->Evaluate(x));
            EXPECT_EQ(expected, copy->Evaluate(x));
        }
    }

    // The ratio of (null, g) is 0 wherever g is not 0 (0 / 0 stays NaN).
    std::unique_ptr<CFunctionsRatio> ratio = Make<CFunctionsRatio>({nullptr, CSquare::GetInstance()}, 0);
    for (double x : kSweep)
    {
        if (x != 0.0)
        {
            EXPECT_EQ(0.0, ratio->Evaluate(x));
        }
        else
        {
            // NaN is unequal to every value, itself included, so an equality check could not be
            // used for this input.
            EXPECT_TRUE(std::isnan(ratio->Evaluate(x)));
        }
    }
}

TEST_F(FunctionAggregatesTest, SetCountAndSetFunctionDeleteOnlyOwnedEntries)
{
    // Counts are taken relative to this point, so each expectation below reads as the number of
    // objects added by the test.
    const int base = CTracked::s_alive;
    {
        CFunctionsSum owning(5, 1);
        for (int i = 0; i < 5; ++i)
            owning.SetFunction(i, new CTracked(i));
        EXPECT_EQ(base + 5, CTracked::s_alive);
        // Entries 3 and 4 are cut off the end and deleted, since the list owns them.
        owning.SetCount(3);
        EXPECT_EQ(base + 3, CTracked::s_alive);
        EXPECT_EQ(3, owning.GetCount());
        // Growing again must not bring the cut entries back; the new slots are null and add
        // nothing to the value.
        owning.SetCount(5);
        EXPECT_EQ(5, owning.GetCount());
        EXPECT_EQ(nullptr, owning.GetFunction(3));
        EXPECT_EQ(nullptr, owning.GetFunction(4));
        // Entry i is x + i, so for x = 7 the three remaining entries give 7 + 8 + 9 = 24.
        EXPECT_EQ(3 * 7.0 + 0 + 1 + 2, owning.Evaluate(7.0));

        // Replacing deletes the owned previous entry, setting the same one
        // does not; an index outside the list changes nothing.
        owning.SetFunction(0, new CTracked(10.0));
        // One object was created and the replaced one deleted, so the count stays at three.
        EXPECT_EQ(base + 3, CTracked::s_alive);
        const IFunction* same = owning.GetFunction(1);
        // If setting the same pointer deleted the previous entry first, the list would be left
        // with a dangling pointer.
        owning.SetFunction(1, same);
        EXPECT_EQ(same, owning.GetFunction(1));
        // Lives on the stack, so the list must not take it: an owning list would later try to
        // delete it.
        CTracked outside(0.0);
        owning.SetFunction(5, &outside);
        owning.SetFunction(-1, &outside);
        EXPECT_EQ(5, owning.GetCount());
        // A negative count acts like zero, and all owned entries are deleted. The one object still
        // alive is the local one outside the list.
        owning.SetCount(-3);
        EXPECT_EQ(0, owning.GetCount());
        EXPECT_EQ(base + 1, CTracked::s_alive);
    }
    EXPECT_EQ(base, CTracked::s_alive);

    CTracked a(1.0), b(2.0), c(3.0);
    {
        std::unique_ptr<CFunctionsProduct> borrowing = Make<CFunctionsProduct>({&a, &b, &c}, 0);
        // Cutting, replacing and removing entries of a borrowing list only forgets the pointers.
        // The three stack objects must all survive, hence base + 3 after the scope.
        borrowing->SetCount(1);
        borrowing->SetFunction(0, &b);
        borrowing->RemoveAll();
        EXPECT_EQ(0, borrowing->GetCount());
        EXPECT_EQ(0, borrowing->GetOwned());
    }
    EXPECT_EQ(base + 3, CTracked::s_alive);
}

TEST_F(FunctionAggregatesTest, CloneOfABorrowingListOwnsClones)
{
    CTracked a(1.0), b(-2.0);
    // Taken after the two local objects exist, so the counts below show only what cloning adds.
    const int base = CTracked::s_alive;
    std::unique_ptr<CFunctionsDiff> borrowing = Make<CFunctionsDiff>({&a, nullptr, &b}, 0);
    std::unique_ptr<IFunction> clone(borrowing->Clone());
    // Two clones for three slots: the null entry stays null and creates no object.
    EXPECT_EQ(base + 2, CTracked::s_alive);
    CAggregate* copy = dynamic_cast<CAggregate*>(clone.get());
    ASSERT_NE(nullptr, copy);
    // The clone owns its entries although its source does not, because nobody else holds pointers
    // to the new objects.
    EXPECT_EQ(1, copy->GetOwned());
    EXPECT_EQ(3, copy->GetCount());
    EXPECT_EQ(nullptr, copy->GetFunction(1));
    EXPECT_NE(&a, copy->GetFunction(0));
    EXPECT_STREQ(kDiffId, clone->GetTypeId());
    // The null in the middle is skipped, not subtracted, so the difference is (x + 1) - (x - 2),
    // which is 3 for each input.
    for (double x : kSweep)
        EXPECT_EQ((x + 1.0) - (x - 2.0), clone->Evaluate(x));
    clone.reset();
    EXPECT_EQ(base, CTracked::s_alive);
    // Deleting the clone must leave the borrowed originals usable: 3 + 1 = 4, and the source list
    // still gives 1 - (-2) = 3 at zero.
    EXPECT_EQ(4.0, a.Evaluate(3.0));
    EXPECT_EQ(3.0, borrowing->Evaluate(0.0));
}

TEST_F(FunctionAggregatesTest, WritesCountAndTypedItemsAndReadsThemBack)
{
    std::unique_ptr<CFunctionsComposition> list =
        Make<CFunctionsComposition>({CSquare::GetInstance(), nullptr}, 0);
    CXmlDataObject xml("State", kXmlModeAttributes);
    ASSERT_TRUE(list->Serialize(xml));

    // Looks at the nested stream directly, because a round trip alone would still pass if writer
    // and reader changed the layout together.
    CProbe probe([](const IReadDataStream& functions) {
        // Starts at a value the stream does not hold, so a read that leaves it untouched cannot
        // pass. The isNull flags below start as the opposite of the expected value for the same
        // reason.
        std::int32_t count = -1;
        EXPECT_TRUE(functions.ReadInt32("itemCount", count));
        EXPECT_EQ(2, count);
        CProbe item0([](const IReadDataStream& item) {
            bool isNull = true;
            char* type = nullptr;
            EXPECT_TRUE(item.ReadBool("isNull", isNull));
            EXPECT_FALSE(isNull);
            EXPECT_TRUE(item.ReadString("type", type));
            EXPECT_STREQ(kSquareId, type);
            // ReadString hands over an array that the caller must free.
            delete[] type;
            return true;
        });
        CProbe item1([](const IReadDataStream& item) {
            bool isNull = false;
            EXPECT_TRUE(item.ReadBool("isNull", isNull));
            EXPECT_TRUE(isNull);
            // A null entry still takes its numbered item, but carries only the flag and no type,
            // so later items keep their indexes.
            EXPECT_FALSE(item.HasValue("type"));
            return true;
        });
        EXPECT_TRUE(functions.ReadObject("item0", item0));
        EXPECT_TRUE(functions.ReadObject("item1", item1));
        return true;
    });
    ASSERT_TRUE(xml.ReadObject("functions", probe));

    // Goes through text and a second data object, so that printing and parsing are covered as well
    // as the object tree in memory.
    const std::string text = Print(xml);
    CXmlDataObject loaded("State", kXmlModeAttributes);
    ASSERT_TRUE(loaded.LoadFromString(text.c_str(), text.size()));
    std::unique_ptr<IFunction> made(static_cast<IFunction*>(Runtime::CreateObject(kCompositionId, kIFunctionId)));
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->DeSerialize(loaded));
    CAggregate* back = dynamic_cast<CAggregate*>(made.get());
    ASSERT_NE(nullptr, back);
    // The factory-made list began as a borrowing one; after the read it owns the objects that were
    // created for it.
    EXPECT_EQ(1, back->GetOwned());
    ASSERT_EQ(2, back->GetCount());
    ASSERT_NE(nullptr, back->GetFunction(0));
    // The stored list borrowed the shared instance, but reading creates a separate object of the
    // same class, which the list can delete.
    EXPECT_NE(CSquare::GetInstance(), back->GetFunction(0));
    EXPECT_STREQ(kSquareId, back->GetFunction(0)->GetTypeId());
    EXPECT_EQ(nullptr, back->GetFunction(1));
    // Square gives 9 for -3, and the null second entry passes that on unchanged.
    EXPECT_EQ(9.0, made->Evaluate(-3.0));
}

TEST_F(FunctionAggregatesTest, EveryClassRoundTripsThroughXmlAndTheFactory)
{
    std::unique_ptr<CAggregate> lists[] = {
        std::unique_ptr<CAggregate>(new CFunctionsComposition(3, 1)),
        std::unique_ptr<CAggregate>(new CFunctionsDiff(3, 1)),
        std::unique_ptr<CAggregate>(new CFunctionsProduct(3, 1)),
        std::unique_ptr<CAggregate>(new CFunctionsRatio(3, 1)),
        std::unique_ptr<CAggregate>(new CFunctionsSum(3, 1)),
    };
    for (std::unique_ptr<CAggregate>& list : lists)
    {
        SCOPED_TRACE(list->GetTypeId());
        // (x + 0.5), 2.5 and a nested sum (x^2 + (x + 0.5)).
        list->SetFunction(0, new CTracked(0.5));
        list->SetFunction(1, new CConstantFunction(2.5));
        // The nested sum owns its two entries and is itself owned by the outer list, so deleting
        // the outer list frees the whole tree.
        CFunctionsSum* nested = new CFunctionsSum(2, 1);
        nested->SetFunction(0, CSquare::GetInstance()->Clone());
        nested->SetFunction(1, new CTracked(0.5));
        list->SetFunction(2, nested);

        const std::unique_ptr<IFunction> back = Tavrel::Math::Testing::RoundTripTyped<IFunction>(*list);
        ASSERT_NE(nullptr, back);
        EXPECT_STREQ(list->GetTypeId(), back->GetTypeId());

        const bool composition = std::strcmp(list->GetTypeId(), kCompositionId) == 0;
        // With x = 1 the entries give 1.5, 2.5 and 2.5, so the sum is 6.5, the difference -3.5,
        // the product 9.375 and the ratio 0.24. The nested sum has no real zero, so the ratio does
        // not divide by zero.
        for (double x : kSweep)
        {
            const double a = x + 0.5;
            const double b = 2.5;
            double expected;
            if (composition)
                expected = b * b + (b + 0.5); // the constant swallows x
            else if (std::strcmp(list->GetTypeId(), kDiffId) == 0)
                expected = a - b - (x * x + a);
            else if (std::strcmp(list->GetTypeId(), kProductId) == 0)
                expected = a * b * (x * x + a);
            else if (std::strcmp(list->GetTypeId(), kRatioId) == 0)
                expected = a / b / (x * x + a);
            else
                expected = a + b + (x * x + a);
            EXPECT_DOUBLE_EQ(expected, back->Evaluate(x)) << "x = " << x;
            // The formula above is compared within rounding, but the list that was read back must
            // match the original exactly.
            EXPECT_EQ(list->Evaluate(x), back->Evaluate(x));
        }
    }
}

TEST_F(FunctionAggregatesTest, MissingListEmptiesAFullReadAndIsKeptIncrementally)
{
    const int base = CTracked::s_alive;
    std::unique_ptr<CFunctionsSum> list = Make<CFunctionsSum>({new CTracked(1.0), new CTracked(2.0)}, 1);
    CXmlDataObject empty("State", kXmlModeAttributes);
    CIncrementalView incremental(empty);

    // The incremental read comes first, since the full read that follows empties the list and
    // would leave nothing to keep.
    EXPECT_TRUE(list->DeSerialize(incremental));
    EXPECT_EQ(2, list->GetCount());
    EXPECT_EQ(base + 2, CTracked::s_alive);

    // The same empty data fails as a full stream. The old entries are deleted too, so no stale
    // function remains after a failed read.
    EXPECT_FALSE(list->DeSerialize(empty));
    EXPECT_EQ(0, list->GetCount());
    EXPECT_EQ(base, CTracked::s_alive);
}

TEST_F(FunctionAggregatesTest, FullReadReadsOwnedEntriesInPlaceAndReplacesOthers)
{
    // Stored: (CTracked 5, Square, CTracked 7); the list holds
    // (CTracked 1, CTracked 2, CTracked 3, CTracked 4).
    CXmlDataObject xml("State", kXmlModeAttributes);
    {
        std::unique_ptr<CFunctionsSum> source =
            Make<CFunctionsSum>({new CTracked(5.0), CSquare::GetInstance()->Clone(), new CTracked(7.0)}, 1);
        ASSERT_TRUE(source->Serialize(xml));
    }
    // Taken after the source list is gone, so only the objects of the lists below are counted.
    const int base = CTracked::s_alive;
    // The raw pointers are kept to compare identity after the read; the list owns both objects.
    CTracked* first = new CTracked(1.0);
    CTracked* third = new CTracked(3.0);
    std::unique_ptr<CFunctionsSum> list = Make<CFunctionsSum>({first, new CTracked(2.0), third, new CTracked(4.0)}, 1);
    EXPECT_TRUE(list->DeSerialize(xml));
    ASSERT_EQ(3, list->GetCount());
    // Slots 0 and 2 hold the stored class and keep their objects, with the offsets becoming 5 and
    // 7. Slot 1 holds another class and is replaced by a Square, and slot 3 is cut off, which
    // leaves two tracked objects.
    EXPECT_EQ(first, list->GetFunction(0));
    EXPECT_EQ(third, list->GetFunction(2));
    EXPECT_EQ(5.0, first->GetOffset());
    EXPECT_EQ(7.0, third->GetOffset());
    EXPECT_STREQ(kSquareId, list->GetFunction(1)->GetTypeId());
    EXPECT_EQ(base + 2, CTracked::s_alive);

    // A borrowing list gets new owned objects; the borrowed ones stay.
    CTracked a(1.0), b(2.0);
    // Same class as the stored item, yet a read in place is not allowed here, since it would
    // change an object that belongs to someone else.
    std::unique_ptr<CFunctionsSum> borrowing = Make<CFunctionsSum>({&a, &b}, 0);
    EXPECT_TRUE(borrowing->DeSerialize(xml));
    EXPECT_EQ(1, borrowing->GetOwned());
    ASSERT_EQ(3, borrowing->GetCount());
    EXPECT_NE(&a, borrowing->GetFunction(0));
    EXPECT_EQ(1.0, a.GetOffset());
    // Both lists now hold the same functions: for 2 they give 7 + 4 + 9 = 20.
    EXPECT_EQ(list->Evaluate(2.0), borrowing->Evaluate(2.0));
}

TEST_F(FunctionAggregatesTest, StoredNullOverABorrowedEntryLeavesTheSlotEmpty)
{
    CXmlDataObject xml("State", kXmlModeAttributes);
    {
        std::unique_ptr<CFunctionsSum> source = Make<CFunctionsSum>({nullptr, new CTracked(3.0)}, 1);
        ASSERT_TRUE(source->Serialize(xml));
    }
    CTracked a(1.0), b(2.0);
    std::unique_ptr<CFunctionsSum> borrowing = Make<CFunctionsSum>({&a, &b}, 0);
    EXPECT_TRUE(borrowing->DeSerialize(xml));
    EXPECT_EQ(1, borrowing->GetOwned());
    // A null item must clear the slot. Keeping the borrowed pointer would leave it in a list that
    // now deletes its entries.
    EXPECT_EQ(nullptr, borrowing->GetFunction(0));
    EXPECT_NE(&b, borrowing->GetFunction(1));
    EXPECT_EQ(0.0 + (10.0 + 3.0), borrowing->Evaluate(10.0));
    borrowing.reset(); // deletes only its own copy
    EXPECT_EQ(1.0, a.GetOffset());
    EXPECT_EQ(2.0, b.GetOffset());
}

TEST_F(FunctionAggregatesTest, UnreadableItemsFailAFullReadWithoutLeaks)
{
    CXmlDataObject xml("State", kXmlModeAttributes);
    CTracked stored(9.0);
    CUnknown stranger;
    const int base = CTracked::s_alive;
    // Written by hand so that an item of an unknown class stands between two readable ones; the
    // reader has already made an object when it meets the failure.
    WriteFunctions(xml, [&](IWriteDataStream& s) {
        return s.WriteInt32("itemCount", 3) && s.WriteObject("item0", CTypeSerializer(&stored)) &&
               s.WriteObject("item1", CTypeSerializer(&stranger)) && s.WriteObject("item2", CTypeSerializer(&stored));
    });
    std::unique_ptr<CFunctionsSum> list = Make<CFunctionsSum>({CSquare::GetInstance()->Clone()}, 1);
    // One item that cannot be made fails the whole read, and the list ends up empty instead of
    // partly filled.
    EXPECT_FALSE(list->DeSerialize(xml));
    EXPECT_EQ(0, list->GetCount());
    EXPECT_EQ(base, CTracked::s_alive); // the objects made for items 0 and 2 are gone
}

TEST_F(FunctionAggregatesTest, HostileCountsAreRefusedBeforeAnythingIsSized)
{
    CTracked stored(9.0);
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied. The last count is an ordinary positive number, but far
    // larger than the single item stored.
    const std::int32_t counts[] = {-1, -2147483647 - 1, 2147483647, 1000000};
    for (std::int32_t count : counts)
    {
        SCOPED_TRACE(count);
        CXmlDataObject xml("State", kXmlModeAttributes);
        WriteFunctions(xml, [&](IWriteDataStream& s) {
            return s.WriteInt32("itemCount", count) && s.WriteObject("item0", CTypeSerializer(&stored));
        });

        // Full stream: refused, list emptied.
        std::unique_ptr<CFunctionsSum> full = Make<CFunctionsSum>({new CTracked(1.0), new CTracked(2.0)}, 1);
        EXPECT_FALSE(full->DeSerialize(xml));
        EXPECT_EQ(0, full->GetCount());

        // Incremental stream: refused, the entries are kept (item 0 of the
        // current count is still updated in place).
        CTracked* first = new CTracked(1.0);
        std::unique_ptr<CFunctionsSum> partial = Make<CFunctionsSum>({first, new CTracked(2.0)}, 1);
        CIncrementalView incremental(xml);
        // An incremental read reports success even though the count is refused. The size stays 2
        // and item 0 goes from 1 to 9 in the same object.
        EXPECT_TRUE(partial->DeSerialize(incremental));
        ASSERT_EQ(2, partial->GetCount());
        EXPECT_EQ(first, partial->GetFunction(0));
        EXPECT_EQ(9.0, first->GetOffset());
    }
}

TEST_F(FunctionAggregatesTest, IncrementalItemsWithoutCountUpdateEntriesInPlace)
{
    CTracked* first = new CTracked(1.0);
    std::unique_ptr<CFunctionsProduct> list = Make<CFunctionsProduct>({first, new CTracked(2.0)}, 1);

    // Item 0 of the entry's class with new values: read in place.
    CXmlDataObject sameClass("State", kXmlModeAttributes);
    CTracked updated(6.0);
    // No count is written, so the list must keep its size and look only at the slots it already
    // has.
    WriteFunctions(sameClass, [&](IWriteDataStream& s) { return s.WriteObject("item0", CTypeSerializer(&updated)); });
    CIncrementalView incremental(sameClass);
    EXPECT_TRUE(list->DeSerialize(incremental));
    ASSERT_EQ(2, list->GetCount());
    EXPECT_EQ(first, list->GetFunction(0));
    EXPECT_EQ(6.0, first->GetOffset());

    // Item 0 of another class: the object made for it is dropped.
    CXmlDataObject otherClass("State", kXmlModeAttributes);
    WriteFunctions(otherClass,
                   [&](IWriteDataStream& s) { return s.WriteObject("item0", CTypeSerializer(CSquare::GetInstance())); });
    CIncrementalView incrementalOther(otherClass);
    // In an incremental read the class of an existing entry does not change, so the stored Square
    // neither replaces the entry nor makes the read fail.
    EXPECT_TRUE(list->DeSerialize(incrementalOther));
    EXPECT_EQ(first, list->GetFunction(0));
    EXPECT_EQ(6.0, first->GetOffset());
    // The entries are x + 6 and x + 2, so 3 gives 9 * 5 = 45.
    EXPECT_EQ((3.0 + 6.0) * (3.0 + 2.0), list->Evaluate(3.0));

    // With a count, new items must be stored and are added.
    CXmlDataObject grown("State", kXmlModeAttributes);
    WriteFunctions(grown, [&](IWriteDataStream& s) {
        // Items 0 and 1 are left out on purpose: existing slots may be absent from an incremental
        // stream, while the added slot 2 gets its function from its item.
        return s.WriteInt32("itemCount", 3) && s.WriteObject("item2", CTypeSerializer(CSquare::GetInstance()));
    });
    CIncrementalView incrementalGrown(grown);
    EXPECT_TRUE(list->DeSerialize(incrementalGrown));
    ASSERT_EQ(3, list->GetCount());
    EXPECT_EQ(first, list->GetFunction(0));
    EXPECT_STREQ(kSquareId, list->GetFunction(2)->GetTypeId());
}

TEST_F(FunctionAggregatesTest, IncrementalReadNeverModifiesBorrowedSharedInstances)
{
    std::unique_ptr<CFunctionsComposition> decibels = Make<CFunctionsComposition>({nullptr, CTodB::GetInstance()}, 0);
    decibels->SetFunction(0, CSquare::GetInstance());

    CXmlDataObject xml("State", kXmlModeAttributes);
    CConstantFunction ten(10.0);
    WriteFunctions(xml, [&](IWriteDataStream& s) { return s.WriteObject("item0", CTypeSerializer(&ten)); });
    CIncrementalView incremental(xml);
    // The list borrows shared instances, so it must switch to clones of its own before reading
    // anything into them. Both pointers therefore differ afterwards while the classes stay the
    // same.
    EXPECT_TRUE(decibels->DeSerialize(incremental));
    EXPECT_EQ(1, decibels->GetOwned());
    ASSERT_EQ(2, decibels->GetCount());
    EXPECT_NE(CSquare::GetInstance(), decibels->GetFunction(0));
    EXPECT_NE(CTodB::GetInstance(), decibels->GetFunction(1));
    EXPECT_STREQ(Runtime::TTypeInfo<CTodB>::TypeId(), decibels->GetFunction(1)->GetTypeId());
    // Square turns 3 into 9 before the decibel step. Had the stored constant 10 replaced the first
    // entry, the result would be 20 for any input.
    EXPECT_DOUBLE_EQ(20.0 * std::log10(9.0), decibels->Evaluate(3.0));
    // Deletes the clones. The checks that follow use the shared instances once more to show that
    // they were neither deleted nor altered.
    decibels.reset();
    EXPECT_EQ(0.0, CTodB::GetInstance()->Evaluate(1.0));
    EXPECT_EQ(9.0, CSquare::GetInstance()->Evaluate(3.0));
    (void)kConstantFunctionId;
}

} // namespace
