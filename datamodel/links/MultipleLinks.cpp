/*
 * Combines the values of a link's sources into one result and writes it to the link's targets, for
 * numbers, curves and strings. A source change, a new end or a setter leads to the base class's
 * RunUpdate, which raises m_updating and calls Update; that reads m_sources, combines them and
 * writes m_targets. While the flag is up, value changes caused by these writes are ignored by the
 * link's own handler. The setters store their value first and then run the same path, so the
 * targets are written with the new setting.
 */
#include "datamodel/links/MultipleLinks.h"

#include "math/FunctionsLibrary.h"

#include <cstring>
#include <memory>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

// The functions below rewind the iterator themselves, so its position on entry does not matter.
typedef Containers::IConstIterator<Core::TIConstValue<double>> CValues;

// "max" and "min": the first value, then each value that the result does not
// beat.
template <bool Greater>
double Extreme(CValues& values)
{
    // The first value seeds the result and is then compared with itself once, which changes
    // nothing. For "max", 2, 5, 3 goes from 2 to 5, and 5 is kept against 3.
    values.GoFirst();
    if (values.IsAtEnd())
        return 0.0;
    double result = values.GetCurrent().GetValue();
    for (; !values.IsAtEnd(); values.GoNext())
    {
        const double value = values.GetCurrent().GetValue();
        const bool keep = Greater ? result > value : result < value;
        if (!keep)
            result = value;
    }
    return result;
}

// 1 when every adjacent pair (a, b) passes, else 0; stops at the first pair
// that fails.
template <class Pass>
double EveryPair(CValues& values, Pass pass)
{
    // Neighbours are compared, not all pairs. For "<", the values 1, 2, 2 pass at (1, 2) and fail
    // at (2, 2), giving 0. No value and a single value both give 1, as there is no pair to fail.
    values.GoFirst();
    if (values.IsAtEnd())
        return 1.0;
    double previous = values.GetCurrent().GetValue();
    for (values.GoNext(); !values.IsAtEnd(); values.GoNext())
    {
        const double current = values.GetCurrent().GetValue();
        if (!pass(previous, current))
            return 0.0;
        previous = current;
    }
    return 1.0;
}

struct SMuxName
{
    const char* name;
    MuxFunction function;
};

// Searched from the top by exact, case-sensitive comparison. The array takes its length from its
// rows, so a new function needs only a row here.
const SMuxName kMuxNames[] = {
    {"max", &MuxMax},          {"min", &MuxMin},
    {"mean", &MuxMean},        {"-max", &MuxNegativeMax},
    {"-min", &MuxNegativeMin}, {"-mean", &MuxNegativeMean},
    {"<", &MuxIncreasing},     {"<=", &MuxNotDecreasing},
    {">", &MuxDecreasing},     {">=", &MuxNotIncreasing},
    {"=", &MuxEqual},
};

} // namespace

double MuxMax(CValues& values)
{
    return Extreme<true>(values);
}

double MuxMin(CValues& values)
{
    return Extreme<false>(values);
}

double MuxMean(CValues& values)
{
    double sum = 0.0;
    int count = 0;
    for (values.GoFirst(); !values.IsAtEnd(); values.GoNext())
    {
        sum += values.GetCurrent().GetValue();
        ++count;
    }
    // The count check avoids dividing zero by zero when there is no value. 2, 4, 9 gives 15 / 3 =
    // 5.
    return count > 0 ? sum / count : 0.0;
}

double MuxNegativeMax(CValues& values)
{
    // Negates the finished maximum, not the inputs: 2 and 5 give -5.
    return -MuxMax(values);
}

double MuxNegativeMin(CValues& values)
{
    return -MuxMin(values);
}

double MuxNegativeMean(CValues& values)
{
    return -MuxMean(values);
}

double MuxIncreasing(CValues& values)
{
    // Written as a negated >=, so a pair containing NaN passes here, while the plain a > b of
    // MuxDecreasing fails it. Rewriting this as a < b would change that.
    return EveryPair(values, [](double a, double b) { return !(a >= b); });
}

double MuxNotDecreasing(CValues& values)
{
    return EveryPair(values, [](double a, double b) { return !(a > b); });
}

double MuxDecreasing(CValues& values)
{
    return EveryPair(values, [](double a, double b) { return a > b; });
}

double MuxNotIncreasing(CValues& values)
{
    return EveryPair(values, [](double a, double b) { return a >= b; });
}

double MuxEqual(CValues& values)
{
    return EveryPair(values, [](double a, double b) { return !(a < b) && !(a > b); });
}

MuxFunction GetMuxFunction(const char* name)
{
    if (name != nullptr)
    {
        for (const SMuxName& entry : kMuxNames)
            if (std::strcmp(entry.name, name) == 0)
                return entry.function;
    }
    // An unknown name selects the mean, although a link whose mux function was never set uses the
    // maximum.
    return &MuxMean;
}

