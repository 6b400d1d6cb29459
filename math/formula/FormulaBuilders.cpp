/*
 * Turns a formula text into a tree of function objects: a constant, a function of one variable or
 * a function of two. Build parses the text, and BuildNode then walks the parse tree recursively,
 * choosing by node kind between literals, parameters, calls and operators. What differs between
 * the three results sits in TFormulaObjects and in the BuildParameter and BuildComposition
 * overrides. Failure is a null pointer that travels up through each caller, while unique pointers
 * or the half-filled chain hold the parts built so far. The functions at the end wrap this for
 * callers that need no builder of their own.
 */
#include "math/formula/FormulaBuilders.h"

#include <cstring>
#include <memory>
#include <vector>

#include "math/BinaryCompositions.h"
#include "math/BinaryFunctions.h"
#include "math/Constants.h"
#include "math/FunctionAggregates.h"
#include "math/FunctionChains.h"
#include "math/FunctionCombination.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"
#include "math/formula/LocalFormulaBuilders.h"

using Tavrel::Core::CCharString;
using Tavrel::Math::CFormulaNode;
using Tavrel::Math::FunctionsLibrary;
using Tavrel::Math::IBinaryFunction;
using Tavrel::Math::IConstant;
using Tavrel::Math::IFunction;
using Tavrel::Math::TBinaryFunction;
using Tavrel::Math::TFunction;

