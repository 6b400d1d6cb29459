#pragma once

// Formulas with named parameters.
//
// Every name that the plain formula builders (FormulaBuilders.h) do not know
// becomes a parameter that the owner sets after the build:
//   a bare name                       a number parameter        'gain * x'
//   a call of one argument, not one
//   of the built-in functions         a function parameter      'shape(x)'
//   a call of two arguments, neither
//   min nor max                       a binary-function one     'mix(a, b)'
// A built-in name keeps its meaning only with its own number of arguments:
// 'sin(a)' is the sine, a bare "sin" is a number parameter, 'min(a)' is a
// function parameter named "min".
//
// The built function holds a placeholder wherever a parameter occurs (a
// constant for a number, a proxy for a function); setting a parameter changes
// every placeholder of that name in place, and the formula is never rebuilt.
// Unset, a number parameter is 0, a function parameter the identity and a
// binary-function parameter the average of its two arguments.
//
// Nothing locks: setting a parameter while another thread evaluates the
// function is not allowed.

#include "foundation/containers/Containers.h"
#include "math/Function.h"

namespace Tavrel {
namespace Math {

template <class Interface>
class TIParametrizedFunction
{
public:
    // The built function, owned by this object: evaluate it, clone it, never
    // delete it. Null before SetFunction.
    virtual Interface* GetFunction() = 0;
    // Sets every placeholder of the number parameter `name`; false (and no
    // change) for a null name or one that is no number parameter.
    virtual bool SetParameter(const char* name, double value) = 0;
    // Clones `function` once and points every proxy of the function
    // parameter `name` at that clone (the first proxy owns it); the caller
    // keeps `function`. False for a null or unknown name.
    virtual bool SetFunctionParameter(const char* name, const IFunction& function) = 0;
    virtual bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function) = 0;
    // New iterators over the names of each kind (the caller deletes them,
    // before this object). They start at their end; GoFirst moves to the
    // first name. Each name comes once, in no particular order; the texts
    // belong to this object.
    virtual Containers::IConstValueIterator<const char*>* CreateParameterNamesIterator() const = 0;
    virtual Containers::IConstValueIterator<const char*>* CreateFunctionParameterNamesIterator() const = 0;
    virtual Containers::IConstValueIterator<const char*>* CreateBinaryFunctionParameterNamesIterator() const = 0;
    virtual ~TIParametrizedFunction() {}
    // Deletes the function held before, if any, and takes `function` over.
    // The front functions call it once, with the function built against this
    // object's parameters.
    virtual void SetFunction(Interface* function) = 0;
};

// Each returns a new object that the caller owns and deletes, or null when
// the formula fails (the plain builders' failures that are not parameters:
// unparsable text, a string or date-time, a call of three arguments or none,
// a number that does not convert).
TIParametrizedFunction<IConstant>* BuildParametrizedConstantFromFormula(const char* formula);
// Null name: the empty name, which no identifier matches.
TIParametrizedFunction<IFunction>* BuildParametrizedFunctionFromFormula(const char* formula,
                                                                         const char* variableName);
// Null names: empty names.
TIParametrizedFunction<IBinaryFunction>* BuildParametrizedBinaryFunctionFromFormula(const char* formula,
                                                                                     const char* xName,
                                                                                     const char* yName);

} // namespace Math
} // namespace Tavrel
