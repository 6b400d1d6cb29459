#include <benchmark/benchmark.h>

#include "platform/corefoundation/CoreFoundation.h"
#include "platform/objc/Runtime.h"

using namespace Tavrel::Platform;

namespace {

int Add(id, SEL, int a, int b) { return a + b; }

// A class with one method, and one subclass that overrides it through super.
struct CBenchClasses
{
    CBenchClasses()
    {
        base = objc_allocateClassPair(GetRootClass(), "RuntimeBench_Base", 0);
        AddMethod(base, "add:to:", &Add);
        objc_registerClassPair(base);
        derived = objc_allocateClassPair(base, "RuntimeBench_Derived", 0);
        objc_registerClassPair(derived);
        object = class_createInstance(derived, 0);
        selector = sel_registerName("add:to:");
    }

    Class base;
    Class derived;
    id object;
    SEL selector;
};

CBenchClasses& GetClasses()
{
    static CBenchClasses classes;
    return classes;
}

} // namespace

// A typed send found one class up, its signature checked.
static void BM_TypedSend(benchmark::State& state)
{
    CBenchClasses& classes = GetClasses();
    int sum = 0;
    for (auto _ : state)
    {
        sum = Send<int>(classes.object, classes.selector, sum, 1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TypedSend);

// The same with the selector looked up by name on every call.
static void BM_TypedSendByName(benchmark::State& state)
{
    CBenchClasses& classes = GetClasses();
    int sum = 0;
    for (auto _ : state)
    {
        sum = Send<int>(classes.object, "add:to:", sum, 1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TypedSendByName);

static void BM_RetainRelease(benchmark::State& state)
{
    CBenchClasses& classes = GetClasses();
    for (auto _ : state)
    {
        CFRetain(classes.object);
        CFRelease(classes.object);
    }
}
BENCHMARK(BM_RetainRelease);
