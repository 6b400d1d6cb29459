#pragma once

// The three interpolation rules of the lookup tables (math/LookupTable.h).
//
// Each rule is a stateless policy with two type arguments: T, the sample type
// of the table, and U, the type the lookup computes in (the system always
// instantiates both with the same type, so a float table computes in single
// precision throughout). A rule tells the table how many guard elements it
// needs around the samples, so that neighbours are read at both ends of the
// range without tests:
//
//   rule                 storage layout (count samples)
//   nearest              s0 .. s(n-1)
//   linear               s0 .. s(n-1), s(n-1)
//   constrained spline   s0, s0 .. s(n-1), s(n-1), s(n-1)
//
// Interpolate(table, x) maps x onto the sample index
//   u = (clamp(x, min, max) - min) * scale     (NaN reads min)
// and reads the samples around u. InterpolateIndex does the second half for
// an index computed by the caller (the circular history tables). Both come
// from LookupDetail::TInterpolator; a rule only reads the samples around a
// held index.
//
// Lookups never allocate and never fail. A table without samples reads 0,
// and an index that a degenerate range (a NaN bound, an infinite scale)
// would push outside the samples is held at the nearest end, so no lookup
// ever reads outside the storage.

namespace Tavrel {
namespace Core {

namespace LookupDetail {

// x as U, NaN replaced by min, clamped to [min, max].
template <class U>
inline U ClampArgument(U x, U min, U max)
{
    if (x != x)
        x = min;
    if (x > max)
        x = max;
    else if (x < min)
        x = min;
    return x;
}

// u held within [0, count - 1]; a NaN index reads sample 0. For a consistent
// table u is already in range and comes back unchanged (up to the last
// rounding step, which no rule turns into a different value). The rules
// also hold the truncated index, since count - 1 need not be exact in U.
template <class U>
inline U HoldIndex(U u, int count)
{
    if (!(u >= U(0)))
        return U(0);
    const U last = static_cast<U>(count - 1);
    return u > last ? last : u;
}

// What every rule shares: the mapping of x onto a sample index, and the
// guards against a table without samples and an index outside them. Rule
// supplies InterpolateHeld(values, count, u) for a count above 0 and an index
// already held within [0, count - 1].
template <class Rule, class T, class U>
class TInterpolator
{
public:
    template <class Table>
    static T Interpolate(const Table& table, double x)
    {
        if (table.GetCount() <= 0)
            return T(0);
        const U min = static_cast<U>(table.GetMin());
        const U clamped = ClampArgument(static_cast<U>(x), min, static_cast<U>(table.GetMax()));
        return InterpolateIndex(table.GetValues(), table.GetCount(), (clamped - min) * static_cast<U>(table.GetScale()));
    }

    // values: the table's storage; u: a sample index in [0, count - 1].
    static T InterpolateIndex(const T* values, int count, U u)
    {
        if (count <= 0)
            return T(0);
        return Rule::InterpolateHeld(values, count, HoldIndex(u, count));
    }
};

} // namespace LookupDetail

// The sample nearest to x.
template <class T, class U>
class TNearestInterpolator : public LookupDetail::TInterpolator<TNearestInterpolator<T, U>, T, U>
{
public:
    static constexpr int kGuardCount = 0;
    static constexpr int kLeadingGuardCount = 0;

    // u: a sample index held within [0, count - 1], count above 0.
    static T InterpolateHeld(const T* values, int count, U u)
    {
        const int i = static_cast<int>(u + U(0.5));
        return values[i < count ? i : count - 1];
    }
};

// Straight line between the two samples around x.
template <class T, class U>
class TLinearInterpolator : public LookupDetail::TInterpolator<TLinearInterpolator<T, U>, T, U>
{
public:
    static constexpr int kGuardCount = 1;
    static constexpr int kLeadingGuardCount = 0;

    static T InterpolateHeld(const T* values, int count, U u)
    {
        int i = static_cast<int>(u);
        if (i > count - 1)
            i = count - 1;
        const U f = u - static_cast<U>(i);
        const U a = static_cast<U>(values[i]);
        const U b = static_cast<U>(values[i + 1]);
        return static_cast<T>((b - a) * f + a);
    }
};

// Cubic Hermite segment between the two samples around x whose slopes are the
// harmonic means of the neighbouring differences (0 at a local extremum or a
// flat stretch): passes through every sample and never overshoots.
template <class T, class U>
class TConstrainedSplineInterpolator : public LookupDetail::TInterpolator<TConstrainedSplineInterpolator<T, U>, T, U>
{
public:
    static constexpr int kGuardCount = 3;
    static constexpr int kLeadingGuardCount = 1;

    static T InterpolateHeld(const T* values, int count, U u)
    {
        const U shifted = u + U(1);
        int k = static_cast<int>(shifted);
        if (k > count)
            k = count;
        const U f = shifted - static_cast<U>(k);
        const U e = static_cast<U>(values[k - 1]);
        const U a = static_cast<U>(values[k]);
        const U b = static_cast<U>(values[k + 1]);
        const U c = static_cast<U>(values[k + 2]);
        const U twoThirds = static_cast<U>(2.0 / 3.0);

        const U d = b - a;
        U m = (c - b) * d;
        const U sR = m > U(0) ? m * twoThirds / (c - a) : U(0);
        m = (a - e) * d;
        const U sL = m > U(0) ? m * twoThirds / (b - e) : U(0);
        const U t = d - sR - U(2) * sL;
        const U w = U(2) * sR - d + sL - t;
        return static_cast<T>(((w * f + U(3) * t) * f + (d - U(3) * t - w)) * f + a);
    }
};

} // namespace Core
} // namespace Tavrel
