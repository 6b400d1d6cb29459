/*
 * Builds formulas from text whose unknown names become parameters, then lists those names, sets
 * values for them and evaluates the result. A formula is a constant, a function of one variable or
 * a function of two, and its parameters come in three kinds: numbers, functions of one argument
 * and functions of two. Ownership is checked in two ways: a counting function class, reset and
 * verified by the fixture around each test, shows how many clones exist, and block counts show
 * what a failed or deleted formula leaves allocated. The last tests cover nesting depth, very long
 * chains and building on several threads.
 */
#include "math/formula/ParametrizedFormula.h"

#include <gtest/gtest.h>

#include "math/tests/support/ConcurrentRounds.h"
#include "math/tests/support/CountedAllocations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"


using namespace Tavrel::Math;
using Tavrel::Math::Testing::BlocksLeftBy;
using Tavrel::Math::Testing::ExpectNoFailuresOnThreads;
using Tavrel::Math::Testing::BlocksMadeBy;
using Tavrel::Containers::IConstValueIterator;

namespace {

const double kPi = 3.141592653589793;

// Squares; counts its live objects and its clones.
class CCountedSquare : public virtual IFunction
{
public:
    // Counts the objects a test creates itself as well as the clones made from them, so a caller's
    // square and one clone of it make 2.
    static int s_live;
    static int s_clones;

    CCountedSquare() { ++s_live; }
    ~CCountedSquare() override { --s_live; }
    bool Serialize(Tavrel::Serialization::IWriteDataStream&) const override { return true; }
    const char* GetTypeId() const override { return "{7A0C5C52-2D1B-4C4E-9C55-0F0A7F0E5A01}"; }
    double Evaluate(double x) const override { return x * x; }
    IFunction* Clone() const override
    {
        ++s_clones;
        // Uses the default constructor because that one raises s_live. The implicit copy
        // constructor would not, yet the copy's destructor would still lower the count.
        return new CCountedSquare();
    }
    bool DeSerialize(const Tavrel::Serialization::IReadDataStream&) override { return true; }
};

int CCountedSquare::s_live = 0;
int CCountedSquare::s_clones = 0;

// The names an iterator gives, in its order.
std::vector<std::string> Names(IConstValueIterator<const char*>* iterator)
{
    // Takes ownership, so callers pass a newly created iterator straight in and never delete it.
    std::unique_ptr<IConstValueIterator<const char*>> owned(iterator);
    std::vector<std::string> names;
    // A new iterator stands at its end until GoFirst is called; reading it before that is not part
    // of the protocol.
    EXPECT_TRUE(owned->IsEnd());
    for (owned->GoFirst(); !owned->IsEnd(); owned->GoNext())
        names.push_back(owned->GetValue());
    // Sorting makes the comparison independent of the order in which the formula stores its names.
    // Duplicates are kept, so a name given twice still fails an expectation.
    std::sort(names.begin(), names.end());
    return names;
}

template <class Interface>
std::vector<std::string> NumberNames(TIParametrizedFunction<Interface>& formula)
{
    return Names(formula.CreateParameterNamesIterator());
}

template <class Interface>
std::vector<std::string> FunctionNames(TIParametrizedFunction<Interface>& formula)
{
    return Names(formula.CreateFunctionParameterNamesIterator());
}

template <class Interface>
std::vector<std::string> BinaryFunctionNames(TIParametrizedFunction<Interface>& formula)
{
    return Names(formula.CreateBinaryFunctionParameterNamesIterator());
}

typedef std::vector<std::string> CNames;

class ParametrizedFormulaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters are static and outlive each test, so a failed test would otherwise pass its
        // leftovers on to the next.
        CCountedSquare::s_live = 0;
        CCountedSquare::s_clones = 0;
    }
    // Runs after the test body has returned and its locals are destroyed. A count other than 0
    // therefore means a clone that was never deleted, or one deleted more than once.
    void TearDown() override { EXPECT_EQ(0, CCountedSquare::s_live); }
};

