/*
 * Exercises CIniDataObject, CIniBaseDataObject and CIniDocument by writing values, blocks and
 * nested objects, then checking the stored text, the saved file or the values read back. CLeaf,
 * CBranch and CValues supply data of growing depth, and CIniFile carries the text from a writing
 * object to a reading one through a temporary file. A data object works on one section path of a
 * document that several objects can share, so some tests set texts straight in the document or
 * open a second object on it. Two tests change process-wide state, the locale or a file size
 * limit, and put it back before they end.
 */
#include "serialization/INIDataObject.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <sys/resource.h>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace IniTest {

using namespace Tavrel::Serialization;

// A leaf object with one value.
class CLeaf : public virtual ISerializable
{
public:
    // The pointer goes straight into a std::string, so it must not be null.
    explicit CLeaf(const char* text = "") : text(text) {}

    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteString("text", text.c_str()); }
    // Returns before the assignment when the key is missing, so text then keeps its old value.
    bool DeSerialize(const IReadDataStream& stream) override
    {
        char* read = nullptr;
        if (!stream.ReadString("text", read))
            return false;
        text = read;
        // ReadString hands over an array that the caller owns, and it is released here once text
        // has its own copy.
        delete[] read;
        return true;
    }

    std::string text;
};

// A nested object with a nested object of its own.
class CBranch : public virtual ISerializable
{
public:
    bool Serialize(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt32("depth", depth);
        // The call stands before "&& ok" so that it runs even after an earlier failure. With "ok
        // && ..." the short circuit would skip the remaining writes.
        ok = stream.WriteObject("Leaf", leaf) && ok;
        return ok;
    }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        bool ok = stream.ReadInt32("depth", depth);
        // Reads the leaf even when depth was missing, so one absent key does not hide the result
        // of the rest.
        ok = stream.ReadObject("Leaf", leaf) && ok;
        return ok;
    }

    std::int32_t depth = 0;
    CLeaf leaf;
};

// Every kind of value and a nested object.
struct CValues
{
    bool on = false;
    std::int32_t program = 0;
    std::int64_t stamp = 0;
    float level = 0.0f;
    double gain = 0.0;
    std::string name;
    std::vector<unsigned char> blob;
    CBranch branch;

    // Picks values that a careless text form would change: digits beyond a type's precision,
    // markup characters, quotes and a tab, and block bytes at both ends of the range.
    void Fill()
    {
        on = true;
        program = -42;
        // This is -(2^53 + 1), which a double cannot hold, so a conversion that went through
        // double would come back changed.
        stamp = INT64_C(-9007199254740993);
        // Neither 0.1f nor 1.0 / 3.0 is exact in binary, so reading them back equal needs enough
        // digits in the text.
        level = 0.1f;
        gain = 1.0 / 3.0;
        name = "Lead <&> \"Pad\" 'x'\tend";
        // Seven bytes are two groups of three and one left over, so the base64 text has 12
        // characters and ends in two padding signs.
        blob = {0, 1, 2, 250, 255, 7, 9};
        branch.depth = 2;
        branch.leaf.text = "deep";
    }

    // Uses the same names and kinds as Read; a value added to one must be added to the other and
    // to ExpectSame, or the round trip does not check it.
    bool Write(IWriteDataStream& stream) const
    {
        bool ok = stream.WriteBool("on", on);
        ok = stream.WriteInt32("program", program) && ok;
        ok = stream.WriteInt64("stamp", stamp) && ok;
        ok = stream.WriteFloat("level", level) && ok;
        ok = stream.WriteDouble("gain", gain) && ok;
        ok = stream.WriteString("name", name.c_str()) && ok;
        ok = stream.WriteData("blob", blob.data(), static_cast<unsigned int>(blob.size())) && ok;
        ok = stream.WriteObject("Branch", branch) && ok;
        return ok;
    }

    // Attempts all the values even after a failure and returns true only if they were all found. A
    // value that is missing leaves its member as it was.
    bool Read(const IReadDataStream& stream)
    {
        bool ok = stream.ReadBool("on", on);
        ok = stream.ReadInt32("program", program) && ok;
        ok = stream.ReadInt64("stamp", stamp) && ok;
        ok = stream.ReadFloat("level", level) && ok;
        ok = stream.ReadDouble("gain", gain) && ok;
        char* text = nullptr;
        if (stream.ReadString("name", text))
        {
            name = text;
            delete[] text;
        }
        else
            ok = false;
        void* data = nullptr;
        unsigned int count = 0;
        if (stream.ReadNewData("blob", data, count))
        {
            const unsigned char* bytes = static_cast<const unsigned char*>(data);
            blob.assign(bytes, bytes + count);
            // Released through the unsigned char pointer, since delete[] on a void pointer is
            // undefined. An empty block arrives as null with count 0, for which both the assign
            // and the delete do nothing harmful.
            delete[] bytes;
        }
        else
            ok = false;
        ok = stream.ReadObject("Branch", branch) && ok;
        return ok;
    }
};

