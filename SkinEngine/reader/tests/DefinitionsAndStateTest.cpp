// Element definitions, the public state another parser imports, and content
// recorded for replay.

#include "support/ReaderTestSupport.h"

#include "serialization/MemoryDataObject.h"

#include <gtest/gtest.h>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// Builds an attribute set in one expression; a name given twice keeps its last value.
Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Containers::CNamedAttributes attributes;
    for (const auto& pair : pairs)
        attributes.SetValue(pair.first, pair.second);
    return attributes;
}

std::vector<std::string> Logged(const CoreUtilities::CMemMessageLog& log)
{
    std::vector<std::string> messages;
    // Type 0 gets the prefix "E: " and every other type "W: ", so one comparison checks kind, text
    // and order of the messages.
    for (const auto& message : log.GetMessages())
        messages.push_back((message.type == 0 ? "E: " : "W: ") + std::string(message.text.GetString()));
    return messages;
}

} // namespace

TEST(DefineParserTest, RedefiningReplacesWithAWarningAndABadDefinitionLeavesTheNameUndefined)
{
    CoreUtilities::CMemMessageLog log;
    CDefineParser defines(&log);
    defines.Define("K", Attributes({{"base_type", "KNOB"}, {"size", "1"}}));
    defines.Define("K", Attributes({{"base_type", "SLIDER"}}));
    EXPECT_STREQ(defines.GetBaseType("K"), "SLIDER");
    // This definition lacks base_type and logs twice, first the error and then the warning about
    // the override. K ends up undefined instead of falling back to SLIDER.
    defines.Define("K", Attributes({{"size", "2"}}));
    EXPECT_EQ(defines.GetBaseType("K"), nullptr);
    // A definition based on its own name is refused, so L stays unknown.
    defines.Define("L", Attributes({{"base_type", "L"}}));
    EXPECT_EQ(defines.GetBaseType("L"), nullptr);
    EXPECT_EQ(Logged(log),
              (std::vector<std::string>{
                  "W: K: this element has already been defined. The new definition overrides the previous one.",
                  "E: K: invalid definition, the mandatory 'base_type' attribute is not defined",
                  "W: K: this element has already been defined. The new definition overrides the previous one.",
                  "E: L: base_type cannot be the same as the defined element name."}));

    Containers::CNamedAttributes element = Attributes({{"size", "9"}});
    defines.Define("M", Attributes({{"base_type", "KNOB"}, {"size", "1"}, {"colour", "red"}}));
    // The element's own size=9 wins over the definition's size=1, while colour and base_type are
    // filled in from the definition. The base type is also the return value.
    EXPECT_STREQ(defines.ApplyDefinition("M", element), "KNOB");
    EXPECT_EQ(DescribeStart("M", element), "M(base_type=KNOB,colour=red,size=9)");
}

TEST(DefineParserTest, ReadingDefinitionsMergesAndKeepsThoseAlreadyThere)
{
    CDefineParser source(nullptr);
    Serialization::CMemDataObject empty;
    // A parser without definitions still writes its count, as 0, so the stream can be told from
    // one that lacks the table.
    ASSERT_TRUE(source.Serialize(empty));
    std::int32_t count = -1;
    EXPECT_TRUE(empty.ReadInt32("itemsCount", count));
    EXPECT_EQ(count, 0);

    source.Define("A", Attributes({{"base_type", "KNOB"}, {"size", "1"}}));
    source.Define("B", Attributes({{"base_type", "SLIDER"}}));
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(source.Serialize(stream));

    CDefineParser target(nullptr);
    // A is defined on both sides and B and C on one side each, which covers a clash, an addition
    // and an untouched entry.
    target.Define("A", Attributes({{"base_type", "BUTTON"}}));
    target.Define("C", Attributes({{"base_type", "TEXT"}}));
    EXPECT_TRUE(target.DeSerialize(stream));
    // Reading an empty table succeeds and removes nothing, as the three look-ups below confirm.
    EXPECT_TRUE(target.DeSerialize(empty));
    EXPECT_STREQ(target.GetBaseType("A"), "BUTTON");
    EXPECT_STREQ(target.GetBaseType("B"), "SLIDER");
    EXPECT_STREQ(target.GetBaseType("C"), "TEXT");
}

namespace {

class PublicStateTest : public CReaderTest
{
};

// A collection element: records its content and plays it twice, with an
// item parameter.
class CCollection
{
public:
    explicit CCollection(CSkinParser& parser) : m_parser(parser) {}
    bool Start(const Containers::IConstNamedAttributes&)
    {
        m_parser.StartContentRecording(this);
        // The second start opens no recording of its own and does not replace the context: a
        // single stop in End returns the content together with the context of the first start.
        m_parser.StartContentRecording(nullptr);
        return true;
    }
    bool End()
    {
        // Starts as null, so m_contextBack becomes true only if the stop really hands the pointer
        // back.
        void* context = nullptr;
        m_content.reset(m_parser.StopContentRecording(&context));
        m_contextBack = context == this;
        return m_content != nullptr;
    }
    // Owns the recorded template after the parse, so the test can play it once ParseText has
    // returned.
    std::unique_ptr<IParsedTemplate> m_content;
    bool m_contextBack = false;

private:
    CSkinParser& m_parser;
};

} // namespace