TEST_F(ParametrizedFormulaTest, NumberParametersOfAConstant)
{
    std::unique_ptr<TIParametrizedFunction<IConstant>> formula(BuildParametrizedConstantFromFormula("a + b"));
    ASSERT_NE(nullptr, formula);
    ASSERT_NE(nullptr, formula->GetFunction());
    EXPECT_EQ(CNames({"a", "b"}), NumberNames(*formula));
    EXPECT_EQ(CNames(), FunctionNames(*formula));
    EXPECT_EQ(CNames(), BinaryFunctionNames(*formula));
    // Number parameters start at 0, so the formula can be evaluated before anything is set: 0 + 0.
    EXPECT_EQ(0, formula->GetFunction()->Evaluate());

    EXPECT_TRUE(formula->SetParameter("a", 2));
    EXPECT_TRUE(formula->SetParameter("b", 3));
    EXPECT_EQ(5, formula->GetFunction()->Evaluate());
    // Each setting replaces the previous one.
    EXPECT_TRUE(formula->SetParameter("a", -10));
    // Evaluates through GetFunction again without rebuilding: b keeps its 3 while a changes, so
    // -10 + 3 gives -7.
    EXPECT_EQ(-7, formula->GetFunction()->Evaluate());

    // Unknown names, a null name, the wrong kind: nothing changes.
    CCountedSquare square;
    EXPECT_FALSE(formula->SetParameter("c", 1));
    EXPECT_FALSE(formula->SetParameter(nullptr, 1));
    // Names are case-sensitive, so "A" does not reach the parameter "a".
    EXPECT_FALSE(formula->SetParameter("A", 1));
    // The name exists here, but only as a number. Each kind has its own set of names, and a setter
    // looks only in its own.
    EXPECT_FALSE(formula->SetFunctionParameter("a", square));
    EXPECT_FALSE(formula->SetFunctionParameter(nullptr, square));
    EXPECT_FALSE(formula->SetBinaryFunctionParameter("a", *TBinaryFunction<&FunctionsLibrary::Product>::GetInstance()));
    EXPECT_EQ(-7, formula->GetFunction()->Evaluate());
    // A refused function is not even cloned, so a failed setting costs the formula nothing.
    EXPECT_EQ(0, CCountedSquare::s_clones);

    // Any number goes.
    EXPECT_TRUE(formula->SetParameter("a", std::numeric_limits<double>::infinity()));
    EXPECT_EQ(std::numeric_limits<double>::infinity(), formula->GetFunction()->Evaluate());
    EXPECT_TRUE(formula->SetParameter("a", std::nan("")));
    // NaN compares unequal to everything, itself included, so the result needs isnan instead of
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(formula->GetFunction()->Evaluate()));
}

TEST_F(ParametrizedFormulaTest, OneNameUsedTwiceIsOneParameter)
{
    std::unique_ptr<TIParametrizedFunction<IConstant>> formula(BuildParametrizedConstantFromFormula("a * a"));
    ASSERT_NE(nullptr, formula);
    EXPECT_EQ(CNames({"a"}), NumberNames(*formula));
    EXPECT_TRUE(formula->SetParameter("a", 3));
    EXPECT_EQ(9, formula->GetFunction()->Evaluate());
}