// Compares floating-point members exactly, without a tolerance, so the stored digits must restore
// the very same value. A NaN would never compare equal here; the test for those compares bytes
// instead.
void ExpectSame(const CValues& a, const CValues& b)
{
    EXPECT_EQ(a.on, b.on);
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.stamp, b.stamp);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.gain, b.gain);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.blob, b.blob);
    EXPECT_EQ(a.branch.depth, b.branch.depth);
    EXPECT_EQ(a.branch.leaf.text, b.branch.leaf.text);
}

// Writes a text file for a test and removes it afterwards.
class CIniFile
{
public:
    CIniFile()
    {
        // Has to be a writable array, because mkstemp replaces the six X characters in place with
        // the name it chose.
        char pattern[] = "/tmp/tavrel-ini-XXXXXX";
        const int fd = mkstemp(pattern);
        // mkstemp also creates and opens the file. Just the name is needed from here on, so the
        // descriptor is closed at once.
        if (fd >= 0)
            close(fd);
        m_path = pattern;
    }
    ~CIniFile() { std::remove(m_path.c_str()); }

    const char* Path() const { return m_path.c_str(); }

    // Opens in binary mode, so the line ends are compared exactly as they stand on disk.
    std::string Read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Replaces the whole content. The stream flushes and closes when it goes out of scope, so the
    // text is on file before the caller loads it. It is const because it changes the file, not the
    // member.
    void Write(const std::string& text) const
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    std::string m_path;
};

// Returns the section names in the order they entered the document. The sort makes the result
// independent of the order in which GetAllSections lists them, so tests can compare against a
// fixed vector.
std::vector<std::string> SectionNames(const CIniDocument& document)
{
    CIniDocument::TNamesDepend sections;
    document.GetAllSections(sections);
    sections.sort(CIniDocument::Entry::LoadOrder());
    std::vector<std::string> names;
    for (const CIniDocument::Entry& section : sections)
        names.push_back(section.pItem);
    return names;
}

// Does for the keys of one section what SectionNames does for sections. It takes the full section
// name as the document stores it, such as "Root/Branch", and returns key names in their stored
// form.
std::vector<std::string> KeyNames(const CIniDocument& document, const char* section)
{
    CIniDocument::TNamesDepend keys;
    document.GetAllKeys(section, keys);
    keys.sort(CIniDocument::Entry::LoadOrder());
    std::vector<std::string> names;
    for (const CIniDocument::Entry& key : keys)
        names.push_back(key.pItem);
    return names;
}

// ---------------------------------------------------------------------------

TEST(IniDataObject, SavesTheGoldenTextOfASmallObject)
{
    CIniDataObject ini("Root");
    // 0.5 is exact in binary, so its text has no rounding digits and the expected file can be
    // written out by hand.
    ASSERT_TRUE(ini.WriteDouble("gain", 0.5));
    ASSERT_TRUE(ini.WriteObject("Data", CLeaf("a<b")));

    CIniFile file;
    ASSERT_TRUE(ini.SaveToFile(file.Path()));
    // Pins the layout as well as the values: no spaces around the equals sign, one blank line
    // between sections and a single line break at the end.
    EXPECT_EQ(file.Read(), "[Root]\ngain=0.5\n\n[Root/Data]\ntext=a&lt;b\n");
}

TEST(IniDataObject, StoresEachKindAsItsTextForm)
{
    CValues values;
    values.Fill();
    CIniDataObject ini("Root");
    ASSERT_TRUE(values.Write(ini));

    const CIniDocument& document = ini.GetDocument();
    // Each row gives where a value of CValues::Fill must lie and its exact stored text, read from
    // the document itself so that a matching error in the reader cannot hide one in the writer.
    struct
    {
        const char* section;
        const char* key;
        const char* text;
    } const cases[] = {
        {"Root", "on", "1"},
        {"Root", "program", "-42"},
        {"Root", "stamp", "-9007199254740993"},
        {"Root", "level", "0.10000000149"},         // float widened, 11 digits
        {"Root", "gain", "0.33333333333333331483"}, // 20 digits
        {"Root", "name", "Lead &lt;&amp;&gt; &quot;Pad&quot; &apos;x&apos;&#x09;end"},
        {"Root", "blob", "AAEC+v8HCQ=="},
        {"Root/Branch", "depth", "2"},
        {"Root/Branch/Leaf", "text", "deep"},
    };
    for (const auto& c : cases)
    {
        const char* text = document.GetValue(c.section, c.key, nullptr);
        // Stops the test if the key is absent, so the message names the missing key rather than a
        // text mismatch.
        ASSERT_NE(text, nullptr) << c.section << " " << c.key;
        EXPECT_STREQ(text, c.text) << c.section << " " << c.key;
    }
    // Branch writes its depth before its leaf, so its own section enters the document ahead of the
    // nested one.
    EXPECT_EQ(SectionNames(document), (std::vector<std::string>{"Root", "Root/Branch", "Root/Branch/Leaf"}));
}

TEST(IniDataObject, ReadsEveryKindBackThroughAFile)
{
    CValues written;
    written.Fill();
    CIniFile file;
    {
        // The writing object lives in its own scope, so the second one can get its values from
        // nowhere but the file.
        CIniDataObject ini("Root");
        ASSERT_TRUE(written.Write(ini));
        ASSERT_TRUE(ini.SaveToFile(file.Path()));
    }
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.LoadFromFile(file.Path()));
    CValues read;
    EXPECT_TRUE(read.Read(ini));
    ExpectSame(written, read);
}

