// The XML data object: text forms, entry placement per mode, reads of every
// kind, loading and printing, whole objects through XML text and back, and
// hostile documents.

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/core/CharString.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"
#include "serialization/DataStream.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"
#include "serialization/XMLReadDataObject.h"
#include "serialization/tests/support/OtherXmlReader.h"

namespace Curves {
// Declared ahead of their definitions because the type information below names them, and the
// template that the curves derive from uses that information.
class ICurve;
class CLine;
class CStep;
class CNowhere;
} // namespace Curves

// These ids also appear literally in the expected texts and in the documents loaded further down.
// Changing one here means changing it there as well.
TAVREL_TYPE_INFO(Curves::ICurve, "ICurve", "{A0B1C2D3-E4F5-4a6b-8c7d-9e0f1a2b3c4d}")
TAVREL_TYPE_INFO(Curves::CLine, "CLine", "{5D4C3B2A-1908-4f7e-a6d5-c4b3a2918070}")
TAVREL_TYPE_INFO(Curves::CStep, "CStep", "{77777777-8888-4999-aaaa-bbbbbbbbbbbb}")
TAVREL_TYPE_INFO(Curves::CNowhere, "CNowhere", "{99999999-0000-4111-8222-333333333333}")

namespace Curves {

using namespace Tavrel::Serialization;

class ICurve : public virtual ITypeSerializable
{
public:
    virtual double Slope() const = 0;
};

// A curve with one member; reads by the reading rule.
template <class Self>
class TCurve : public ICurve
{
public:
    double Slope() const override { return m_slope; }
    void SetSlope(double slope) { m_slope = slope; }
    // Self is the concrete curve, so each class derived from this template reports its own id
    // without overriding anything itself.
    const char* GetTypeId() const override { return Tavrel::Runtime::TTypeInfo<Self>::TypeId(); }
    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("slope", m_slope); }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool ok = stream.ReadDouble("slope", m_slope);
        // A full read without the entry falls back to the initial slope of 1.0 and reports
        // failure. A delta read without it keeps the current slope and succeeds.
        if (!ok && !stream.IsIncremental())
            m_slope = 1.0;
        return ok || stream.IsIncremental();
    }

private:
    double m_slope = 1.0;
};

class CLine : public TCurve<CLine>
{
};
class CStep : public TCurve<CStep>
{
};
// Has type information but no factory registration below. Its id is therefore well-formed and yet
// cannot be turned into an object through the factory.
class CNowhere : public TCurve<CNowhere>
{
};

} // namespace Curves

// Registration under ICurve is what lets a typed read create these two classes from a stored id.
TAVREL_REGISTER_OBJECT_FACTORY(Curves::CLine, Curves::ICurve)
TAVREL_REGISTER_OBJECT_FACTORY(Curves::CStep, Curves::ICurve)

namespace {

using namespace Tavrel;
using namespace Tavrel::Serialization;
using Curves::CLine;
using Curves::CNowhere;
using Curves::CStep;
using Curves::ICurve;

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// PrintToString hands over an array that the caller releases. A failed print is reported here and
// gives an empty string, so the comparison in the calling test fails too instead of reading null.
std::string Print(CXmlDataObject& xml)
{
    char* text = nullptr;
    EXPECT_TRUE(xml.PrintToString(text));
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

bool Load(CXmlDataObject& xml, const std::string& text) { return xml.LoadFromString(text.c_str(), text.size()); }

// ---------------------------------------------------------------------------
// A whole object: scalars of every kind, a nested object, a list of nested
// objects, and typed members.

struct CBand : public ISerializable
{
    int id = 0;
    float q = 0.7f;
    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool a = stream.WriteInt32("id", id);
        const bool b = stream.WriteFloat("q", q);
        return a && b;
    }
    // Both reads run before the results are combined, so a missing id does not keep q from being
    // read. In a full read each missing value gets its default; in a delta read it stays as it is
    // and the result is still true.
    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool a = stream.ReadInt32("id", id);
        if (!a && !stream.IsIncremental())
            id = 0;
        const bool b = stream.ReadFloat("q", q);
        if (!b && !stream.IsIncremental())
            q = 0.7f;
        return (a && b) || stream.IsIncremental();
    }
};

typedef Core::TDynamicVector<CBand, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CBands;

struct CPatch : public ISerializable
{
    bool on = false;
    std::int32_t mode = 0;
    std::int64_t frames = 0;
    float level = 0.0f;
    double gain = 0.0;
    std::string title;
    std::string blob;
    CBand main;
    CBands bands;
    ICurve* curve = nullptr;   // owned
    ICurve* shaper = nullptr;  // owned

    CPatch() = default;
    // Two raw pointers are owned here, and a copy would delete them a second time.
    CPatch(const CPatch&) = delete;
    CPatch& operator=(const CPatch&) = delete;
    ~CPatch() override
    {
        delete curve;
        delete shaper;
    }

    // The order of these writes is the order of the entries in the printed text, which the
    // expected text fixes exactly. Each write stands left of && so that one failure does not leave
    // out the entries after it.
    bool Serialize(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteBool("on", on);
        ok = stream.WriteInt32("mode", mode) && ok;
        ok = stream.WriteInt64("frames", frames) && ok;
        ok = stream.WriteFloat("level", level) && ok;
        ok = stream.WriteDouble("gain", gain) && ok;
        ok = stream.WriteString("title", title.c_str()) && ok;
        ok = stream.WriteData("blob", blob.data(), static_cast<unsigned int>(blob.size())) && ok;
        ok = stream.WriteObject("main", main) && ok;
        // The item name shapes the stored list: the count becomes bandCount and the items band0,
        // band1 and so on.
        ok = stream.WriteObject("bands", TVectorSerializer<CBands>(bands, "band")) && ok;
        // A null curve is stored too, as an object whose isNull is 1, so reading can tell a stored
        // null from a missing entry.
        ok = stream.WriteObject("curve", CTypeSerializer(curve)) && ok;
        ok = stream.WriteObject("shaper", CTypeSerializer(shaper)) && ok;
        return ok;
    }

    // Reads a typed member and keeps its ownership straight. The old object is released only if
    // the pointer changed, so an object that stayed in place survives. A failed full read leaves
    // null and frees the old object; after a failed delta read a pointer that did not change keeps
    // its object.
    static bool ReadTyped(const IReadDataStream& stream, const char* name, ICurve*& member)
    {
        ICurve* previous = member;
        TRuntimeDeSerializer<ICurve> reader(&member);
        const bool ok = stream.ReadObject(name, reader);
        if (!ok && !stream.IsIncremental())
            member = nullptr;
        if (member != previous)
            delete previous;
        return ok;
    }

    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool full = !stream.IsIncremental();
        bool ok = true;
        // Each read stores its own result in r first. That result decides whether the field is
        // reset, and it is merged into ok afterwards, so one missing entry does not stop the later
        // reads.
        bool r;
        r = stream.ReadBool("on", on);
        if (!r && full)
            on = false;
        ok = r && ok;
        r = stream.ReadInt32("mode", mode);
        if (!r && full)
            mode = 0;
        ok = r && ok;
        r = stream.ReadInt64("frames", frames);
        if (!r && full)
            frames = 0;
        ok = r && ok;
        r = stream.ReadFloat("level", level);
        if (!r && full)
            level = 0.0f;
        ok = r && ok;
        r = stream.ReadDouble("gain", gain);
        if (!r && full)
            gain = 0.0;
        ok = r && ok;
        // Starts as null so that the delete[] below is harmless when the read fails and hands
        // nothing out.
        char* text = nullptr;
        r = stream.ReadString("title", text);
        if (r)
            title = text;
        else if (full)
            title.clear();
        delete[] text;
        ok = r && ok;
        void* data = nullptr;
        unsigned int size = 0;
        r = stream.ReadNewData("blob", data, size);
        if (r)
            blob.assign(static_cast<const char*>(data), size);
        else if (full)
            blob.clear();
        // The block comes back as void*, so it has to be cast to its array type before it can be
        // released.
        delete[] static_cast<unsigned char*>(data);
        ok = r && ok;
        ok = stream.ReadObject("main", main) && ok;
        TDynamicVectorDeSerializer<CBands> bandsReader(bands, "band");
        ok = stream.ReadObject("bands", bandsReader) && ok;
        ok = ReadTyped(stream, "curve", curve) && ok;
        ok = ReadTyped(stream, "shaper", shaper) && ok;
        // In a delta read missing entries are normal, so the result is true whatever was absent.
        return ok || !full;
    }
};