TEST_F(ParametrizedFormulaTest, KnownNamesAreNoParameters)
{
    // One formula with the names expected of each kind. The lists must be written in sorted order,
    // since Names sorts what it compares them with.
    struct SCase
    {
        const char* formula;
        CNames numbers, functions, binaryFunctions;
    };
    // The way a name is used decides its kind: bare it is a number, with one argument a function,
    // with two a binary function. A built-in name is known only in its own form, so "min" with one
    // argument and "exp" with two become parameters. A dot belongs to the name, words such as
    // "and" and "not" are operators, and "PI" differs from the known "pi".
    const SCase constantCases[] = {
        {"pi * r", {"r"}, {}, {}},
        {"sin(a)", {"a"}, {}, {}},
        {"sin", {"sin"}, {}, {}},
        {"min", {"min"}, {}, {}},
        {"min(a)", {"a"}, {"min"}, {}},
        {"min(a, b)", {"a", "b"}, {}, {}},
        {"exp(a, b)", {"a", "b"}, {}, {"exp"}},
        {"f + f(1) + f(1, 2)", {"f"}, {"f"}, {"f"}},
        {"dsp.input1 > 0.5 and not muted", {"dsp.input1", "muted"}, {}, {}},
        {"PI", {"PI"}, {}, {}},
        {"g(h(k))", {"k"}, {"g", "h"}, {}},
        {"2 + 3", {}, {}, {}},
    };
    for (const SCase& c : constantCases)
    {
        std::unique_ptr<TIParametrizedFunction<IConstant>> formula(BuildParametrizedConstantFromFormula(c.formula));
        ASSERT_NE(nullptr, formula) << c.formula;
        EXPECT_EQ(c.numbers, NumberNames(*formula)) << c.formula;
        EXPECT_EQ(c.functions, FunctionNames(*formula)) << c.formula;
        EXPECT_EQ(c.binaryFunctions, BinaryFunctionNames(*formula)) << c.formula;
    }

    // The variables are known names too.
    std::unique_ptr<TIParametrizedFunction<IFunction>> curve(BuildParametrizedFunctionFromFormula("2 * x", "x"));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(CNames(), NumberNames(*curve));
    // The variable gets its value from Evaluate, not from a setter: 2 * 4 is 8.
    EXPECT_EQ(8, curve->GetFunction()->Evaluate(4));
    // Without a variable name, "x" is a parameter like any other.
    curve.reset(BuildParametrizedFunctionFromFormula("2 * x", nullptr));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(CNames({"x"}), NumberNames(*curve));

    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
        BuildParametrizedBinaryFunctionFromFormula("u * v + w", "u", "v"));
    ASSERT_NE(nullptr, surface);
    // Both variable names are taken out of the parameters, which leaves only w.
    EXPECT_EQ(CNames({"w"}), NumberNames(*surface));
}

TEST_F(ParametrizedFormulaTest, NumberParameterOfACurve)
{
    std::unique_ptr<TIParametrizedFunction<IFunction>> formula(BuildParametrizedFunctionFromFormula("gain * x", "x"));
    ASSERT_NE(nullptr, formula);
    EXPECT_EQ(CNames({"gain"}), NumberNames(*formula));
    EXPECT_EQ(0, formula->GetFunction()->Evaluate(3));
    EXPECT_TRUE(formula->SetParameter("gain", 2));
    EXPECT_EQ(6, formula->GetFunction()->Evaluate(3));
    EXPECT_EQ(-4, formula->GetFunction()->Evaluate(-2));

    // A clone keeps the values it was made with.
    std::unique_ptr<IFunction> clone(formula->GetFunction()->Clone());
    // The clone was made while gain was 2, so it must go on giving 2 * 3 = 6 while the formula
    // moves on to 10 * 3 = 30.
    EXPECT_TRUE(formula->SetParameter("gain", 10));
    EXPECT_EQ(30, formula->GetFunction()->Evaluate(3));
    EXPECT_EQ(6, clone->Evaluate(3));
}

