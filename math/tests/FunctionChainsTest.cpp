/*
 * Checks chains that join a row of operands with a row of two-argument operators, for constants,
 * functions of one argument and functions of two. MakeChain sizes and fills both rows, and
 * evaluation then folds from the left, with operator i joining the running value to operand i + 1.
 * The tests cover order, missing steps, copies, XML round trips and reads whose two rows do not
 * fit together. Those reads must leave the chain empty when the stream is full.
 */
#include "math/FunctionChains.h"
#include "serialization/tests/support/IncrementalView.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "math/BinaryFunctions.h"
#include "math/Constants.h"
#include "math/FunctionAggregates.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"
#include "math/tests/support/XmlRoundTrip.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace {

using namespace Tavrel;
using namespace Tavrel::Math;
using namespace Tavrel::Serialization;
using Tavrel::Math::Testing::RoundTripTyped;
using Tavrel::Serialization::Testing::CIncrementalView;

template <double (*F)(double, double)>
IBinaryFunction* Op()
{
    // Returns a clone and not the shared instance, because the chain takes the operator over and
    // deletes it.
    return TBinaryFunction<F>::GetInstance()->Clone();
}

// A chain of the operands, joined by the operators in order.
template <class Chain, class Interface>
std::unique_ptr<Chain> MakeChain(const std::vector<const Interface*>& operands,
                                 const std::vector<const IBinaryFunction*>& operators)
{
    // The callers pass newly made objects and do not delete them, so the chain has to own whatever
    // it is given.
    std::unique_ptr<Chain> chain(new Chain());
    // Each row is sized before it is filled, since the setters address existing slots.
    chain->SetCount(static_cast<int>(operands.size()));
    for (size_t i = 0; i < operands.size(); ++i)
        chain->SetFunction(static_cast<int>(i), operands[i]);
    // The operator row is normally one shorter than the operand row, but the helper does not check
    // this.
    chain->SetOperatorCount(static_cast<int>(operators.size()));
    for (size_t i = 0; i < operators.size(); ++i)
        chain->SetOperator(static_cast<int>(i), operators[i]);
    return chain;
}

// The operators do not commute and do not associate: any change of order or
// grouping changes the value.
TEST(FunctionChainsTest, EachKindFoldsItsOperandsFromTheLeftInOrder)
{
    std::unique_ptr<CConstantsChain> constant = MakeChain<CConstantsChain, IConstant>(
        {new CConstant(2.0), new CConstant(3.0), new CConstant(4.0), new CConstant(3.0)},
        {Op<&FunctionsLibrary::Difference>(), Op<&FunctionsLibrary::Division>(), Op<&FunctionsLibrary::Power>()});
    // The steps are 2 - 3 = -1, then -1 / 4 = -0.25, then its cube, -0.015625.
    EXPECT_EQ(std::pow((2.0 - 3.0) / 4.0, 3.0), constant->Evaluate());

    std::unique_ptr<CFunctionsChain> curve = MakeChain<CFunctionsChain, IFunction>(
        {TFunction<&FunctionsLibrary::Identity>::GetInstance()->Clone(), new CConstantFunction(3.0),
         TFunction<&FunctionsLibrary::Square>::GetInstance()->Clone()},
        {Op<&FunctionsLibrary::Division>(), Op<&FunctionsLibrary::Difference>()});
    // Evaluated as (x / 3) - x * x; grouping from the right would give x / (3 - x * x) instead.
    for (double x : {-2.0, 0.5, 7.0})
        EXPECT_EQ(x / 3.0 - x * x, curve->Evaluate(x)) << x;

    std::unique_ptr<CBinaryFunctionsChain> surface = MakeChain<CBinaryFunctionsChain, IBinaryFunction>(
        {Op<&FunctionsLibrary::X>(), Op<&FunctionsLibrary::Y>(), Op<&FunctionsLibrary::X>()},
        {Op<&FunctionsLibrary::Modulo>(), Op<&FunctionsLibrary::LowerThan>()});
    // The expected value calls the same library functions directly, so the test fixes the order of
    // operands without assuming how Modulo treats a negative argument.
    EXPECT_EQ(FunctionsLibrary::LowerThan(FunctionsLibrary::Modulo(7.0, 3.0), 7.0), surface->Evaluate(7.0, 3.0));
    EXPECT_EQ(FunctionsLibrary::LowerThan(FunctionsLibrary::Modulo(-1.0, 4.0), -1.0), surface->Evaluate(-1.0, 4.0));
}