namespace {

// The digits select the double nearest to pi. All three BuildParameter versions answer the name
// "pi" with this value.
const double kPi = 3.141592653589793;

// The objects of each builder kind: the literal and the combination.
template <class Interface>
struct TFormulaObjects;

// Lets the shared template code make objects for a result without variables. A further result kind
// needs its own specialization with the same four names.
template <>
struct TFormulaObjects<IConstant>
{
    typedef Tavrel::Math::CConstantsChain CChain;
    static IConstant* MakeLiteral(double value) { return new Tavrel::Math::CConstant(value); }
    static IConstant* MakeCombination(const IConstant* left, const IConstant* right, const IBinaryFunction* combine)
    {
        // The combination takes over all three objects. BuildOperation depends on this: it
        // releases its own pointers as soon as this call has returned.
        return new Tavrel::Math::CConstantsCombination(left, right, combine, true);
    }
};

template <>
struct TFormulaObjects<IFunction>
{
    typedef Tavrel::Math::CFunctionsChain CChain;
    static IFunction* MakeLiteral(double value) { return new Tavrel::Math::CConstantFunction(value); }
    static IFunction* MakeCombination(const IFunction* left, const IFunction* right, const IBinaryFunction* combine)
    {
        // Same ownership contract as for constants: left, right and combine belong to the result
        // afterwards.
        return new Tavrel::Math::CFunctionsCombination(left, right, combine, 1);
    }
};

// Here operands and operator have the same interface type, so the compiler cannot catch a mix-up.
// In "x - y", left and right are the operands, each a function of both variables, and combine is
// the subtraction applied to their two results.
template <>
struct TFormulaObjects<IBinaryFunction>
{
    typedef Tavrel::Math::CBinaryFunctionsChain CChain;
    static IBinaryFunction* MakeLiteral(double value) { return new Tavrel::Math::CConstantBinaryFunction(value); }
    static IBinaryFunction* MakeCombination(const IBinaryFunction* left, const IBinaryFunction* right,
                                            const IBinaryFunction* combine)
    {
        return new Tavrel::Math::CBinaryFunctionsCombination(left, right, combine, true);
    }
};

// Operators and built-in calls always get a clone of the shared instance: the
// shared instance itself never goes into a built object.
template <double (*Function)(double)>
IFunction* CloneUnary()
{
    // The function is a template argument, so each instantiation is an ordinary function without
    // parameters, and its address can go into the table of calls below. The caller owns the clone.
    return TFunction<Function>::GetInstance()->Clone();
}

template <double (*Function)(double, double)>
IBinaryFunction* CloneBinary()
{
    return TBinaryFunction<Function>::GetInstance()->Clone();
}

// The library function of a binary operator node, a new clone; null for any
// other kind.
IBinaryFunction* CloneOperator(int kind)
{
    using namespace Tavrel::Math;
    // The operator kinds listed here have to match those BuildNode sends to BuildOperation and
    // BuildChain. A kind present there but absent here yields null, and the whole formula then
    // fails to build.
    switch (kind)
    {
    case kFormulaOr: return CloneBinary<&FunctionsLibrary::Or>();
    case kFormulaAnd: return CloneBinary<&FunctionsLibrary::And>();
    case kFormulaEquals: return CloneBinary<&FunctionsLibrary::Equality>();
    case kFormulaNotEquals: return CloneBinary<&FunctionsLibrary::NotEqual>();
    case kFormulaLowerThan: return CloneBinary<&FunctionsLibrary::LowerThan>();
    case kFormulaLowerThanEqual: return CloneBinary<&FunctionsLibrary::LowerThanEqual>();
    case kFormulaGreaterThan: return CloneBinary<&FunctionsLibrary::GreaterThan>();
    case kFormulaGreaterThanEqual: return CloneBinary<&FunctionsLibrary::GreaterThanEqual>();
    case kFormulaPlus: return CloneBinary<&FunctionsLibrary::Sum>();
    case kFormulaMinus: return CloneBinary<&FunctionsLibrary::Difference>();
    case kFormulaMult: return CloneBinary<&FunctionsLibrary::Product>();
    case kFormulaDiv: return CloneBinary<&FunctionsLibrary::Division>();
    case kFormulaMod: return CloneBinary<&FunctionsLibrary::Modulo>();
    case kFormulaPow: return CloneBinary<&FunctionsLibrary::Power>();
    default: return nullptr;
    }
}

// Pairs a name as written in a formula with the function that makes the object for it.
struct SUnaryCall
{
    const char* name;
    IFunction* (*clone)();
};

// One table serves both the building of a call and IsBuiltInUnaryFormulaCall, so the two cannot
// disagree. Names are compared exactly, including case: "sin" is found, "Sin" is not. Negation and
// logical not are missing because they come from operator nodes and not from calls.
const SUnaryCall kUnaryCalls[] = {
    {"exp", &CloneUnary<&FunctionsLibrary::Exp>},
    {"log", &CloneUnary<&FunctionsLibrary::Log>},
    {"cosh", &CloneUnary<&FunctionsLibrary::Cosh>},
    {"sinh", &CloneUnary<&FunctionsLibrary::Sinh>},
    {"tanh", &CloneUnary<&FunctionsLibrary::Tanh>},
    {"sqrt", &CloneUnary<&FunctionsLibrary::SquareRoot>},
    {"cos", &CloneUnary<&FunctionsLibrary::Cos>},
    {"sin", &CloneUnary<&FunctionsLibrary::Sin>},
    {"tan", &CloneUnary<&FunctionsLibrary::Tan>},
    {"floor", &CloneUnary<&FunctionsLibrary::Floor>},
    {"ceil", &CloneUnary<&FunctionsLibrary::Ceil>},
    {"round", &CloneUnary<&FunctionsLibrary::Round>},
    {"abs", &CloneUnary<&FunctionsLibrary::Abs>},
};

// A new clone of the one-argument library function called `name`, or null.
IFunction* CloneUnaryCall(const char* name)
{
    // The name must not be null, since strcmp would read through it; BuildUnaryCall checks that
    // first.
    for (const SUnaryCall& call : kUnaryCalls)
    {
        if (std::strcmp(call.name, name) == 0)
            return call.clone();
    }
    return nullptr;
}

// Read only by IsBuiltInBinaryFormulaCall. BuildBinaryCall compares the names itself, so a new
// name has to be added in both places, or it would be reported as built in and still fail to
// build.
const char* const kBinaryCalls[] = {"min", "max"};

// The name under a PARAM node, or null when the node is not shaped so.
const char* ParameterName(const CFormulaNode& node)
{
    // A null result covers both a wrong shape and a child without text, so callers need only one
    // test.
    if (node.GetChildCount() != 1)
        return nullptr;
    return node.GetChild(0).GetText();
}

bool IsName(const char* name, const CCharString& expected)
{
    return std::strcmp(name, expected.GetString()) == 0;
}

} // namespace