TEST(IniDataObject, SectionPathsJoinTheNamesFromTheRootDown)
{
    // Declared before the three objects that hold a pointer to it, so it is destroyed after them.
    CIniDocument document;
    CIniBaseDataObject root("", "Root", &document);
    CIniBaseDataObject child("Root", "Data", &document);
    CIniBaseDataObject grandChild("Root/Data", "Leaf", &document);
    EXPECT_STREQ(root.GetSectionPath(), "Root");
    EXPECT_STREQ(child.GetSectionPath(), "Root/Data");
    EXPECT_STREQ(grandChild.GetSectionPath(), "Root/Data/Leaf");

    // A stream handed to a nested serializer lives on that path.
    class CProbe : public virtual ISerialize
    {
    public:
        bool Serialize(IWriteDataStream& stream) const override
        {
            // The cast to a reference throws std::bad_cast if the nested stream is of another
            // type, so a wrong stream cannot pass unnoticed.
            path = dynamic_cast<CIniBaseDataObject&>(stream).GetSectionPath();
            return stream.WriteInt32("x", 1);
        }
        // Mutable because Serialize is const and still has to record the path it saw.
        mutable std::string path;
    } probe;
    // The path of child, "Root/Data", is joined with the name "Leaf", which gives
    // "Root/Data/Leaf", the same path as grandChild has.
    EXPECT_TRUE(child.WriteObject("Leaf", probe));
    EXPECT_EQ(probe.path, "Root/Data/Leaf");
}

TEST(IniDataObject, NamesDifferingOnlyInCaseFindTheStoredValue)
{
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteInt32("Gain", 7));
    ASSERT_TRUE(ini.WriteObject("Data", CLeaf("x")));

    std::int32_t value = 0;
    EXPECT_TRUE(ini.ReadInt32("gAIN", value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(ini.HasValue("GAIN"));
    EXPECT_TRUE(ini.HasValue("data"));
    CLeaf leaf;
    EXPECT_TRUE(ini.ReadObject("DATA", leaf));
    EXPECT_EQ(leaf.text, "x");

    // Writing under another case replaces the one key.
    ASSERT_TRUE(ini.WriteInt32("GAIN", 8));
    // Had the lookup for writing been case-sensitive, the section would now hold both "Gain" and
    // "GAIN" and the size would be 2.
    EXPECT_EQ(KeyNames(ini.GetDocument(), "Root").size(), 1u);
    EXPECT_TRUE(ini.ReadInt32("Gain", value));
    EXPECT_EQ(value, 8);

    // A root of another case is the same section.
    CIniBaseDataObject other("", "ROOT", &ini.GetDocument());
    EXPECT_TRUE(other.ReadInt32("gain", value));
    EXPECT_EQ(value, 8);
}

TEST(IniDataObject, ALineBreakInAStringCannotForgeAKeyOrASection)
{
    // Written raw, this value would spread over several lines, and the loader would take "[Evil]"
    // for a section header and "second=2" for a key.
    const std::string hostile = "first\n[Evil]\nkey=1\r\nsecond=2\n";
    CIniFile file;
    {
        CIniDataObject ini("Root");
        ASSERT_TRUE(ini.WriteString("name", hostile.c_str()));
        ASSERT_TRUE(ini.SaveToFile(file.Path()));
    }
    const std::string text = file.Read();
    // The search includes the line break because "[Evil]" may well stand inside the value's own
    // line; only at the start of a line would it open a section.
    EXPECT_EQ(text.find("\n[Evil]"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nsecond="), std::string::npos) << text;

    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.LoadFromFile(file.Path()));
    EXPECT_EQ(SectionNames(ini.GetDocument()), std::vector<std::string>{"Root"});
    EXPECT_EQ(KeyNames(ini.GetDocument(), "Root"), std::vector<std::string>{"name"});
    char* read = nullptr;
    ASSERT_TRUE(ini.ReadString("name", read));
    // The breaks, including the carriage return, must come back as they were, so replacing or
    // dropping them on writing would fail here.
    EXPECT_EQ(std::string(read), hostile);
    delete[] read;
}

// A string must come back character for character, even when it looks like INI syntax or like the
// escapes used for storing. For example "a&#x41;b" must return as those eight characters and not
// as "aAb", so the ampersand itself has to be escaped.
TEST(IniDataObject, StringsReadBackUnchangedThroughAFile)
{
    const char* const texts[] = {
        "a<b & c\td",       // escaped characters
        "  two spaces  ",   // spaces at both ends survive the library's trimming
        "   ",              // spaces only
        "; not a comment",  // comment characters inside a value
        "# neither",
        "[not a section]",
        "key=value",
        "\"quoted\"",
        "",                 // the empty string stays a value
        "a&#x41;b",         // character references are text like any other
        "&#x3C;script&#x3E;",
        "x&#x00;y",
        "&amp;&#65;&#x;",
    };
    CIniFile file;
    {
        CIniDataObject ini("Root");
        // The names are s0, s1 and so on by position. The reading loop counts from 0 again and so
        // meets the same text under the same name.
        int index = 0;
        for (const char* text : texts)
            ASSERT_TRUE(ini.WriteString(("s" + std::to_string(index++)).c_str(), text));
        ASSERT_TRUE(ini.SaveToFile(file.Path()));
    }
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.LoadFromFile(file.Path()));
    int index = 0;
    for (const char* text : texts)
    {
        const std::string name = "s" + std::to_string(index++);
        char* read = nullptr;
        ASSERT_TRUE(ini.ReadString(name.c_str(), read)) << name;
        // The empty string, s8, must give true and an allocated empty text; null is kept for a
        // failed read.
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read, text) << name;
        delete[] read;
    }
}

