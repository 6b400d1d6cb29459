/*
 * Keeps a time-stamped history in a ring and evaluates it at an offset from the newest time; one
 * class stores numbers, the other owns curves of a second argument. SetPointsCount must size the
 * ring before points are accepted. Adding a point advances the current index, overwrites the
 * oldest slot once the ring is full and updates the density, which gives the segment search its
 * starting slot. Searches count slots unmasked, possibly below zero, and mask them when indexing.
 * Reading a stream ends with a check of the ring, and an inconsistent one is emptied.
 */
#include "math/SweptValues.h"

#include <cstdint>

#include "math/Constants.h"
#include "serialization/Serializers.h"

namespace Tavrel {
namespace Math {

namespace {

const std::int32_t kVersion = 1;
// The largest power of two in a 32-bit int, so the doubling in RoundRingSize cannot overflow.
const int kMaxRingSize = 1 << 30;

// Whether a point at time t may follow the newest one (slot c): the ring has
// slots, and t is later than the newest time (a NaN time only as the first
// point).
bool AcceptsTime(const CSweptValues::CDoubleVector& times, int mask, int c, double t)
{
    if (times.GetSize() == 0)
        return false;
    // The comparison is strict because Evaluate divides by the difference of neighbouring times; a
    // repeated time would make it zero.
    return c == -1 || t > times[c & mask];
}

// The density of the n points that end at slot c, newest time t.
double PointsPerSecond(const CSweptValues::CDoubleVector& times, int mask, int c, int n, double t)
{
    // n points span n - 1 intervals. The float step rounds counts above 2^24, which matters
    // little: the density only picks where FindSegment starts, not what it finds.
    const double numerator = static_cast<double>(static_cast<float>(n - 1));
    // Masking a negative slot wraps it to the end of the ring: with 8 slots, c = 2 and n = 8, slot
    // -5 becomes 3, the one after the newest and so the oldest.
    return numerator / (t - times[(c - n + 1) & mask]);
}

// For x < 0 and n >= 2 recorded points ending at slot c: the unmasked slot i
// with time(i) <= target < time(i + 1), c - n + 1 <= i <= c - 1. False when
// target lies before the oldest point (or is NaN).
bool FindSegment(const CSweptValues::CDoubleVector& times, int mask, int c, int n, double pointsPerSecond,
                 double x, double target, int& found)
{
    const int oldest = c - n + 1;
    // Guesses the slot as if points were evenly spaced. Times 0, 1, 2, 3 in slots 0 to 3 have
    // density 1; x = -1.5 gives -1.0 and the guess 2. The target 1.5 lies before time 2, so the
    // walk steps back to slot 1.
    const double estimate = pointsPerSecond * x + 0.5;
    int i;
    // A NaN or huge estimate must not reach the integer cast, whose result would be undefined; the
    // search then starts at the oldest point.
    if (estimate >= -2147483648.0 && estimate <= 2147483647.0)
    {
        const std::int64_t guess = static_cast<std::int64_t>(c) + static_cast<std::int64_t>(estimate);
        // The cap at c - 1 leaves a right-hand neighbour for the interpolation. It also covers a
        // tiny x that rounding absorbs: the target then equals the newest time and the last
        // segment is used at its far end.
        i = guess < oldest ? oldest : (guess > c - 1 ? c - 1 : static_cast<int>(guess));
    }
    else
    {
        i = oldest;
    }

    // Uneven spacing can put the guess on either side, so the search first climbs to a slot at or
    // after the target, or to c - 1, and then descends to the first one not after it.
    while (i < c - 1 && target > times[i & mask])
        ++i;
    while (i > c - n)
    {
        if (target >= times[i & mask])
        {
            found = i;
            return true;
        }
        --i;
    }
    return false;
}

// A member that cannot be read becomes 0 for a full stream, while an incremental stream means
// "unchanged" and gets no reset. The failure is returned in both cases, and the caller decides
// whether it counts.
bool ReadInt32Member(const Serialization::IReadDataStream& stream, const char* name, std::int32_t& member)
{
    const bool read = stream.ReadInt32(name, member);
    if (!read && !stream.IsIncremental())
        member = 0;
    return read;
}

bool ReadDoubleMember(const Serialization::IReadDataStream& stream, const char* name, double& member)
{
    const bool read = stream.ReadDouble(name, member);
    if (!read && !stream.IsIncremental())
        member = 0.0;
    return read;
}

// The ring limits that sizing and adding keep, checked on what a stream
// stored: slots agree, are a power of two of at least 2, and the newest slot
// and the point count lie within them.
bool IsConsistentRing(int valueSlots, int timeSlots, int mask, int currentIndex, int pointsCount)
{
    const int slots = valueSlots;
    // Slot numbers are masked rather than range-checked, so the mask has to match the size of both
    // vectors: 8 slots need mask 7, an index from -1 to 7 and a count from 0 to 8. Six slots fail,
    // since 6 & 5 is 4. Index -1 means that nothing was added yet and is accepted only with a
    // count of 0.
    return slots == timeSlots && slots >= 2 && (slots & (slots - 1)) == 0 && mask == slots - 1 &&
           currentIndex >= -1 && currentIndex <= mask && pointsCount >= 0 && pointsCount <= slots &&
           (currentIndex != -1 || pointsCount == 0);
}

} // namespace

// ---------------------------------------------------------------------------
// CSweptValues

CSweptValues::CSweptValues()
    : m_defaultValue(0.0), m_currentIndex(-1), m_mask(0), m_pointsCount(0), m_duration(0.0), m_pointsPerSecond(0.0)
{
}

// Clone relies on this constructor. The members are listed by hand here and in the assignment, so
// a new one must be added to both.
CSweptValues::CSweptValues(const CSweptValues& other)
    : IFunction(), m_defaultValue(other.m_defaultValue), m_values(other.m_values), m_times(other.m_times),
      m_currentIndex(other.m_currentIndex), m_mask(other.m_mask), m_pointsCount(other.m_pointsCount),
      m_duration(other.m_duration), m_pointsPerSecond(other.m_pointsPerSecond)
{
}

CSweptValues& CSweptValues::operator=(const CSweptValues& other)
{
    if (this != &other)
    {
        m_defaultValue = other.m_defaultValue;
        m_values = other.m_values;
        m_times = other.m_times;
        m_currentIndex = other.m_currentIndex;
        m_mask = other.m_mask;
        m_pointsCount = other.m_pointsCount;
        m_duration = other.m_duration;
        m_pointsPerSecond = other.m_pointsPerSecond;
    }
    return *this;
}

CSweptValues::~CSweptValues()
{
    Clear();
}

// Powers of two from 2 up are kept and other positive counts go up to the next one: 5 gives 8 and
// 1 gives 2. Zero or less gives a single slot, and large counts stop at the maximum.
int CSweptValues::RoundRingSize(int count)
{
    if (count <= 0)
        return 1;
    if (count >= kMaxRingSize)
        return kMaxRingSize;
    if (count >= 2 && (count & (count - 1)) == 0)
        return count;
    int size = 1;
    while (size <= count)
        size <<= 1;
    return size;
}

// Empties only the vectors; index, mask and count keep their old values. That is why Evaluate
// tests the vector size as well as the count, and AcceptsTime tests the size first.
void CSweptValues::Clear()
{
    m_values.SetSize(0, true);
    m_times.SetSize(0, true);
}

// Discards all recorded points, even when the size stays the same. The default value, duration and
// density are left as they were; the density is not used again before a second point has renewed
// it.
void CSweptValues::SetPointsCount(int count)
{
    Clear();
    const int size = RoundRingSize(count);
    m_values.SetSize(size, true);
    m_times.SetSize(size, true);
    for (int i = 0; i < size; ++i)
    {
        m_values[i] = 0.0;
        m_times[i] = 0.0;
    }
    m_mask = size - 1;
    m_currentIndex = -1;
    m_pointsCount = 0;
}

// Moves all times by one amount so that the newest becomes t: times 1, 2, 4 and t = 10 give 7, 8,
// 10. Evaluation uses only time differences, so its results stay the same apart from rounding, but
// later points must now be later than t.
void CSweptValues::ShiftTimes(double t)
{
    const int size = m_times.GetSize();
    if (size == 0)
        return;
    // Before the first point the index is -1, which the mask turns into the last slot, so the
    // access stays within the ring.
    const double delta = t - m_times[m_currentIndex & m_mask];
    for (int i = 0; i < size; ++i)
        m_times[i] += delta;
}

bool CSweptValues::AddValue(double time, double value)
{
    if (!AcceptsTime(m_times, m_mask, m_currentIndex, time))
        return false;
    const int slots = m_times.GetSize();
    // The first point moves the index from -1 to 0. After the last slot the mask brings it back to
    // 0, onto the oldest point, while the count stays at the number of slots.
    m_currentIndex = (m_currentIndex + 1) & m_mask;
    m_pointsCount = m_pointsCount + 1 < slots ? m_pointsCount + 1 : slots;
    m_values[m_currentIndex] = value;
    m_times[m_currentIndex] = time;
    // A single point has no time span, and the density would be 0 / 0. Evaluate does not search
    // with fewer than two points, so an old density does no harm until then.
    if (m_pointsCount >= 2)
        m_pointsPerSecond = PointsPerSecond(m_times, m_mask, m_currentIndex, m_pointsCount, time);
    return true;
}

// x is an offset from the newest time. Zero or later holds the newest value, a negative x looks
// back and interpolates, and anything before the oldest point gives the default value. A NaN x
// also ends at the default, because no comparison in the search succeeds.
double CSweptValues::Evaluate(double x) const
{
    if (m_pointsCount <= 0 || m_values.GetSize() == 0)
        return m_defaultValue;
    const int c = m_currentIndex;
    if (x >= 0.0)
        return m_values[c & m_mask];
    if (m_pointsCount == 1)
        return m_defaultValue;

    const double target = x + m_times[c & m_mask];
    int i = 0;
    if (!FindSegment(m_times, m_mask, c, m_pointsCount, m_pointsPerSecond, x, target, i))
        return m_defaultValue;
    const double t0 = m_times[i & m_mask];
    const double t1 = m_times[(i + 1) & m_mask];
    const double w0 = m_values[i & m_mask];
    const double w1 = m_values[(i + 1) & m_mask];
    // Linear between the two neighbours: times 1 and 2 with values 10 and 20 give 15 for the
    // target 1.5.
    return (w1 - w0) * ((target - t0) / (t1 - t0)) + w0;
}

const char* CSweptValues::GetTypeId() const
{
    return Runtime::TTypeInfo<CSweptValues>::TypeId();
}

IFunction* CSweptValues::Clone() const
{
    return new CSweptValues(*this);
}

bool CSweptValues::Serialize(Serialization::IWriteDataStream& stream) const
{
    using Serialization::TVectorSerializer;
    // The write stands on the left of each && below, so one failure does not keep the remaining
    // members from being written. DeSerialize reads the same names in the same order.
    bool result = stream.WriteInt32("version", kVersion);
    result = stream.WriteObject("values", TVectorSerializer<CDoubleVector>(m_values, "value")) && result;
    result = stream.WriteObject("times", TVectorSerializer<CDoubleVector>(m_times, "time")) && result;
    result = stream.WriteInt32("currentIndex", m_currentIndex) && result;
    result = stream.WriteInt32("mask", m_mask) && result;
    result = stream.WriteInt32("pointsCount", m_pointsCount) && result;
    result = stream.WriteDouble("duration", m_duration) && result;
    result = stream.WriteDouble("pointsPerSecond", m_pointsPerSecond) && result;
    result = stream.WriteDouble("defaultValue", m_defaultValue) && result;
    return result;
}

// Leaves a ring without slots, which returns 0 from Evaluate and refuses points until
// SetPointsCount is called.
void CSweptValues::MakeEmptyRing()
{
    Clear();
    m_mask = 0;
    m_currentIndex = 0;
    m_pointsCount = 0;
    m_defaultValue = 0.0;
}

bool CSweptValues::DeSerialize(const Serialization::IReadDataStream& stream)
{
    using Serialization::TDynamicVectorDeSerializer;
    std::int32_t version = 0;
    // The number is not compared with anything, but a full stream that lacks it makes the whole
    // read report false.
    bool result = stream.ReadInt32("version", version);
    TDynamicVectorDeSerializer<CDoubleVector> values(m_values, "value");
    result = stream.ReadObject("values", values) && result;
    TDynamicVectorDeSerializer<CDoubleVector> times(m_times, "time");
    result = stream.ReadObject("times", times) && result;
    result = ReadInt32Member(stream, "currentIndex", m_currentIndex) && result;
    result = ReadInt32Member(stream, "mask", m_mask) && result;
    result = ReadInt32Member(stream, "pointsCount", m_pointsCount) && result;
    result = ReadDoubleMember(stream, "duration", m_duration) && result;
    result = ReadDoubleMember(stream, "pointsPerSecond", m_pointsPerSecond) && result;
    result = ReadDoubleMember(stream, "defaultValue", m_defaultValue) && result;

    // A full stream with a member missing reports false yet keeps what was read, as long as the
    // ring agrees: without "duration" the points remain. Without "mask" the mask becomes 0, which
    // fits no ring of two or more slots, and the ring is emptied.
    if (IsConsistentRing(m_values.GetSize(), m_times.GetSize(), m_mask, m_currentIndex, m_pointsCount))
        return result || stream.IsIncremental();

    // An unsized ring read back is simply unsized again; any other
    // disagreement is a damaged ring.
    const bool unsized = m_values.GetSize() == 0 && m_times.GetSize() == 0;
    // The sizes had to be compared first, since this call empties both vectors. It also sets the
    // default value back to 0.
    MakeEmptyRing();
    return unsized && stream.IsIncremental();
}

// ---------------------------------------------------------------------------
// CSweptCurvesFunction

CSweptCurvesFunction::CSweptCurvesFunction()
    : m_default(new CConstantFunction(0.0)), m_currentIndex(-1), m_mask(0), m_pointsCount(0), m_duration(0.0),
      m_pointsPerSecond(0.0)
{
}

// Makes a deep copy, because each object deletes its own curves and default. m_default is used
// without a null test here and in Evaluate, so it must point to a function at all times.
CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& other)
    : IBinaryFunction(), m_default(other.m_default->Clone()), m_times(other.m_times),
      m_currentIndex(other.m_currentIndex), m_mask(other.m_mask), m_pointsCount(other.m_pointsCount),
      m_duration(other.m_duration), m_pointsPerSecond(other.m_pointsPerSecond)
{
    // The curve vector is left out of the initialiser list and filled with clones; copied pointers
    // would be deleted by both objects. Empty slots stay null.
    const int size = other.m_curves.GetSize();
    m_curves.SetSize(size, true);
    for (int i = 0; i < size; ++i)
        m_curves[i] = other.m_curves[i] != nullptr ? other.m_curves[i]->Clone() : nullptr;
}

CSweptCurvesFunction::~CSweptCurvesFunction()
{
    Clear();
    delete m_default;
}

void CSweptCurvesFunction::DeleteCurves()
{
    const int size = m_curves.GetSize();
    for (int i = 0; i < size; ++i)
    {
        delete m_curves[i];
        // The null keeps a later pass over the same slots from deleting a curve twice.
        m_curves[i] = nullptr;
    }
}

void CSweptCurvesFunction::Clear()
{
    // The vector holds plain pointers, so the curves must go before the resize drops them.
    DeleteCurves();
    m_curves.SetSize(0, true);
    m_times.SetSize(0, true);
}

void CSweptCurvesFunction::SetPointsCount(int count)
{
    Clear();
    const int size = CSweptValues::RoundRingSize(count);
    m_curves.SetSize(size, true);
    m_times.SetSize(size, true);
    for (int i = 0; i < size; ++i)
    {
        // Slots must start as null: AddCurve deletes whatever a slot holds before it stores a new
        // curve there.
        m_curves[i] = nullptr;
        m_times[i] = 0.0;
    }
    m_mask = size - 1;
    m_currentIndex = -1;
    m_pointsCount = 0;
}

void CSweptCurvesFunction::ShiftTimes(double t)
{
    const int size = m_times.GetSize();
    if (size == 0)
        return;
    const double delta = t - m_times[m_currentIndex & m_mask];
    for (int i = 0; i < size; ++i)
        m_times[i] += delta;
}

void CSweptCurvesFunction::SetDefaultFunction(const IFunction& function)
{
    // Cloned before the delete, since the argument may be the current default itself.
    IFunction* clone = function.Clone();
    delete m_default;
    m_default = clone;
}

void CSweptCurvesFunction::ResetDefault()
{
    delete m_default;
    m_default = new CConstantFunction(0.0);
}

bool CSweptCurvesFunction::AddCurve(double time, const IFunction& curve)
{
    // A ring without slots has no curve vector of its own size either.
    if (m_curves.GetSize() != m_times.GetSize() || !AcceptsTime(m_times, m_mask, m_currentIndex, time))
        return false;
    const int slots = m_times.GetSize();
    m_currentIndex = (m_currentIndex + 1) & m_mask;
    m_pointsCount = m_pointsCount + 1 < slots ? m_pointsCount + 1 : slots;
    // The caller keeps its curve and the ring stores a clone. It is made before the delete because
    // the argument may be the very curve in the slot being overwritten, obtained through GetCurve.
    IFunction* clone = curve.Clone();
    delete m_curves[m_currentIndex];
    m_curves[m_currentIndex] = clone;
    m_times[m_currentIndex] = time;
    if (m_pointsCount >= 2)
        m_pointsPerSecond = PointsPerSecond(m_times, m_mask, m_currentIndex, m_pointsCount, time);
    return true;
}

// The returned curve still belongs to this object and is gone once its slot is overwritten,
// cleared or resized. Slot numbers wrap: with 8 slots, 9 means 1 and -1 means 7. A slot without a
// curve gives null.
const IFunction* CSweptCurvesFunction::GetCurve(int slot) const
{
    if (m_curves.GetSize() == 0)
        return nullptr;
    return m_curves[slot & m_mask];
}

double CSweptCurvesFunction::EvaluateCurve(int slot, double y) const
{
    const IFunction* curve = m_curves[slot & m_mask];
    // A slot can count as a recorded point and still be null after a stream stored null for it;
    // the default stands in for its curve.
    return curve != nullptr ? curve->Evaluate(y) : m_default->Evaluate(y);
}

// Follows the same rules for x as the swept values, with y handed on to the curves. Between two
// points both neighbouring curves are evaluated at y and their results blended by time, so the
// cost is two curve evaluations plus the search.
double CSweptCurvesFunction::Evaluate(double x, double y) const
{
    if (m_pointsCount <= 0 || m_curves.GetSize() == 0)
        return m_default->Evaluate(y);
    const int c = m_currentIndex;
    if (x >= 0.0)
        return EvaluateCurve(c, y);
    if (m_pointsCount == 1)
        return m_default->Evaluate(y);

    const double target = x + m_times[c & m_mask];
    int i = 0;
    if (!FindSegment(m_times, m_mask, c, m_pointsCount, m_pointsPerSecond, x, target, i))
        return m_default->Evaluate(y);
    const double t0 = m_times[i & m_mask];
    const double t1 = m_times[(i + 1) & m_mask];
    const double w0 = EvaluateCurve(i, y);
    const double w1 = EvaluateCurve(i + 1, y);
    return (w1 - w0) * ((target - t0) / (t1 - t0)) + w0;
}

const char* CSweptCurvesFunction::GetTypeId() const
{
    return Runtime::TTypeInfo<CSweptCurvesFunction>::TypeId();
}

IBinaryFunction* CSweptCurvesFunction::Clone() const
{
    return new CSweptCurvesFunction(*this);
}

bool CSweptCurvesFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    using Serialization::CTypeSerializer;
    using Serialization::TVectorSerializer;
    typedef Core::TDynamicVector<CTypeSerializer, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CWriters;