// Picks values that are easy to damage on the way through text: characters that need escaping, a
// tab, binary data, fractions without an exact binary form, and one null beside one set pointer.
void FillPatch(CPatch& patch)
{
    patch.on = true;
    patch.mode = -3;
    // This is 2 to the power of 53 plus 1, which a double cannot hold. Passing the number through
    // a double anywhere would change its last digit.
    patch.frames = 9007199254740993LL;
    patch.level = 0.1f;
    patch.gain = 0.1;
    patch.title = "Tom & \"Jerry\" <3>\ttab";
    // The explicit length is needed because the first byte is zero, which would otherwise end the
    // string at once.
    patch.blob = std::string("\x00\x01\xfe\xff z", 6);
    patch.main.id = 7;
    patch.main.q = 1e-5f;
    // Sizes the list first so that the two items can be filled by index.
    patch.bands.SetSize(2, true);
    patch.bands[0].id = 1;
    patch.bands[0].q = 0.5f;
    patch.bands[1].id = 2;
    patch.bands[1].q = 2.0f;
    CLine* line = new CLine;
    line->SetSlope(-0.75);
    patch.curve = line;
    patch.shaper = nullptr;
}

// ---------------------------------------------------------------------------

TEST(XmlTextFormTest, NumbersInTheClassicForms)
{
    // Floats are printed with up to 11 significant digits and doubles with up to 20, without
    // trailing zeros. So 0.1 gives 0.10000000149 as a float and 0.10000000000000000555 as a
    // double, while 1.0 gives plain 1 in both.
    struct Case
    {
        double value;
        bool isFloat;
        const char* text;
    } cases[] = {
        {0.1, true, "0.10000000149"},  {1e-5, true, "9.9999997474e-06"}, {1.0, true, "1"},
        {0.1, false, "0.10000000000000000555"}, {1.0, false, "1"}, {-2.5e-300, false, "-2.4999999999999999798e-300"},
        {123456789.0, false, "123456789"},
    };
    for (const Case& c : cases)
    {
        char text[64];
        if (c.isFloat)
            ASSERT_TRUE(FormatStreamText(static_cast<float>(c.value), text, sizeof text));
        else
            ASSERT_TRUE(FormatStreamText(c.value, text, sizeof text));
        EXPECT_STREQ(c.text, text);
    }
    char text[64];
    // The smallest 64-bit value is written as a subtraction because its positive part alone does
    // not fit a signed 64-bit literal.
    ASSERT_TRUE(FormatStreamText(static_cast<std::int64_t>(-9223372036854775807LL - 1), text, sizeof text));
    EXPECT_STREQ("-9223372036854775808", text);
    ASSERT_TRUE(FormatStreamText(false, text, sizeof text));
    EXPECT_STREQ("0", text);
    EXPECT_FALSE(FormatStreamText(0.1, text, 5)); // does not fit
}

// One variable is carried through the attempts: 17 replaces 42, and the two failures after it must
// leave 17 in place.
TEST(XmlTextFormTest, ParsingSkipsLeadingSpaceIgnoresTrailingTextAndKeepsOnFailure)
{
    int value = 42;
    EXPECT_TRUE(ParseStreamText("  17xyz", value));
    EXPECT_EQ(17, value);
    EXPECT_FALSE(ParseStreamText("abc", value));
    EXPECT_EQ(17, value);
    EXPECT_FALSE(ParseStreamText("99999999999", value)); // beyond int32
    EXPECT_EQ(17, value);

    bool flag = false;
    EXPECT_TRUE(ParseStreamText("1", flag));
    EXPECT_TRUE(flag);
    // The word and a number other than a single binary digit are both refused, and the flag keeps
    // the true it got from the first text.
    EXPECT_FALSE(ParseStreamText("true", flag));
    EXPECT_FALSE(ParseStreamText("2", flag));
    EXPECT_TRUE(flag);

    double real = 0;
    EXPECT_TRUE(ParseStreamText("0.10000000000000000555", real));
    // The comparison is exact on purpose: the 20 digits must lead back to the very same double,
    // and the 11 digits below to the same float.
    EXPECT_EQ(0.1, real);
    float single = 0;
    EXPECT_TRUE(ParseStreamText("0.10000000149", single));
    EXPECT_EQ(0.1f, single);
}

// Numbers are compared by their bits because a NaN is unequal even to itself and -0 equals 0, so
// an ordinary comparison would fail on the first and miss a lost sign on the second.
std::uint64_t BitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint32_t BitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The opposite way, for values that no plain literal gives, such as a NaN with a chosen payload.
double DoubleOfBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float FloatOfBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Every value the writers produce, infinities and NaNs among them, and the
// text each gives.
struct SDoubleForm
{
    std::uint64_t bits;
    const char* text;
};
// The plain quiet NaN is printed as nan. With other payload bits the whole fraction follows in
// hexadecimal: the bits 0x7FF8000000000123 have the fraction 0x8000000000123, quiet bit included.
// A set sign bit adds the minus, also for NaN and zero.
const SDoubleForm kDoubleForms[] = {
    {0x7FF0000000000000ull, "inf"},
    {0xFFF0000000000000ull, "-inf"},
    {0x7FF8000000000000ull, "nan"},
    {0xFFF8000000000000ull, "-nan"},
    {0x7FF8000000000123ull, "nan(0x8000000000123)"},
    {0x7FF0000000000001ull, "nan(0x1)"}, // signalling
    {0x8000000000000000ull, "-0"},
    {0x0000000000000001ull, "4.9406564584124654418e-324"},
    {0x7FEFFFFFFFFFFFFFull, "1.7976931348623157081e+308"},
};

struct SFloatForm
{
    std::uint32_t bits;
    const char* text;
};
// A float's payload is printed as the double's it would widen to, shifted up by 29 bits, the
// difference between the 52 and 23 fraction bits. So fraction 1 gives 0x20000000, and 0x401234
// gives 0x8024680000000.
const SFloatForm kFloatForms[] = {
    {0x7F800000u, "inf"},
    {0xFF800000u, "-inf"},
    {0x7FC00000u, "nan"},
    {0xFFC00000u, "-nan"},
    {0x7F800001u, "nan(0x20000000)"}, // signalling, payload widened
    {0x7FC01234u, "nan(0x8024680000000)"},
    {0x80000000u, "-0"},
    {0x00000001u, "1.4012984643e-45"},
    {0x7F7FFFFFu, "3.4028234664e+38"},
};