// Sets a process locale whose decimal separator is a comma, and restores
// the previous one.
class CGermanLocale
{
public:
    CGermanLocale() : m_previousGlobal(std::locale())
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        // Copied into a string at once, since a later setlocale call may overwrite the storage
        // that the returned pointer refers to.
        m_previousC = current != nullptr ? current : "C";
        try
        {
            // The locale constructor throws std::runtime_error when the locale is not installed.
            // That happens before the global one is replaced, so the process locale is then
            // unchanged.
            std::locale::global(std::locale("de_DE.UTF-8"));
            m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        }
        catch (const std::runtime_error&)
        {
            m_active = false;
        }
    }
    ~CGermanLocale()
    {
        // Setting the global C++ locale can also change the C locale, so setlocale comes second
        // and has the last word on the C side.
        std::locale::global(m_previousGlobal);
        std::setlocale(LC_ALL, m_previousC.c_str());
    }
    bool IsActive() const { return m_active; }

private:
    std::locale m_previousGlobal;
    std::string m_previousC;
    bool m_active = false;
};

TEST(IniDataObject, NumbersUseTheClassicLocaleWhateverTheProcessLocale)
{
    // Stays alive to the end of the test, so both writing and reading run under the comma locale.
    // The destructor also runs when the test is skipped.
    CGermanLocale german;
    if (!german.IsActive())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5"); // the locale is really in force

    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteDouble("gain", 1.5));
    ASSERT_TRUE(ini.WriteFloat("level", 0.25f));
    // A stream that followed this locale could put group separators between the digits, which the
    // plain text expected below rules out.
    ASSERT_TRUE(ini.WriteInt64("big", INT64_C(1234567890123)));
    const CIniDocument& document = ini.GetDocument();
    EXPECT_STREQ(document.GetValue("Root", "gain", nullptr), "1.5");
    EXPECT_STREQ(document.GetValue("Root", "level", nullptr), "0.25");
    EXPECT_STREQ(document.GetValue("Root", "big", nullptr), "1234567890123");

    // Stored directly, so the reader is tested apart from the writer. A parser that followed the
    // locale would stop at the dot and return 2 instead of 2.75.
    ini.GetDocument().SetValue("Root", "text", "2.75");
    double gain = 0.0;
    float level = 0.0f;
    std::int64_t big = 0;
    EXPECT_TRUE(ini.ReadDouble("text", gain));
    EXPECT_EQ(gain, 2.75);
    EXPECT_TRUE(ini.ReadFloat("level", level));
    EXPECT_EQ(level, 0.25f);
    EXPECT_TRUE(ini.ReadInt64("big", big));
    EXPECT_EQ(big, INT64_C(1234567890123));
}

// A number read returns whether the key exists, not whether its text parsed. A caller that needs
// to notice bad text has to preset the variable, as is done here, and look at whether it changed.
TEST(IniDataObject, NumberReadsOfTextsThatDoNotParseKeepTheVariable)
{
    CIniDataObject ini("Root");
    CIniDocument& document = ini.GetDocument();
    document.SetValue("Root", "word", "abc");
    document.SetValue("Root", "two", "2");
    document.SetValue("Root", "padded", "  17xyz");

    std::int32_t i32 = 5;
    std::int64_t i64 = 6;
    double d = 7.5;
    float f = 8.5f;
    bool b = true;
    EXPECT_TRUE(ini.ReadInt32("word", i32));
    EXPECT_TRUE(ini.ReadInt64("word", i64));
    EXPECT_TRUE(ini.ReadDouble("word", d));
    EXPECT_TRUE(ini.ReadFloat("word", f));
    EXPECT_TRUE(ini.ReadBool("word", b));
    EXPECT_EQ(i32, 5);
    EXPECT_EQ(i64, 6);
    EXPECT_EQ(d, 7.5);
    EXPECT_EQ(f, 8.5f);
    EXPECT_TRUE(b);

    // Starts from false, because if any nonzero number counted as true, "2" would now switch it
    // on. The earlier read started from true to catch a change the other way.
    b = false;
    EXPECT_TRUE(ini.ReadBool("two", b)); // a bool is the number 0 or 1 only
    EXPECT_FALSE(b);

    EXPECT_TRUE(ini.ReadInt32("padded", i32)); // leading space skipped, tail ignored
    EXPECT_EQ(i32, 17);

    // Missing: false, untouched.
    EXPECT_FALSE(ini.ReadInt32("missing", i32));
    EXPECT_EQ(i32, 17);
    // Nothing was ever written under "Nowhere". The read has to fail although a key named "word"
    // exists in another section of the same document.
    CIniBaseDataObject nowhere("", "Nowhere", &document);
    EXPECT_FALSE(nowhere.ReadDouble("word", d));
    EXPECT_EQ(d, 7.5);

    // An int32 reads as an int64.
    ASSERT_TRUE(ini.WriteInt32("answer", 42));
    EXPECT_TRUE(ini.ReadInt64("answer", i64));
    EXPECT_EQ(i64, 42);
}