TEST_F(ParametrizedFormulaTest, FunctionParameterOfACurve)
{
    std::unique_ptr<TIParametrizedFunction<IFunction>> formula(BuildParametrizedFunctionFromFormula("shape(x)", "x"));
    ASSERT_NE(nullptr, formula);
    EXPECT_EQ(CNames(), NumberNames(*formula));
    EXPECT_EQ(CNames({"shape"}), FunctionNames(*formula));
    // Unset: the identity.
    EXPECT_EQ(3, formula->GetFunction()->Evaluate(3));

    {
        // The inner scope destroys the caller's object before the formula is evaluated again, so a
        // formula that kept only a reference would be caught here.
        CCountedSquare square;
        EXPECT_TRUE(formula->SetFunctionParameter("shape", square));
        EXPECT_EQ(1, CCountedSquare::s_clones);
    }
    // The caller's function is gone; the clone serves.
    EXPECT_EQ(9, formula->GetFunction()->Evaluate(3));
    // The one object left is the clone that the formula owns.
    EXPECT_EQ(1, CCountedSquare::s_live);

    // Setting another function deletes the previous clone.
    EXPECT_TRUE(formula->SetFunctionParameter("shape", *TFunction<&FunctionsLibrary::Negate>::GetInstance()));
    EXPECT_EQ(0, CCountedSquare::s_live);
    EXPECT_EQ(-3, formula->GetFunction()->Evaluate(3));
    // "x" is the variable of this formula and not a parameter, so no setter accepts it.
    EXPECT_FALSE(formula->SetFunctionParameter("x", *TFunction<&FunctionsLibrary::Negate>::GetInstance()));
}

TEST_F(ParametrizedFormulaTest, OneCloneServesEveryPlaceOfAFunctionParameter)
{
    std::unique_ptr<TIParametrizedFunction<IFunction>> formula(
        BuildParametrizedFunctionFromFormula("shape(x) + shape(2*x)", "x"));
    ASSERT_NE(nullptr, formula);
    EXPECT_EQ(CNames({"shape"}), FunctionNames(*formula));
    // Still the identity in both places: 3 + 6.
    EXPECT_EQ(9, formula->GetFunction()->Evaluate(3));

    CCountedSquare square;
    EXPECT_TRUE(formula->SetFunctionParameter("shape", square));
    EXPECT_EQ(1, CCountedSquare::s_clones);
    // The caller's square and the single clone. A clone for each of the two places would make this
    // 3.
    EXPECT_EQ(2, CCountedSquare::s_live);
    EXPECT_EQ(9 + 36, formula->GetFunction()->Evaluate(3));

    // Set again: one new clone, the old one deleted once.
    EXPECT_TRUE(formula->SetFunctionParameter("shape", square));
    EXPECT_EQ(2, CCountedSquare::s_clones);
    EXPECT_EQ(2, CCountedSquare::s_live);
    EXPECT_EQ(9 + 36, formula->GetFunction()->Evaluate(3));

    // A clone of the built function has clones of its own.
    std::unique_ptr<IFunction> copy(formula->GetFunction()->Clone());
    EXPECT_EQ(9 + 36, copy->Evaluate(3));
    // Destroying the copy must take its own clones along and leave the formula's clone alone,
    // which brings the count back to 2.
    copy.reset();
    EXPECT_EQ(2, CCountedSquare::s_live);

    // Deleting the formula deletes the shared clone once.
    formula.reset();
    // Only the local square is left. It is destroyed at the end of the body, before TearDown
    // expects 0.
    EXPECT_EQ(1, CCountedSquare::s_live);
}