// Answers for the name alone; the number of arguments is not considered. Null is accepted and
// counts as not built in.
bool IsBuiltInUnaryFormulaCall(const char* name)
{
    if (name == nullptr)
        return false;
    for (const SUnaryCall& call : kUnaryCalls)
    {
        if (std::strcmp(call.name, name) == 0)
            return true;
    }
    return false;
}

bool IsBuiltInBinaryFormulaCall(const char* name)
{
    if (name == nullptr)
        return false;
    for (const char* call : kBinaryCalls)
    {
        if (std::strcmp(call, name) == 0)
            return true;
    }
    return false;
}

// ---- TLocalFormulaBuilder ---------------------------------------------------

template <class Interface>
Interface* TLocalFormulaBuilder<Interface>::Build(const char* formula)
{
    if (formula == nullptr)
        return nullptr;
    // No exception leaves Build: a failed allocation ends in the same null as a formula that
    // cannot be parsed.
    try
    {
        Tavrel::Math::CFormulaParse parse(formula);
        if (!parse.Succeeded())
            return nullptr;
        // Has to be set before BuildNode runs, because BuildNode reads it at each operator. It is
        // set anew for each parsed formula, so a builder can be used again without carrying over
        // the choice made for the previous text.
        m_chainsFlat = parse.HoldsChainsFlat();
        return BuildNode(parse.GetRoot());
    }
    catch (...)
    {
        // Whatever was built is owned by unique pointers along the way and
        // has been deleted while the exception went up.
        return nullptr;
    }
}

// Calls itself through the helper methods for each operand, so stack use grows with the nesting of
// the formula. The result is a new object owned by the caller, or null.
template <class Interface>
Interface* TLocalFormulaBuilder<Interface>::BuildNode(const CNode& node)
{
    using namespace Tavrel::Math;
    const int kind = node.GetKind();
    switch (kind)
    {
    case kFormulaParam:
        return BuildParameter(node);
    case kFormulaNegate:
        return BuildComposition(node, CloneUnary<&FunctionsLibrary::Negate>());
    case kFormulaNot:
        return BuildComposition(node, CloneUnary<&FunctionsLibrary::Not>());
    case kFormulaOr:
    case kFormulaAnd:
    case kFormulaEquals:
    case kFormulaNotEquals:
    case kFormulaLowerThan:
    case kFormulaLowerThanEqual:
    case kFormulaGreaterThan:
    case kFormulaGreaterThanEqual:
    case kFormulaPlus:
    case kFormulaMinus:
    case kFormulaMult:
    case kFormulaDiv:
    case kFormulaMod:
    case kFormulaPow:
        // A run of operators nested to the left becomes one flat object when the parse allows it.
        // Other operator nodes become a combination of exactly two operands.
        if (m_chainsFlat && Tavrel::Math::StartsOperatorChain(node))
            return BuildChain(node);
        return BuildOperation(node, CloneOperator(kind));
    case kFormulaInteger:
    case kFormulaFloat:
    {
        // Integers and decimals share this path, so an integer beyond 2^53 may be rounded to the
        // nearest double. A parse result of zero or less counts as failure.
        const char* text = node.GetText();
        double value = 0.0;
        // The conversion reads the classic "C" locale: "." is the point.
        if (text == nullptr || CCharString::ParseDouble(text, value) <= 0)
            return nullptr;
        return TFormulaObjects<Interface>::MakeLiteral(value);
    }
    case kFormulaBoolean:
    {
        // Truth values are plain numbers here: true is 1 and false is 0. Other spellings are
        // refused.
        const char* text = node.GetText();
        if (text == nullptr)
            return nullptr;
        if (std::strcmp(text, "true") == 0)
            return TFormulaObjects<Interface>::MakeLiteral(1.0);
        if (std::strcmp(text, "false") == 0)
            return TFormulaObjects<Interface>::MakeLiteral(0.0);
        return nullptr;
    }
    case kFormulaIdent:
        // The argument count picks the method, and the name is looked up only there. "min(x)"
        // therefore goes to the unary lookup, which does not know "min", and gives null; a call
        // without arguments ends in the default.
        switch (node.GetChildCount())
        {
        case 1: return BuildUnaryCall(node);
        case 2: return BuildBinaryCall(node);
        case 3: return BuildTernaryCall(node);
        default: return nullptr;
        }
    default:
        // STRING, DATETIME: no function object stands for a text.
        return nullptr;
    }
}

