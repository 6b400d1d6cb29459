#pragma once

// The framework's pseudo-random number generator: the 32-bit Mersenne
// Twister MT19937 (seeding and output as in the reference mt19937ar), plus
// helpers that map one output into a range.
//
// Users embed a generator by value and seed it once. A generator that was
// never seeded produces the sequence of the seed 5489. No locking: one user,
// one thread at a time. No operation allocates.

#include <cstdint>

namespace Tavrel {
namespace Math {

class CMersenneTwister
{
public:
    static constexpr int kStateSize = 624;

    CMersenneTwister();

    // Seeds from the calendar time in whole seconds (truncated to 32 bits):
    // two generators seeded within the same second give the same sequence.
    void Seed();
    // Seeds with a given value (the reference init_genrand).
    void Seed(std::uint32_t seed);

    // The next 32-bit output.
    std::uint32_t NextUInt32();

    // ((b - a) * 2^-32) * u + a in single precision: within [a, b], b itself
    // when u rounds up to 2^32.
    float UniformFloat(float a, float b);
    // ((b - a) / (2^32 - 1)) * u + a: both ends reachable.
    double UniformDouble(double a, double b);
    // a + (u mod (b - a)) in wrapping unsigned arithmetic: [a, b - 1] for
    // b > a, a when b equals a (an output is still drawn).
    std::uint32_t UniformInt(std::uint32_t a, std::uint32_t b);

private:
    void Initialise(std::uint32_t seed);
    void Regenerate();

    std::uint32_t m_state[kStateSize];
    // The state word the next output uses; kStateSize: regenerate first;
    // kStateSize + 1: never seeded.
    int m_index;
};

} // namespace Math
} // namespace Tavrel
