// The reader's dispatch: root checks, unknown elements, the precedence of
// definitions, templates and handlers, the handler registry, documents and
// their messages.

#include "support/ReaderTestSupport.h"

#include <gtest/gtest.h>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// Adds nothing to CReaderTest and only gives these tests a suite name of their own; m_parser,
// m_recorder and m_log come from the base.
class SkinParserTest : public CReaderTest
{
};

} // namespace

TEST_F(SkinParserTest, DispatchAnswersAndReportsPerTheFirstRuleThatApplies)
{
    // One skin per row. An empty root turns the root check off, as the third row shows, and events
    // is the recorder's text, joined by spaces. Even the rows that fail expect A to be dispatched:
    // an error changes the result but does not stop the pass.
    const struct
    {
        const char* name;
        const char* root;
        const char* text;
        bool result;
        const char* events;
        std::vector<std::string> messages;
    } cases[] = {
        {"root of another name", "SKIN", "<MODEL><A/></MODEL>", false, "A /A",
         {"E: Invalid file: root element must be 'SKIN'"}},
        {"root name used again", "SKIN", "<SKIN><SKIN><A/></SKIN></SKIN>", false, "A /A",
         {"E: Invalid file: 'SKIN' is reserved for root element"}},
        {"no root check", "", "<MODEL><A/></MODEL>", true, "A /A", {"I: Skipping 'MODEL': unknown tag"}},
        {"unknown element", "SKIN", "<SKIN><FOO x=\"1\"><A/></FOO></SKIN>", true, "A /A",
         {"I: Skipping 'FOO': unknown tag"}},
        {"failing handler", "SKIN", "<SKIN><BAD/><A/></SKIN>", false, "BAD /BAD A /A", {}},
    };
    Watch({"A", "BAD"});
    // BAD answers false from both its start and its end handler. The recorder notes an event
    // before it answers, so "BAD /BAD" still appears and only the result of ParseText shows the
    // failure.
    m_recorder.Fail("BAD");
    for (const auto& c : cases)
    {
        // The rows share one parser, log and recorder, so leftovers of one row would break the
        // comparisons of the next. The last row still expects BAD to fail, so Clear has to keep
        // the recorder's list of failing names.
        m_log.Clear();
        m_recorder.Clear();
        m_parser.SetRootElementName(c.root);
        EXPECT_EQ(m_parser.ParseText(c.text), c.result) << c.name;
        EXPECT_EQ(Events(), c.events) << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
    }
}

// The first W comes before its template and reaches the handler; the second comes after it and
// plays the A inside. X has both a template and a definition, and the definition opens B, with the
// use's size=2 replacing the default size=1.
TEST_F(SkinParserTest, ADefinitionWinsOverATemplateWhichWinsOverAHandler)
{
    Watch({"W", "A", "B"});
    m_parser.SetRootElementName("SKIN");
    EXPECT_TRUE(m_parser.ParseText("<SKIN>"
                                   "<W/>"
                                   "<TEMPLATE id=\"W\"><A from=\"template\"/></TEMPLATE>"
                                   "<W/>"
                                   "<TEMPLATE id=\"X\"><A from=\"x\"/></TEMPLATE>"
                                   "<DEFINE><X base_type=\"B\" size=\"1\" colour=\"red\"/></DEFINE>"
                                   "<X size=\"2\"/>"
                                   "</SKIN>"))
        << ::testing::PrintToString(Messages());
    EXPECT_EQ(Events(), "W /W A(from=template) /A B(base_type=B,colour=red,size=2) /B");
}

// T uses itself after its A, so instances nest: uses 1 to 128 each play one A and the next one is
// refused. That gives 128 starts and 128 ends, 256 events. The refusal fails the parse although it
// is logged as a warning and not as an error.
TEST_F(SkinParserTest, TheUseThatWouldMakeThe129thLiveInstanceIsRefusedWithAWarning)
{
    Watch({"A"});
    EXPECT_FALSE(m_parser.ParseText("<SKIN><TEMPLATE id=\"T\"><A/><T/></TEMPLATE><T/></SKIN>"));
    EXPECT_EQ(m_recorder.GetEvents().size(), 2u * 128u) << "every opened A is closed";
    EXPECT_EQ(Messages(0), std::vector<std::string>{});
    EXPECT_EQ(Messages(1),
              std::vector<std::string>{"Recursion detected: 'T has been recursively instantiated more than 128 times."});
}