template <class Interface>
Interface* TLocalFormulaBuilder<Interface>::BuildOperation(const CNode& node, IBinaryFunction* binaryFunction)
{
    // Takes ownership before any check, so the operator object is deleted on each early return and
    // callers can pass a new clone without keeping it.
    std::unique_ptr<IBinaryFunction> combine(binaryFunction);
    if (combine == nullptr || node.GetChildCount() != 2)
        return nullptr;
    // Both operands are built even when the left one fails.
    std::unique_ptr<Interface> left(BuildNode(node.GetChild(0)));
    std::unique_ptr<Interface> right(BuildNode(node.GetChild(1)));
    if (left == nullptr || right == nullptr)
        return nullptr;
    // The pointers are passed with get() and released only afterwards. If the allocation throws,
    // the unique pointers still own the parts and delete them; releasing first would leak them.
    Interface* result = TFormulaObjects<Interface>::MakeCombination(left.get(), right.get(), combine.get());
    // The combination owns them now.
    left.release();
    right.release();
    combine.release();
    return result;
}

// Builds a left-nested run as one object instead of one combination per operator. For ((10 - 4) -
// 3) there are two links and three operands: 10 goes to place 0, the inner minus with 4 to
// operator 0 and operand 1, the outer minus with 3 to operator 1 and operand 2.
template <class Interface>
Interface* TLocalFormulaBuilder<Interface>::BuildChain(const CNode& node)
{
    typedef typename TFormulaObjects<Interface>::CChain CChain;
    // The operator nodes from the top down; the first operand is the left
    // child of the last one.
    std::vector<CNode> links;
    // Follows left children in a loop and not by recursion, so a long run adds no stack depth. The
    // node that ends the run is pushed before the test, because it is an operator too.
    for (CNode link = node;; link = link.GetChild(0))
    {
        links.push_back(link);
        if (!Tavrel::Math::StartsOperatorChain(link))
            break;
    }

    const int operators = static_cast<int>(links.size());
    std::unique_ptr<CChain> chain(new CChain());
    // One more operand than operators. Both counts are set before any entry is stored.
    chain->SetCount(operators + 1);
    chain->SetOperatorCount(operators);
    // From left to right through the formula, as nesting builds them; every
    // operand is built even when an earlier one failed.
    Interface* first = BuildNode(links.back().GetChild(0));
    chain->SetFunction(0, first);
    bool complete = first != nullptr;
    for (int i = 0; i < operators; ++i)
    {
        // The links were collected from the outermost operator inwards, while the chain is filled
        // from the left, so the index runs backwards: with two operators, i = 0 takes links[1] and
        // i = 1 takes links[0].
        const CNode& link = links[operators - 1 - i];
        IBinaryFunction* combine = CloneOperator(link.GetKind());
        chain->SetOperator(i, combine);
        Interface* operand = BuildNode(link.GetChild(1));
        chain->SetFunction(i + 1, operand);
        // Remembers a failure without leaving the loop. The pieces were already handed to the
        // chain, so nothing is deleted here.
        complete = complete && combine != nullptr && operand != nullptr;
    }
    // An incomplete chain is destroyed together with the unique pointer and never reaches the
    // caller.
    return complete ? chain.release() : nullptr;
}