// ---------------------------------------------------------------------------
// CMultipleCaptureParamLink

CMultipleCaptureParamLink::CMultipleCaptureParamLink()
    : m_function(nullptr, false),
      m_reverse(false),
      m_muxFunction(&MuxMax),
      m_normalized(false),
      m_triggerMin(0.0),
      m_triggerMax(0.0),
      m_triggerMinOn(false),
      m_triggerMaxOn(false)
{
    Math::IFunction const* function = nullptr;
    Math::IFunction const* inverse = nullptr;
    GetResponseCurveFunctions(kParamValueCurveLinear, function, inverse);
    // The false marks the curve function as not owned by the link. The inverse is fetched only
    // because the call returns both.
    m_function.Set(function, false);
}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink() = default;

// Decides whether a value lies in the trigger range. Null stands for a write of all targets and
// passes. Both bounds are inclusive and each counts only when switched on: with bounds 2 and 5,
// the values 2 and 5 pass and 5.1 does not.
bool CMultipleCaptureParamLink::ShouldTrigger(const SourceParam* object) const
{
    if (object == nullptr)
        return true;
    double value = object->GetValue();
    if (m_normalized)
    {
        const IConstParamInfo& info = object->GetInfo();
        value = Math::FunctionsLibrary::Normalize(value, info.GetMin(), info.GetMax());
    }
    // The negated comparison also rejects NaN when the lower bound is on.
    if (m_triggerMinOn && !(value >= m_triggerMin))
        return false;
    if (m_triggerMaxOn && value > m_triggerMax)
        return false;
    return true;
}

double CMultipleCaptureParamLink::ComputeMuxValue() const
{
    double mux = 0.0;
    if (!m_normalized)
    {
        // Reads the sources in place through CItemToValue, with no list of copied values.
        Containers::TStdConstIterator<Core::TIConstValue<double>, std::vector<CItem*>, CItemToValue> values(
            m_sources);
        mux = m_muxFunction(values);
    }
    else
    {
        typedef Core::TValue<double, Core::CEventProvider> CNumber;
        // The mux functions take value objects, not plain doubles, so each normalised number is
        // wrapped in one. Each source is normalised by its own range, which lets sources with
        // different ranges be compared. The vector owns the wrappers and must outlive the iterator
        // over them.
        std::vector<std::unique_ptr<CNumber>> normalized;
        normalized.reserve(m_sources.size());
        for (const CItem* item : m_sources)
        {
            const IConstParamInfo& info = item->source->GetInfo();
            normalized.emplace_back(new CNumber(
                Math::FunctionsLibrary::Normalize(item->source->GetValue(), info.GetMin(), info.GetMax())));
        }
        Containers::TStdConstIterator<Core::TIConstValue<double>, std::vector<std::unique_ptr<CNumber>>,
                                      Core::TPointerToRefConverter>
            values(normalized);
        mux = m_muxFunction(values);
    }

    // The setters refuse null, so a response function stays set once the constructor has stored
    // one.
    double result = m_function.Get()->Evaluate(mux);
    // Clamping comes before the mirror, so a normalised result of 1.4 becomes 1 and, reversed, 0.
    // Without normalisation there is no clamp, and a reversed 3 becomes -2.
    if (m_normalized)
    {
        if (result > 1.0)
            result = 1.0;
        if (result < 0.0)
            result = 0.0;
    }
    if (m_reverse)
        result = 1.0 - result;
    return result;
}

void CMultipleCaptureParamLink::Update(SourceParam* changed)
{
    if (!ShouldTrigger(changed))
    {
        m_updating = false;
        return;
    }
    // With no source the mux function would still return a number, and that would overwrite the
    // targets.
    if (!m_sources.empty() && m_muxFunction != nullptr)
    {
        const double value = ComputeMuxValue();
        const bool anyTriggerBound = m_triggerMinOn || m_triggerMaxOn;
        // The size is read again on each turn and targets are reached by index, so the loop stays
        // valid if a handler run by SetValue appends a target.
        for (size_t i = 0; i < m_targets.size(); ++i)
        {
            TargetParam* target = m_targets[i];
            // A changed source that is also a target keeps its new value: if it was set to 3 while
            // another source holds 7, "max" writes 7 to the other targets only. In a write of all
            // targets with a lower trigger bound of 0.5, a target at 0.2 is written and one at 0.8
            // is left alone.
            if (changed != nullptr)
            {
                if (IsSame(target, changed))
                    continue;
            }
            else if (anyTriggerBound && ShouldTrigger(target))
            {
                // Writing all: with a trigger range only the targets outside it.
                continue;
            }
            // The combined value is computed once and then mapped into the range of each target
            // separately.
            if (m_normalized)
            {
                const IConstParamInfo& info = target->GetInfo();
                target->SetValue(Math::FunctionsLibrary::Denormalize(value, info.GetMin(), info.GetMax()));
            }
            else
            {
                target->SetValue(value);
            }
        }
    }
    m_updating = false;
}