TEST(XmlTextFormTest, EveryNumberReadsBackBitForBit)
{
    for (const SDoubleForm& form : kDoubleForms)
    {
        SCOPED_TRACE(form.text);
        char text[64];
        ASSERT_TRUE(FormatStreamText(DoubleOfBits(form.bits), text, sizeof text));
        EXPECT_STREQ(form.text, text);
        // Starts from a value that neither table contains, so a parse that claims success without
        // storing anything is noticed.
        double read = 1.0;
        EXPECT_TRUE(ParseStreamText(text, read));
        EXPECT_EQ(form.bits, BitsOf(read));
    }
    for (const SFloatForm& form : kFloatForms)
    {
        SCOPED_TRACE(form.text);
        char text[64];
        ASSERT_TRUE(FormatStreamText(FloatOfBits(form.bits), text, sizeof text));
        EXPECT_STREQ(form.text, text);
        float read = 1.0f;
        EXPECT_TRUE(ParseStreamText(text, read));
        EXPECT_EQ(form.bits, BitsOf(read));
    }
}

// Letter case, leading spaces and trailing text do not matter, but a word that merely begins like
// inf or nan is no number. A payload of zero cannot be kept, since those bits would mean infinity,
// so it reads as the plain NaN.
TEST(XmlTextFormTest, InfinityAndNanTextsAndWhatIsNoNumber)
{
    struct Case
    {
        const char* text;
        bool number;
        std::uint64_t bits;
    } const cases[] = {
        {"  Infinity", true, 0x7FF0000000000000ull},
        {"+INF", true, 0x7FF0000000000000ull},
        {"-inf trailing", true, 0xFFF0000000000000ull},
        {"NaN", true, 0x7FF8000000000000ull},
        {"nan(123)", true, 0x7FF8000000000000ull}, // a payload of another form is not kept
        {"nan(0x0)", true, 0x7FF8000000000000ull},
        {"information", false, 0},
        {"nanny", false, 0},
        {"in", false, 0},
        {"-", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        double value = 2.5;
        EXPECT_EQ(c.number, ParseStreamText(c.text, value));
        // For a text that is no number the variable must still hold the 2.5 it started with.
        EXPECT_EQ(c.number ? c.bits : BitsOf(2.5), BitsOf(value));
    }
    float single = 2.5f;
    EXPECT_TRUE(ParseStreamText("-inf", single));
    EXPECT_EQ(0xFF800000u, BitsOf(single));
    // The payload 1 lies in the 29 low bits that a float does not have. Dropping them would leave
    // a zero fraction, which is infinity, hence the check that a NaN comes out.
    EXPECT_TRUE(ParseStreamText("nan(0x1)", single)); // below a float's bits: still a NaN
    EXPECT_TRUE(std::isnan(single));
}

TEST(XmlDataObjectTest, EveryNumberRoundTripsThroughADocument)
{
    CXmlDataObject xml("R", kXmlModeAttributes);
    int i = 0;
    // Entries are named by their position in the table, d0, d1 and so on, then f0, f1 for the
    // floats. The reading loops below count the same way, so both must walk the tables in the same
    // order.
    for (const SDoubleForm& form : kDoubleForms)
        xml.WriteDouble(("d" + std::to_string(i++)).c_str(), DoubleOfBits(form.bits));
    i = 0;
    for (const SFloatForm& form : kFloatForms)
        xml.WriteFloat(("f" + std::to_string(i++)).c_str(), FloatOfBits(form.bits));
    CXmlDataObject loaded("X", kXmlModeAttributes);
    ASSERT_TRUE(Load(loaded, Print(xml)));
    i = 0;
    for (const SDoubleForm& form : kDoubleForms)
    {
        double read = 1.0;
        EXPECT_TRUE(loaded.ReadDouble(("d" + std::to_string(i++)).c_str(), read));
        EXPECT_EQ(form.bits, BitsOf(read)) << form.text;
    }
    i = 0;
    for (const SFloatForm& form : kFloatForms)
    {
        float read = 1.0f;
        EXPECT_TRUE(loaded.ReadFloat(("f" + std::to_string(i++)).c_str(), read));
        EXPECT_EQ(form.bits, BitsOf(read)) << form.text;
    }
}

// The exact printed text of a small object (a tab in a value is a
// reference, which every reader keeps; a raw one would read as a space).
const char* const kGoldenPatch =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Preset on=\"1\" mode=\"-3\" frames=\"9007199254740993\" level=\"0.10000000149\" gain=\"0.10000000000000000555\""
    " title=\"Tom &amp; &quot;Jerry&quot; &lt;3&gt;&#x9;tab\" blob=\"AAH+/yB6\">"
    "<main id=\"7\" q=\"9.9999997474e-06\"/>"
    "<bands bandCount=\"2\"><band0 id=\"1\" q=\"0.5\"/><band1 id=\"2\" q=\"2\"/></bands>"
    "<curve isNull=\"0\" type=\"{5D4C3B2A-1908-4f7e-a6d5-c4b3a2918070}\">"
    "<Y29udGVudHs1RDRDM0IyQS0xOTA4LTRmN2UtYTZkNS1jNGIzYTI5MTgwNzB9 slope=\"-0.75\"/></curve>"
    "<shaper isNull=\"1\"/>"
    "</Preset>";

// Compares the whole text, so a change in entry order, number form, escaping or list naming shows
// up here. The same text serves the locale, file and damaged-document tests.
TEST(XmlDataObjectTest, GoldenTextOfASmallObject)
{
    CPatch patch;
    FillPatch(patch);
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    ASSERT_TRUE(patch.Serialize(xml));
    EXPECT_EQ(kGoldenPatch, Print(xml));
}

// Sets a comma-decimal process locale for the test's duration.
class CommaLocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a null name setlocale only reports the current locale. The result is copied at once
        // because a later setlocale call may overwrite the storage it points to.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_previous = previous != nullptr ? previous : "C";
        const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"};
        for (const char* name : names)
        {
            // Being able to set the locale is not enough; its decimal point must really be a
            // comma, or the test would prove nothing.
            if (std::setlocale(LC_ALL, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0)
            {
                m_active = true;
                // The C++ library may refuse a name that the C library accepted, and then throws.
                // The test still runs with the C locale alone, and m_globalSet stays false so that
                // TearDown leaves the C++ locale as it was.
                try
                {
                    m_previousGlobal = std::locale::global(std::locale(name));
                    m_globalSet = true;
                }
                catch (...)
                {
                }
                // Returns with the locale still in force for the test body; TearDown puts the old
                // one back.
                return;
            }
        }
        // Reached when no name qualified. A name may have been set and then turned down for its
        // decimal point, so the old locale is restored here.
        std::setlocale(LC_ALL, m_previous.c_str());
    }
    void TearDown() override
    {
        // The C++ locale goes back first, because setting a named global locale also changes the C
        // one. The setlocale call after it then has the last word.
        if (m_globalSet)
            std::locale::global(m_previousGlobal);
        std::setlocale(LC_ALL, m_previous.c_str());
    }

    std::string m_previous;
    std::locale m_previousGlobal;
    bool m_active = false;
    bool m_globalSet = false;
};

TEST_F(CommaLocaleTest, SameTextAndValuesUnderACommaDecimalLocale)
{
    if (!m_active)
        GTEST_SKIP() << "no comma-decimal locale installed";
    char check[32];
    // Printing 0.5 through the C library shows that the comma is in effect; otherwise the checks
    // below would pass without testing anything.
    std::snprintf(check, sizeof check, "%g", 0.5);
    ASSERT_STREQ("0,5", check); // the process locale really is in force

    CPatch patch;
    FillPatch(patch);
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    ASSERT_TRUE(patch.Serialize(xml));
    EXPECT_EQ(kGoldenPatch, Print(xml));

    CPatch back;
    // Reads from the same object without going through a reload. A parser that followed the locale
    // would stop at the point in 0.10000000000000000555 and give 0.
    EXPECT_TRUE(back.DeSerialize(xml));
    EXPECT_EQ(0.1, back.gain);
    EXPECT_EQ(0.1f, back.level);
    EXPECT_EQ(1e-5f, back.main.q);
}