TEST_F(ParametrizedFormulaTest, BinaryFunctionParameter)
{
    std::unique_ptr<TIParametrizedFunction<IFunction>> formula(BuildParametrizedFunctionFromFormula("mix(x, 1)", "x"));
    ASSERT_NE(nullptr, formula);
    EXPECT_EQ(CNames({"mix"}), BinaryFunctionNames(*formula));
    EXPECT_EQ(CNames(), NumberNames(*formula));
    // Unset: the average of its arguments.
    EXPECT_EQ(2, formula->GetFunction()->Evaluate(3));
    EXPECT_TRUE(formula->SetBinaryFunctionParameter("mix", *TBinaryFunction<&FunctionsLibrary::Product>::GetInstance()));
    EXPECT_EQ(3, formula->GetFunction()->Evaluate(3));
    // "mux" does not occur in the formula, so the setting is refused although the function itself
    // is valid.
    EXPECT_FALSE(formula->SetBinaryFunctionParameter("mux", *TBinaryFunction<&FunctionsLibrary::Product>::GetInstance()));
    EXPECT_FALSE(formula->SetBinaryFunctionParameter(nullptr, *TBinaryFunction<&FunctionsLibrary::Product>::GetInstance()));

    // Twice in one formula: one parameter, every place follows.
    formula.reset(BuildParametrizedFunctionFromFormula("mix(x, 1) - mix(2, x)", "x"));
    ASSERT_NE(nullptr, formula);
    EXPECT_EQ(CNames({"mix"}), BinaryFunctionNames(*formula));
    EXPECT_TRUE(formula->SetBinaryFunctionParameter("mix", *TBinaryFunction<&FunctionsLibrary::Difference>::GetInstance()));
    // Difference depends on the order of its arguments, so swapped arguments would show: 4 - (-3)
    // is 7.
    EXPECT_EQ((5 - 1) - (2 - 5), formula->GetFunction()->Evaluate(5));
}

TEST_F(ParametrizedFormulaTest, ParametersOfEveryKindInEveryBuilder)
{
    CCountedSquare square;
    const IBinaryFunction& product = *TBinaryFunction<&FunctionsLibrary::Product>::GetInstance();

    std::unique_ptr<TIParametrizedFunction<IConstant>> constant(
        BuildParametrizedConstantFromFormula("k + f(k) + g(k, 10)"));
    ASSERT_NE(nullptr, constant);
    // Unset: 0 + identity(0) + average(0, 10).
    EXPECT_EQ(5, constant->GetFunction()->Evaluate());
    EXPECT_TRUE(constant->SetParameter("k", 2));
    // The number k feeds all three terms, also as an argument of the unset functions: 2,
    // identity(2) = 2 and average(2, 10) = 6.
    EXPECT_EQ(2 + 2 + 6, constant->GetFunction()->Evaluate());
    EXPECT_TRUE(constant->SetFunctionParameter("f", square));
    EXPECT_TRUE(constant->SetBinaryFunctionParameter("g", product));
    // With every kind set, the terms are 2, the square 4 and the product 2 * 10 = 20.
    EXPECT_EQ(2 + 4 + 20, constant->GetFunction()->Evaluate());

    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
        BuildParametrizedBinaryFunctionFromFormula("k * x + f(y) + g(x, y)", "x", "y"));
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(CNames({"k"}), NumberNames(*surface));
    EXPECT_EQ(CNames({"f"}), FunctionNames(*surface));
    EXPECT_EQ(CNames({"g"}), BinaryFunctionNames(*surface));
    // Unset at (2, 3): 0 * 2, identity(3) = 3 and average(2, 3) = 2.5.
    EXPECT_EQ(0 + 3 + 2.5, surface->GetFunction()->Evaluate(2, 3));
    EXPECT_TRUE(surface->SetParameter("k", 10));
    EXPECT_TRUE(surface->SetFunctionParameter("f", square));
    EXPECT_TRUE(surface->SetBinaryFunctionParameter("g", product));
    EXPECT_EQ(20 + 9 + 6, surface->GetFunction()->Evaluate(2, 3));
    // The temporary pointer lives until the end of the full expression, so the formula still
    // exists while its function is evaluated.
    EXPECT_EQ(kPi, std::unique_ptr<TIParametrizedFunction<IBinaryFunction>>(
                       BuildParametrizedBinaryFunctionFromFormula("pi", "x", "y"))
                       ->GetFunction()
                       ->Evaluate(1, 1));
}