template <class Interface>
Interface* TLocalFormulaBuilder<Interface>::BuildUnaryCall(const CNode& node)
{
    const char* name = node.GetText();
    if (node.GetChildCount() != 1 || name == nullptr)
        return nullptr;
    // The raw pointer is passed straight on to BuildComposition, which takes ownership as its
    // first step.
    IFunction* function = CloneUnaryCall(name);
    if (function == nullptr)
        return nullptr;
    return BuildComposition(node, function);
}

template <class Interface>
Interface* TLocalFormulaBuilder<Interface>::BuildBinaryCall(const CNode& node)
{
    const char* name = node.GetText();
    if (node.GetChildCount() != 2 || name == nullptr)
        return nullptr;
    if (std::strcmp(name, "min") == 0)
        return BuildOperation(node, CloneBinary<&FunctionsLibrary::Min>());
    if (std::strcmp(name, "max") == 0)
        return BuildOperation(node, CloneBinary<&FunctionsLibrary::Max>());
    return nullptr;
}

template <class Interface>
Interface* TLocalFormulaBuilder<Interface>::BuildTernaryCall(const CNode& /*node*/)
{
    // No built-in function takes three arguments ("if" included).
    return nullptr;
}

// The member bodies live in this source file, so these lines generate the code that other source
// files link against. A new result kind needs a line here as well.
template class TLocalFormulaBuilder<IConstant>;
template class TLocalFormulaBuilder<IFunction>;
template class TLocalFormulaBuilder<IBinaryFunction>;

// ---- CConstantFormulaBuilder ------------------------------------------------

IConstant* CConstantFormulaBuilder::BuildParameter(const CNode& node)
{
    const char* name = ParameterName(node);
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "pi") == 0)
        return new Tavrel::Math::CConstant(kPi);
    // A constant has no variable.
    return nullptr;
}

// Owns the function from the first line on, even when it then returns null. For "sqrt(9)" the
// operand is the constant 9 and the function is the square root.
IConstant* CConstantFormulaBuilder::BuildComposition(const CNode& node, IFunction* function)
{
    std::unique_ptr<IFunction> owned(function);
    if (owned == nullptr || node.GetChildCount() != 1)
        return nullptr;
    std::unique_ptr<IConstant> operand(BuildNode(node.GetChild(0)));
    if (operand == nullptr)
        return nullptr;
    IConstant* result = new Tavrel::Math::CConstantComposition(owned.get(), operand.get(), true);
    owned.release();
    operand.release();
    return result;
}

// ---- CFunctionFormulaBuilder ------------------------------------------------

CFunctionFormulaBuilder::CFunctionFormulaBuilder() : m_variableName("x")
{
}

// A null name is stored as an empty string, so the comparison in IsName always has a string to
// read.
CFunctionFormulaBuilder::CFunctionFormulaBuilder(const char* variableName)
    : m_variableName(variableName != nullptr ? variableName : "")
{
}

IFunction* CFunctionFormulaBuilder::BuildParameter(const CNode& node)
{
    const char* name = ParameterName(node);
    if (name == nullptr)
        return nullptr;
    // "pi" is tested before the variable, so a variable with that name could not be reached.
    if (std::strcmp(name, "pi") == 0)
        return new Tavrel::Math::CConstantFunction(kPi);
    if (IsName(name, m_variableName))
        return CloneUnary<&FunctionsLibrary::Identity>();
    return nullptr;
}