TEST_F(PublicStateTest, RecordedContentIsExpandedWithItsTemplatesPlayedAndItsRepeatsKept)
{
    CCollection collection(m_parser);
    m_parser.AddElementStartHandler(
        "COLLECTION", new Core::TArgReturnCommand<CCollection, bool, const Containers::IConstNamedAttributes&>(
                          &collection, &CCollection::Start));
    m_parser.AddElementEndHandler("COLLECTION",
                                  new Core::TReturnCommand<CCollection, bool>(&collection, &CCollection::End));
    Watch({"A", "B"});
    // The content mixes a variable, an item parameter, a template use and a REPEAT. The last A
    // stands outside the collection and shows that normal handling resumes after it.
    EXPECT_TRUE(m_parser.ParseText("<SKIN><VARIABLE id=\"v\" value=\"1\"/><TEMPLATE id=\"T\"><B t=\"$p$\"/></TEMPLATE>"
                                   "<COLLECTION><A v=\"$v$\" item=\"$item$\"/><T p=\"2\"/>"
                                   "<REPEAT count=\"2\"><A i=\"$index$\"/></REPEAT></COLLECTION><A/></SKIN>"));
    EXPECT_EQ(Events(), "A /A") << "the content went to the recording, not to the handlers";
    ASSERT_NE(collection.m_content, nullptr);
    EXPECT_TRUE(collection.m_contextBack) << "the first recording's context";
    // The handler's stop has already ended the recording, so another stop finds nothing to return.
    EXPECT_EQ(m_parser.StopContentRecording(nullptr), nullptr);

    // Drops the events of the parse, so the comparison below sees the replay alone.
    m_recorder.Clear();
    // Declared after the collection and so destroyed before it, which keeps the instance from
    // outliving its template.
    std::unique_ptr<IParsedTemplateInstance> item(
        collection.m_content->CreateInstance(Attributes({{"item", "first"}}), m_parser));
    // There is no placeholder in the content, so one call plays it to the end.
    EXPECT_TRUE(item->Play());
    // $v$ gives 1 and $item$ gives first; the use of T is replaced by its B with p=2; the REPEAT
    // is played for the indexes 0 and 1.
    EXPECT_EQ(Events(), "A(item=first,v=1) /A B(t=2) /B A(i=0) /A A(i=1) /A");
}

TEST_F(PublicStateTest, ASubSkinResolvesItsFileAgainstTheImportedRoot)
{
    CScratchFolder folder;
    folder.Write("skins/sub.xml", "<SKIN><A f=\"$_FILE_$\" v=\"$v$\"/></SKIN>");
    // Lives outside the block below, because the child parser reads it after the parent's export
    // is over.
    Serialization::CMemDataObject kept;
    {
        // What the parent writes: its root directory and variables.
        const std::string parent = folder.Write("skins/main.xml", "<SKIN><VARIABLE id=\"v\" value=\"7\"/><EXPORT/></SKIN>");
        class CExporter
        {
        public:
            CExporter(CSkinParser& parser, Serialization::CMemDataObject& target) : m_parser(parser), m_target(target) {}
            bool Export(const Containers::IConstNamedAttributes&)
            {
                // Only paths and variables are selected, so the stream gets no templates or
                // definitions; the two HasValue checks after the block rely on that.
                std::unique_ptr<CSkinParser::CPublicState> state(
                    m_parser.CreatePublicState(CSkinParser::kStatePaths | CSkinParser::kStateVariables));
                return state->Serialize(m_target);
            }

        private:
            CSkinParser& m_parser;
            Serialization::CMemDataObject& m_target;
        } exporter(m_parser, kept);
        m_parser.AddElementStartHandler(
            "EXPORT", new Core::TArgReturnCommand<CExporter, bool, const Containers::IConstNamedAttributes&>(
                          &exporter, &CExporter::Export));
        ASSERT_TRUE(m_parser.ParseFile(parent.c_str()));
    }
    EXPECT_FALSE(kept.HasValue("templates"));
    EXPECT_FALSE(kept.HasValue("defines"));

    CoreUtilities::CMemMessageLog log;
    CSkinParser child(&log);
    CElementRecorder recorder;
    recorder.Register(child, {"A"});
    recorder.Ignore(child, {"SKIN"});
    // The second pass imports the same stream into the same parser again and must give the same
    // events.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::unique_ptr<CSkinParser::CPublicState> state(child.CreatePublicState(15));
        // A selected part that the stream lacks makes the result false, but the parts that are
        // there still take effect: the parse below finds sub.xml beside the parent's file and
        // resolves v to 7.
        EXPECT_FALSE(state->DeSerialize(kept)) << "templates and definitions are missing from a full stream";
        EXPECT_TRUE(child.ParseFile("sub.xml")) << ::testing::PrintToString(Logged(log));
    }
    const std::string sub = folder.GetPath() + "/skins/sub.xml";
    EXPECT_EQ(recorder.Joined(), "A(f=" + sub + ",v=7) /A A(f=" + sub + ",v=7) /A");

    Serialization::CMemDataObject nothing;
    // With no part selected nothing is written, and reading an empty stream succeeds, since only
    // selected parts can be missing.
    std::unique_ptr<CSkinParser::CPublicState> none(child.CreatePublicState(0));
    EXPECT_TRUE(none->Serialize(nothing));
    EXPECT_FALSE(nothing.HasValue("rootFilePath"));
    EXPECT_TRUE(none->DeSerialize(nothing));
}