TEST_F(ParametrizedFormulaTest, NameIteratorsGiveEachNameOnce)
{
    std::unique_ptr<TIParametrizedFunction<IConstant>> formula(
        BuildParametrizedConstantFromFormula("f + f(1) + f(1, 2) + f + f(f) + f(f, f)"));
    ASSERT_NE(nullptr, formula);
    // The same name may stand for all three kinds at once. Inside f(f) and f(f, f) the arguments
    // are bare names and count as the number f.
    EXPECT_EQ(CNames({"f"}), NumberNames(*formula));
    EXPECT_EQ(CNames({"f"}), FunctionNames(*formula));
    EXPECT_EQ(CNames({"f"}), BinaryFunctionNames(*formula));

    // Many names: each once, whatever the map's order.
    std::string text = "p0";
    CNames expected = {"p0"};
    for (int i = 1; i < 40; ++i)
    {
        // Each name from p1 on appears twice, so a parameter listed once per use would make the
        // list longer than expected.
        text += " + p" + std::to_string(i) + " * p" + std::to_string(i);
        expected.push_back("p" + std::to_string(i));
    }
    // Text order differs from counting order, p10 coming before p2, so the expected list is sorted
    // the same way as the names.
    std::sort(expected.begin(), expected.end());
    formula.reset(BuildParametrizedConstantFromFormula(text.c_str()));
    ASSERT_NE(nullptr, formula);
    EXPECT_EQ(expected, NumberNames(*formula));

    // The iterator protocol, on an empty set and on a full one.
    std::unique_ptr<IConstValueIterator<const char*>> empty(formula->CreateFunctionParameterNamesIterator());
    EXPECT_TRUE(empty->IsEnd());
    // GoFirst on an empty set must leave the iterator at its end, since a loop such as the one in
    // Names tests IsEnd before it reads a value.
    empty->GoFirst();
    EXPECT_TRUE(empty->IsEnd());
    std::unique_ptr<IConstValueIterator<const char*>> names(formula->CreateParameterNamesIterator());
    names->GoFirst();
    ASSERT_FALSE(names->IsEnd());
    // Copied into a string, so the later comparison is by content and does not depend on the
    // pointer the iterator gave.
    const std::string first = names->GetValue();
    names->GoNext();
    // Reset returns to the state of a new iterator, at its end and not at the first name, so
    // GoFirst is needed before reading again.
    names->Reset();
    EXPECT_TRUE(names->IsEnd());
    names->GoFirst();
    EXPECT_EQ(first, names->GetValue());
}

TEST_F(ParametrizedFormulaTest, FailedFormulasGiveNullAndLeaveNothingBehind)
{
    // Calls with three arguments, text and date literals, a missing operand, an empty call, and
    // empty or null input. Several entries put valid parameters before the failing part, so
    // placeholders for them may have to be freed again.
    const char* failures[] = {
        "if(a, b, c)", "'text'", "a +", "f()", "#2010-01-01#", "sin('a')", "min(a, 'b')", "gain * 'x'",
        "shape(x) + mix(1, 2, 3)", "", nullptr,
    };
    for (const char* formula : failures)
    {
        // Each text goes through all three builders, and each must return null with no block left
        // over.
        EXPECT_EQ(0, BlocksLeftBy([formula] { EXPECT_EQ(nullptr, BuildParametrizedConstantFromFormula(formula)); }))
            << (formula != nullptr ? formula : "null");
        EXPECT_EQ(0, BlocksLeftBy([formula] {
                      EXPECT_EQ(nullptr, BuildParametrizedFunctionFromFormula(formula, "x"));
                  }))
            << (formula != nullptr ? formula : "null");
        EXPECT_EQ(0, BlocksLeftBy([formula] {
                      EXPECT_EQ(nullptr, BuildParametrizedBinaryFunctionFromFormula(formula, "x", "y"));
                  }))
            << (formula != nullptr ? formula : "null");
    }

    // A chain too long to nest, failing in its last operand.
    std::string chain = "a";
    for (int i = 0; i < 1000; ++i)
        chain += " + f(a) * b";
    // The failure comes after 1000 valid terms, so whatever was built for them has to be released.
    chain += " + 'c'";
    EXPECT_EQ(0, BlocksLeftBy([&chain] { EXPECT_EQ(nullptr, BuildParametrizedConstantFromFormula(chain.c_str())); }));

    // A built one, set and deleted, takes everything with it.
    EXPECT_EQ(0, BlocksLeftBy([] {
        // Lives inside the counted call, so its own destruction falls within the count as well.
        CCountedSquare square;
        TIParametrizedFunction<IFunction>* formula =
            BuildParametrizedFunctionFromFormula("gain * shape(x) + mix(shape(x), gain)", "x");
        // A fatal assertion only returns from the enclosing function, here the lambda, which must
        // therefore return void.
        ASSERT_NE(nullptr, formula);
        formula->SetParameter("gain", 2);
        formula->SetFunctionParameter("shape", square);
        formula->SetBinaryFunctionParameter("mix", *TBinaryFunction<&FunctionsLibrary::Sum>::GetInstance());
        delete formula;
    }));
}