TEST(FunctionChainsTest, EmptyChainsAndMissingStepsAreLeftOut)
{
    CConstantsChain empty;
    EXPECT_EQ(0.0, empty.Evaluate());

    // One operand: its value. A null first operand starts from 0, and a step
    // whose operand or operator is missing is left out.
    std::unique_ptr<CConstantsChain> chain =
        MakeChain<CConstantsChain, IConstant>({new CConstant(5.0)}, {Op<&FunctionsLibrary::Difference>()});
    EXPECT_EQ(5.0, chain->Evaluate());
    // Operand 0 and operator 0 survive the growth. The operands become 5, null, 1, 2 and the
    // operators Difference, null, Product.
    chain->SetCount(4);
    chain->SetFunction(2, new CConstant(1.0));
    chain->SetFunction(3, new CConstant(2.0));
    chain->SetOperatorCount(3);
    chain->SetOperator(2, Op<&FunctionsLibrary::Product>());
    // Step 1 lacks its operand and step 2 its operator, so both are skipped and only the product
    // with 2 remains: 5 * 2 = 10.
    EXPECT_EQ(5.0 * 2.0, chain->Evaluate());
    chain->SetFunction(0, nullptr);
    // The fold now starts at 0, and 0 * 2 stays 0.
    EXPECT_EQ(0.0, chain->Evaluate());
}

TEST(FunctionChainsTest, CopiesStandOnTheirOwn)
{
    std::unique_ptr<CFunctionsChain> chain = MakeChain<CFunctionsChain, IFunction>(
        {TFunction<&FunctionsLibrary::Identity>::GetInstance()->Clone(), new CConstantFunction(0.5)},
        {Op<&FunctionsLibrary::Power>()});
    std::unique_ptr<IFunction> copy(chain->Clone());
    const std::unique_ptr<IFunction> aggregateCopy(chain->CloneAggregate());
    // The original is deleted before the copies are used, so a copy that still pointed at its
    // operands or operators would not survive the checks.
    chain.reset();
    // The operands are x and 0.5 joined by Power, so 9 gives its square root, 3.
    EXPECT_EQ(3.0, copy->Evaluate(9.0));
    EXPECT_EQ(3.0, aggregateCopy->Evaluate(9.0));
    EXPECT_STREQ(Runtime::TTypeInfo<CFunctionsChain>::TypeId(), copy->GetTypeId());
}

// A chain far longer than nested objects could recurse over is written, read
// back through the factory, copied and deleted; the value is kept bit for bit.
TEST(FunctionChainsTest, LongChainsRoundTripThroughXml)
{
    const int operands = 1500;
    std::vector<const IBinaryFunction*> operators;
    std::vector<const IBinaryFunction*> surfaceOperands;
    for (int i = 0; i < operands; ++i)
    {
        // There is one operator fewer than operands, so the first pass adds none. Odd steps
        // subtract and even steps multiply.
        if (i > 0)
            operators.push_back(i % 2 != 0 ? Op<&FunctionsLibrary::Difference>() : Op<&FunctionsLibrary::Product>());
        // Every third operand is a constant that depends on its index, so items read back in the
        // wrong order would change the value.
        surfaceOperands.push_back(i % 3 == 0 ? static_cast<IBinaryFunction*>(new CConstantBinaryFunction(i * 0.001))
                                             : Op<&FunctionsLibrary::Y>());
    }
    std::unique_ptr<CBinaryFunctionsChain> surface =
        MakeChain<CBinaryFunctionsChain, IBinaryFunction>(surfaceOperands, operators);
    std::unique_ptr<IBinaryFunction> back = RoundTripTyped<IBinaryFunction>(*surface);
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ(Runtime::TTypeInfo<CBinaryFunctionsChain>::TypeId(), back->GetTypeId());
    // About 500 of the steps multiply by y, so the inputs stay close to 1: 1.001 to the power 500
    // is only about 1.65. The first argument plays no part, as no operand uses it.
    for (double y : {0.999, 1.0, 1.001})
        EXPECT_EQ(surface->Evaluate(0.0, y), back->Evaluate(0.0, y)) << y;

    std::unique_ptr<CConstantsChain> constant = MakeChain<CConstantsChain, IConstant>(
        {new CConstant(1.5), new CConstant(0.25)}, {Op<&FunctionsLibrary::Division>()});
    std::unique_ptr<IConstant> constantBack = RoundTripTyped<IConstant>(*constant);
    ASSERT_NE(nullptr, constantBack);
    // 1.5 / 0.25 = 6. The short chains cover the other two kinds, each read back through its own
    // interface.
    EXPECT_EQ(6.0, constantBack->Evaluate());
    std::unique_ptr<CFunctionsChain> curve = MakeChain<CFunctionsChain, IFunction>(
        {new CConstantFunction(1.5), TFunction<&FunctionsLibrary::Identity>::GetInstance()->Clone()},
        {Op<&FunctionsLibrary::Difference>()});
    std::unique_ptr<IFunction> curveBack = RoundTripTyped<IFunction>(*curve);
    ASSERT_NE(nullptr, curveBack);
    EXPECT_EQ(-0.5, curveBack->Evaluate(2.0));
}

