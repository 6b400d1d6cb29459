/*
 * Produces MT19937 output in blocks: seeding fills the state words, Regenerate turns them into the
 * next block in place, and NextUInt32 hands them out one at a time after mixing their bits.
 * m_index drives this, telling a draw whether to read a word, regenerate first or seed first. The
 * range helpers each draw exactly one output.
 */
#include "math/RandomGenerator.h"

#include <ctime>

namespace Tavrel {
namespace Math {

namespace {
const int kShift = 397;
const std::uint32_t kMatrixA = 0x9908B0DFu;
const std::uint32_t kUpperMask = 0x80000000u;
const std::uint32_t kLowerMask = 0x7FFFFFFFu;
const std::uint32_t kDefaultSeed = 5489u;
} // namespace

CMersenneTwister::CMersenneTwister() : m_state(), m_index(kStateSize + 1) {}

void CMersenneTwister::Seed()
{
    Seed(static_cast<std::uint32_t>(std::time(nullptr)));
}

void CMersenneTwister::Seed(std::uint32_t seed)
{
    Initialise(seed);
    // Makes the next draw regenerate before it reads a word, and replaces the never-seeded mark so
    // that the default seed cannot overwrite this one.
    m_index = kStateSize;
}

void CMersenneTwister::Initialise(std::uint32_t seed)
{
    m_state[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
    {
        const std::uint32_t previous = m_state[i - 1];
        m_state[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
    }
}

void CMersenneTwister::Regenerate()
{
    for (int k = 0; k < kStateSize; ++k)
    {
        const std::uint32_t y = (m_state[k] & kUpperMask) | (m_state[(k + 1) % kStateSize] & kLowerMask);
        // Must run upward in place: from k = 227 on, word k + 397 wraps round to one already
        // renewed in this pass.
        m_state[k] = m_state[(k + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) != 0 ? kMatrixA : 0u);
    }
    m_index = 0;
}

std::uint32_t CMersenneTwister::NextUInt32()
{
    if (m_index >= kStateSize)
    {
        if (m_index == kStateSize + 1)
            Initialise(kDefaultSeed);
        Regenerate();
    }
    std::uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float CMersenneTwister::UniformFloat(float a, float b)
{
    const float u = static_cast<float>(static_cast<double>(NextUInt32()));
    const float factor = (b - a) * 2.3283064365386963e-10f; // 2^-32
    return factor * u + a;
}

double CMersenneTwister::UniformDouble(double a, double b)
{
    const double u = static_cast<double>(NextUInt32());
    return ((b - a) * (1.0 / 4294967295.0)) * u + a;
}

std::uint32_t CMersenneTwister::UniformInt(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t u = NextUInt32();
    const std::uint32_t range = b - a;
    // A zero range draws an output and returns a, so the sequence advances
    // exactly as for any other range.
    return range == 0 ? a : a + (u % range);
}

} // namespace Math
} // namespace Tavrel