// Writes a filled object, prints it, loads the text into a second document and reads that into an
// empty object. The document takes its root name from the text, so Other becomes Preset.
TEST(XmlDataObjectTest, RoundTripThroughTextRecreatesEverything)
{
    CPatch patch;
    FillPatch(patch);
    CXmlDataObject writer("Preset", kXmlModeAttributes);
    ASSERT_TRUE(patch.Serialize(writer));
    const std::string text = Print(writer);

    CXmlDataObject reader("Other", kXmlModeAttributes);
    ASSERT_TRUE(Load(reader, text));
    EXPECT_STREQ("Preset", reader.GetName());
    CPatch back;
    // The member is set beforehand so that the read has something to replace: it must become null,
    // and ReadTyped frees the old curve.
    back.shaper = new CStep; // replaced by the stored null
    EXPECT_TRUE(back.DeSerialize(reader));
    EXPECT_EQ(patch.on, back.on);
    EXPECT_EQ(patch.mode, back.mode);
    EXPECT_EQ(patch.frames, back.frames);
    EXPECT_EQ(patch.level, back.level);
    EXPECT_EQ(patch.gain, back.gain);
    EXPECT_EQ(patch.title, back.title);
    EXPECT_EQ(patch.blob, back.blob);
    EXPECT_EQ(7, back.main.id);
    EXPECT_EQ(1e-5f, back.main.q);
    ASSERT_EQ(2, back.bands.GetSize());
    EXPECT_EQ(2, back.bands[1].id);
    EXPECT_EQ(2.0f, back.bands[1].q);
    ASSERT_NE(nullptr, back.curve);
    EXPECT_STREQ(Runtime::TTypeInfo<CLine>::TypeId(), back.curve->GetTypeId());
    EXPECT_EQ(-0.75, back.curve->Slope());
    EXPECT_EQ(nullptr, back.shaper);
    // Writes the copy again and expects the first text, which covers whatever the checks above do
    // not name. The root must be called Preset again because its name is part of the text.
    EXPECT_EQ(text, [&] {
        CXmlDataObject again("Preset", kXmlModeAttributes);
        back.Serialize(again);
        return Print(again);
    }());
}

TEST(XmlDataObjectTest, TypedMemberStoredUnderPlainContentIsRead)
{
    // The element inside the curve is simply called content here, unlike the name the writer gives
    // it in the expected text above; the reader accepts both.
    const std::string text = "<Preset><curve isNull=\"0\" type=\"{77777777-8888-4999-aaaa-bbbbbbbbbbbb}\">"
                             "<content slope=\"3.5\"/></curve></Preset>";
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    ASSERT_TRUE(Load(xml, text));
    ICurve* curve = nullptr;
    TRuntimeDeSerializer<ICurve> reader(&curve);
    EXPECT_TRUE(xml.ReadObject("curve", reader));
    ASSERT_NE(nullptr, curve);
    EXPECT_STREQ(Runtime::TTypeInfo<CStep>::TypeId(), curve->GetTypeId());
    EXPECT_EQ(3.5, curve->Slope());
    // The reader stored a newly created object through the pointer it was given, and the test owns
    // it from then on.
    delete curve;
}

TEST(XmlDataObjectTest, DocumentExampleWithEscapedNestedText)
{
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    xml.WriteDouble("gain", 0.5);
    xml.WriteBool("on", true);
    // Implements writing only, which is all that WriteObject asks for.
    struct CCurve : ISerialize
    {
        bool Serialize(IWriteDataStream& stream) const override { return stream.WriteString("name", "a<b"); }
    } curve;
    EXPECT_TRUE(xml.WriteObject("curve", curve));
    EXPECT_EQ(kDeclaration + "<Preset gain=\"0.5\" on=\"1\"><curve name=\"a&lt;b\"/></Preset>", Print(xml));
}

TEST(XmlDataObjectTest, RewritesReplaceAndMoveToTheEnd)
{
    CXmlDataObject xml("R", kXmlModeAttributes);
    xml.WriteInt32("x", 3);
    xml.WriteInt32("a", 1);
    // The entry x was written before a. Writing it again removes the old one and appends the new,
    // so the text shows a first and just one x, now holding a string.
    EXPECT_TRUE(xml.WriteString("x", "y"));
    EXPECT_EQ(kDeclaration + "<R a=\"1\" x=\"y\"/>", Print(xml));

    struct CEmpty : ISerialize
    {
        bool Serialize(IWriteDataStream&) const override { return true; }
    } empty;
    // An attribute and a child element share one set of names: writing either kind removes the
    // other, so a name does not end up with two meanings.
    EXPECT_TRUE(xml.WriteObject("x", empty)); // removes the attribute x
    EXPECT_EQ(kDeclaration + "<R a=\"1\"><x/></R>", Print(xml));
    EXPECT_TRUE(xml.WriteInt32("x", 5)); // removes the element x
    EXPECT_EQ(kDeclaration + "<R a=\"1\" x=\"5\"/>", Print(xml));

    // A failing nested Serialize keeps what it wrote.
    struct CFailing : ISerialize
    {
        bool Serialize(IWriteDataStream& stream) const override
        {
            stream.WriteInt32("k", 1);
            return false;
        }
    } failing;
    // The result of the nested Serialize is passed on as false, yet the element f and its entry k
    // stay in the document.
    EXPECT_FALSE(xml.WriteObject("f", failing));
    EXPECT_EQ(kDeclaration + "<R a=\"1\" x=\"5\"><f k=\"1\"/></R>", Print(xml));

    EXPECT_TRUE(xml.RemoveValue("x"));
    EXPECT_TRUE(xml.RemoveValue("f"));
    EXPECT_FALSE(xml.HasValue("x"));
    EXPECT_FALSE(xml.HasValue("f"));
    xml.Clear();
    EXPECT_EQ(kDeclaration + "<R/>", Print(xml));
}

