#pragma once

// The builders behind the formula front functions (FormulaBuilders.h and
// ParametrizedFormula.h): they walk the syntax tree of a formula and make one
// function object per literal, variable, operator and call, nested as the tree
// is. Private to the formula unit: other subsystems call the front functions.
//
// A builder lives on the stack of one front-function call. Every operation
// returns a new object owned by the caller, or null; an operation that takes
// over a function object deletes it when it fails. When any part of a formula
// fails, everything already built for it is deleted and null goes up to the
// front function: there is no partial result.

#include "foundation/core/CharString.h"
#include "math/Function.h"
#include "math/formula/FormulaTree.h"

// True when `name` is a built-in call of one argument (exp, log, ..., abs) or
// of two (min, max). Such a call that fails has failed in its arguments.
bool IsBuiltInUnaryFormulaCall(const char* name);
bool IsBuiltInBinaryFormulaCall(const char* name);

template <class Interface>
class TLocalFormulaBuilder
{
public:
    typedef Tavrel::Math::CFormulaNode CNode;

    // Parses `formula` and builds it; null for a null or unparsable text and
    // for any failure while building (exceptions included). The objects of
    // the parse are released before it returns.
    Interface* Build(const char* formula);
    // The object for any node, by its kind.
    Interface* BuildNode(const CNode& node);
    // binaryFunction(left child, right child); takes over binaryFunction.
    Interface* BuildOperation(const CNode& node, Tavrel::Math::IBinaryFunction* binaryFunction);
    // The operator node and the operator nodes down its left operands as one
    // chain object (math/FunctionChains.h), built without recursing along it.
    Interface* BuildChain(const CNode& node);

    // A bare name (PARAM node).
    virtual Interface* BuildParameter(const CNode& node) = 0;
    // function applied to the node's only child; takes over function.
    virtual Interface* BuildComposition(const CNode& node, Tavrel::Math::IFunction* function) = 0;
    // Calls by their number of arguments.
    virtual Interface* BuildUnaryCall(const CNode& node);
    virtual Interface* BuildBinaryCall(const CNode& node);
    virtual Interface* BuildTernaryCall(const CNode& node);

protected:
    TLocalFormulaBuilder() = default;
    // Builders are never deleted through the base.
    ~TLocalFormulaBuilder() = default;
    TLocalFormulaBuilder(const TLocalFormulaBuilder&) = default;
    TLocalFormulaBuilder& operator=(const TLocalFormulaBuilder&) = default;

private:
    // Set by Build for a formula too deep to nest its operator chains
    // (CFormulaParse::HoldsChainsFlat).
    bool m_chainsFlat = false;
};

extern template class TLocalFormulaBuilder<Tavrel::Math::IConstant>;
extern template class TLocalFormulaBuilder<Tavrel::Math::IFunction>;
extern template class TLocalFormulaBuilder<Tavrel::Math::IBinaryFunction>;

// Constants: "pi" is the only name.
class CConstantFormulaBuilder : public TLocalFormulaBuilder<Tavrel::Math::IConstant>
{
public:
    Tavrel::Math::IConstant* BuildParameter(const CNode& node) override;
    Tavrel::Math::IConstant* BuildComposition(const CNode& node, Tavrel::Math::IFunction* function) override;
};

// Curves: "pi" and the variable.
class CFunctionFormulaBuilder : public TLocalFormulaBuilder<Tavrel::Math::IFunction>
{
public:
    // The variable "x".
    CFunctionFormulaBuilder();
    // A null name gives the empty name, which no identifier matches.
    explicit CFunctionFormulaBuilder(const char* variableName);

    Tavrel::Math::IFunction* BuildParameter(const CNode& node) override;
    Tavrel::Math::IFunction* BuildComposition(const CNode& node, Tavrel::Math::IFunction* function) override;

private:
    Tavrel::Core::CCharString m_variableName;
};

// Surfaces: "pi", then the first variable, then the second.
class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<Tavrel::Math::IBinaryFunction>
{
public:
    // The variables "x" and "y".
    CBinaryFunctionFormulaBuilder();
    // Null names give empty names.
    CBinaryFunctionFormulaBuilder(const char* xName, const char* yName);

    Tavrel::Math::IBinaryFunction* BuildParameter(const CNode& node) override;
    Tavrel::Math::IBinaryFunction* BuildComposition(const CNode& node,
                                                    Tavrel::Math::IFunction* function) override;

private:
    Tavrel::Core::CCharString m_xName;
    Tavrel::Core::CCharString m_yName;
};
