// The pre-processor: macro expansion, variables, repeats, local variables,
// includes and the built-in defines.

#include "support/ReaderTestSupport.h"

#include "foundation/system/SystemFolders.h"

#include <gtest/gtest.h>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

class PreProcessorTest : public CReaderTest
{
protected:
    PreProcessorTest() { Watch({"A"}); }

    // The value attribute "v" of the first A of the skin.
    std::string FirstValue(const std::string& skin)
    {
        m_recorder.Clear();
        m_log.Clear();
        m_parser.ParseText(skin.c_str());
        const std::vector<std::string>& events = m_recorder.GetEvents();
        if (events.empty())
            return "<no element>";
        return events[0];
    }
};

} // namespace

TEST_F(PreProcessorTest, MacrosExpandInOnePassAndUnknownNamesStay)
{
    const struct
    {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"$A$$B$", "12"},
        {"$A$x$B$", "1x2"},
        {"costs $5 and $X$", "costs $5 and 9"},
        {"$$A$", "$1"},
        {"$$", "$$"},
        {"$UNKNOWN$ stays", "$UNKNOWN$ stays"},
        {"$C$", "$A$"},
        {"no macro", "no macro"},
        {"$A", "$A"},
    };
    for (const auto& c : cases)
    {
        m_parser.SetDefine("A", "1");
        m_parser.SetDefine("B", "2");
        m_parser.SetDefine("x", "defined");
        m_parser.SetDefine("X", "9");
        m_parser.SetDefine("C", "$A$");
        EXPECT_EQ(FirstValue(std::string("<SKIN><A v=\"") + c.text + "\"/></SKIN>"), std::string("A(v=") + c.expanded + ")")
            << c.text;
    }
}

TEST_F(PreProcessorTest, VariablesStoreValuesAndFormulaResults)
{
    const struct
    {
        const char* attributes;
        const char* stored;
        bool result;
        std::vector<std::string> messages;
    } cases[] = {
        {"value=\"text\"", "text", true, {}},
        {"", "", true, {}},
        {"formula=\"2*3\"", "6", true, {}},
        {"formula=\"1/4\"", "0.25", true, {}},
        {"formula=\"1/3\"", "0.33333333333333331483", true, {}},
        {"formula=\"-2^31\"", "-2147483648", true, {}},
        {"formula=\"2*3\" value=\"ignored\"", "6", true, {}},
        {"formula=\"2*\"", "$v$", false, {"E: v:'2*' is an invalid formula."}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FirstValue(std::string("<SKIN><VARIABLE id=\"v\" ") + c.attributes + "/><A v=\"$v$\"/></SKIN>"),
                  std::string("A(v=") + c.stored + ")")
            << c.attributes;
        EXPECT_EQ(Messages(), c.messages) << c.attributes;
    }
}

TEST_F(PreProcessorTest, FormulasOfMoreTermsThanASkinFormulaMayHaveAreRefused)
{
    // A sum of n ones, so that the value tells the terms were all read.
    const auto sum = [](int terms) {
        std::string formula("1");
        for (int i = 1; i < terms; ++i)
            formula += "+1";
        return formula;
    };
    const std::string refusedVariable = "E: VARIABLE: formula of more than 10000 terms refused; a skin formula has "
                                        "10000 at most";
    EXPECT_EQ(FirstValue("<SKIN><VARIABLE id=\"v\" formula=\"" + sum(10000) + "\"/><A v=\"$v$\"/></SKIN>"),
              "A(v=10000)");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(FirstValue("<SKIN><VARIABLE id=\"v\" formula=\"" + sum(10001) + "\"/><A v=\"$v$\"/></SKIN>"),
              "A(v=$v$)");
    EXPECT_EQ(Messages(), std::vector<std::string>{refusedVariable});

    // A repeat count is read the same way; the elements before it stay.
    m_recorder.Clear();
    m_log.Clear();
    EXPECT_FALSE(m_parser.ParseText(("<SKIN><A v=\"before\"/><REPEAT count=\"" + sum(10001) +
                                     "\"><A v=\"in\"/></REPEAT></SKIN>")
                                        .c_str()));
    EXPECT_EQ(Events(), "A(v=before) /A");
    EXPECT_EQ(Messages(0), std::vector<std::string>{"REPEAT: formula of more than 10000 terms refused; a skin formula "
                                                    "has 10000 at most"});
}

TEST_F(PreProcessorTest, AVariableDefinedAgainWarnsUnlessItSaysOverride)
{
    const struct
    {
        const char* second;
        std::vector<std::string> messages;
    } cases[] = {
        {"<VARIABLE id=\"v\" value=\"2\"/>", {"W: v variable already in use. New definition will overwrite previous one."}},
        {"<VARIABLE id=\"v\" value=\"2\" override=\"true\"/>", {}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FirstValue(std::string("<SKIN><VARIABLE id=\"v\" value=\"1\"/>") + c.second + "<A v=\"$v$\"/></SKIN>"),
                  "A(v=2)");
        EXPECT_EQ(Messages(), c.messages) << c.second;
    }
    EXPECT_FALSE(m_parser.ParseText("<SKIN><VARIABLE value=\"1\"/></SKIN>"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"E: mandatory id for VARIABLE attribute empty or missing"});
}