// A count of 0 or less gives an empty string.
std::string Repeat(const std::string& piece, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += piece;
    return result;
}

// Built-in calls nested around an argument that fails: the formula fails at
// that argument once, whatever the depth. The effort follows the length of
// the formula; it must not double with every level of nesting.
TEST_F(ParametrizedFormulaTest, FailingArgumentsUnderNestedBuiltInCallsFailInLinearEffort)
{
    // The open and close parts are repeated once per level around a single inner part: at depth 2
    // the first shape gives sin(sin('a')).
    struct SShape
    {
        const char* open;
        const char* inner;
        const char* close;
    };
    const SShape shapes[] = {
        {"sin(", "'a'", ")"},
        {"max(1, ", "if(1, 2, 3)", ")"},
        {"min(", "'a'", ", x)"},
        {"abs(f(", "'a'", "))"}, // built-in calls and parameters alternate
        {"sqrt(-(", "#2010-01-01#", "))"},
    };
    for (const SShape& shape : shapes)
    {
        auto formulaAt = [&shape](int depth) {
            return Repeat(shape.open, depth) + shape.inner + Repeat(shape.close, depth);
        };
        // In the constant builder x is an ordinary number parameter, so the same text serves both
        // builders and fails only at its inner part.
        auto buildBoth = [](const std::string& formula) {
            EXPECT_EQ(nullptr, BuildParametrizedFunctionFromFormula(formula.c_str(), "x"));
            EXPECT_EQ(nullptr, BuildParametrizedConstantFromFormula(formula.c_str()));
        };
        // Both texts are built outside the counted calls, so their own allocations do not blur the
        // comparison.
        const std::string shallow = formulaAt(8);
        const std::string deep = formulaAt(16);
        const long shallowBlocks = BlocksMadeBy([&] { buildBoth(shallow); });
        const long deepBlocks = BlocksMadeBy([&] { buildBoth(deep); });
        // Depth 16 is twice depth 8, so linear effort makes about twice the blocks, and the factor
        // 3 with 16 extra leaves room for fixed costs. Effort doubling with each level would
        // multiply them by about 2^8 = 256.
        ASSERT_LE(deepBlocks, 3 * shallowBlocks + 16) << shallow;
        // Near the deepest nesting the parser follows, it fails as quickly.
        EXPECT_EQ(0, BlocksLeftBy([&] { buildBoth(formulaAt(45)); })) << shape.open;
    }
}

