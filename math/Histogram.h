#pragma once

// A histogram over a moving window, and the power-of-two ring of ints that
// keeps its history.
//
// THistogram counts how often values fall into equal bins over [min, max]
// (the nearest rule of the float lookup table: bin = (v - min) * scale + 0.5,
// truncated) and offers the counts, scaled by a gain, as a function:
//
//   THistogram<Core::CNearestFloat32Table> histogram;
//   histogram.SetCount(151);                    // bins, all 0
//   histogram.GetTable().SetMin(-1.0f);
//   histogram.GetTable().SetMax(1.0f);
//   histogram.SetHistoryLength(8820);           // values kept counted
//   histogram.AddValue(sample);                 // per audio sample
//   display.Draw(histogram.GetFunction());      // gain x count at x
//
// The history holds the bin of each recent value (-1 for an empty slot); each
// new value removes the one `window` places older, so the counts cover the
// last window + 1 values. Adding allocates nothing. No locking: the owner
// hands copies (table assignment, gain by value) to other threads.

#include <cstdint>

#include "foundation/containers/Containers.h"
#include "foundation/core/CircularBuffer.h"
#include "math/Constants.h"
#include "math/FunctionAggregates.h"
#include "math/FunctionsLibrary.h"
#include "math/LookupTable.h"
#include "math/LookupTableFunctions.h"

namespace Tavrel {

namespace Math {

template <class Table>
class THistogram : public virtual Containers::ICount
{
public:
    typedef Table TableType;
    typedef TLUTFunction<Table> FunctionType;
    typedef TFunctionsOperation<&FunctionsLibrary::Product> ProductType;

    THistogram() : m_gain(1.0), m_product(2, 0), m_window(0) { LinkProduct(); }
    // Copies the bins, the gain, the history and the window; the copy's
    // product reads the copy's own members.
    THistogram(const THistogram& other)
        : Containers::IConstCount(), Containers::ICount(), m_function(other.m_function), m_gain(other.m_gain),
          m_product(2, 0), m_history(other.m_history), m_window(other.m_window)
    {
        LinkProduct();
    }
    THistogram& operator=(const THistogram& other)
    {
        if (this != &other)
        {
            m_function = other.m_function;
            m_gain = other.m_gain;
            m_history = other.m_history;
            m_window = other.m_window;
        }
        return *this;
    }
    ~THistogram() override {}

    // The number of bins.
    int GetCount() const override { return m_function.GetTable().GetCount(); }
    // n bins, all 0. The history is kept, so later removals may drive a
    // count below 0.
    void SetCount(int count) override
    {
        Table& table = m_function.GetTable();
        table.SetCount(count);
        float* bins = table.GetSamples();
        for (int i = 0; i < table.GetCount(); ++i)
            bins[i] = 0.0f;
        table.UpdateGuards();
    }

    // Sizes the history to RoundSize(length) slots, all empty (-1), and the
    // window to the length, held below the history size (a window equal to
    // the size would remove the newest value at once). The bins stay.
    void SetHistoryLength(int length);

    // Counts one value (NaN counts as min; values are clamped into the range).
    // Nothing is counted while the window is 0.
    void AddValue(float value);

    // gain x bin count at x: what a display reads.
    const IFunction& GetFunction() const { return m_product; }
    double GetGain() const { return m_gain.GetValue(); }
    void SetGain(double gain) { m_gain.SetValue(gain); }

    Table& GetTable() { return m_function.GetTable(); }
    const Table& GetTable() const { return m_function.GetTable(); }
    const FunctionType& GetBinsFunction() const { return m_function; }
    const Core::TCircularBuffer<int>& GetHistory() const { return m_history; }
    int GetWindow() const { return m_window; }

private:
    void LinkProduct()
    {
        m_product.SetFunction(0, &m_gain);
        m_product.SetFunction(1, &m_function);
    }

    FunctionType m_function;
    CConstantFunction m_gain;
    ProductType m_product; // borrows m_gain and m_function
    Core::TCircularBuffer<int> m_history;
    std::int32_t m_window;
};

template <class Table>
void THistogram<Table>::SetHistoryLength(int length)
{
    if (length < 0)
        length = 0;
    m_history.SetCount(length);
    m_history.Fill(-1);
    const int size = m_history.GetCount();
    m_window = length < size ? length : size - 1;
}

template <class Table>
void THistogram<Table>::AddValue(float value)
{
    Table& table = m_function.GetTable();
    const int count = table.GetCount();
    const float min = table.GetMin();
    const float v = Core::LookupDetail::ClampArgument(value, min, table.GetMax());
    if (m_window == 0 || count <= 0)
        return;

    float* bins = table.GetSamples();
    const float u = Core::LookupDetail::HoldIndex((v - min) * table.GetScale(), count);
    int bin = static_cast<int>(u + 0.5f);
    if (bin > count - 1)
        bin = count - 1;
    bins[bin] += 1.0f;

    const int position = m_history.GetPosition();
    const int old = m_history[position - m_window];
    // A bin that a smaller SetCount dropped is no longer counted.
    if (old >= 0 && old < count)
        bins[old] -= 1.0f;

    m_history.SetPosition(position + 1);
    m_history[position + 1] = bin;
}

} // namespace Math
} // namespace Tavrel