TEST(XmlDataObjectTest, ReadsOfOddTexts)
{
    const std::string text = "<R n=\"abc\" b=\"true\" d=\"AAECAwQ=\" e=\"\" bad=\"A*==\" len=\"ABCDE\"><obj k=\"1\"/></R>";
    CXmlDataObject xml("R", kXmlModeAttributes);
    ASSERT_TRUE(Load(xml, text));

    // Unparsable numbers: true, variable unchanged.
    std::int32_t number = 11;
    // An entry that exists but cannot be parsed still counts as read. The result tells whether the
    // name is there, not whether the number was usable, as the missing name a few lines down
    // shows.
    EXPECT_TRUE(xml.ReadInt32("n", number));
    EXPECT_EQ(11, number);
    bool flag = true;
    EXPECT_TRUE(xml.ReadBool("b", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(xml.ReadInt32("missing", number));

    // A name that only a nested object has reads as an empty string.
    char* string = nullptr;
    EXPECT_TRUE(xml.ReadString("obj", string));
    ASSERT_NE(nullptr, string);
    EXPECT_STREQ("", string);
    delete[] string;
    string = nullptr;
    EXPECT_FALSE(xml.ReadString("missing", string));
    EXPECT_EQ(nullptr, string);

    // ReadData: size query, too small, exact.
    unsigned int size = 0;
    // A null buffer asks for the size alone: the call succeeds and stores 5, the number of decoded
    // bytes.
    EXPECT_TRUE(xml.ReadData("d", nullptr, size));
    EXPECT_EQ(5u, size);
    unsigned char buffer[8] = {0};
    size = 4;
    // Four bytes of room for five: the read fails, but the size is still set to the 5 that are
    // needed, so a caller can allocate and try again.
    EXPECT_FALSE(xml.ReadData("d", buffer, size));
    EXPECT_EQ(5u, size);
    size = sizeof buffer;
    EXPECT_TRUE(xml.ReadData("d", buffer, size));
    // The size goes in as the room available, 8, and comes back as the bytes stored, 5.
    EXPECT_EQ(5u, size);
    EXPECT_EQ(0, std::memcmp(buffer, "\x00\x01\x02\x03\x04", 5));

    // ReadNewData, both overloads.
    void* data = nullptr;
    unsigned long longSize = 99;
    EXPECT_TRUE(xml.ReadNewData("d", data, longSize));
    EXPECT_EQ(5u, longSize);
    delete[] static_cast<unsigned char*>(data);
    unsigned int shortSize = 99;
    data = nullptr;
    // An empty text is valid data of length zero, so the size must change from 99 to 0.
    EXPECT_TRUE(xml.ReadNewData("e", data, shortSize));
    EXPECT_EQ(0u, shortSize);
    delete[] static_cast<unsigned char*>(data);
    // An address that is neither null nor real, so that the read setting the pointer to null can
    // be seen. It is compared but not followed.
    data = reinterpret_cast<void*>(1);
    shortSize = 99;
    EXPECT_TRUE(xml.ReadNewData("obj", data, shortSize)); // no text: empty block
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0u, shortSize);
}

TEST(XmlDataObjectTest, InvalidBase64FailsEveryDataRead)
{
    // The two entries break Base64 in different ways: the first has a character outside its
    // alphabet, the second has five characters where whole groups of four are required.
    const char* names[] = {"bad", "len"};
    const std::string text = "<R bad=\"A*==\" len=\"ABCDE\"/>";
    CXmlDataObject xml("R", kXmlModeAttributes);
    ASSERT_TRUE(Load(xml, text));
    // A failed read leaves every output as it was.
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        void* data = reinterpret_cast<void*>(1);
        unsigned int size = 99;
        // The starting pointer and the 99 are marks: both overloads must leave them alone on
        // failure, so a caller does not release a block it was not given.
        EXPECT_FALSE(xml.ReadNewData(name, data, size));
        EXPECT_EQ(reinterpret_cast<void*>(1), data);
        EXPECT_EQ(99u, size);
        unsigned long longSize = 99;
        EXPECT_FALSE(xml.ReadNewData(name, data, longSize));
        EXPECT_EQ(reinterpret_cast<void*>(1), data);
        EXPECT_EQ(99ul, longSize);
        unsigned char buffer[8];
        size = sizeof buffer;
        EXPECT_FALSE(xml.ReadData(name, buffer, size));
        // Asking for the size fails as well, so a size that was reported can be relied on to
        // belong to data that decodes.
        EXPECT_FALSE(xml.ReadData(name, nullptr, size));
    }
}

TEST(XmlDataObjectTest, ModesOneAndTwoPlaceEntriesAsElements)
{
    // In one mode the entry's name is the element's own name. In the other the element names the
    // kind of value and the entry's name moves into a name attribute.
    struct Case
    {
        int mode;
        const char* text;
    } cases[] = {
        {kXmlModeElements,
         "<R><i>-4</i><f>0.5</f><s>a&amp;b</s><d>YWJj</d><o><v>1</v></o></R>"},
        {kXmlModeTypedElements,
         "<R><INTEGER name=\"i\">-4</INTEGER><FLOAT name=\"f\">0.5</FLOAT><STRING name=\"s\">a&amp;b</STRING>"
         "<DATA name=\"d\">YWJj</DATA><OBJECT name=\"o\"><BOOL name=\"v\">1</BOOL></OBJECT></R>"},
    };
    struct CInner : ISerializable
    {
        bool v = false;
        bool Serialize(IWriteDataStream& stream) const override { return stream.WriteBool("v", v); }
        bool DeSerialize(const IReadDataStream& stream) override { return stream.ReadBool("v", v); }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        CXmlDataObject xml("R", c.mode);
        xml.WriteInt32("i", 7);
        // The second write must leave a single element i; the expected texts contain -4 once and
        // no 7.
        xml.WriteInt32("i", -4); // rewrite: one entry
        xml.WriteFloat("f", 0.5f);
        xml.WriteString("s", "a&b");
        xml.WriteData("d", "abc", 3);
        CInner inner;
        inner.v = true;
        xml.WriteObject("o", inner);
        EXPECT_EQ(kDeclaration + c.text, Print(xml));

        CXmlDataObject back("X", c.mode);
        // The mode is not taken from the text: the loading document is given the same mode the
        // text was written in.
        ASSERT_TRUE(Load(back, Print(xml)));
        std::int32_t i = 0;
        float f = 0;
        EXPECT_TRUE(back.ReadInt32("i", i));
        EXPECT_TRUE(back.ReadFloat("f", f));
        EXPECT_EQ(-4, i);
        EXPECT_EQ(0.5f, f);
        // Gives the text with its escapes resolved, so the stored a&amp;b comes back with the
        // plain ampersand.
        EXPECT_STREQ("a&b", back.GetValueText("s"));
        unsigned int size = 0;
        EXPECT_TRUE(back.ReadData("d", nullptr, size));
        EXPECT_EQ(3u, size);
        CInner readInner;
        EXPECT_TRUE(back.ReadObject("o", readInner));
        EXPECT_TRUE(readInner.v);
        EXPECT_TRUE(back.HasValue("o"));
        // The nested object is removed by name like any value, after which neither the lookup nor
        // a read finds it.
        EXPECT_TRUE(back.RemoveValue("o"));
        EXPECT_FALSE(back.HasValue("o"));
        EXPECT_FALSE(back.ReadInt32("o", i));
    }
}

TEST(XmlDataObjectTest, MalformedTextUnbindsUntilTheNextGoodLoad)
{
    CXmlDataObject xml("R", kXmlModeAttributes);
    xml.WriteInt32("a", 1);
    // The tags do not match, so the load fails, and it does not fall back to the entry written
    // before. Until the next good load the reads, writes and removals fail, and the name is null.
    EXPECT_FALSE(Load(xml, "<R a=\"1\"><unclosed></R>"));
    std::int32_t value = 0;
    EXPECT_FALSE(xml.ReadInt32("a", value));
    EXPECT_FALSE(xml.WriteInt32("a", 2));
    EXPECT_FALSE(xml.HasValue("a"));
    EXPECT_FALSE(xml.RemoveValue("a"));
    EXPECT_EQ(nullptr, xml.GetName());
    // Clearing must be harmless while there is no document to clear.
    xml.Clear();

    EXPECT_TRUE(Load(xml, "<Q a=\"3\"/>"));
    EXPECT_TRUE(xml.ReadInt32("a", value));
    EXPECT_EQ(3, value);
    // A null text is a failed load like any other, so the entry from the good load before it is
    // gone too.
    EXPECT_FALSE(xml.LoadFromString(nullptr, 0));
    EXPECT_FALSE(xml.ReadInt32("a", value));
}

TEST(XmlDataObjectTest, UnboundBaseStreamFailsEverything)
{
    // A stream constructed on null for its element: each call has to notice this and report
    // failure, or null for the text, and Clear has to do nothing.
    CXmlBaseDataObject stream(nullptr, kXmlModeAttributes, nullptr);
    bool flag = false;
    char* text = nullptr;
    EXPECT_FALSE(stream.ReadBool("a", flag));
    EXPECT_FALSE(stream.ReadString("a", text));
    EXPECT_FALSE(stream.WriteBool("a", flag));
    EXPECT_FALSE(stream.WriteString("a", "b"));
    EXPECT_FALSE(stream.WriteData("a", "b", 1));
    EXPECT_FALSE(stream.RemoveValue("a"));
    EXPECT_EQ(nullptr, stream.GetValueText("a"));
    stream.Clear();
}