TEST_F(PreProcessorTest, RepeatPlaysItsBodyOncePerIndex)
{
    const struct
    {
        const char* attributes;
        const char* events;
        bool result;
    } cases[] = {
        {"count=\"3\" start=\"1\"", "A(v=1) /A A(v=2) /A A(v=3) /A", true},
        {"count=\"2*2\"", "A(v=0) /A A(v=1) /A A(v=2) /A A(v=3) /A", true},
        {"count=\" 2\" start=\"-1\"", "A(v=-1) /A A(v=0) /A", true},
        {"index_list=\"a;b;;c\"", "A(v=a) /A A(v=b) /A A(v=) /A A(v=c) /A", true},
        {"index_list=\"a;b;\"", "A(v=a) /A A(v=b) /A", true},
        {"count=\"0\"", "", true},
        {"count=\"-3\"", "", true},
        {"count=\"three\"", "", false},
    };
    for (const auto& c : cases)
    {
        m_recorder.Clear();
        EXPECT_EQ(m_parser.ParseText(
                      (std::string("<SKIN><REPEAT ") + c.attributes + "><A v=\"$index$\"/></REPEAT></SKIN>").c_str()),
                  c.result)
            << c.attributes;
        EXPECT_EQ(Events(), c.events) << c.attributes;
    }
}

TEST_F(PreProcessorTest, RepeatNamesItsIndexAndNestsWithDistinctNames)
{
    m_log.Clear();
    EXPECT_TRUE(m_parser.ParseText("<SKIN><REPEAT count=\"2\" index_name=\"row\">"
                                   "<REPEAT index_list=\"x;y\" index_name=\"column\">"
                                   "<A v=\"$row$$column$\"/></REPEAT></REPEAT></SKIN>"));
    EXPECT_EQ(Events(), "A(v=0x) /A A(v=0y) /A A(v=1x) /A A(v=1y) /A");
    EXPECT_TRUE(m_parser.ParseText("<SKIN><REPEAT count=\"5\" index_list=\"p\"><A v=\"$index$\"/></REPEAT></SKIN>"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"W: REPEAT: index_list attribute overrides count attribute"});
}

TEST_F(PreProcessorTest, ALocalVariableEndsWithTheElementAroundIt)
{
    m_recorder.Clear();
    EXPECT_TRUE(m_parser.ParseText("<SKIN><G><LOCAL_VARIABLE id=\"L\" value=\"1\"/><A v=\"$L$\"/>"
                                   "<H><A v=\"$L$\"/></H></G><A v=\"$L$\"/></SKIN>"));
    EXPECT_EQ(Events(), "A(v=1) /A A(v=1) /A A(v=$L$) /A");
}

TEST_F(PreProcessorTest, IncludeOnceReadsADocumentOncePerPass)
{
    CScratchFolder folder;
    folder.Write("part.xml", "<PART><A/></PART>");
    const struct
    {
        const char* includes;
        std::size_t reads;
    } cases[] = {
        {"<INCLUDE_ONCE file=\"part.xml\"/><INCLUDE_ONCE file=\"part.xml\"/>", 1},
        {"<INCLUDE file=\"part.xml\"/><INCLUDE file=\"part.xml\"/>", 2},
        {"<INCLUDE file=\"part.xml\"/><INCLUDE_ONCE file=\"part.xml\"/>", 2},
    };
    for (const auto& c : cases)
    {
        const std::string main = folder.Write("main.xml", std::string("<SKIN>") + c.includes + "</SKIN>");
        for (int pass = 0; pass < 2; ++pass)
        {
            m_recorder.Clear();
            EXPECT_TRUE(m_parser.ParseFile(main.c_str())) << c.includes;
            EXPECT_EQ(m_recorder.GetEvents().size(), 2 * c.reads) << c.includes << " pass " << pass;
        }
    }
}

TEST_F(PreProcessorTest, BuiltInDefinesComeFromTheSystemAndBeatTheLoadersDefines)
{
    CScratchFolder folder;
    System::SetStandardFoldersRoot(folder.GetPath().c_str());
    m_parser.SetDefine("_SYSTEM_TYPE_", "Linux");
    const std::string events =
        FirstValue("<SKIN><A s=\"$_SYSTEM_TYPE_$\" p=\"$_PROCESSOR_ARCHITECTURE_$\" a=\"$_PROGRAM_FILES_PATH_$\" "
                   "b=\"$_PROGRAM_FILES_PATH_X86_$\" c=\"$_PROGRAM_FILES_PATH_X64_$\" "
                   "d=\"$_USER_DOCUMENTS_PATH_$\"/></SKIN>");
    System::SetStandardFoldersRoot(nullptr);
    const std::string root = folder.GetPath();
    EXPECT_EQ(events, "A(a=" + root + "/Applications,b=" + root + "/Applications,c=" + root +
                          "/Applications,d=" + root + "/Documents,p=x86,s=Mac)");
    // A variable may replace a built-in define, with the warning.
    EXPECT_EQ(FirstValue("<SKIN><VARIABLE id=\"_SYSTEM_TYPE_\" value=\"Other\"/><A v=\"$_SYSTEM_TYPE_$\"/></SKIN>"),
              "A(v=Other)");
    EXPECT_EQ(Messages(0).size(), 0u);
    EXPECT_EQ(Messages(1).size(), 1u);
}

TEST_F(PreProcessorTest, APassForgetsItsVariablesTemplatesAndDefinitions)
{
    EXPECT_TRUE(m_parser.ParseText("<SKIN><VARIABLE id=\"v\" value=\"1\"/><TEMPLATE id=\"T\"><A/></TEMPLATE>"
                                   "<DEFINE><D base_type=\"A\"/></DEFINE></SKIN>"));
    m_recorder.Clear();
    EXPECT_TRUE(m_parser.ParseText("<SKIN><A v=\"$v$\"/><T/><D/></SKIN>"));
    EXPECT_EQ(Events(), "A(v=$v$) /A");
}
