// Templates: parameters, where use-site children land, the recorder's
// messages, and templates carried to another parser in its public state.

#include "support/ReaderTestSupport.h"

#include "serialization/MemoryDataObject.h"
#include "serialization/NamedAttributesSerializer.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// NEVER is the placeholder's own content. It is watched but absent from the expected order, so
// playing it would show up as an extra event.
const char* const kPlaceholderTemplate =
    "<TEMPLATE id=\"T\"><OUTER><INNER><BEFORE/><TEMPLATE_INNER_CONTENT><NEVER/></TEMPLATE_INNER_CONTENT>"
    "<AFTER/></INNER></OUTER><LAST/></TEMPLATE>";

// The events of a T used with one CHILD: the child takes the placeholder's position between BEFORE
// and AFTER, inside INNER, and LAST follows once OUTER is closed.
const char* const kPlaceholderOrder =
    "OUTER INNER BEFORE /BEFORE CHILD /CHILD AFTER /AFTER /INNER /OUTER LAST /LAST";

class TemplateTest : public CReaderTest
{
protected:
    // The placeholder's name is watched too, so a placeholder dispatched like any other element
    // becomes visible as an event.
    TemplateTest() { Watch({"A", "B", "OUTER", "INNER", "BEFORE", "AFTER", "LAST", "NEVER", "CHILD",
                            "TEMPLATE_INNER_CONTENT"}); }
};

} // namespace

TEST_F(TemplateTest, UseSiteAttributesOverrideDefaultsAndAddParameters)
{
    EXPECT_TRUE(m_parser.ParseText("<SKIN><VARIABLE id=\"var\" value=\"V\"/>"
                                   "<TEMPLATE id=\"T\" p=\"default\"><A p=\"$p$\" q=\"$q$\" n=\"$none$\" v=\"$var$\"/>"
                                   "<B/></TEMPLATE>"
                                   "<T q=\"given\"/><T p=\"other\"/></SKIN>"));
    // In the first use p falls back to the template's default and q comes from the use. In the
    // second p is overridden and q has no value, so $q$ stays as written, as $none$ does in both.
    // $var$ is a variable from outside the template.
    EXPECT_EQ(Events(), "A(n=$none$,p=default,q=given,v=V) /A B /B A(n=$none$,p=other,q=$q$,v=V) /A B /B");
}

TEST_F(TemplateTest, UseSiteChildrenLandInsideTheInnermostElementAroundThePlaceholder)
{
    EXPECT_TRUE(m_parser.ParseText((std::string("<SKIN>") + kPlaceholderTemplate + "<T><CHILD/></T></SKIN>").c_str()));
    EXPECT_EQ(Events(), kPlaceholderOrder);

    m_recorder.Clear();
    EXPECT_TRUE(m_parser.ParseText("<SKIN><TEMPLATE id=\"U\"><A/></TEMPLATE><U><CHILD/></U></SKIN>"));
    EXPECT_EQ(Events(), "A /A CHILD /CHILD") << "without a placeholder the children follow";
}

namespace {

// Writes the parser's public state into a data object from inside a pass.
class CStateExporter
{
public:
    CStateExporter(CSkinParser& parser, Serialization::IWriteDataStream& target, std::uint32_t flags)
        : m_parser(parser), m_target(target), m_flags(flags)
    {
    }
    // Has the signature of a start handler, so the state is taken at the point where the element
    // stands, with the variables, templates and definitions before it in place. The answer is the
    // result of the write, so a failed write also fails the pass.
    bool Export(const Containers::IConstNamedAttributes&)
    {
        std::unique_ptr<CSkinParser::CPublicState> state(m_parser.CreatePublicState(m_flags));
        m_written = state->Serialize(m_target);
        return m_written;
    }
    bool m_written = false;

private:
    CSkinParser& m_parser;
    Serialization::IWriteDataStream& m_target;
    std::uint32_t m_flags;
};

} // namespace

TEST_F(TemplateTest, ASubSkinPlaysInheritedTemplatesAsTheParentDoes)
{
    // Through the XML form, as a sub-skin's kept data may be stored.
    Serialization::CXmlDataObject stored("Root", 0);
    CStateExporter exporter(m_parser, stored, CSkinParser::kStatePaths | CSkinParser::kStateTemplates |
                                                  CSkinParser::kStateDefines | CSkinParser::kStateVariables);
    // The command keeps a plain pointer to exporter, which therefore has to live through the pass
    // below.
    m_parser.AddElementStartHandler(
        "EXPORT", new Core::TArgReturnCommand<CStateExporter, bool, const Containers::IConstNamedAttributes&>(
                      &exporter, &CStateExporter::Export));
    // EXPORT stands last because only what was read before it can be in the exported state.
    ASSERT_TRUE(m_parser.ParseText((std::string("<SKIN><VARIABLE id=\"v\" value=\"1\"/>") + kPlaceholderTemplate +
                                    "<DEFINE><D base_type=\"A\" d=\"yes\"/></DEFINE><EXPORT/></SKIN>")
                                       .c_str()));
    ASSERT_TRUE(exporter.m_written);

    // The child shares nothing with m_parser but the stored data: it has its own log, recorder and
    // handlers.
    CoreUtilities::CMemMessageLog log;
    CSkinParser child(&log);
    CElementRecorder recorder;
    recorder.Register(child, {"A", "OUTER", "INNER", "BEFORE", "AFTER", "LAST", "NEVER", "CHILD",
                              "TEMPLATE_INNER_CONTENT"});
    std::unique_ptr<CSkinParser::CPublicState> state(child.CreatePublicState(15));
    // Reading through a state made by child is what gives child its T, D and v; the skin parsed
    // next defines none of them.
    ASSERT_TRUE(state->DeSerialize(stored));
    EXPECT_TRUE(child.ParseText("<SKIN><T><CHILD/></T><D v=\"$v$\"/></SKIN>"));
    // D opens A with the stored defaults base_type=A and d=yes, and v=1 comes from the stored
    // variable through $v$.
    EXPECT_EQ(recorder.Joined(), std::string(kPlaceholderOrder) + " A(base_type=A,d=yes,v=1) /A");
}

