#pragma once

// An int whose arithmetic stops at INT_MIN and INT_MAX instead of
// overflowing, for pixel arithmetic over values a skin or a script may set
// to any int (margins, spacings, positions). Within the range of int every
// result is the plain int result. Converts to and from int implicitly;
// mixed with an int it stays saturating. Division by zero stays undefined.

#include <climits>

namespace Tavrel {
namespace Core {

class CSaturatedInt
{
public:
    constexpr CSaturatedInt(int value = 0) : m_value(value) {}
    constexpr operator int() const { return m_value; }

    friend constexpr CSaturatedInt operator+(CSaturatedInt a, CSaturatedInt b)
    {
        return Clamp(static_cast<long long>(a.m_value) + b.m_value);
    }
    friend constexpr CSaturatedInt operator-(CSaturatedInt a, CSaturatedInt b)
    {
        return Clamp(static_cast<long long>(a.m_value) - b.m_value);
    }
    friend constexpr CSaturatedInt operator*(CSaturatedInt a, CSaturatedInt b)
    {
        return Clamp(static_cast<long long>(a.m_value) * b.m_value);
    }
    // Toward zero; only INT_MIN / -1 needs the bound.
    friend constexpr CSaturatedInt operator/(CSaturatedInt a, CSaturatedInt b)
    {
        return Clamp(static_cast<long long>(a.m_value) / b.m_value);
    }
    constexpr CSaturatedInt operator-() const { return Clamp(-static_cast<long long>(m_value)); }

    // With an int on either side: saturating, and never ambiguous with the
    // built-in int operators.
    friend constexpr CSaturatedInt operator+(CSaturatedInt a, int b) { return a + CSaturatedInt(b); }
    friend constexpr CSaturatedInt operator+(int a, CSaturatedInt b) { return CSaturatedInt(a) + b; }
    friend constexpr CSaturatedInt operator-(CSaturatedInt a, int b) { return a - CSaturatedInt(b); }
    friend constexpr CSaturatedInt operator-(int a, CSaturatedInt b) { return CSaturatedInt(a) - b; }
    friend constexpr CSaturatedInt operator*(CSaturatedInt a, int b) { return a * CSaturatedInt(b); }
    friend constexpr CSaturatedInt operator*(int a, CSaturatedInt b) { return CSaturatedInt(a) * b; }
    friend constexpr CSaturatedInt operator/(CSaturatedInt a, int b) { return a / CSaturatedInt(b); }
    friend constexpr CSaturatedInt operator/(int a, CSaturatedInt b) { return CSaturatedInt(a) / b; }

    CSaturatedInt& operator+=(CSaturatedInt b) { return *this = *this + b; }
    CSaturatedInt& operator-=(CSaturatedInt b) { return *this = *this - b; }

private:
    static constexpr CSaturatedInt Clamp(long long value)
    {
        return CSaturatedInt(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value));
    }

    int m_value;
};

} // namespace Core
} // namespace Tavrel