TEST(XmlDataObjectTest, ContextReachesNestedStreams)
{
    // The context is only carried, never read here: any address will do.
    const auto* context = reinterpret_cast<const Containers::IConstNamedAttributes*>(&kDeclaration);
    CXmlDataObject xml("R", kXmlModeAttributes);
    EXPECT_EQ(nullptr, xml.GetContext());
    xml.SetContext(context);
    struct CProbe : ISerializable
    {
        const Containers::IConstNamedAttributes* seenWrite = nullptr;
        const Containers::IConstNamedAttributes* seenRead = nullptr;
        bool Serialize(IWriteDataStream& stream) const override
        {
            // Serialize is const, so the cast is needed to record what was seen. It is legal
            // because the probe itself is not a const object.
            const_cast<CProbe*>(this)->seenWrite = stream.GetContext();
            return true;
        }
        bool DeSerialize(const IReadDataStream& stream) override
        {
            seenRead = stream.GetContext();
            return true;
        }
    } probe;
    EXPECT_TRUE(xml.WriteObject("n", probe));
    // The read needs the element n that the write just above created; without an entry of that
    // name the probe's DeSerialize would have nothing to read from.
    EXPECT_TRUE(xml.ReadObject("n", probe));
    EXPECT_EQ(context, probe.seenWrite);
    EXPECT_EQ(context, probe.seenRead);
}

TEST(XmlDataObjectTest, SaveAndLoadFile)
{
    // A writable array, because mkstemp replaces the trailing X characters with the name it chose.
    char path[] = "/tmp/xmltestXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the unique name is wanted; the document opens the file by its path itself.
    close(fd);

    CPatch patch;
    FillPatch(patch);
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    ASSERT_TRUE(patch.Serialize(xml));
    EXPECT_TRUE(xml.SaveToFile(path));

    CXmlDataObject loaded("X", kXmlModeAttributes);
    EXPECT_TRUE(loaded.LoadFromFile(path));
    // The saved file is indented while Print writes everything on one line. Equal texts show that
    // the white space between elements was not taken for content.
    EXPECT_EQ(kGoldenPatch, Print(loaded)); // the indentation was only white space between elements
    std::remove(path);
    // The file is gone by now. The failed load drops the document that was loaded before, which
    // the null name confirms.
    EXPECT_FALSE(loaded.LoadFromFile(path));
    EXPECT_EQ(nullptr, loaded.GetName());
    EXPECT_FALSE(xml.SaveToFile("/nonexistent-dir/x.xml"));
}

TEST(XmlDataObjectTest, ResetOnAFreshDocumentGivesTheConstructorsForm)
{
    CXmlDataObject xml("A", kXmlModeAttributes);
    // Leaves the object without a document on purpose, so that Reset has to build a new one
    // instead of renaming a root.
    ASSERT_FALSE(Load(xml, "not xml"));
    xml.Reset("B");
    EXPECT_STREQ("B", xml.GetName());
    EXPECT_TRUE(xml.WriteInt32("v", 1));
    EXPECT_EQ(kDeclaration + "<B v=\"1\"/>", Print(xml));
}

// ---------------------------------------------------------------------------
// Names from stored data: whatever they hold, they read back as themselves
// and forge nothing.

// Names that are no XML names as they are, and names that look like what
// they are stored as.
const char* const kOddNames[] = {
    "gain=\"9\" bypass", "a b", "<x/>", "line\nbreak", "cr\rname", "tab\t", "9lives", "-dash", ".dot",
    "quote'\"", "amp&lt;", "x/y", "_x0041_", "_x0041", "_X0041_", "A", "_x004", "_", "caf\xc3\xa9",
    "\x01", "(", "ItemName0",
};

// Holds one string under v, so that an object read back by an odd name can be told apart from the
// others by its content.
struct CNamedObject : public ISerializable
{
    std::string value;
    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteString("v", value.c_str()); }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        // Stays null when the entry is missing; value then becomes empty, and the delete[] below
        // does nothing.
        char* text = nullptr;
        const bool read = stream.ReadString("v", text);
        value = text != nullptr ? text : "";
        delete[] text;
        return read;
    }
};

TEST(XmlDataObjectTest, AnyNameReadsBackAsItselfAndForgesNothing)
{
    for (int mode : {kXmlModeAttributes, kXmlModeElements, kXmlModeTypedElements})
    {
        SCOPED_TRACE(mode);
        CXmlDataObject xml("R", mode);
        int i = 0;
        for (const char* name : kOddNames)
        {
            CNamedObject object;
            // The running number ties each value to its name, so two names that ended up sharing
            // an entry would show as a wrong number.
            object.value = "object " + std::to_string(i);
            EXPECT_TRUE(xml.WriteString(name, ("value " + std::to_string(i)).c_str())) << name;
            // The prefix keeps the object's name different from the string's, as a second write
            // under the same name would replace the first.
            EXPECT_TRUE(xml.WriteObject((std::string("o") + name).c_str(), object)) << name;
            ++i;
        }
        CXmlDataObject loaded("X", mode);
        const std::string text = Print(xml);
        ASSERT_TRUE(Load(loaded, text)) << text;
        i = 0;
        for (const char* name : kOddNames)
        {
            SCOPED_TRACE(name);
            char* read = nullptr;
            ASSERT_TRUE(loaded.ReadString(name, read));
            EXPECT_EQ("value " + std::to_string(i), read);
            delete[] read;
            CNamedObject object;
            EXPECT_TRUE(loaded.ReadObject((std::string("o") + name).c_str(), object));
            EXPECT_EQ("object " + std::to_string(i), object.value);
            ++i;
        }
        // Nothing but what was written.
        for (const char* forged : {"bypass", "gain", "a", "b", "x", "line", "break", "lives"})
            EXPECT_FALSE(loaded.HasValue(forged)) << forged;
        // Printing the loaded document must give the same text, so names are not escaped a second
        // time on the way through.
        EXPECT_EQ(text, Print(loaded));
    }
}

TEST(XmlDataObjectTest, OrdinaryNamesAreStoredAsTheyAre)
{
    CXmlDataObject xml("R", kXmlModeAttributes);
    // Digits, points and hyphens pass when they are not the first character, and letters beyond
    // ASCII pass anywhere. _x12 stays as it is because it does not have the complete shape of an
    // escape.
    for (const char* name : {"gain", "ItemName12", "a_b", "x.y-z", "ns:tag", "_hidden", "_x12", "\xc3\xa9t\xc3\xa9"})
        xml.WriteInt32(name, 1);
    xml.WriteObject("Y29udGVudHs1RDRD", CNamedObject());
    EXPECT_EQ(kDeclaration + "<R gain=\"1\" ItemName12=\"1\" a_b=\"1\" x.y-z=\"1\" ns:tag=\"1\" _hidden=\"1\" "
                             "_x12=\"1\" \xc3\xa9t\xc3\xa9=\"1\"><Y29udGVudHs1RDRD v=\"\"/></R>",
              Print(xml));
    // The escaped form of the others.
    CXmlDataObject odd("R", kXmlModeAttributes);
    // The space becomes _x0020_, and the leading digit 9 becomes _x0039_ because a name may not
    // start with a digit.
    odd.WriteInt32("a b", 1);
    odd.WriteInt32("9", 2);
    // The name already looks like an escape, so its first underscore is escaped as _x005F_. Stored
    // unchanged, it would read back as the letter A.
    odd.WriteInt32("_x0041_", 3);
    EXPECT_EQ(kDeclaration + "<R a_x0020_b=\"1\" _x0039_=\"2\" _x005F_x0041_=\"3\"/>", Print(odd));
}