// Treats two cases differently: a character reference that cannot be decoded is kept as literal
// text, while one that decodes to a zero byte makes the whole read fail.
TEST(IniDataObject, StoredReferencesThatAreMalformedStayAndAZeroByteIsRefused)
{
    CIniDataObject ini("Root");
    CIniDocument& document = ini.GetDocument();
    document.SetValue("Root", "bad", "ab&#xZZ;cd");
    document.SetValue("Root", "open", "ab&#12");
    document.SetValue("Root", "zero", "ab&#x00;cd");
    // "AAAA" alone is valid base64 for three bytes, so a reader that dropped the tail would
    // wrongly succeed.
    document.SetValue("Root", "zeroData", "AAAA&#0;");

    char* read = nullptr;
    ASSERT_TRUE(ini.ReadString("bad", read));
    EXPECT_STREQ(read, "ab&#xZZ;cd");
    delete[] read;
    ASSERT_TRUE(ini.ReadString("open", read));
    EXPECT_STREQ(read, "ab&#12");
    delete[] read;

    // Cut at the zero, the text would pass for the stored one.
    read = reinterpret_cast<char*>(1);
    EXPECT_FALSE(ini.ReadString("zero", read));
    EXPECT_EQ(read, nullptr);
    void* data = reinterpret_cast<void*>(1);
    unsigned int count = 9;
    EXPECT_FALSE(ini.ReadNewData("zeroData", data, count));
    EXPECT_EQ(data, reinterpret_cast<void*>(1));
    EXPECT_EQ(count, 9u);
    unsigned char buffer[8];
    count = sizeof buffer;
    EXPECT_FALSE(ini.ReadData("zeroData", buffer, count));
}

TEST(IniDataObject, InfinitiesAndNansRoundTripThroughAFile)
{
    const double doubles[] = {HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan(""), -0.0};
    const float floats[] = {HUGE_VALF, -HUGE_VALF, std::nanf(""), -0.0f};
    CIniFile file;
    {
        CIniDataObject ini("Root");
        int i = 0;
        for (double value : doubles)
            ASSERT_TRUE(ini.WriteDouble(("d" + std::to_string(i++)).c_str(), value));
        i = 0;
        for (float value : floats)
            ASSERT_TRUE(ini.WriteFloat(("f" + std::to_string(i++)).c_str(), value));
        ASSERT_TRUE(ini.SaveToFile(file.Path()));
    }
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.LoadFromFile(file.Path()));
    int i = 0;
    for (double value : doubles)
    {
        // None of the tested values is 1.0, so a read that returns true without parsing the text
        // is caught by the comparison.
        double read = 1.0;
        EXPECT_TRUE(ini.ReadDouble(("d" + std::to_string(i++)).c_str(), read));
        // Compares bytes because a NaN is unequal to itself and -0.0 equals 0.0; the signs of the
        // zero and of the NaNs have to survive too.
        EXPECT_EQ(std::memcmp(&read, &value, sizeof value), 0) << value;
    }
    i = 0;
    for (float value : floats)
    {
        float read = 1.0f;
        EXPECT_TRUE(ini.ReadFloat(("f" + std::to_string(i++)).c_str(), read));
        EXPECT_EQ(std::memcmp(&read, &value, sizeof value), 0) << value;
    }
}