    const int size = m_curves.GetSize();
    // Each slot gets a writer, unused null ones included, so "values" and "times" are stored with
    // equal lengths, which the check in DeSerialize demands.
    CWriters curves(size);
    for (int i = 0; i < size; ++i)
        curves[i].SetObject(m_curves[i]);

    bool result = stream.WriteInt32("version", kVersion);
    result = stream.WriteObject("values", TVectorSerializer<CWriters>(curves, "value")) && result;
    result = stream.WriteObject("times", TVectorSerializer<CDoubleVector>(m_times, "time")) && result;
    result = stream.WriteInt32("currentIndex", m_currentIndex) && result;
    result = stream.WriteInt32("mask", m_mask) && result;
    result = stream.WriteInt32("pointsCount", m_pointsCount) && result;
    result = stream.WriteDouble("duration", m_duration) && result;
    result = stream.WriteDouble("pointsPerSecond", m_pointsPerSecond) && result;
    result = stream.WriteObject("defaultValue", CTypeSerializer(m_default)) && result;
    return result;
}

void CSweptCurvesFunction::MakeEmptyRing()
{
    Clear();
    m_mask = 0;
    m_currentIndex = 0;
    m_pointsCount = 0;
    // The default is replaced rather than removed, because Evaluate falls back on it whenever the
    // ring is empty.
    ResetDefault();
}