TEST(XmlDataObjectTest, AnEmptyNameCannotBeWritten)
{
    CXmlDataObject xml("R", kXmlModeAttributes);
    EXPECT_FALSE(xml.WriteInt32("", 1));
    EXPECT_FALSE(xml.WriteString("", "x"));
    EXPECT_FALSE(xml.WriteObject("", CNamedObject()));
    EXPECT_FALSE(xml.HasValue(""));
    // The refused writes must leave nothing behind, not even an empty element.
    EXPECT_EQ(kDeclaration + "<R/>", Print(xml));
}

TEST(XmlDataObjectTest, CarriageReturnsSurviveSavingAndLoading)
{
    char path[] = "/tmp/xmlcrXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // An XML reader turns a raw carriage return into a line feed, so these texts survive only if
    // each one is written as a reference. They cover it alone, before a line feed, at the end and
    // repeated.
    const char* const texts[] = {"a\rb", "\r\n", "end\r", "\r\r\n\n"};
    for (int mode : {kXmlModeAttributes, kXmlModeElements, kXmlModeTypedElements})
    {
        SCOPED_TRACE(mode);
        CXmlDataObject xml("R", mode);
        int i = 0;
        for (const char* text : texts)
            xml.WriteString(("s" + std::to_string(i++)).c_str(), text);
        ASSERT_TRUE(xml.SaveToFile(path));
        CXmlDataObject fromFile("X", mode);
        ASSERT_TRUE(fromFile.LoadFromFile(path));
        CXmlDataObject fromText("X", mode);
        ASSERT_TRUE(Load(fromText, Print(xml)));
        // Both ways back are checked with the same texts: the indented file and the compact
        // string.
        for (CXmlDataObject* loaded : {&fromFile, &fromText})
        {
            i = 0;
            for (const char* text : texts)
            {
                char* read = nullptr;
                ASSERT_TRUE(loaded->ReadString(("s" + std::to_string(i++)).c_str(), read));
                EXPECT_EQ(std::string(text), read);
                delete[] read;
            }
        }
    }
    std::remove(path);
}