namespace {

// A start handler that counts its own destruction.
class CCountedCommand : public virtual CSkinParser::IStartHandler
{
public:
    // The counters belong to the test and are held by reference, so they must outlive the command,
    // destructor included.
    explicit CCountedCommand(int& deleted, int& runs) : m_deleted(deleted), m_runs(runs) {}
    ~CCountedCommand() override { ++m_deleted; }
    bool Execute(const Containers::IConstNamedAttributes&) override
    {
        ++m_runs;
        return true;
    }

private:
    int& m_deleted;
    int& m_runs;
};

} // namespace

TEST_F(SkinParserTest, TheRegistryOwnsItsCommandsAndTheLastRegistrationWins)
{
    int deleted = 0;
    int firstRuns = 0;
    int secondRuns = 0;
    // A registration without a name is refused, yet the command is deleted all the same: the
    // caller gives it up whatever the answer.
    EXPECT_FALSE(m_parser.AddElementStartHandler(nullptr, new CCountedCommand(deleted, firstRuns)));
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(m_parser.AddElementStartHandler("A", new CCountedCommand(deleted, firstRuns)));
    EXPECT_TRUE(m_parser.AddElementStartHandler("A", new CCountedCommand(deleted, secondRuns)));
    EXPECT_EQ(deleted, 2) << "the replaced command is deleted";
    EXPECT_TRUE(m_parser.ParseText("<SKIN><A/></SKIN>"));
    EXPECT_EQ(firstRuns, 0);
    EXPECT_EQ(secondRuns, 1);

    // Reset has to run inside this body. m_parser is a fixture member and outlives the local
    // counters, so a command still registered at the end would count its destruction in a variable
    // that is gone.
    m_parser.Reset();
    EXPECT_EQ(deleted, 3);
    // Registered only now because Reset drops the handlers; A, which is not registered again,
    // leaves no event below.
    Watch({"B"});
    EXPECT_TRUE(m_parser.ParseText("<SKIN><VARIABLE id=\"v\" value=\"1\"/><A/><B v=\"$v$\"/></SKIN>"));
    EXPECT_EQ(Events(), "B(v=1) /B") << "the pre-processor works again after Reset";
}

TEST_F(SkinParserTest, IncludesResolveAgainstTheRootFolderAndRestoreTheFileMacros)
{
    Watch({"A", "B", "LEAF"});
    m_parser.SetRootElementName("SKIN");
    EXPECT_TRUE(m_parser.ParseFile(Fixture("main.xml").c_str())) << ::testing::PrintToString(Messages());
    // An empty name gives the fixture folder with its trailing slash, so relative names can be
    // appended directly.
    const std::string root = Fixture("");
    // B stands in the included file and sees that file's folder and path; A comes after the
    // include and sees those of main.xml again.
    EXPECT_EQ(Events(), "B(dir=" + root + "sub/,file=" + root + "sub/inner.xml) /B LEAF /LEAF A(dir=" + root +
                            ",file=" + root + "main.xml) /A");
    EXPECT_EQ(m_parser.GetCurrentLineNumber(), 0) << "outside a pass";
    EXPECT_STREQ(m_parser.GetRootFilePath(), "");
}

TEST_F(SkinParserTest, AnXMLErrorNamesTheIncludedFileRelativeToTheRoot)
{
    CScratchFolder folder;
    folder.Write("sub/bad.xml", "<PART>\n<A></B>\n</PART>\n");
    const std::string main = folder.Write("main.xml", "<SKIN><INCLUDE file=\"sub/bad.xml\"/><A/></SKIN>");
    Watch({"A"});
    EXPECT_FALSE(m_parser.ParseFile(main.c_str()));
    const std::vector<std::string> errors = Messages(0);
    // An ASSERT, since errors[0] is read below.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(Messages());
    // A search limited to position 0 finds the text only as a prefix. What stands between the
    // prefix and the file name is left open.
    EXPECT_EQ(errors[0].rfind("Fatal error line 2: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(" (sub/bad.xml)"), std::string::npos) << errors[0];
    // The first A is from the included file: it was opened before the error and never closed. The
    // pair after it is from main.xml.
    EXPECT_EQ(Events(), "A A /A") << "the including document goes on";
}

TEST_F(SkinParserTest, MissingDocumentsAndTextsFailWithTheirMessage)
{
    // A null text fails silently, whereas a missing file below fails with a message.
    EXPECT_FALSE(m_parser.ParseText(nullptr));
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(m_parser.ParseFile("/nonexistent/skin.xml"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"E: /nonexistent/skin.xml: file does not exist"});
    m_log.Clear();
    Watch({"A"});
    // A missing include fails the result as a missing main document does, but the A after it is
    // still dispatched.
    EXPECT_FALSE(m_parser.ParseText("<SKIN><INCLUDE file=\"/nonexistent/part.xml\"/><A/></SKIN>"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"E: /nonexistent/part.xml: file does not exist"});
    EXPECT_EQ(Events(), "A /A");
}