TEST_F(PublicStateTest, PathAttributesTryTheirVariantsInOrder)
{
    CScratchFolder folder;
    const std::string root = folder.GetPath() + "/";
    class CProbe
    {
    public:
        explicit CProbe(CSkinParser& parser) : m_parser(parser) {}
        bool Probe(const Containers::IConstNamedAttributes& attributes)
        {
            // The parts are joined to attribute names and to file names alike: image and
            // image_hover, or knob.png and knob_hover.png. The suffix _mask is added after them.
            CSkinParser::CNameParts parts;
            parts.SetSize(2, false);
            parts[0] = "image";
            parts[1] = "_hover";
            CSkinParser::CNameParts suffixes;
            suffixes.SetSize(1, false);
            suffixes[0] = "_mask";
            Keep(m_parser.FindPathAttributeVariant(attributes, parts));
            Keep(m_parser.FindPathAttributeVariantWithSuffix(attributes, parts, suffixes));
            Keep(m_parser.GetPathAttribute(attributes, "image", "_pressed", "_pressed"));
            return true;
        }
        std::vector<std::string> m_found;

    private:
        void Keep(char* path)
        {
            // The parser returns arrays that the caller frees, or null when no variant was found;
            // null is kept as a visible text for the comparison.
            m_found.push_back(path != nullptr ? path : "<null>");
            delete[] path;
        }
        CSkinParser& m_parser;
    } probe(m_parser);
    m_parser.AddElementStartHandler(
        "P", new Core::TArgReturnCommand<CProbe, bool, const Containers::IConstNamedAttributes&>(&probe,
                                                                                                  &CProbe::Probe));
    const struct
    {
        // The three expected entries follow the order of the Keep calls in Probe: variant, variant
        // with suffix, pressed image. The last is built without looking for the file, so even the
        // first case, which has no image files, expects knob_pressed.png.
        std::vector<const char*> files;
        const char* attributes;
        std::vector<std::string> found;
    } cases[] = {
        {{}, "image=\"knob.png\"", {"<null>", "<null>", root + "knob_pressed.png"}},
        {{"knob.png", "knob_mask.png"}, "image=\"knob.png\"", {root + "knob.png", root + "knob_mask.png", root + "knob_pressed.png"}},
        {{"knob.png", "knob_hover.png", "knob_hover_mask.png"}, "image=\"knob.png\"",
         {root + "knob_hover.png", root + "knob_hover_mask.png", root + "knob_pressed.png"}},
        {{"knob.png", "m.png"}, "image=\"knob.png\" image_mask=\"m.png\"", {root + "knob.png", root + "m.png", root + "knob_pressed.png"}},
        {{}, "image=\"knob.png\" image_hover=\"/abs/h.png\" image_pressed=\"p.png\"",
         {"/abs/h.png", "<null>", root + "p.png"}},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        // Each case gets a folder of its own, so files of an earlier case cannot satisfy a later
        // one.
        CScratchFolder files;
        const std::string caseRoot = files.GetPath() + "/";
        // The files are empty, as the look-up depends on their existence and not on their content.
        for (const char* file : c.files)
            files.Write(file, "");
        const std::string skin = files.Write("skin.xml", std::string("<SKIN><P ") + c.attributes + "/></SKIN>");
        probe.m_found.clear();
        m_parser.ClearFileCache();
        EXPECT_TRUE(m_parser.ParseFile(skin.c_str()));
        std::vector<std::string> expected;
        // The table was written with the outer folder as prefix, which is swapped here for the
        // folder of the case. Entries without that prefix, such as /abs/h.png and <null>, stay as
        // they are.
        for (const std::string& path : c.found)
            expected.push_back(path.compare(0, root.size(), root) == 0 ? caseRoot + path.substr(root.size()) : path);
        EXPECT_EQ(probe.m_found, expected) << "case " << index;
        ++index;
    }
}
