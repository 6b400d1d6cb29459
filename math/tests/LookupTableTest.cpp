#include <algorithm>
#include "serialization/tests/support/IncrementalView.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/runtime/ObjectsFactory.h"
#include "math/LookupTable.h"
#include "math/LookupTableFunctions.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"
#include "math/tests/support/XmlRoundTrip.h"

using namespace Tavrel;
using Core::CConstrainedSplineFloat32Table;
using Core::CConstrainedSplineFloat64Table;
using Core::CLinearFloat32Table;
using Core::CLinearFloat64Table;
using Core::CNearestFloat32Table;
using Core::CNearestFloat64Table;
using Serialization::CMemDataObject;
using Serialization::CXmlDataObject;

namespace {

const char* const kFunctionInterface = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kBinaryFunctionInterface = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";

using Tavrel::Serialization::Testing::CIncrementalView;

template <class Table>
void Fill(Table& table, const std::vector<double>& samples, double min, double max)
{
    typedef typename Table::SampleType T;
    table.SetCount(static_cast<int>(samples.size()));
    table.SetMin(static_cast<T>(min));
    table.SetMax(static_cast<T>(max));
    for (size_t i = 0; i < samples.size(); ++i)
        table.GetSamples()[i] = static_cast<T>(samples[i]);
    table.UpdateGuards();
}

template <class Table>
std::vector<typename Table::SampleType> Storage(const Table& table)
{
    return std::vector<typename Table::SampleType>(table.GetValues(),
                                                   table.GetValues() + table.GetCount() + Table::kGuardCount);
}

// The piecewise-cubic Hermite interpolant with Fritsch-Butland slopes (the
// harmonic mean of the two neighbouring differences, 0 at an extremum or a
// flat stretch, 0 at both ends), in the textbook basis form.
double MonotoneHermite(const std::vector<double>& y, double min, double max, double x)
{
    const int n = static_cast<int>(y.size());
    if (x != x)
        x = min;
    x = x > max ? max : (x < min ? min : x);
    const double h = (max - min) / (n - 1);
    int k = static_cast<int>((x - min) / h);
    if (k > n - 2)
        k = n - 2;
    const double f = (x - min) / h - k;
    auto slope = [&](int i) {
        const double left = i > 0 ? y[i] - y[i - 1] : 0.0;
        const double right = i < n - 1 ? y[i + 1] - y[i] : 0.0;
        return left * right > 0 ? 2.0 * left * right / (left + right) : 0.0;
    };
    const double f2 = f * f, f3 = f2 * f;
    return (2 * f3 - 3 * f2 + 1) * y[k] + (f3 - 2 * f2 + f) * slope(k) + (-2 * f3 + 3 * f2) * y[k + 1] +
           (f3 - f2) * slope(k + 1);
}

const std::vector<double> kShape = {0.0, 0.1, 0.5, 2.0, 2.1, 1.0, -1.0, -1.0, 3.0, 2.5};

} // namespace

// ---------------------------------------------------------------------------
// Tables and interpolation rules