// The first placeholder takes the CHILD. The second is dispatched under its own name and neither
// receives the child again nor fails the parse.
TEST_F(TemplateTest, ASecondPlaceholderIsAnOrdinaryElementWithAWarning)
{
    EXPECT_TRUE(m_parser.ParseText("<SKIN><TEMPLATE id=\"T\"><TEMPLATE_INNER_CONTENT/><TEMPLATE_INNER_CONTENT/>"
                                   "</TEMPLATE><T><CHILD/></T></SKIN>"));
    EXPECT_EQ(Events(), "CHILD /CHILD TEMPLATE_INNER_CONTENT /TEMPLATE_INNER_CONTENT");
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "W: TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE"});
}

TEST_F(TemplateTest, DefinitionsThatCannotOpenAreReportedAndTheirContentDropped)
{
    const struct
    {
        const char* skin;
        const char* events;
        std::vector<std::string> messages;
    } cases[] = {
        {"<TEMPLATE><A/></TEMPLATE><B/>", "B /B", {"E: id attribute missing in template definition."}},
        {"<TEMPLATE id=\"T\"><A/></TEMPLATE><TEMPLATE id=\"T\"><B/><TEMPLATE id=\"N\"/></TEMPLATE><T/>",
         "A /A",
         {"E: 'T': template already defined."}},
        // The inner definition is recorded as content: each play defines it
        // again.
        {"<TEMPLATE id=\"O\"><TEMPLATE id=\"I\"><A/></TEMPLATE><I/></TEMPLATE><O/><O/>",
         "A /A A /A",
         {"E: 'I': template already defined."}},
    };
    for (const auto& c : cases)
    {
        m_recorder.Clear();
        m_log.Clear();
        EXPECT_FALSE(m_parser.ParseText((std::string("<SKIN>") + c.skin + "</SKIN>").c_str())) << c.skin;
        EXPECT_EQ(Events(), c.events) << c.skin;
        EXPECT_EQ(Messages(), c.messages) << c.skin;
    }
}

// The source table holds a T that contains an A and an empty U; the target has an empty T of its
// own. What T plays after the read therefore tells which of the two was kept.
TEST_F(TemplateTest, TablesReadIntoARecorderKeepItsTemplatesAndAddTheOthers)
{
    CTemplateParser source("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    Containers::CNamedAttributes attributes;
    attributes.SetValue("id", "T");
    ASSERT_TRUE(source.BeginTemplate(attributes));
    // Content is recorded between BeginTemplate and EndTemplate, with one end for each start.
    source.RecordElementStart("A", Containers::CNamedAttributes());
    source.RecordElementEnd("A");
    source.EndTemplate();
    attributes.SetValue("id", "U");
    ASSERT_TRUE(source.BeginTemplate(attributes));
    source.EndTemplate();
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(source.GetTemplates().Serialize(stream));

    CTemplateParser target("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    attributes.SetValue("id", "T");
    ASSERT_TRUE(target.BeginTemplate(attributes));
    target.EndTemplate();
    ASSERT_TRUE(target.GetTemplates().DeSerialize(stream));
    // T was there already and U was added: two templates, not three.
    EXPECT_EQ(target.GetTemplates().GetCount(), 2);

    CElementRecorder recorder;
    // Detaching removes the template from the table and hands it to the caller, so the second
    // request for T below gets null.
    std::unique_ptr<IParsedTemplate> kept(target.GetTemplates().DetachTemplate("T"));
    ASSERT_NE(kept, nullptr);
    // Declared after kept and recorder, the instance is destroyed before both of them.
    std::unique_ptr<IParsedTemplateInstance> instance(kept->CreateInstance(Containers::CNamedAttributes(), recorder));
    EXPECT_TRUE(instance->Play());
    EXPECT_EQ(recorder.Joined(), "") << "the existing, empty T was kept";
    EXPECT_EQ(target.GetTemplates().DetachTemplate("T"), nullptr);

    Serialization::CMemDataObject empty;
    EXPECT_FALSE(target.GetTemplates().DeSerialize(empty)) << "no itemsCount";
    // Only U is left after T was detached, and the failed read did not touch it.
    EXPECT_EQ(target.GetTemplates().GetCount(), 1);
}

TEST_F(TemplateTest, AForgedChildCountFailsTheReadInsteadOfLooping)
{
    Serialization::CMemDataObject node;
    node.WriteString("name", "A");
    node.WriteObject("attributes", Serialization::CNamedAttributesSerializer(Containers::CNamedAttributes()));
    // The node claims two billion children but holds none, so the read has to fail on the missing
    // data and leave the node without children.
    node.WriteInt32("childrenCount", 2000000000);
    CTemplateNode read;
    EXPECT_FALSE(read.DeSerialize(node));
    EXPECT_EQ(read.GetChildCount(), 0);
}
