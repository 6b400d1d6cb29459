#pragma once

// Formulas to function objects.
//
// Each front function parses a formula (FormulaTree.h) and returns a new
// function object that the caller owns and deletes, or null when the formula
// does not parse or names something the builder does not know. They write no
// message: callers word their own. The result is an ordinary function object
// (it evaluates, clones and serialises like any other) and keeps nothing of
// the formula text. Its objects nest as the syntax tree does, unless the tree
// is too deep for that: its operator chains are then held flat, one chain
// object each (FormulaTree.h), with the same value.
//
// Known names: "pi" (3.141592653589793) and the variables; calls of one
// argument exp, log, cosh, sinh, tanh, sqrt, cos, sin, tan, floor, ceil,
// round, abs, and of two arguments min, max. Strings and date-times fail.
// Names compare exactly, case included; "pi" wins over a variable so named.

#include "math/Function.h"
#include "math/formula/FormulaTree.h"

namespace Tavrel {
namespace Math {

// Whether `formula` parses, for a caller that words a failure: a formula
// nested too deeply (kFormulaTooDeep) is refused for its depth, not as an
// invalid formula (kFormulaInvalid, also for a null text). A formula that
// parses may still fail to build on a name the builder does not know.
EFormulaParseStatus CheckFormulaSyntax(const char* formula);

// A constant; a formula naming a variable fails.
IConstant* BuildConstantFromFormula(const char* formula);
// A curve of the variable `variableName` (null: the empty name, which no
// identifier matches).
IFunction* BuildFunctionFromFormula(const char* formula, const char* variableName);
// A surface of the first variable `xName` and the second `yName` (null:
// empty names). When both names are the same, the name means the first.
IBinaryFunction* BuildBinaryFunctionFromFormula(const char* formula, const char* xName, const char* yName);

} // namespace Math
} // namespace Tavrel