bool CSweptCurvesFunction::DeSerialize(const Serialization::IReadDataStream& stream)
{
    using Serialization::TDynamicVectorDeSerializer;
    using Serialization::TRuntimeDeSerializer;
    typedef TRuntimeDeSerializer<IFunction> CReader;
    typedef Core::TDynamicVector<CReader, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CReaders;
    const bool incremental = stream.IsIncremental();

    // The version is read but counts for nothing.
    std::int32_t version = 0;
    stream.ReadInt32("version", version);

    // Curves: one reader per current slot, aimed at a copy of its pointer, so
    // that a stored entry of the curve's own class is read into that curve.
    // Readers for slots beyond the current ring start empty.
    const int previousCount = m_curves.GetSize();
    CCurveVector slots(previousCount);
    CReaders readers(previousCount);
    for (int i = 0; i < previousCount; ++i)
    {
        slots[i] = m_curves[i];
        // The reader keeps the address of this element, so slots must not be resized while the
        // readers are in use. Working on copies leaves m_curves unchanged until the whole list has
        // been read.
        readers[i] = CReader(&slots[i]);
    }
    TDynamicVectorDeSerializer<CReaders> curvesReader(readers, "value");
    const bool curvesRead = stream.ReadObject("values", curvesReader);
    const int readCount = readers.GetSize();
    if (curvesRead)
    {
        // A shorter stored list drops the curves at the end; they must be deleted before the
        // resize loses their pointers. With 8 curves and 4 entries, slots 4 to 7 go.
        for (int i = readCount; i < previousCount; ++i)
            delete m_curves[i];
        const int kept = readCount < previousCount ? readCount : previousCount;
        // The last loop still compares with the old pointers in the kept slots, so the resize has
        // to preserve them.
        m_curves.SetSize(readCount, true);
        for (int i = kept; i < readCount; ++i)
            m_curves[i] = nullptr;
        for (int i = 0; i < readCount; ++i)
        {
            IFunction* read = readers[i].GetObject();
            if (read == nullptr)
                continue; // a stored null keeps the slot's curve (null in a new slot)
            // The same pointer means that the curve was read in place and must stay. A different
            // one is a new object, and the old curve is deleted here, as the pointer is about to
            // be overwritten.
            if (i < previousCount && read != m_curves[i])
                delete m_curves[i];
            m_curves[i] = read;
        }
    }
    else
    {
        // Objects created for the failed read belong to nobody: delete them.
        for (int i = 0; i < readCount; ++i)
        {
            IFunction* read = readers[i].GetObject();
            // Pointers still equal to the slot's curve belong to the ring and are spared. The
            // index test comes first because m_curves has no entries from previousCount on.
            if (read != nullptr && (i >= previousCount || read != m_curves[i]))
                delete read;
        }
    }
    bool result = curvesRead;

    TDynamicVectorDeSerializer<CDoubleVector> times(m_times, "time");
    const bool timesRead = stream.ReadObject("times", times);
    // Without times the curves of a full stream mean nothing; emptying the vector makes the sizes
    // disagree, so the check at the end clears a ring that has curves.
    if (!timesRead && !incremental)
        m_times.SetSize(0, true);
    result = timesRead && result;

    result = ReadInt32Member(stream, "currentIndex", m_currentIndex) && result;
    result = ReadInt32Member(stream, "mask", m_mask) && result;
    result = ReadInt32Member(stream, "pointsCount", m_pointsCount) && result;
    result = ReadDoubleMember(stream, "duration", m_duration) && result;
    result = ReadDoubleMember(stream, "pointsPerSecond", m_pointsPerSecond) && result;

    // The reader gets a copy of the pointer, so m_default is replaced only after a successful read
    // that produced another object.
    IFunction* defaultFunction = m_default;
    CReader defaultReader(&defaultFunction);
    bool defaultRead = stream.ReadObject("defaultValue", defaultReader);
    if (defaultRead && defaultFunction != m_default)
    {
        delete m_default;
        m_default = defaultFunction;
    }
    if (defaultRead && defaultFunction == nullptr)
    {
        // A default stored as null is unreadable: nothing may evaluate a null
        // default, so the class default takes its place.
        m_default = new CConstantFunction(0.0);
        // Counted as a failed member, which makes a full stream report false; an incremental one
        // can still succeed with the new constant.
        defaultRead = false;
    }
    if (!defaultRead && !incremental)
        ResetDefault();
    result = defaultRead && result;

    if (IsConsistentRing(m_curves.GetSize(), m_times.GetSize(), m_mask, m_currentIndex, m_pointsCount))
        return result || incremental;

    const bool unsized = m_curves.GetSize() == 0 && m_times.GetSize() == 0;
    // Also deletes the curves just read, so a ring whose parts disagree is never evaluated.
    MakeEmptyRing();
    return unsized && incremental;
}

} // namespace Math
} // namespace Tavrel

// The swept curves first, then the swept values, each under its interface.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CSweptCurvesFunction, Tavrel::Math::IBinaryFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CSweptValues, Tavrel::Math::IFunction)