// Uses each awkward name once for a number and once, with an "o" in front, for an object. The
// stored number is the name's position, so two names that fell together would show as a wrong
// value: "a=b" must read 1 and "a&#x3D;b" must read 2.
TEST(IniDataObject, AnyNameReadsBackAsItselfAndForgesNothing)
{
    const char* const names[] = {
        "gain=9\nbypass=1", "a=b", "a&#x3D;b", "[Evil]", ";comment", "#comment", " lead", "trail ", "a/b",
        "a]b", "x\r\ny", "tab\t", "a&b", "Leaf", "Leaf/text",
    };
    CIniFile file;
    {
        CIniDataObject ini("Root");
        int i = 0;
        for (const char* name : names)
        {
            ASSERT_TRUE(ini.WriteInt32(name, i)) << name;
            // The prefix keeps the object apart from the number, since writing both under one name
            // would make the second replace the first.
            ASSERT_TRUE(ini.WriteObject((std::string("o") + name).c_str(), CLeaf(std::to_string(i).c_str()))) << name;
            ++i;
        }
        ASSERT_TRUE(ini.SaveToFile(file.Path()));
    }
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.LoadFromFile(file.Path()));
    int i = 0;
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        std::int32_t value = -1;
        EXPECT_TRUE(ini.ReadInt32(name, value));
        EXPECT_EQ(value, i);
        CLeaf leaf;
        EXPECT_TRUE(ini.ReadObject((std::string("o") + name).c_str(), leaf));
        EXPECT_EQ(leaf.text, std::to_string(i));
        ++i;
    }
    // One key per name in the root section, one section per object, each
    // holding its one key: nothing forged.
    const std::size_t count = sizeof names / sizeof names[0];
    EXPECT_EQ(KeyNames(ini.GetDocument(), "Root").size(), count);
    const std::vector<std::string> sections = SectionNames(ini.GetDocument());
    EXPECT_EQ(sections.size(), count + 1);
    for (const std::string& section : sections)
    {
        if (section != "Root") {
            // Passes the stored section name straight to the document, so it needs no encoding
            // again.
            EXPECT_EQ(KeyNames(ini.GetDocument(), section.c_str()), std::vector<std::string>{"text"}) << section;
        }
    }
    // These are the pieces that would appear if a name were cut at its line break, equals sign or
    // slash, for example "gain" and "bypass" from the first name or "a" from "a=b".
    EXPECT_FALSE(ini.HasValue("bypass"));
    EXPECT_FALSE(ini.HasValue("gain"));
    EXPECT_FALSE(ini.HasValue("a"));
    EXPECT_FALSE(ini.HasValue("oa"));
}

TEST(IniDataObject, ANameWithASlashIsNoPathIntoAnotherObject)
{
    CIniDataObject ini("Root");
    CBranch branch;
    branch.leaf.text = "real";
    ASSERT_TRUE(ini.WriteObject("Branch", branch));
    // If the slash were stored as it is, this would be the section "Root/Branch/Leaf", which
    // already holds the nested leaf, and "real" would be overwritten.
    ASSERT_TRUE(ini.WriteObject("Branch/Leaf", CLeaf("forged")));

    CBranch read;
    ASSERT_TRUE(ini.ReadObject("Branch", read));
    EXPECT_EQ(read.leaf.text, "real");
    CLeaf other;
    ASSERT_TRUE(ini.ReadObject("Branch/Leaf", other));
    EXPECT_EQ(other.text, "forged");

    // Removing one leaves the other.
    ini.RemoveValue("Branch/Leaf");
    ASSERT_TRUE(ini.ReadObject("Branch", read));
    EXPECT_EQ(read.leaf.text, "real");
}

// Encoding is limited to names that need it: an ampersand, inner spaces and comment characters in
// the middle of a name are stored unchanged, which keeps the file readable.
TEST(IniDataObject, OrdinaryNamesAreStoredAsTheyAre)
{
    CIniDataObject ini("Root");
    ini.WriteInt32("gain", 1);
    ini.WriteInt32("a&b", 2);
    ini.WriteInt32("in the middle", 3);
    ini.WriteInt32("mid;dle#", 4);
    ini.WriteObject("Data", CLeaf("x"));
    EXPECT_EQ(KeyNames(ini.GetDocument(), "Root"), (std::vector<std::string>{"gain", "a&b", "in the middle", "mid;dle#"}));
    EXPECT_EQ(SectionNames(ini.GetDocument()), (std::vector<std::string>{"Root", "Root/Data"}));

    // An empty name is refused for a number, a string and an object alike.
    EXPECT_FALSE(ini.WriteInt32("", 1));
    EXPECT_FALSE(ini.WriteString("", "x"));
    EXPECT_FALSE(ini.WriteObject("", CLeaf("x")));
}

TEST(IniDataObject, ReadStringSetsNullWhenMissing)
{
    CIniDataObject ini("Root");
    char sentinel = 0;
    // Starts as a valid address, so the null afterwards must come from the failed read itself.
    char* text = &sentinel;
    EXPECT_FALSE(ini.ReadString("missing", text));
    EXPECT_EQ(text, nullptr);
}