void CMultipleCaptureParamLink::UpdateAllWhenEnabled()
{
    if (m_enabled && !m_triggerOnModify)
        RunUpdate(nullptr);
}

void CMultipleCaptureParamLink::SetMuxFunction(MuxFunction function)
{
    if (function == nullptr)
        return;
    m_muxFunction = function;
    UpdateAllWhenEnabled();
}

void CMultipleCaptureParamLink::SetResponseCurve(EParamValueCurve curve)
{
    Math::IFunction const* function = nullptr;
    Math::IFunction const* inverse = nullptr;
    GetResponseCurveFunctions(curve, function, inverse);
    // A curve without a function leaves the present one in use and the targets unwritten.
    if (function == nullptr)
        return;
    m_function.Set(function, false);
    UpdateAllWhenEnabled();
}

void CMultipleCaptureParamLink::SetFunction(Math::IFunction const* function, bool owned)
{
    if (function == nullptr)
        return;
    m_function.Set(function, owned);
    if (!m_triggerOnModify)
        RunUpdate(nullptr);
}

void CMultipleCaptureParamLink::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    UpdateAllWhenEnabled();
}

void CMultipleCaptureParamLink::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    UpdateAllWhenEnabled();
    // Sent after the update, so listeners find the targets already written. It is also sent when
    // the link is disabled.
    m_reverseChangedEvent.Notify();
}

// ---------------------------------------------------------------------------
// CMultipleCaptureCurveLink

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink() : m_operation(new Math::CFunctionsSum(0, 1), true) {}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink() = default;

void CMultipleCaptureCurveLink::Update(SourceCurve* changed)
{
    if (m_sources.empty())
    {
        m_updating = false;
        return;
    }
    Math::TNFunctionsAggregate<Math::IFunction>& operation = *m_operation.Get();
    const int count = static_cast<int>(m_sources.size());
    operation.SetCount(count);
    // The aggregate owns its entries, so it gets clones and the sources keep their functions. The
    // clones also keep the combination steady when a target written below is itself a source.
    // Source order matters for a difference or a quotient.
    for (int i = 0; i < count; ++i)
        operation.SetFunction(i, m_sources[static_cast<size_t>(i)]->source->GetValue().Clone());
    for (size_t i = 0; i < m_targets.size(); ++i)
    {
        TargetCurve* target = m_targets[i];
        if (IsSame(target, changed))
            continue;
        target->SetValue(operation);
    }
    // Drops the clones once the last target is written, so the operation is empty between updates.
    operation.SetCount(0);
    m_updating = false;
}

void CMultipleCaptureCurveLink::SetOperation(const Math::TNFunctionsAggregate<Math::IFunction>* prototype)
{
    if (prototype == nullptr)
        return;
    Math::TNFunctionsAggregate<Math::IFunction>* operation = prototype->CloneAggregate();
    // A copy owns its entries; it starts empty.
    operation->SetCount(0);
    // Replaces the old operation and marks the new one as owned, since the clone belongs to this
    // link.
    m_operation.Set(operation, true);
    if (m_enabled && !m_triggerOnModify)
        RunUpdate(nullptr);
}

// ---------------------------------------------------------------------------
// CMultipleCaptureStringLink

CMultipleCaptureStringLink::CMultipleCaptureStringLink() = default;

CMultipleCaptureStringLink::~CMultipleCaptureStringLink() = default;

void CMultipleCaptureStringLink::Update(SourceString* /*changed*/)
{
    if (m_sources.empty())
    {
        m_updating = false;
        return;
    }
    // The text is complete before the first write, so a target that is also a source cannot alter
    // it halfway.
    Core::CCharString joined;
    for (size_t i = 0; i < m_sources.size(); ++i)
    {
        // The separator goes between entries, and an empty text keeps its place: "x", "", "y" with
        // "," gives "x,,y".
        if (i > 0)
            joined.Append(m_separator);
        joined.Append(m_sources[i]->source->GetValue());
    }
    for (size_t i = 0; i < m_targets.size(); ++i)
        m_targets[i]->SetValue(joined.GetString());
    m_updating = false;
}

void CMultipleCaptureStringLink::SetSeparator(const char* separator)
{
    if (m_separator == separator)
        return;
    m_separator = separator;
    // A disabled link only stores the separator; the next Update uses it.
    if (m_enabled && !m_triggerOnModify)
        RunUpdate(nullptr);
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