IFunction* CFunctionFormulaBuilder::BuildComposition(const CNode& node, IFunction* function)
{
    std::unique_ptr<IFunction> owned(function);
    if (owned == nullptr || node.GetChildCount() != 1)
        return nullptr;
    std::unique_ptr<IFunction> operand(BuildNode(node.GetChild(0)));
    if (operand == nullptr)
        return nullptr;
    // Entry 0 is applied first: function(operand(x)).
    std::unique_ptr<Tavrel::Math::CFunctionsComposition> composition(new Tavrel::Math::CFunctionsComposition(2, 1));
    // The composition exists before either pointer is released, so a failed allocation leaks
    // nothing. For "sqrt(x + 1)" at x = 8, entry 0 gives 9 and entry 1 turns it into 3.
    composition->SetFunction(0, operand.release());
    composition->SetFunction(1, owned.release());
    return composition.release();
}

// ---- CBinaryFunctionFormulaBuilder ------------------------------------------

CBinaryFunctionFormulaBuilder::CBinaryFunctionFormulaBuilder() : m_xName("x"), m_yName("y")
{
}

CBinaryFunctionFormulaBuilder::CBinaryFunctionFormulaBuilder(const char* xName, const char* yName)
    : m_xName(xName != nullptr ? xName : ""), m_yName(yName != nullptr ? yName : "")
{
}

IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildParameter(const CNode& node)
{
    const char* name = ParameterName(node);
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "pi") == 0)
        return new Tavrel::Math::CConstantBinaryFunction(kPi);
    // The first name wins: if both variables were given the same name, the second would never
    // match.
    if (IsName(name, m_xName))
        return CloneBinary<&FunctionsLibrary::X>();
    if (IsName(name, m_yName))
        return CloneBinary<&FunctionsLibrary::Y>();
    return nullptr;
}

IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildComposition(const CNode& node, IFunction* function)
{
    std::unique_ptr<IFunction> owned(function);
    if (owned == nullptr || node.GetChildCount() != 1)
        return nullptr;
    std::unique_ptr<IBinaryFunction> operand(BuildNode(node.GetChild(0)));
    if (operand == nullptr)
        return nullptr;
    // The one-argument function is applied to the single result of the two-argument operand, so
    // the composition still takes both variables.
    IBinaryFunction* result = new Tavrel::Math::CBinaryFunctionComposition(owned.get(), operand.get(), true);
    owned.release();
    operand.release();
    return result;
}

// ---- Front functions --------------------------------------------------------

namespace Tavrel {
namespace Math {

// Only parses and builds nothing. The parser is not told the variable names, so a formula that
// passes here can still give null from a builder, for instance because it uses an unknown
// variable. An exception is reported as an invalid formula.
EFormulaParseStatus CheckFormulaSyntax(const char* formula)
{
    try
    {
        return CFormulaParse(formula).GetStatus();
    }
    catch (...)
    {
        return kFormulaInvalid;
    }
}

// Making a builder copies the names, which may fail to allocate: that is a
// failure like any other, null and no exception.

IConstant* BuildConstantFromFormula(const char* formula)
{
    // Needs no try block of its own: no names are passed in, and Build catches what is thrown
    // while parsing and building.
    CConstantFormulaBuilder builder;
    return builder.Build(formula);
}

IFunction* BuildFunctionFromFormula(const char* formula, const char* variableName)
{
    try
    {
        // The builder is local and ends with this call. The returned object does not refer to it,
        // and the caller has to delete that object.
        CFunctionFormulaBuilder builder(variableName);
        return builder.Build(formula);
    }
    catch (...)
    {
        return nullptr;
    }
}

IBinaryFunction* BuildBinaryFunctionFromFormula(const char* formula, const char* xName, const char* yName)
{
    try
    {
        CBinaryFunctionFormulaBuilder builder(xName, yName);
        return builder.Build(formula);
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace Math
} // namespace Tavrel
