#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "math/formula/FormulaBuilders.h"
#include "math/formula/ParametrizedFormula.h"

// Formulas made of `count` copies of `piece` between `head` and `tail`.
static std::string Formula(const char* head, const char* piece, int count, const char* tail)
{
    std::string formula(head);
    for (int i = 0; i < count; ++i)
        formula += piece;
    return formula + tail;
}

// Built-in calls nested around an argument that fails: the time must follow
// the length of the formula, not double with every level.
static void BM_ParametrizedNestedCallsAroundAFailingArgument(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    const std::string formula = Formula("", "sin(", depth, "'a'") + std::string(depth, ')');
    for (auto _ : state)
    {
        std::unique_ptr<Tavrel::Math::TIParametrizedFunction<Tavrel::Math::IFunction>> built(
            Tavrel::Math::BuildParametrizedFunctionFromFormula(formula.c_str(), "x"));
        benchmark::DoNotOptimize(built.get());
    }
    state.SetComplexityN(depth);
}
BENCHMARK(BM_ParametrizedNestedCallsAroundAFailingArgument)->Arg(8)->Arg(16)->Arg(24)->Arg(48)->Arg(96)->Complexity();

// A long sum: built in time linear in its length.
static void BM_BuildLongSum(benchmark::State& state)
{
    const int terms = static_cast<int>(state.range(0));
    const std::string formula = Formula("x", "+x", terms - 1, "");
    for (auto _ : state)
    {
        std::unique_ptr<Tavrel::Math::IFunction> built(Tavrel::Math::BuildFunctionFromFormula(formula.c_str(), "x"));
        benchmark::DoNotOptimize(built.get());
    }
    state.SetItemsProcessed(state.iterations() * terms);
    state.SetComplexityN(terms);
}
BENCHMARK(BM_BuildLongSum)->Arg(256)->Arg(4096)->Arg(65536)->Complexity();

// Evaluating a long sum, nested (within the depth limit) or held flat.
static void BM_EvaluateLongSum(benchmark::State& state)
{
    const int terms = static_cast<int>(state.range(0));
    const std::string formula = Formula("x", "+x", terms - 1, "");
    std::unique_ptr<Tavrel::Math::IFunction> built(Tavrel::Math::BuildFunctionFromFormula(formula.c_str(), "x"));
    double x = 0.5;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(built->Evaluate(x));
        x += 1e-9;
    }
    state.SetItemsProcessed(state.iterations() * terms);
}
BENCHMARK(BM_EvaluateLongSum)->Arg(256)->Arg(257)->Arg(65536);
