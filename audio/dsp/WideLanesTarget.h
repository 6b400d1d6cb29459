#pragma once

// The code of the four-double lanes (AVX2; LaneWidth.h) stands between
// TAVREL_BEGIN_WIDE_LANES and TAVREL_END_WIDE_LANES: every function defined
// there is compiled for AVX2 and runs only when WideLanes() allows it, while
// the rest of the file keeps the build's floor (SSE2). GCC takes the target
// as its option pragma; clang, which ignores that pragma, gives each
// function of the region the target attribute.

#if defined(__clang__)
#define TAVREL_BEGIN_WIDE_LANES \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define TAVREL_END_WIDE_LANES _Pragma("clang attribute pop")
#else
#define TAVREL_BEGIN_WIDE_LANES _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define TAVREL_END_WIDE_LANES _Pragma("GCC pop_options")
#endif

// The fused lanes: code of the four-double lanes that also takes the fused
// multiply-add (every processor with the wide lanes has it; LaneWidth.h),
// where it asks for it by name (_mm_fmadd_pd and the like). The compiler
// fuses nothing on its own there, so each value is rounded where the code
// says.
#if defined(__clang__)
#define TAVREL_BEGIN_FUSED_LANES \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,fma\"))), apply_to = function)")
#define TAVREL_END_FUSED_LANES _Pragma("clang attribute pop")
#else
#define TAVREL_BEGIN_FUSED_LANES \
    _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,fma\")") _Pragma("GCC optimize(\"fp-contract=off\")")
#define TAVREL_END_FUSED_LANES _Pragma("GCC pop_options")
#endif