// The size parameter works both ways: it brings in the capacity of the buffer and takes back the
// byte count of the stored block. A null buffer just asks for the count, which lets a caller
// allocate and then read.
TEST(IniDataObject, ReadDataReportsTheNeededSize)
{
    const unsigned char bytes[] = {1, 2, 3, 4, 5};
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteData("blob", bytes, sizeof bytes));

    unsigned int size = 0;
    EXPECT_TRUE(ini.ReadData("blob", nullptr, size));
    EXPECT_EQ(size, 5u);

    unsigned char small[4] = {9, 9, 9, 9};
    size = sizeof small;
    // Five bytes do not fit into four, so the read fails as a whole, yet still reports 5 so that
    // the caller can retry with enough room.
    EXPECT_FALSE(ini.ReadData("blob", small, size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(small[0], 9); // nothing written

    unsigned char big[8] = {};
    size = sizeof big;
    EXPECT_TRUE(ini.ReadData("blob", big, size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(big, bytes, sizeof bytes), 0);

    size = 3;
    EXPECT_FALSE(ini.ReadData("missing", big, size));
    // With no such key there is no size to report, so the capacity passed in stays.
    EXPECT_EQ(size, 3u);
}

TEST(IniDataObject, DataThatIsNotBase64FailsTheRead)
{
    CIniDataObject ini("Root");
    ini.GetDocument().SetValue("Root", "odd", "abc");  // not a multiple of 4
    ini.GetDocument().SetValue("Root", "bad", "ab!d"); // outside the alphabet

    // A failed read leaves every output as it was.
    for (const char* name : {"odd", "bad"})
    {
        void* data = reinterpret_cast<void*>(1);
        unsigned int count = 9;
        EXPECT_FALSE(ini.ReadNewData(name, data, count)) << name;
        EXPECT_EQ(data, reinterpret_cast<void*>(1));
        EXPECT_EQ(count, 9u);

        // The overload that counts in unsigned long must keep the same promise as the one above.
        unsigned long longCount = 9;
        EXPECT_FALSE(ini.ReadNewData(name, data, longCount)) << name;
        EXPECT_EQ(data, reinterpret_cast<void*>(1));
        EXPECT_EQ(longCount, 9ul);

        unsigned char buffer[8];
        unsigned int size = sizeof buffer;
        EXPECT_FALSE(ini.ReadData(name, buffer, size)) << name;
    }
}

// An empty block is a stored value and not a missing one. The read returns true with a null
// pointer and count 0, so a caller must judge success by the result and not by the pointer.
TEST(IniDataObject, AnEmptyBlockReadsBackEmpty)
{
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteData("empty", nullptr, 0));
    EXPECT_TRUE(ini.HasValue("empty"));
    void* data = reinterpret_cast<void*>(1);
    unsigned long count = 9;
    EXPECT_TRUE(ini.ReadNewData("empty", data, count));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 0ul);
}

TEST(IniDataObject, HasValueSeesOnlyThisObjectsValuesAndSections)
{
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteInt32("plain", 1));
    ASSERT_TRUE(ini.WriteObject("Data", CLeaf("x")));
    // A second root on the same document, which puts a key next to this object's sections but
    // outside them.
    CIniBaseDataObject other("", "Other", &ini.GetDocument());
    ASSERT_TRUE(other.WriteInt32("elsewhere", 2));

    EXPECT_TRUE(ini.HasValue("plain"));
    EXPECT_TRUE(ini.HasValue("Data"));
    EXPECT_FALSE(ini.HasValue("elsewhere"));
    EXPECT_FALSE(ini.HasValue("text")); // a key of the nested section
    EXPECT_FALSE(ini.HasValue(nullptr));
}

TEST(IniDataObject, ReadingAPlainValueAsAnObjectChangesNothing)
{
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteInt32("plain", 1));
    CLeaf leaf("kept");
    EXPECT_TRUE(ini.HasValue("plain"));
    EXPECT_FALSE(ini.ReadObject("plain", leaf));
    EXPECT_EQ(leaf.text, "kept");
    // The failed read must not create an empty "Root/plain" section as a side effect.
    EXPECT_EQ(SectionNames(ini.GetDocument()), std::vector<std::string>{"Root"});
    EXPECT_FALSE(ini.ReadObject("missing", leaf));
}

// A name stands for either a plain value or a nested object, never both, so writing one kind
// removes what the other kind stored under it.
TEST(IniDataObject, AWriteReplacesAnEntryOfTheOtherKind)
{
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteObject("Data", CLeaf("x")));
    ASSERT_TRUE(ini.WriteInt32("Data", 3)); // the nested section goes
    EXPECT_EQ(SectionNames(ini.GetDocument()), std::vector<std::string>{"Root"});

    ASSERT_TRUE(ini.WriteObject("Data", CLeaf("y"))); // the key goes
    // "Data" was the only key in the root section, so none is left once the object takes over the
    // name.
    EXPECT_EQ(KeyNames(ini.GetDocument(), "Root"), std::vector<std::string>{});
    CLeaf leaf;
    EXPECT_TRUE(ini.ReadObject("Data", leaf));
    EXPECT_EQ(leaf.text, "y");
}

// GoogleTest builds a fresh fixture for each test, so a test may clear or reload this tree without
// affecting the next one.
class IniTreeTest : public ::testing::Test
{
protected:
    // Root
    //   Root/Branch            depth
    //   Root/Branch/Leaf       text
    //   Root/BranchTwin        x      (shares the name's beginning only)
    //   Other                  y
    void SetUp() override
    {
        CBranch branch;
        branch.leaf.text = "deep";
        ASSERT_TRUE(ini.WriteInt32("plain", 1));
        ASSERT_TRUE(ini.WriteObject("Branch", branch));
        ASSERT_TRUE(ini.WriteObject("BranchTwin", CLeaf("twin")));
        // This object is just a way into the shared document; the section stays after it goes out
        // of scope. It gives the tests something beside "Root" that must survive clearing.
        CIniBaseDataObject other("", "Other", &ini.GetDocument());
        ASSERT_TRUE(other.WriteInt32("y", 2));
    }

    std::vector<std::string> Sections() const { return SectionNames(ini.GetDocument()); }

    CIniDataObject ini{"Root"};
};