TEST(LookupTableTest, DefaultTableHoldsOnlyZeroGuards)
{
    CConstrainedSplineFloat32Table spline;
    EXPECT_EQ(spline.GetCount(), 0);
    EXPECT_EQ(spline.GetMin(), 0.0f);
    EXPECT_EQ(spline.GetMax(), 0.0f);
    EXPECT_EQ(spline.GetScale(), 0.0f);
    EXPECT_EQ(Storage(spline), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    CLinearFloat64Table linear;
    EXPECT_EQ(Storage(linear), (std::vector<double>{0.0}));
    // Without samples every rule answers 0 and reads nothing.
    CNearestFloat32Table nearest;
    EXPECT_EQ(nearest.Lookup(0.3), 0.0f);
    EXPECT_EQ(linear.Lookup(0.3), 0.0);
    EXPECT_EQ(spline.Lookup(0.3), 0.0f);
}

TEST(LookupTableTest, NearestRuleRoundsTheIndex)
{
    CNearestFloat32Table table;
    std::vector<double> samples(151);
    for (int i = 0; i < 151; ++i)
        samples[i] = i;
    Fill(table, samples, -1.0, 1.0);
    EXPECT_EQ(table.GetScale(), 75.0f);

    struct Case
    {
        double x;
        float sample;
    };
    const Case cases[] = {
        {0.0, 75.0f},    {0.0066, 75.0f}, {0.0067, 76.0f}, {5.0, 150.0f},
        {-5.0, 0.0f},    {1.0, 150.0f},   {-1.0, 0.0f},    {std::numeric_limits<double>::quiet_NaN(), 0.0f},
        {std::numeric_limits<double>::infinity(), 150.0f}, {-std::numeric_limits<double>::infinity(), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.Lookup(c.x), c.sample) << "x = " << c.x;
}

TEST(LookupTableTest, LinearRuleMatchesStraightLines)
{
    CLinearFloat32Table two;
    Fill(two, {0.0, 10.0}, 0.0, 1.0);
    EXPECT_EQ(two.Lookup(0.25), 2.5f);
    EXPECT_EQ(two.Lookup(1.0), 10.0f);
    EXPECT_EQ(two.Lookup(7.0), 10.0f);

    CLinearFloat64Table table;
    const double min = -2.0, max = 7.0;
    Fill(table, kShape, min, max);
    const int n = static_cast<int>(kShape.size());
    for (int j = 0; j <= 900; ++j)
    {
        const double x = min + (max - min) * j / 900.0;
        const double u = (x - min) * (n - 1) / (max - min);
        const int i = std::min(static_cast<int>(u), n - 2);
        const double expected = kShape[i] + (u - i) * (kShape[i + 1] - kShape[i]);
        EXPECT_NEAR(table.Lookup(x), expected, 1e-12) << "x = " << x;
    }
}

TEST(LookupTableTest, ConstrainedSplineIsTheMonotoneHermiteCurve)
{
    const double min = -2.0, max = 7.0;
    CConstrainedSplineFloat64Table table64;
    CConstrainedSplineFloat32Table table32;
    Fill(table64, kShape, min, max);
    Fill(table32, kShape, min, max);
    const int n = static_cast<int>(kShape.size());
    for (int j = 0; j <= 1800; ++j)
    {
        const double x = min + (max - min) * j / 1800.0;
        const double expected = MonotoneHermite(kShape, min, max, x);
        EXPECT_NEAR(table64.Lookup(x), expected, 1e-12) << "x = " << x;
        EXPECT_NEAR(table32.Lookup(x), expected, 2e-5) << "x = " << x;

        // Never outside the two samples around x.
        const double u = (x - min) * (n - 1) / (max - min);
        const int i = std::min(static_cast<int>(u), n - 2);
        const double lo = std::min(kShape[i], kShape[i + 1]);
        const double hi = std::max(kShape[i], kShape[i + 1]);
        EXPECT_GE(table64.Lookup(x), lo - 1e-12);
        EXPECT_LE(table64.Lookup(x), hi + 1e-12);
    }
    // Through every sample.
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(table64.Lookup(min + i * (max - min) / (n - 1)), kShape[i], 1e-12);
}

TEST(LookupTableTest, ConstrainedSplineEdgeShapes)
{
    CConstrainedSplineFloat32Table ramp;
    Fill(ramp, {0.0, 1.0, 2.0, 3.0}, 0.0, 3.0);
    EXPECT_EQ(ramp.Lookup(1.5), 1.5f);

    CConstrainedSplineFloat32Table peak;
    Fill(peak, {0.0, 1.0, 0.0}, 0.0, 2.0);
    EXPECT_EQ(peak.Lookup(1.0), 1.0f);
    for (double x = 0.9; x <= 1.1; x += 0.01)
        EXPECT_LE(peak.Lookup(x), 1.0f) << "x = " << x;
    EXPECT_EQ(peak.Lookup(std::numeric_limits<double>::quiet_NaN()), 0.0f);
}

TEST(LookupTableTest, RangeKeepsTheScaleWhileEmpty)
{
    CLinearFloat32Table table;
    table.SetCount(5);
    EXPECT_EQ(table.GetScale(), 0.0f);
    table.SetMin(2.0f);
    EXPECT_EQ(table.GetScale(), -2.0f);
    table.SetMax(4.0f);
    EXPECT_EQ(table.GetScale(), 2.0f);
    table.SetMax(2.0f);
    EXPECT_EQ(table.GetScale(), 2.0f);
    table.SetMin(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(table.GetScale(), 2.0f);
    table.SetMin(0.0f);
    table.SetMax(1.0f);
    table.SetCount(11);
    EXPECT_EQ(table.GetScale(), 10.0f);
}

TEST(LookupTableTest, DegenerateRangesNeverReadOutsideTheSamples)
{
    // A NaN bound, an infinite scale: the lookup still reads a sample.
    CConstrainedSplineFloat32Table table;
    Fill(table, {1.0, 2.0, 3.0}, 0.0, 1.0);
    table.SetMin(std::numeric_limits<float>::quiet_NaN());
    for (double x : {-10.0, 0.5, 10.0, std::numeric_limits<double>::quiet_NaN()})
    {
        const float value = table.Lookup(x);
        EXPECT_GE(value, 1.0f);
        EXPECT_LE(value, 3.0f);
    }
    CNearestFloat32Table tiny;
    Fill(tiny, {1.0, 2.0, 3.0, 4.0, 5.0}, 0.0, 1e-45);
    EXPECT_TRUE(std::isinf(tiny.GetScale()));
    for (double x : {-1.0, 0.0, 1.0})
    {
        const float value = tiny.Lookup(x);
        EXPECT_GE(value, 1.0f);
        EXPECT_LE(value, 5.0f);
    }
}

TEST(LookupTableTest, AssignmentCopiesSamplesAndGuards)
{
    CConstrainedSplineFloat32Table source;
    Fill(source, kShape, 0.0, 1.0);
    CConstrainedSplineFloat32Table copy;
    Fill(copy, {5.0}, 3.0, 4.0);
    copy = source;
    EXPECT_EQ(Storage(copy), Storage(source));
    EXPECT_EQ(copy.GetScale(), source.GetScale());
    EXPECT_NE(copy.GetValues(), source.GetValues());
    CConstrainedSplineFloat32Table constructed(source);
    source.GetSamples()[3] = 100.0f;
    EXPECT_EQ(constructed.GetSamples()[3], static_cast<float>(kShape[3]));
    EXPECT_EQ(constructed.Lookup(0.37), copy.Lookup(0.37));
}

// ---------------------------------------------------------------------------
// Stored tables

TEST(LookupTableTest, SplineTableRoundTripRestoresSamplesAndGuards)
{
    CConstrainedSplineFloat32Table table;
    Fill(table, {1.5, -2.0, 4.25}, -1.0, 3.0);
    CMemDataObject stream;
    ASSERT_TRUE(stream.WriteObject("table", Serialization::TLookupTableSerializer<CConstrainedSplineFloat32Table>(table)));

    // The stored form: bounds, count and 3 raw floats.
    struct CProbe : Serialization::IDeSerialize
    {
        bool DeSerialize(const Serialization::IReadDataStream& s) override
        {
            void* data = nullptr;
            unsigned int bytes = 0;
            ok = s.ReadFloat("min", min) && s.ReadFloat("max", max) && s.ReadInt32("valuesCount", count) &&
                 s.ReadNewData("values", data, bytes);
            size = bytes;
            if (data != nullptr)
                std::memcpy(first, data, bytes < sizeof(first) ? bytes : sizeof(first));
            delete[] static_cast<unsigned char*>(data);
            return ok;
        }
        bool ok = false;
        float min = 0, max = 0, first[3] = {0, 0, 0};
        std::int32_t count = 0;
        unsigned int size = 0;
    } probe;
    ASSERT_TRUE(stream.ReadObject("table", probe));
    EXPECT_EQ(probe.min, -1.0f);
    EXPECT_EQ(probe.max, 3.0f);
    EXPECT_EQ(probe.count, 3);
    EXPECT_EQ(probe.size, 12u);
    EXPECT_EQ(probe.first[2], 4.25f);

    CConstrainedSplineFloat32Table read;
    Serialization::TLookupTableDeSerializer<CConstrainedSplineFloat32Table> reader(read);
    ASSERT_TRUE(stream.ReadObject("table", reader));
    EXPECT_EQ(Storage(read), (std::vector<float>{1.5f, 1.5f, -2.0f, 4.25f, 4.25f, 4.25f}));
    EXPECT_EQ(read.GetScale(), table.GetScale());
}

template <class Table>
class LookupTableStoredTest : public ::testing::Test
{
};
typedef ::testing::Types<CNearestFloat32Table, CLinearFloat32Table, CConstrainedSplineFloat32Table,
                         CNearestFloat64Table, CLinearFloat64Table, CConstrainedSplineFloat64Table>
    TableTypes;
TYPED_TEST_SUITE(LookupTableStoredTest, TableTypes);

TYPED_TEST(LookupTableStoredTest, XmlRoundTripEvaluatesIdentically)
{
    TypeParam table;
    Fill(table, kShape, -0.3, 0.7);
    CXmlDataObject xml("Root", Serialization::kXmlModeAttributes);
    ASSERT_TRUE(xml.WriteObject("table", Serialization::TLookupTableSerializer<TypeParam>(table)));
    char* text = nullptr;
    ASSERT_TRUE(xml.PrintToString(text));
    CXmlDataObject parsed("Root", Serialization::kXmlModeAttributes);
    ASSERT_TRUE(parsed.LoadFromString(text, std::strlen(text)));
    delete[] text;

    TypeParam read;
    Serialization::TLookupTableDeSerializer<TypeParam> reader(read);
    ASSERT_TRUE(parsed.ReadObject("table", reader));
    EXPECT_EQ(Storage(read), Storage(table));
    for (int j = -10; j <= 110; ++j)
        EXPECT_EQ(read.Lookup(-0.3 + j / 100.0), table.Lookup(-0.3 + j / 100.0));
}

TYPED_TEST(LookupTableStoredTest, CountsThatDisagreeWithTheDataKeepTheOldTable)
{
    typedef typename TypeParam::SampleType T;
    TypeParam stored;
    Fill(stored, {1.0, 2.0, 3.0, 4.0}, 0.0, 1.0);
    TypeParam original;
    Fill(original, {7.0, -7.0}, 5.0, 6.0);

    struct Case
    {
        const char* what;
        bool writeCount;
        std::int32_t count;
        bool incremental;
    };
    const Case cases[] = {
        {"count larger than the data", true, 5, false},
        {"count smaller than the data", true, 3, false},
        {"negative count", true, -4, false},
        {"huge count", true, 0x7FFFFFFF, false},
        {"count missing from a full stream", false, 0, false},
        {"count larger than the data, incremental", true, 400, true},
    };
    for (const Case& c : cases)
    {
        CMemDataObject stream;
        stream.WriteObject("table", Serialization::TLookupTableSerializer<TypeParam>(stored));
        struct CEdit : Serialization::ISerialize
        {
            bool Serialize(Serialization::IWriteDataStream& s) const override
            {
                bool ok = Serialization::LookupTableDetail::WriteBound(s, "min", T(0));
                ok = Serialization::LookupTableDetail::WriteBound(s, "max", T(1)) && ok;
                if (edit->writeCount)
                    ok = s.WriteInt32("valuesCount", edit->count) && ok;
                return s.WriteData("values", data, 4 * sizeof(T)) && ok;
            }
            const Case* edit;
            const T* data;
        } edit;
        edit.edit = &c;
        edit.data = stored.GetSamples();
        CMemDataObject forged;
        forged.WriteObject("table", edit);

        TypeParam table(original);
        Serialization::TLookupTableDeSerializer<TypeParam> reader(table);
        const bool result = c.incremental ? CIncrementalView(forged).ReadObject("table", reader)
                                          : forged.ReadObject("table", reader);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(table.GetCount(), 2) << c.what;
        EXPECT_EQ(table.GetMin(), T(5)) << c.what;
        EXPECT_EQ(table.GetMax(), T(6)) << c.what;
        EXPECT_EQ(Storage(table), Storage(original)) << c.what;
    }
}

TEST(LookupTableTest, MissingValuesFailAFullStreamAndKeepSamples)
{
    CLinearFloat32Table original;
    Fill(original, {1.0, 2.0, 3.0}, 0.0, 2.0);

    CMemDataObject stream;
    stream.WriteFloat("min", 0.0f);
    stream.WriteFloat("max", 4.0f);
    stream.WriteInt32("valuesCount", 3);

    CLinearFloat32Table full(original);
    EXPECT_FALSE(Serialization::TLookupTableDeSerializer<CLinearFloat32Table>(full).DeSerialize(stream));
    EXPECT_EQ(full.GetCount(), 3);
    EXPECT_EQ(Storage(full), Storage(original));

    CLinearFloat32Table incremental(original);
    EXPECT_TRUE(Serialization::TLookupTableDeSerializer<CLinearFloat32Table>(incremental)
                    .DeSerialize(CIncrementalView(stream)));
    EXPECT_EQ(Storage(incremental), Storage(original));
    EXPECT_EQ(incremental.GetMax(), 4.0f);
    EXPECT_EQ(incremental.Lookup(4.0), 3.0f);

    // Missing bounds: 0 in a full stream, kept in an incremental one.
    CMemDataObject onlyValues;
    const float samples[3] = {4.0f, 5.0f, 6.0f};
    onlyValues.WriteInt32("valuesCount", 3);
    onlyValues.WriteData("values", samples, sizeof(samples));
    CLinearFloat32Table reset(original);
    EXPECT_FALSE(Serialization::TLookupTableDeSerializer<CLinearFloat32Table>(reset).DeSerialize(onlyValues));
    EXPECT_EQ(reset.GetMin(), 0.0f);
    EXPECT_EQ(reset.GetMax(), 0.0f);
    EXPECT_EQ(reset.GetSamples()[2], 6.0f);
    CLinearFloat32Table kept(original);
    EXPECT_TRUE(Serialization::TLookupTableDeSerializer<CLinearFloat32Table>(kept).DeSerialize(CIncrementalView(onlyValues)));
    EXPECT_EQ(kept.GetMax(), 2.0f);
    EXPECT_EQ(Storage(kept), (std::vector<float>{4.0f, 5.0f, 6.0f, 6.0f}));
}

TEST(LookupTableTest, EmptyStoredTableReadsBackEmpty)
{
    CConstrainedSplineFloat64Table empty;
    CMemDataObject stream;
    ASSERT_TRUE(Serialization::TLookupTableSerializer<CConstrainedSplineFloat64Table>(empty).Serialize(stream));
    CConstrainedSplineFloat64Table read;
    Fill(read, {1.0, 2.0}, 0.0, 1.0);
    EXPECT_TRUE(Serialization::TLookupTableDeSerializer<CConstrainedSplineFloat64Table>(read).DeSerialize(stream));
    EXPECT_EQ(read.GetCount(), 0);
    EXPECT_EQ(read.Lookup(0.5), 0.0);
}

// ---------------------------------------------------------------------------
// Registered function classes

namespace {

struct RegisteredClass
{
    const char* guid;
    const char* name;
    // Fills the object the factory made; false when it is not of the class.
    bool (*fill)(Math::IFunction*);
};

template <class F>
bool FillLut(Math::IFunction* object)
{
    F* function = dynamic_cast<F*>(object);
    if (function == nullptr)
        return false;
    Fill(function->GetTable(), kShape, -1.0, 2.0);
    return true;
}

template <class F>
bool FillCircular(Math::IFunction* object)
{
    F* function = dynamic_cast<F*>(object);
    if (function == nullptr)
        return false;
    function->SetCount(static_cast<int>(kShape.size()));
    function->GetTable().SetMin(-1);
    function->GetTable().SetMax(2);
    for (size_t i = 0; i < kShape.size(); ++i)
        function->GetTable().GetSamples()[i] = static_cast<typename F::SampleType>(kShape[i]);
    function->GetTable().UpdateGuards();
    function->SetCurrentIndex(6);
    function->SetOffset(6);
    function->SetLimit(3);
    return true;
}

bool FillDeprecated(Math::IFunction* object)
{
    auto* function = dynamic_cast<Math::CDeprecatedConstrainedSplineFloat32CircularLutFunction*>(object);
    if (function == nullptr)
        return false;
    Fill(function->GetTable(), kShape, -1.0, 2.0);
    function->SetOffsetValue(0.75f);
    return true;
}

const RegisteredClass kRegistered[] = {
    {"{231C870E-FE12-41c6-8C0D-922CA68AD4F4}", "NearestFloat32LutTable", &FillLut<Math::CNearestFloat32LutFunction>},
    {"{1AB22102-22F5-45b9-BDAF-54B85C61968F}", "LinearFloat32LutTable", &FillLut<Math::CLinearFloat32LutFunction>},
    {"{CBE364D9-829B-4dd4-91B0-69DE39D28923}", "ConstrainedSplineFloat32LutTable",
     &FillLut<Math::CConstrainedSplineFloat32LutFunction>},
    {"{C33C6CF6-09E7-47A3-BDEA-D6859969022E}", "NearestFloat32CircularLutTable",
     &FillCircular<Math::CNearestFloat32CircularLutFunction>},
    {"{1591F27D-516A-4D26-806D-BCAF5444EE31}", "LinearFloat32CircularLutTable",
     &FillCircular<Math::CLinearFloat32CircularLutFunction>},
    {"{AAC13163-0B6E-4a60-A1BE-257878A0B336}", "ConstrainedSplineFloat32CircularLutTable",
     &FillCircular<Math::CConstrainedSplineFloat32CircularLutFunction>},
    {"{C2D27847-1FD3-461e-9E92-922EAE3D07E2}", "DeprecatedConstrainedSplineFloat32CircularLutTable", &FillDeprecated},
    {"{D568469B-FBD0-41d4-AAF7-B66CA0F5B62A}", "NearestFloat64LutTable", &FillLut<Math::CNearestFloat64LutFunction>},
    {"{0DC93898-2AE9-4dea-B435-A1E7D2862B8E}", "LinearFloat64LutTable", &FillLut<Math::CLinearFloat64LutFunction>},
    {"{629B2D7F-DC01-4b8f-807A-404F3C396155}", "ConstrainedSplineFloat64LutTable",
     &FillLut<Math::CConstrainedSplineFloat64LutFunction>},
    {"{F659F5AF-E3E2-455d-82B7-F07A47473B31}", "ConstrainedSplineFloat64CircularLutTable",
     &FillCircular<Math::CConstrainedSplineFloat64CircularLutFunction>},
};

} // namespace

TEST(LookupTableTest, TypeNamesMatchTheRegisteredGuids)
{
    using Runtime::TTypeInfo;
    EXPECT_STREQ(TTypeInfo<Math::CNearestFloat32LutFunction>::TypeName(), kRegistered[0].name);
    EXPECT_STREQ(TTypeInfo<Math::CLinearFloat32CircularLutFunction>::TypeName(), kRegistered[4].name);
    EXPECT_STREQ(TTypeInfo<Math::CDeprecatedConstrainedSplineFloat32CircularLutFunction>::TypeName(),
                 kRegistered[6].name);
    EXPECT_STREQ(TTypeInfo<Math::CConstrainedSplineFloat64CircularLutFunction>::TypeId(), kRegistered[10].guid);
    EXPECT_TRUE((Runtime::TStaticFactory<Math::CNearestFloat32LutFunction, Math::IFunction>::registered));
    EXPECT_TRUE((Runtime::TStaticFactory<Math::CConstrainedSplineFloat64CircularLutFunction, Math::IFunction>::registered));
}

TEST(LookupTableTest, EveryRegisteredClassRoundTripsThroughTheFactory)
{
    for (const RegisteredClass& c : kRegistered)
    {
        SCOPED_TRACE(c.name);
        // Registered under IFunction only.
        EXPECT_EQ(Runtime::CreateObject(c.guid, kBinaryFunctionInterface), nullptr);
        EXPECT_EQ(Runtime::CreateObjectByClassId(c.guid), nullptr);

        Math::IFunction* made = static_cast<Math::IFunction*>(Runtime::CreateObject(c.guid, kFunctionInterface));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetTypeId(), c.guid);
        EXPECT_EQ(made->Evaluate(0.5), 0.0); // the empty state
        ASSERT_TRUE(c.fill(made));

        const std::unique_ptr<Math::IFunction> read = Math::Testing::RoundTripTyped<Math::IFunction>(*made);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetTypeId(), c.guid);
        Math::IFunction* clone = made->Clone();
        EXPECT_STREQ(clone->GetTypeId(), c.guid);
        for (int j = -20; j <= 320; ++j)
        {
            const double x = -1.0 + j / 100.0;
            EXPECT_EQ(read->Evaluate(x), made->Evaluate(x)) << "x = " << x;
            EXPECT_EQ(clone->Evaluate(x), made->Evaluate(x)) << "x = " << x;
        }
        delete clone;
        delete made;
    }
}

// ---------------------------------------------------------------------------
// Circular histories

namespace {

// count 5 over [0, 4] (scale 1), sample i = 10 + i.
template <class F>
void MakeRing(F& ring, int offset, int currentIndex, int limit)
{
    ring.SetCount(5);
    ring.GetTable().SetMin(0);
    ring.GetTable().SetMax(4);
    for (int i = 0; i < 5; ++i)
        ring.GetTable().GetSamples()[i] = static_cast<typename F::SampleType>(10 + i);
    ring.GetTable().UpdateGuards();
    ring.SetOffset(offset);
    ring.SetCurrentIndex(currentIndex);
    ring.SetLimit(limit);
}

} // namespace

TEST(LookupTableTest, CircularLookupStartsAtTheOffset)
{
    Math::CNearestFloat32CircularLutFunction ring;
    MakeRing(ring, 2, 2, 2);
    EXPECT_EQ(ring.GetTable().GetScale(), 1.0f);
    struct Case
    {
        double x;
        double value;
    };
    // x = 2: 2 + 2 = 4 >= 4 wraps to 0; x = 4 reads the same as x = 0.
    const Case all[] = {{0.0, 12.0}, {1.0, 13.0}, {2.0, 10.0}, {3.0, 11.0}, {4.0, 12.0}, {-1.0, 12.0}};
    for (const Case& c : all)
        EXPECT_EQ(ring.Evaluate(c.x), c.value) << "x = " << c.x;

    // Write position beyond the readable stretch: c = 3 > l = 1.
    ring.SetCurrentIndex(3);
    ring.SetLimit(1);
    EXPECT_EQ(ring.Evaluate(0.0), 13.0); // d = 2 lies in [1, 3): the write position's sample
    EXPECT_EQ(ring.Evaluate(2.0), 10.0); // d = 0 is below the limit: readable
    EXPECT_EQ(ring.Evaluate(1.0), 13.0); // d = 3 >= c: readable, sample 3

    // c < l: readable only within [c, l).
    ring.SetCurrentIndex(1);
    ring.SetLimit(3);
    EXPECT_EQ(ring.Evaluate(0.0), 12.0); // d = 2
    EXPECT_EQ(ring.Evaluate(2.0), 11.0); // d = 0: outside, sample 1
}

TEST(LookupTableTest, CircularSplineOutsideTheStretchReadsTheWriteSample)
{
    Math::CConstrainedSplineFloat32CircularLutFunction spline;
    MakeRing(spline, 2, 3, 1);
    // The spline storage holds a leading guard, so sample 3 is element 4.
    EXPECT_EQ(spline.Evaluate(0.0), 13.0);
    EXPECT_EQ(spline.Evaluate(0.5), 13.0);
    // Readable: interpolated like the plain table at d.
    EXPECT_EQ(spline.Evaluate(2.0), 10.0);
    Math::CLinearFloat32CircularLutFunction linear;
    MakeRing(linear, 0, 0, 0);
    EXPECT_EQ(linear.Evaluate(1.5), 11.5);
}

TEST(LookupTableTest, CircularReadChecksItsPositions)
{
    Math::CNearestFloat32CircularLutFunction stored;
    MakeRing(stored, 2, 3, 1);
    CMemDataObject stream;
    ASSERT_TRUE(stored.Serialize(stream));

    Math::CNearestFloat32CircularLutFunction read;
    ASSERT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(read.GetCount(), 5);
    EXPECT_EQ(read.GetOffset(), 2);
    EXPECT_EQ(read.GetCurrentIndex(), 3);
    EXPECT_EQ(read.GetLimit(), 1);
    for (double x = 0; x <= 4; x += 0.25)
        EXPECT_EQ(read.Evaluate(x), stored.Evaluate(x));

    // Without "limit": false from a full stream, limit kept; true from an
    // incremental one.
    CMemDataObject noLimit;
    stored.Serialize(noLimit);
    noLimit.RemoveValue("limit");
    Math::CNearestFloat32CircularLutFunction target;
    MakeRing(target, 0, 0, 4);
    EXPECT_FALSE(target.DeSerialize(noLimit));
    EXPECT_EQ(target.GetLimit(), 4);
    EXPECT_EQ(target.GetOffset(), 2);
    EXPECT_TRUE(target.DeSerialize(CIncrementalView(noLimit)));

    // Positions outside the ring, or a ring count that is not the table's:
    // refused whatever the stream, nothing changes.
    struct Case
    {
        const char* name;
        std::int32_t value;
    };
    const Case cases[] = {{"offset", 5}, {"currentIndex", -1}, {"limit", 99}, {"count", 4}, {"count", 6}};
    for (const Case& c : cases)
    {
        CMemDataObject forged;
        stored.Serialize(forged);
        forged.WriteInt32(c.name, c.value);
        Math::CNearestFloat32CircularLutFunction kept;
        MakeRing(kept, 1, 1, 1);
        kept.GetTable().SetMax(8);
        EXPECT_FALSE(kept.DeSerialize(forged)) << c.name;
        EXPECT_FALSE(kept.DeSerialize(CIncrementalView(forged))) << c.name;
        EXPECT_EQ(kept.GetOffset(), 1) << c.name;
        EXPECT_EQ(kept.GetCount(), 5) << c.name;
        EXPECT_EQ(kept.GetTable().GetMax(), 8.0f) << c.name;
    }
}

TEST(LookupTableTest, CircularShrinkPutsLostPositionsBackToZero)
{
    Math::CNearestFloat32CircularLutFunction ring;
    MakeRing(ring, 4, 3, 1);
    ring.SetCount(3);
    EXPECT_EQ(ring.GetOffset(), 0);
    EXPECT_EQ(ring.GetCurrentIndex(), 0);
    EXPECT_EQ(ring.GetLimit(), 1);
    EXPECT_EQ(ring.GetTable().GetCount(), 3);
}

TEST(LookupTableTest, DeprecatedCircularShiftsAndWrapsOnce)
{
    Math::CDeprecatedConstrainedSplineFloat32CircularLutFunction function;
    Fill(function.GetTable(), {0.0, 1.0, 4.0, 9.0, 16.0}, 0.0, 1.0);
    function.SetOffsetValue(0.25f);
    const float shifted = 0.9f + 0.25f;
    const float wrapped = shifted - 1.0f + 0.0f;
    EXPECT_NEAR(wrapped, 0.15f, 1e-6f);
    EXPECT_EQ(function.Evaluate(0.9), static_cast<double>(function.GetTable().Lookup(wrapped)));
    EXPECT_EQ(function.Evaluate(0.5), static_cast<double>(function.GetTable().Lookup(0.75f)));
    // One wrap only: far beyond the range clamps to max.
    EXPECT_EQ(function.Evaluate(5.0), 16.0);

    // Both entries are required, incremental or not.
    CMemDataObject stream;
    ASSERT_TRUE(function.Serialize(stream));
    Math::CDeprecatedConstrainedSplineFloat32CircularLutFunction read;
    EXPECT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(read.GetOffsetValue(), 0.25f);
    stream.RemoveValue("offsetValue");
    EXPECT_FALSE(read.DeSerialize(CIncrementalView(stream)));
}
