// The read-only XML data object: it reads whatever the XML data object
// writes exactly as the XML data object reads it back, documents of any
// shape in one pass, refuses what is not well-formed with the reason, and
// reads only regular files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/DataStream.h"
#include "serialization/XMLDataObject.h"
#include "serialization/XMLReadDataObject.h"

using namespace Tavrel::Serialization;

namespace {

// Everything a stream gives for the names "a", "b", "c", "v" (as text) and
// the objects "x" and "y" (recursively), as one line; absent entries are
// left out.
std::string Dump(const IReadDataStream& stream, int depth = 0);

struct CDumper : public IDeSerialize
{
    int depth = 0;
    std::string text;
    bool DeSerialize(const IReadDataStream& stream) override
    {
        text = Dump(stream, depth);
        return true;
    }
};

std::string Dump(const IReadDataStream& stream, int depth)
{
    std::string line = "{";
    for (const char* name : {"a", "b", "c", "v"})
    {
        char* text = nullptr;
        if (stream.ReadString(name, text))
            line += std::string(name) + "=[" + text + "] ";
        delete[] text;
    }
    if (depth < 4)
    {
        for (const char* name : {"x", "y"})
        {
            CDumper child;
            child.depth = depth + 1;
            if (stream.ReadObject(name, child))
                line += std::string(name) + child.text + " ";
        }
    }
    return line + "}";
}

std::string ReadWithDataObject(const std::string& text, bool& loaded)
{
    CXmlDataObject xml("Nothing", kXmlModeAttributes);
    loaded = xml.LoadFromString(text.data(), text.size());
    return loaded ? Dump(xml) : "";
}

std::string ReadWithReader(const std::string& text, bool& loaded)
{
    CXmlReadDataObject xml;
    loaded = xml.LoadFromString(text.data(), text.size());
    return loaded ? Dump(xml) : "";
}

// A scratch folder of the test's own.
class CScratch
{
public:
    CScratch()
    {
        char pattern[] = "/tmp/tavrel-xml-read-XXXXXX";
        m_path = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~CScratch()
    {
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void WriteFile(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    ASSERT_EQ(std::fclose(file), 0);
}

} // namespace

// The stored files the system reads were written by the XML data object's
// printer, older ones with raw line ends, control characters and bytes of
// any kind in their values: each reads exactly as the XML data object reads
// it.
TEST(XmlReadDataObjectTest, ReadsDocumentsAsTheXmlDataObjectDoes)
{
    std::string many = "<R";
    for (int i = 0; i < 20; ++i)
        many += " p" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    many += " a=\"last\">";
    for (int i = 0; i < 20; ++i)
        many += "<z" + std::to_string(i) + "/>";
    many += "<x a=\"first\"/><x a=\"second\"/><y b=\"1\"><x c=\"deep\"/></y></R>";

    const std::string documents[] = {
        "<R a=\"1\" b='two' c=\"x&amp;y&lt;&gt;&quot;&apos;\"/>",
        "<R a=\"l1\nl2\" b=\"c\r\nd\" c=\"e\rf\" v=\"g\n\rh\"/>",
        "<R a=\"&#65;&#x42;&#x10FFFF;&#233;\" b=\"&foo; &amp &#xZZ; & end\" c=\"&#x9;&#xA;&#xD;\"/>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE R>\n<!-- before -->\n"
        "<R a=\"1\">\n    <!-- inside <x a=\"0\"/> -->\n    <x a=\"2\">text<![CDATA[<y a=\"9\"/>]]></x>\n"
        "    <x a=\"3\"/>\n    <y b=\"4\"><x c=\"5\"/></y>\n</R>\n",
        "<R a=\"\x01\xff\xc3(\" b=\"caf\xc3\xa9\" c=\"\"/>",
        "<R  a = \"1\"\n\tb=\"2\" ></R >",
        "<R a=\"1\"b=\"2\"/>",
        "<R a=\"<not a tag>\" b=\"'\" c='\"'/><S a=\"other root\"/>",
        many,
    };
    for (const std::string& document : documents)
    {
        SCOPED_TRACE(document);
        bool libraryLoaded = false;
        bool readerLoaded = false;
        const std::string expected = ReadWithDataObject(document, libraryLoaded);
        const std::string read = ReadWithReader(document, readerLoaded);
        ASSERT_TRUE(libraryLoaded);
        EXPECT_TRUE(readerLoaded);
        EXPECT_EQ(read, expected);
    }
}

// A reference that encodes no character reads as the text it is.
TEST(XmlReadDataObjectTest, WhatIsNoReferenceReadsAsItIs)
{
    const std::string text = "<R a=\"&#; &#0; &#xD800; &#x110000; &#12a; &nbsp; &\"/>";
    CXmlReadDataObject reader;
    ASSERT_TRUE(reader.LoadFromString(text.data(), text.size()));
    char* value = nullptr;
    ASSERT_TRUE(reader.ReadString("a", value));
    EXPECT_STREQ(value, "&#; &#0; &#xD800; &#x110000; &#12a; &nbsp; &");
    delete[] value;
}

// What the writer stores, with names of every kind, nested objects and
// lists, reads back through the reader.
TEST(XmlReadDataObjectTest, ReadsBackWhatTheWriterStores)
{
    struct CObject : public ISerializable
    {
        std::string text;
        double number = 0.0;
        bool Serialize(IWriteDataStream& stream) const override
        {
            return stream.WriteString("text", text.c_str()) && stream.WriteDouble("number", number);
        }
        bool DeSerialize(const IReadDataStream& stream) override
        {
            char* read = nullptr;
            const bool result = stream.ReadString("text", read) && stream.ReadDouble("number", number);
            text = read != nullptr ? read : "";
            delete[] read;
            return result;
        }
    };
    const char* const names[] = {"plain", "a b", "<x/>", "line\nbreak", "_x0041_", "9lives", "caf\xc3\xa9",
                                 "bad\xff", "\x01", "p0"};
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    int i = 0;
    for (const char* name : names)
    {
        CObject object;
        object.text = std::string("object\t") + std::to_string(i) + "\r\n<&>";
        object.number = i + 0.1;
        ASSERT_TRUE(xml.WriteString(name, ("value \"" + std::to_string(i) + "\"\n").c_str()));
        ASSERT_TRUE(xml.WriteObject((std::string("o") + name).c_str(), object));
        ASSERT_TRUE(xml.WriteInt64((std::string("n") + name).c_str(), -1234567890123LL * i));
        ++i;
    }
    char* printed = nullptr;
    ASSERT_TRUE(xml.PrintToString(printed));
    const std::string text = printed;
    delete[] printed;

    CXmlReadDataObject reader;
    ASSERT_TRUE(reader.LoadFromString(text.data(), text.size())) << text;
    EXPECT_STREQ(reader.GetName(), "Preset");
    i = 0;
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        char* value = nullptr;
        ASSERT_TRUE(reader.ReadString(name, value));
        EXPECT_EQ(std::string(value), "value \"" + std::to_string(i) + "\"\n");
        delete[] value;
        CObject object;
        EXPECT_TRUE(reader.ReadObject((std::string("o") + name).c_str(), object));
        EXPECT_EQ(object.text, std::string("object\t") + std::to_string(i) + "\r\n<&>");
        EXPECT_EQ(object.number, i + 0.1);
        std::int64_t number = 0;
        EXPECT_TRUE(reader.ReadInt64((std::string("n") + name).c_str(), number));
        EXPECT_EQ(number, -1234567890123LL * i);
        ++i;
    }
    EXPECT_FALSE(reader.HasValue("bad"));
    EXPECT_FALSE(reader.HasValue("missing"));
    // Read only.
    EXPECT_FALSE(reader.WriteString("plain", "changed"));
    EXPECT_FALSE(reader.WriteInt32("new", 1));
    CObject object;
    EXPECT_FALSE(reader.WriteObject("new", object));
}

// Refused documents, with the reason and the line where it was found.
TEST(XmlReadDataObjectTest, RefusesWhatIsNotWellFormed)
{
    std::string duplicateAtTheEnd = "<R";
    for (int i = 0; i < 30; ++i)
        duplicateAtTheEnd += " p" + std::to_string(i) + "=\"0\"";
    duplicateAtTheEnd += "\n p3=\"1\"/>";
    // `alsoRefused`: the XML data object refuses the document too (it lets
    // a few more through).
    struct
    {
        std::string text;
        EXmlRead result;
        int line;
        bool alsoRefused;
    } cases[] = {
        {"", EXmlRead::kNoElement, 0, true},
        {"   \n ", EXmlRead::kNoElement, 0, true},
        {"<?xml version=\"1.0\"?>\n<!-- nothing -->", EXmlRead::kNoElement, 0, true},
        {"<R>", EXmlRead::kNotWellFormed, 1, true},
        {"<R>\n<x>\n</R>", EXmlRead::kNotWellFormed, 3, true},
        {"</R>", EXmlRead::kNotWellFormed, 1, true},
        {"<R/></R>", EXmlRead::kNotWellFormed, 1, false},
        {"<R a=\"1\" a=\"2\"/>", EXmlRead::kNotWellFormed, 1, true},
        {duplicateAtTheEnd, EXmlRead::kNotWellFormed, 2, true},
        {"<R a/>", EXmlRead::kNotWellFormed, 1, true},
        {"<R a=1/>", EXmlRead::kNotWellFormed, 1, true},
        {"<R a=\"1/>", EXmlRead::kNotWellFormed, 1, true},
        {"<R a=\"1\"", EXmlRead::kNotWellFormed, 1, true},
        {"<R><!-- open </R>", EXmlRead::kNotWellFormed, 1, true},
        {"<R><![CDATA[ open </R>", EXmlRead::kNotWellFormed, 1, true},
        {"<?xml version=\"1.0\"", EXmlRead::kNotWellFormed, 1, true},
        {"<1R/>", EXmlRead::kNotWellFormed, 1, true},
        {"<R/ >", EXmlRead::kNotWellFormed, 1, true},
        {"<!DOCTYPE R [ <!ENTITY e \"x\"> <R/>", EXmlRead::kNotWellFormed, 1, false},
        {"<R></R a=\"1\">", EXmlRead::kNotWellFormed, 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CXmlReadDataObject reader;
        EXPECT_FALSE(reader.LoadFromString(c.text.data(), c.text.size()));
        EXPECT_EQ(reader.GetLoadResult(), c.result);
        EXPECT_EQ(reader.GetErrorLine(), c.line);
        EXPECT_EQ(reader.GetName(), nullptr);
        EXPECT_FALSE(reader.HasValue("a"));
        CXmlDataObject xml("Nothing", kXmlModeAttributes);
        EXPECT_EQ(xml.LoadFromString(c.text.data(), c.text.size()), !c.alsoRefused);
    }
}

// Nesting is capped so that no document takes the reader's stack; a
// document past the cap is refused as too deep, not as broken.
TEST(XmlReadDataObjectTest, NestingBeyondTheCapIsTooDeep)
{
    for (const int depth : {kMaxXmlDepth, kMaxXmlDepth + 1, 100000})
    {
        SCOPED_TRACE(depth);
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<x a=\"" + std::to_string(i) + "\">\n";
        for (int i = 0; i < depth; ++i)
            text += "</x>";
        CXmlReadDataObject reader;
        const bool loaded = reader.LoadFromString(text.data(), text.size());
        EXPECT_EQ(loaded, depth <= kMaxXmlDepth);
        EXPECT_EQ(reader.GetLoadResult(), depth <= kMaxXmlDepth ? EXmlRead::kRead : EXmlRead::kTooDeep);
        EXPECT_EQ(reader.GetErrorLine(), depth <= kMaxXmlDepth ? 0 : kMaxXmlDepth + 1);
    }
    EXPECT_STREQ(DescribeXmlRead(EXmlRead::kTooDeep), "nests its elements too deep (more than 100 levels)");
}

// One element with a hundred thousand attributes, and an element with as
// many children, read in one pass; a duplicate found among them all.
TEST(XmlReadDataObjectTest, ElementsOfAnySizeAreRead)
{
    const int count = 100000;
    std::string text = "<R";
    for (int i = 0; i < count; ++i)
        text += " p" + std::to_string(i) + "=\"" + std::to_string(i * 2) + "\"";
    text += ">";
    for (int i = 0; i < count; ++i)
        text += "<c" + std::to_string(i) + " v=\"" + std::to_string(i) + "\"/>";
    text += "</R>";

    CXmlReadDataObject reader;
    ASSERT_TRUE(reader.LoadFromString(text.data(), text.size()));
    struct CValue : public IDeSerialize
    {
        std::int32_t value = -1;
        bool DeSerialize(const IReadDataStream& stream) override { return stream.ReadInt32("v", value); }
    };
    for (int i = 0; i < count; i += 997)
    {
        std::int32_t value = -1;
        ASSERT_TRUE(reader.ReadInt32(("p" + std::to_string(i)).c_str(), value));
        EXPECT_EQ(value, i * 2);
        CValue child;
        ASSERT_TRUE(reader.ReadObject(("c" + std::to_string(i)).c_str(), child));
        EXPECT_EQ(child.value, i);
    }

    const std::string duplicate = text.substr(0, text.find('>')) + " p0=\"again\"/>";
    EXPECT_FALSE(reader.LoadFromString(duplicate.data(), duplicate.size()));
    EXPECT_EQ(reader.GetLoadResult(), EXmlRead::kNotWellFormed);
}

// Only regular files are read: a pipe with no writer would block for ever,
// a folder means nothing.
TEST(XmlReadDataObjectTest, ReadsOnlyRegularFiles)
{
    CScratch scratch;
    WriteFile(scratch.File("good.xml"), "<R a=\"1\"/>");
    ASSERT_EQ(mkfifo(scratch.File("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(scratch.File("folder").c_str(), 0700), 0);
    // Larger than the limit without writing it: a sparse file.
    const int large = open(scratch.File("large.xml").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(large, 0);
    ASSERT_EQ(ftruncate(large, static_cast<off_t>(kMaxXmlFileBytes) + 1), 0);
    close(large);
    ASSERT_EQ(symlink(scratch.File("good.xml").c_str(), scratch.File("link.xml").c_str()), 0);

    struct
    {
        const char* name;
        EXmlRead result;
    } cases[] = {{"good.xml", EXmlRead::kRead},          {"link.xml", EXmlRead::kRead},
                 {"pipe", EXmlRead::kNotRegularFile},    {"folder", EXmlRead::kNotRegularFile},
                 {"large.xml", EXmlRead::kTooLarge},     {"missing.xml", EXmlRead::kUnreadable}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CXmlReadDataObject reader;
        EXPECT_EQ(reader.LoadFromFile(scratch.File(c.name).c_str()), c.result == EXmlRead::kRead);
        EXPECT_EQ(reader.GetLoadResult(), c.result);
        EXPECT_EQ(reader.HasValue("a"), c.result == EXmlRead::kRead);
    }
    CXmlReadDataObject reader;
    EXPECT_FALSE(reader.LoadFromFile(nullptr));
    EXPECT_EQ(reader.GetLoadResult(), EXmlRead::kUnreadable);
}