// Whatever bytes a value holds, the printed document is well-formed for
// another reader, which reads the value the system reads back: bytes that
// are no characters of a document come back as U+FFFD, line feeds, tabs and
// carriage returns as themselves. Saving what was read gives the same text.
TEST(XmlDataObjectTest, EveryPrintedDocumentIsWellFormedAndReadsBackAsWritten)
{
    const std::string kReplacement = "\xEF\xBF\xBD";
    // Each byte that does not belong to a valid character is replaced on its own: the two-byte
    // overlong form gives two replacements and the surrogate three. The control 0x7f is allowed in
    // XML and stays, while 0x01 and 0x1f do not.
    const struct
    {
        const char* value;
        std::string expected;
    } cases[] = {
        {"plain", "plain"},
        {"lone \xff byte", "lone " + kReplacement + " byte"},
        {"cut \xc3", "cut " + kReplacement},
        {"overlong \xc0\xaf", "overlong " + kReplacement + kReplacement},
        {"surrogate \xed\xa0\x80.", "surrogate " + kReplacement + kReplacement + kReplacement + "."},
        {"beyond \xf4\x90\x80\x80", "beyond " + kReplacement + kReplacement + kReplacement + kReplacement},
        {"no character \xef\xbf\xbe", "no character " + kReplacement + kReplacement + kReplacement},
        {"controls \x01\x1f\x7f", "controls " + kReplacement + kReplacement + "\x7f"},
        {"tab\tline\nreturn\r\n end", "tab\tline\nreturn\r\n end"},
        {"caf\xc3\xa9 \xf0\x9f\x8e\xb5 \xe2\x82\xac", "caf\xc3\xa9 \xf0\x9f\x8e\xb5 \xe2\x82\xac"},
        {"<&>\"'", "<&>\"'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        CXmlDataObject xml("Preset", kXmlModeAttributes);
        ASSERT_TRUE(xml.WriteString("progName", c.value));
        // The first pass takes the compact text from memory, the second the indented text from a
        // saved file. The same checks then run on both.
        for (const bool compact : {true, false})
        {
            std::string text;
            if (compact)
            {
                text = Print(xml);
            }
            else
            {
                // Declared inside the loop so that each pass starts with a fresh template; mkstemp
                // has already overwritten the one from the pass before.
                char path[] = "/tmp/xmlwfXXXXXX";
                const int fd = mkstemp(path);
                ASSERT_GE(fd, 0);
                close(fd);
                ASSERT_TRUE(xml.SaveToFile(path));
                CXmlReadDataObject file;
                ASSERT_TRUE(file.LoadFromFile(path));
                std::FILE* stream = std::fopen(path, "rb");
                ASSERT_NE(stream, nullptr);
                char buffer[4096];
                // One read into a fixed buffer is enough for a document with a single short
                // attribute. A longer file would be cut at 4096 bytes and then fail the check for
                // well-formed text.
                text.assign(buffer, std::fread(buffer, 1, sizeof buffer, stream));
                std::fclose(stream);
                std::remove(path);
            }
            // A second reader, separate from the classes tested here, so that a mistake made the
            // same way in writing and reading does not cancel itself out.
            const Tavrel::Testing::COtherXmlRead other = Tavrel::Testing::ReadWithOtherXmlReader(text);
            ASSERT_TRUE(other.wellFormed) << other.error << "\n" << text;
            EXPECT_EQ(other.attributes.at("Preset/progName"), c.expected);

            CXmlReadDataObject reader;
            ASSERT_TRUE(reader.LoadFromString(text.data(), text.size()));
            CXmlDataObject loaded("X", kXmlModeAttributes);
            ASSERT_TRUE(Load(loaded, text));
            // The casts give the list one element type; the two objects are of different classes
            // and share just the reading interface.
            for (const IReadDataStream* stream : {static_cast<const IReadDataStream*>(&reader),
                                                   static_cast<const IReadDataStream*>(&loaded)})
            {
                char* read = nullptr;
                ASSERT_TRUE(stream->ReadString("progName", read));
                EXPECT_EQ(std::string(read), c.expected);
                delete[] read;
            }
            CXmlDataObject again("Preset", kXmlModeAttributes);
            // Writing the already replaced value must change nothing more, so the text comes out
            // the same. The comparison is limited to the compact pass because Print does not
            // indent.
            ASSERT_TRUE(again.WriteString("progName", c.expected.c_str()));
            if (compact)
            {
                EXPECT_EQ(Print(again), text);
            }
        }
    }
}

// Texts of elements (modes 1 and 2) and names of every mode too.
TEST(XmlDataObjectTest, TextsAndNamesOfEveryModeAreWellFormed)
{
    for (int mode : {kXmlModeAttributes, kXmlModeElements, kXmlModeTypedElements})
    {
        SCOPED_TRACE(mode);
        CXmlDataObject xml("R", mode);
        int i = 0;
        for (const char* name : {"bad\xff", "\x01", "cut\xc3", "ok"})
        {
            // The value holds two bytes that cannot stay, 0x02 and 0xfe, so each is expected back
            // as one replacement character, followed by the number.
            ASSERT_TRUE(xml.WriteString(name, ("text \x02\xfe " + std::to_string(i)).c_str()));
            ++i;
        }
        const std::string text = Print(xml);
        const Tavrel::Testing::COtherXmlRead other = Tavrel::Testing::ReadWithOtherXmlReader(text);
        EXPECT_TRUE(other.wellFormed) << other.error << "\n" << text;
        CXmlDataObject loaded("X", mode);
        ASSERT_TRUE(Load(loaded, text));
        i = 0;
        for (const char* name : {"bad\xff", "\x01", "cut\xc3", "ok"})
        {
            char* read = nullptr;
            // The lookup uses the original name with its invalid bytes: a name has to be stored so
            // that asking for it again finds the entry, unlike a value, whose bad bytes are lost.
            ASSERT_TRUE(loaded.ReadString(name, read)) << name;
            EXPECT_EQ(std::string(read), "text \xEF\xBF\xBD\xEF\xBF\xBD " + std::to_string(i));
            delete[] read;
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------
// The entry index: reads after any mix of writes, removals and reloads find
// what a plain search of the element finds.

TEST(XmlDataObjectTest, LookupsFollowEveryChangeOfALargeElement)
{
    for (int mode : {kXmlModeAttributes, kXmlModeElements, kXmlModeTypedElements})
    {
        SCOPED_TRACE(mode);
        // What each name holds: absent, a value (its text) or an object.
        std::map<std::string, std::string> expected;
        // Begins with a control character, so it cannot be mistaken for a stored value, which is a
        // step number in decimal digits.
        const std::string kObject = "\x01object";
        auto xml = std::make_unique<CXmlDataObject>("R", mode);
        unsigned seed = 12345;
        // A small generator with a fixed seed, so each run and each mode goes through the same
        // steps and a failure can be repeated. The higher bits are used because the low bits of
        // such a generator follow short cycles.
        auto next = [&seed](unsigned range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % range;
        };
        for (int step = 0; step < 3000; ++step)
        {
            const std::string name = "n" + std::to_string(next(40));
            // Out of ten draws three write a string, one writes an object and one removes. One
            // clears and one reloads, each behind a second draw that makes it rare, so that the
            // element has time to grow. The remaining three compare.
            switch (next(10))
            {
            case 0:
            case 1:
            case 2:
            {
                const std::string value = std::to_string(step);
                ASSERT_TRUE(xml->WriteString(name.c_str(), value.c_str()));
                expected[name] = value;
                break;
            }
            case 3:
            {
                CNamedObject object;
                ASSERT_TRUE(xml->WriteObject(name.c_str(), object));
                expected[name] = kObject;
                break;
            }
            case 4:
                // The name may well be absent at this point, so removing something that is not
                // there must report success as well.
                ASSERT_TRUE(xml->RemoveValue(name.c_str()));
                expected.erase(name);
                break;
            case 5:
                if (next(20) == 0)
                {
                    xml->Clear();
                    expected.clear();
                }
                break;
            case 6:
                if (next(10) == 0)
                {
                    // Reloaded: a fresh index over parsed text.
                    const std::string text = Print(*xml);
                    // Replaces the whole object, so nothing learned from the earlier writes can
                    // carry over; the expected contents stay as they are.
                    xml = std::make_unique<CXmlDataObject>("X", mode);
                    ASSERT_TRUE(Load(*xml, text));
                }
                break;
            default:
            {
                const auto found = expected.find(name);
                ASSERT_EQ(found != expected.end(), xml->HasValue(name.c_str())) << name << " at " << step;
                CNamedObject object;
                // Must succeed just for names last written as objects. A string under the same
                // name has to be refused, also in the modes where both are stored as elements.
                ASSERT_EQ(found != expected.end() && found->second == kObject, xml->ReadObject(name.c_str(), object))
                    << name << " at " << step;
                if (found != expected.end() && found->second != kObject)
                {
                    std::int32_t number = -1;
                    ASSERT_TRUE(xml->ReadInt32(name.c_str(), number));
                    ASSERT_EQ(std::stoi(found->second), number) << name << " at " << step;
                }
                break;
            }
            }
        }
    }
}

TEST(XmlDataObjectTest, OfTwoChildrenOfOneNameTheFirstIsFoundThenTheNext)
{
    // Writing through the document replaces an entry of the same name, so children that share a
    // name can come only from loaded text. Here c5 occurs three times, once among the twenty and
    // twice at the end.
    std::string text = "<R>";
    for (int i = 0; i < 20; ++i)
        text += "<c" + std::to_string(i) + " v=\"" + std::to_string(i) + "\"/>";
    text += "<c5 v=\"second\"/><c5 v=\"third\"/></R>";
    CXmlDataObject xml("R", kXmlModeAttributes);
    ASSERT_TRUE(Load(xml, text));
    for (const char* value : {"5", "second", "third"})
    {
        CNamedObject object;
        ASSERT_TRUE(xml.ReadObject("c5", object));
        EXPECT_EQ(value, object.value);
        // Removes just the first of the equal names, so each pass must find the next one in
        // document order. After three removals none is left, while c19 is still found.
        xml.RemoveValue("c5");
    }
    EXPECT_FALSE(xml.HasValue("c5"));
    EXPECT_TRUE(xml.HasValue("c19"));
}

// ---------------------------------------------------------------------------
// Hostile documents: every read fails cleanly and leaves a consistent object.

TEST(XmlDataObjectTest, HostileDocumentsFailCleanly)
{
    const std::string golden = kGoldenPatch;
    const std::string curveType = "{5D4C3B2A-1908-4f7e-a6d5-c4b3a2918070}";
    // Gives a copy of the expected text with one piece exchanged. If the piece is no longer there
    // the test reports it; otherwise the case would quietly run on an undamaged document.
    auto replace = [&](const std::string& what, const std::string& with) {
        std::string text = golden;
        const size_t at = text.find(what);
        EXPECT_NE(std::string::npos, at) << what;
        if (at != std::string::npos)
            text.replace(at, what.size(), with);
        return text;
    };
    struct Case
    {
        const char* name;
        std::string text;
        // Tells whether the text is well-formed XML. The cases with true load without complaint,
        // so the damage must be noticed while the object is read.
        bool parses;
    } cases[] = {
        {"truncated", golden.substr(0, golden.size() / 2), false},
        {"truncated at the end", golden.substr(0, golden.size() - 3), false},
        {"empty", "", false},
        {"wrong root", "<?xml version=\"1.0\"?><Settings volume=\"3\"/>", true},
        {"negative count", replace("bandCount=\"2\"", "bandCount=\"-1\""), true},
        {"huge count", replace("bandCount=\"2\"", "bandCount=\"2147483647\""), true},
        {"count beyond items", replace("bandCount=\"2\"", "bandCount=\"3\""), true},
        {"invalid Base64", replace("AAH+/yB6", "AAH+/y!6"), true},
        {"Base64 of bad length", replace("AAH+/yB6", "AAH+/yB"), true},
        {"missing typed class", replace(curveType, "{99999999-0000-4111-8222-333333333333}"), true},
        {"garbage type text", replace(curveType, "not a guid"), true},
        {"deep nesting", std::string(2000, '<'), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CXmlDataObject xml("Preset", kXmlModeAttributes);
        // The result of reading must be false in every case, also when the load has failed and the
        // document is empty of entries.
        EXPECT_EQ(c.parses, Load(xml, c.text));
        CPatch patch;
        // Starts with a curve in place, so the failing reads also go through the path that has to
        // release an old object.
        patch.curve = new CStep;
        EXPECT_FALSE(patch.DeSerialize(xml));
        // Consistent afterwards: the lists are sane and it writes again.
        EXPECT_GE(patch.bands.GetSize(), 0);
        // The text holds two bands at most, so a count of 3 or 2147483647 must not size the list
        // by its own claim.
        EXPECT_LE(patch.bands.GetSize(), 2);
        CXmlDataObject out("Preset", kXmlModeAttributes);
        // Its result is not checked; the call walks through both curve pointers and the list,
        // which would show a pointer left to a deleted object.
        patch.Serialize(out);
    }
}

} // namespace