// A full read that leaves the lists out of step empties the chain and fails;
// an incremental one without the lists keeps it.
TEST(FunctionChainsTest, ReadsThatDoNotMakeAChainFail)
{
    // Builds a fresh chain worth 1 + 2 + 3 = 6 for each case, because a failed full read empties
    // the one it is given.
    auto makeChain = [] {
        return MakeChain<CFunctionsChain, IFunction>(
            {new CConstantFunction(1.0), new CConstantFunction(2.0), new CConstantFunction(3.0)},
            {Op<&FunctionsLibrary::Sum>(), Op<&FunctionsLibrary::Sum>()});
    };

    // The operands of a sum list, without operators.
    std::unique_ptr<CFunctionsSum> sum(new CFunctionsSum(2, 1));
    sum->SetFunction(0, new CConstantFunction(4.0));
    sum->SetFunction(1, new CConstantFunction(5.0));
    CXmlDataObject operandsOnly("State", kXmlModeAttributes);
    // A plain sum stores its entries in the form a chain reads its operands from, but has no
    // operator list, which makes it a source of operands alone.
    ASSERT_TRUE(sum->Serialize(operandsOnly));
    // Three operands and a single operator.
    std::unique_ptr<CFunctionsChain> skewed = makeChain();
    // Cutting the operators to one leaves the second step without its operator. Evaluation would
    // skip that step, but a full read refuses such data.
    skewed->SetOperatorCount(1);
    CXmlDataObject outOfStep("State", kXmlModeAttributes);
    ASSERT_TRUE(skewed->Serialize(outOfStep));

    // Operators without operands.
    std::unique_ptr<CFunctionsChain> operatorsOnly = makeChain();
    operatorsOnly->SetCount(0);
    CXmlDataObject noOperands("State", kXmlModeAttributes);
    ASSERT_TRUE(operatorsOnly->Serialize(noOperands));

    for (CXmlDataObject* stored : {&operandsOnly, &outOfStep, &noOperands})
    {
        std::unique_ptr<CFunctionsChain> chain = makeChain();
        // Each target starts out filled, so the zero counts show that the failed read cleared both
        // rows and not just the one at fault.
        EXPECT_FALSE(chain->DeSerialize(*stored));
        EXPECT_EQ(0, chain->GetCount());
        EXPECT_EQ(0, chain->GetOperatorCount());
        EXPECT_EQ(0.0, chain->Evaluate(1.0));
    }

    CXmlDataObject nothing("State", kXmlModeAttributes);
    std::unique_ptr<CFunctionsChain> kept = makeChain();
    // The incremental view turns the absence of both lists into no change, so the chain keeps its
    // value of 6. The same data read in full fails and empties it.
    EXPECT_TRUE(kept->DeSerialize(CIncrementalView(nothing)));
    EXPECT_EQ(6.0, kept->Evaluate(0.0));
    EXPECT_FALSE(kept->DeSerialize(nothing));
    EXPECT_EQ(0, kept->GetCount());

    // A consistent full read replaces the chain.
    std::unique_ptr<CFunctionsChain> target = makeChain();
    std::unique_ptr<CFunctionsChain> source = MakeChain<CFunctionsChain, IFunction>(
        {new CConstantFunction(8.0), new CConstantFunction(2.0)}, {Op<&FunctionsLibrary::Division>()});
    CXmlDataObject stored("State", kXmlModeAttributes);
    ASSERT_TRUE(source->Serialize(stored));
    EXPECT_TRUE(target->DeSerialize(stored));
    // The target had three operands and two operators; after the read it holds only 8 and 2 joined
    // by a division, which gives 4.
    EXPECT_EQ(2, target->GetCount());
    EXPECT_EQ(4.0, target->Evaluate(0.0));
}

} // namespace