// RemoveValue drops the object's own section and nothing below it, unlike Clear, which takes the
// subtree.
TEST_F(IniTreeTest, RemoveValueOfANestedObjectLeavesItsSubSections)
{
    EXPECT_TRUE(ini.RemoveValue("Branch"));
    EXPECT_EQ(Sections(), (std::vector<std::string>{"Root", "Root/Branch/Leaf", "Root/BranchTwin", "Other"}));
    EXPECT_TRUE(ini.RemoveValue("plain"));
    EXPECT_FALSE(ini.HasValue("plain"));
    // Removing a name that does not exist counts as success, since the name is absent afterwards
    // either way.
    EXPECT_TRUE(ini.RemoveValue("missing"));
}

TEST_F(IniTreeTest, ClearRemovesTheWholeSubtreeAndNothingElse)
{
    CIniBaseDataObject branch("Root", "branch", &ini.GetDocument()); // case differs
    branch.Clear();
    // "Root/BranchTwin" begins with "Root/Branch" but is no part of it, so the match has to end at
    // a slash or at the end of the path.
    EXPECT_EQ(Sections(), (std::vector<std::string>{"Root", "Root/BranchTwin", "Other"}));

    ini.Clear();
    EXPECT_EQ(Sections(), std::vector<std::string>{"Other"});
}

TEST_F(IniTreeTest, ClearOfANameHeldAsAPlainValueRemovesThatKeyOnly)
{
    // No section "Root/plain" exists; the name is a key in "Root", and Clear has to find it there.
    CIniBaseDataObject plain("Root", "plain", &ini.GetDocument());
    plain.Clear();
    EXPECT_FALSE(ini.HasValue("plain"));
    EXPECT_EQ(Sections(), (std::vector<std::string>{"Root", "Root/Branch", "Root/Branch/Leaf", "Root/BranchTwin", "Other"}));
}

TEST_F(IniTreeTest, LoadingClearsTheRootObjectFirst)
{
    CIniFile file;
    file.Write("[Root]\nloaded=5\n\n[Root/Extra]\nz=1\n");
    ASSERT_TRUE(ini.LoadFromFile(file.Path()));
    // "Other" now comes first because the old "Root" was removed and the loaded one entered the
    // document after it. The load touches nothing outside the root object.
    EXPECT_EQ(Sections(), (std::vector<std::string>{"Other", "Root", "Root/Extra"}));
    EXPECT_FALSE(ini.HasValue("plain"));
    std::int32_t loaded = 0;
    EXPECT_TRUE(ini.ReadInt32("loaded", loaded));
    EXPECT_EQ(loaded, 5);
}

// The clearing happens even when the file cannot be opened, so after a failed load the earlier
// values are gone and a caller has to supply them again.
TEST_F(IniTreeTest, LoadingAMissingFileFailsAndLeavesTheRootEmpty)
{
    EXPECT_FALSE(ini.LoadFromFile("/nonexistent/tavrel/settings.ini"));
    EXPECT_EQ(Sections(), std::vector<std::string>{"Other"});
    EXPECT_FALSE(ini.HasValue("plain"));
    EXPECT_FALSE(ini.HasValue("Branch"));
}

TEST_F(IniTreeTest, SavingWritesEverySection)
{
    CIniFile file;
    ASSERT_TRUE(ini.SaveToFile(file.Path()));
    // "Other" lies outside the object being saved and is still written, because the save covers
    // the whole document.
    EXPECT_EQ(file.Read(),
              "[Root]\nplain=1\n\n"
              "[Root/Branch]\ndepth=0\n\n"
              "[Root/Branch/Leaf]\ntext=deep\n\n"
              "[Root/BranchTwin]\ntext=twin\n\n"
              "[Other]\ny=2\n");
    EXPECT_FALSE(ini.SaveToFile("/nonexistent/tavrel/settings.ini"));
}

// A save that cannot be completed (the disk "fills up" after 16 bytes)
// keeps the file that was there instead of leaving half of the new one.
TEST_F(IniTreeTest, ASaveThatFailsHalfwayKeepsTheOldFile)
{
    CIniFile file;
    file.Write("[Old]\nkept=1\n");
    // Going over the limit raises SIGXFSZ, whose default action ends the process. Ignored, it lets
    // the write fail with an error that the save can report.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    // Sixteen bytes hold exactly the header, "plain=1" and the blank line (7 + 8 + 1), so the save
    // breaks off after the first section. Lowering the soft limit alone allows it to be raised
    // again.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = ini.SaveToFile(file.Path());
    // The limit holds for the whole process, so it is lifted before the checks, which may
    // themselves write output.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(file.Read(), "[Old]\nkept=1\n");
}

TEST(IniDataObject, HasNoContextAndIsNotIncremental)
{
    CIniDataObject ini("Root");
    EXPECT_FALSE(ini.IsIncremental());
    EXPECT_EQ(ini.GetContext(), nullptr);
    // Asks again through a const reference to the writing interface, so the answer is checked on
    // that access path as well.
    const IWriteDataStream& writer = ini;
    EXPECT_EQ(writer.GetContext(), nullptr);
}

} // namespace IniTest
