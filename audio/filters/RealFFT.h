#pragma once

// The fast Fourier transforms of the DSP filter library: in-place routines on
// arrays of doubles, and TFFT<double>, which owns the work tables of one
// transform size and runs the forward real transform on a block.
//
// Conventions shared by every routine (n is a power of two, nothing is
// scaled, nothing is checked):
//
//  - Complex data: a[2j] is the real and a[2j+1] the imaginary part of point
//    j; n doubles hold N = n/2 points. ComplexDFT with sign >= 0 computes
//    X(k) = sum_j x(j) exp(+2 pi i jk / N), with sign < 0 the same with
//    exp(-2 pi i jk / N); either direction followed by the other gives the
//    input times N.
//  - Packed real spectrum (RealDFT sign >= 0 output, sign < 0 input):
//    a[0] = R(0), a[1] = R(n/2), a[2k] = R(k), a[2k+1] = I(k) for
//    0 < k < n/2, with R(k) = sum_j a(j) cos(2 pi jk / n) and
//    I(k) = sum_j a(j) sin(2 pi jk / n). I carries a plus sign: the result is
//    the complex conjugate of the usual exp(-2 pi i jk / n) transform. The
//    inverse followed by nothing else returns the input times n/2.
//  - Work area ip: ip[0] = nw, the number of twiddle entries of w that are
//    built (0: nothing built, so the next call builds the tables); ip[1] = nc,
//    the number of cosine entries, which start at w + nw; ip[2] onward the
//    bit-reversal index table. Lengths: a real transform of n samples needs
//    w >= n/2 doubles and ip >= 2 + sqrt(n/2) ints; a complex transform over
//    n doubles needs w >= n/2 and ip >= 2 + sqrt(n). The cosine and sine
//    transforms need w >= n/4 + n doubles (their cosine part spans n entries).
//
// Tables are built on the first call that needs more than the tables built
// cover (n > 4 nw, n > 4 nc for the real transform); later calls only
// transform. Nothing allocates.

#include <cmath>
#include <type_traits>

#include "foundation/containers/Containers.h"
#include "foundation/core/DynamicVector.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

// Real DFT of n >= 2 samples (sign >= 0) or its unscaled inverse (sign < 0).
void RealDFT(int n, int sign, double* a, int* ip, double* w);
// Complex DFT of n/2 points (sign >= 0: exp(+...), sign < 0: exp(-...)).
void ComplexDFT(int n, int sign, double* a, int* ip, double* w);
// sign < 0: C(k) = sum_j a(j) cos(pi (j + 1/2) k / n), 0 <= k < n;
// sign >= 0: C(k) = sum_j a(j) cos(pi j (k + 1/2) / n).
void DiscreteCosineTransform(int n, int sign, double* a, int* ip, double* w);
// sign < 0: S(k) = sum_j a(j) sin(pi (j + 1/2) k / n), 0 < k <= n, S(n) in
// a[0]; sign >= 0: S(k) = sum_{j=1..n} A(j) sin(pi j (k + 1/2) / n) with
// A(j) = a[j] for j < n and A(n) = a[0].
void DiscreteSineTransform(int n, int sign, double* a, int* ip, double* w);
// C(k) = sum_{j=0..n} a(j) cos(pi jk / n) on the n + 1 values a[0..n];
// t: work array of n/2 + 1 doubles.
void SymmetricCosineTransform(int n, double* a, double* t, int* ip, double* w);
// S(k) = sum_{j=1..n-1} a(j) sin(pi jk / n), 0 < k < n; a[0] is work space;
// t: work array of n/2 doubles.
void AntisymmetricSineTransform(int n, double* a, double* t, int* ip, double* w);

// Builds nw twiddle entries in w and the bit-reversal index table; ip[0] = nw,
// ip[1] = 1 (the cosine part is then rebuilt by the next call needing it).
void MakeTwiddleTable(int nw, int* ip, double* w);
// Fills ip[2] onward for nw twiddle entries.
void MakeBitReversalTable(int nw, int* ip);
// Builds nc cosine entries at c (= w + nw); ip[1] = nc.
void MakeCosineTable(int nc, int* ip, double* c);

// The forward real transform of one size with its own work tables.
template <class T>
class TFFT : public virtual Containers::ICount
{
    static_assert(std::is_same<T, double>::value, "the transforms work on doubles");

public:
    typedef Core::TDynamicVector<T, Core::CStepGrowthStrategy, Core::TMemoryCopier> CTable;
    typedef Core::TDynamicVector<int, Core::CStepGrowthStrategy, Core::TMemoryCopier> CWorkArea;

    TFFT() : m_size(0) {}
    TFFT(const TFFT& other)
        : Containers::IConstCount(), Containers::ICount(), m_size(other.m_size), m_table(other.m_table),
          m_workArea(other.m_workArea)
    {
    }
    TFFT& operator=(const TFFT& other)
    {
        if (this != &other)
        {
            m_size = other.m_size;
            m_table = other.m_table;
            m_workArea = other.m_workArea;
        }
        return *this;
    }
    ~TFFT() override {}

    // The transform length n in real samples.
    int GetCount() const override { return m_size; }

    // A new size resizes the work area to int(sqrt(n)) + 2 entries and the
    // table to n entries (memory may be given back) and marks the tables as
    // not built; the current size changes nothing. A negative size counts
    // as 0.
    void SetCount(int n) override
    {
        if (n < 0)
            n = 0;
        if (n == m_size && m_workArea.GetSize() >= 2)
            return;
        m_size = n;
        m_workArea.SetSize(static_cast<int>(std::sqrt(static_cast<float>(n))) + 2, true);
        m_table.SetSize(n, true);
        m_workArea[0] = 0;
        m_workArea[1] = 0;
    }

    // In-place forward real transform of GetCount() samples into the packed
    // real spectrum. A size that is not a power of two of at least 2 leaves
    // the data untouched.
    void Forward(T* data)
    {
        if (m_size < 2 || (m_size & (m_size - 1)) != 0)
            return;
        RealDFT(m_size, +1, data, m_workArea.GetData(), m_table.GetData());
    }

    // The work area and the table, for inspection.
    const CWorkArea& GetWorkArea() const { return m_workArea; }
    const CTable& GetTable() const { return m_table; }

private:
    int m_size;
    CTable m_table;
    CWorkArea m_workArea;
};

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