TEST_F(ParametrizedFormulaTest, DeepOrLongFormulasFailOrBuildWithoutExhaustingTheStack)
{
    // Nesting this deep is refused with null instead of being followed by recursion. The 51 levels
    // further down still build.
    EXPECT_EQ(nullptr, BuildParametrizedFunctionFromFormula((Repeat("f(", 5000) + "x" + Repeat(")", 5000)).c_str(), "x"));

    // Short and long chains: every placeholder of a long one is reached too.
    for (int terms : {151, 50001})
    {
        // Integer division gives 75 and 25000 repetitions. Each adds two operands to the first a,
        // so the chain has exactly 151 or 50001 of them.
        std::unique_ptr<TIParametrizedFunction<IConstant>> chain(
            BuildParametrizedConstantFromFormula(("a" + Repeat(" + a - b", terms / 2)).c_str()));
        ASSERT_NE(nullptr, chain);
        EXPECT_EQ(CNames({"a", "b"}), NumberNames(*chain));
        EXPECT_TRUE(chain->SetParameter("a", 2));
        EXPECT_TRUE(chain->SetParameter("b", 0.5));
        // Each repetition adds 2 - 0.5 = 1.5, so the short chain gives 2 + 75 * 1.5 = 114.5.
        // Halves are exact in a double, which allows EXPECT_EQ.
        EXPECT_EQ(2 + (terms / 2) * 1.5, chain->GetFunction()->Evaluate());
    }
    std::unique_ptr<TIParametrizedFunction<IFunction>> shapes(
        BuildParametrizedFunctionFromFormula(("shape(x)" + Repeat(" * shape(x) + mix(x, 1)", 20000)).c_str(), "x"));
    ASSERT_NE(nullptr, shapes);
    EXPECT_TRUE(shapes->SetFunctionParameter("shape", *TFunction<&FunctionsLibrary::Negate>::GetInstance()));
    EXPECT_TRUE(shapes->SetBinaryFunctionParameter("mix", *TBinaryFunction<&FunctionsLibrary::Max>::GetInstance()));
    // shape * shape + mix * shape + ... + mix * shape + mix, from the left.
    double expected = -3.0 * -3.0;
    // At x = 3 shape gives -3 and mix gives max(3, 1) = 3. The first repetition completes shape *
    // shape, the other 19999 each complete mix * shape, and the last mix stands alone.
    for (int i = 1; i < 20000; ++i)
        expected += 3.0 * -3.0;
    expected += 3.0;
    EXPECT_EQ(expected, shapes->GetFunction()->Evaluate(3.0));

    std::unique_ptr<TIParametrizedFunction<IFunction>> nested(
        BuildParametrizedFunctionFromFormula((Repeat("f(", 51) + "x" + Repeat(")", 51)).c_str(), "x"));
    ASSERT_NE(nullptr, nested);
    EXPECT_EQ(CNames({"f"}), FunctionNames(*nested));
    // Fifty-one unset functions are fifty-one identities, so the argument comes through unchanged.
    EXPECT_EQ(1.5, nested->GetFunction()->Evaluate(1.5));
    EXPECT_TRUE(nested->SetFunctionParameter("f", *TFunction<&FunctionsLibrary::Negate>::GetInstance()));
    // An odd number of negations: the setting reached every level.
    EXPECT_EQ(-1.5, nested->GetFunction()->Evaluate(1.5));
}

TEST_F(ParametrizedFormulaTest, BuildsFromSeveralThreadsAtOnce)
{
    // The callable returns its number of failures, 0 or 1, instead of asserting. Every call builds
    // a formula of its own, so the threads share only what the builders and GetInstance share.
    ExpectNoFailuresOnThreads(8, 50, [](int t, int round) {
        std::unique_ptr<TIParametrizedFunction<IFunction>> formula(
            BuildParametrizedFunctionFromFormula("gain * shape(x) + mix(x, offset)", "x"));
        if (formula == nullptr)
            return 1;
        formula->SetParameter("gain", t);
        formula->SetParameter("offset", round);
        formula->SetFunctionParameter("shape", *TFunction<&FunctionsLibrary::Abs>::GetInstance());
        // Evaluated at -2: Abs gives 2, and the unset mix averages -2 and round. With t = 3 and
        // round = 4 this is 6 + 1 = 7.
        const double expected = t * 2.0 + (-2.0 + round) / 2;
        return formula->GetFunction()->Evaluate(-2) != expected ? 1 : 0;
    });
}

} // namespace
