// The saved state of a skin model: its written form, the lists each version
// carries, full and incremental reads, the list layout, the order of equal
// names, collection counts and nested groups.

#include "SkinEngine/reader/ModelState.h"

#include "SkinEngine/reader/tests/data/FixtureModels.h"
#include "SkinEngine/reader/tests/support/ModelTestSupport.h"
#include "foundation/runtime/InterfaceObject.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/XMLDataObject.h"
#include "serialization/tests/support/IncrementalView.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using Serialization::CMemDataObject;
using Serialization::Testing::CIncrementalView;

namespace {

// Writes whatever a test function writes.
class CWriter : public virtual Serialization::ISerialize
{
public:
    explicit CWriter(std::function<bool(Serialization::IWriteDataStream&)> write) : m_write(std::move(write)) {}
    // The function runs anew on each call, so one writer can fill several documents, as the forged
    // snapshot further down does.
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return m_write(stream); }

private:
    std::function<bool(Serialization::IWriteDataStream&)> m_write;
};

// A "params" list object holding the given names and values.
bool WriteParams(Serialization::IWriteDataStream& stream, const std::vector<std::pair<std::string, double>>& items,
                 int count)
{
    return stream.WriteObject("params", CWriter([&](Serialization::IWriteDataStream& list) {
        // The count is an argument of its own, so that a test can claim a different number of
        // items than it writes, such as 2000000000 for a single item.
        bool ok = list.WriteInt32("pCount", count);
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            // The earlier result stands last in the condition, so an item is still written after
            // another one failed. The inner functions capture by reference and therefore have to
            // run before this statement ends.
            ok = list.WriteObject(("p" + std::to_string(i)).c_str(), CWriter([&](Serialization::IWriteDataStream& item) {
                return item.WriteString("name", items[i].first.c_str()) &&
                       item.WriteDouble("value", items[i].second);
            })) && ok;
        }
        return ok;
    }));
}

// Flattens the list in its own order, so that one comparison covers the names, the values and the
// sequence of the items.
std::vector<std::pair<std::string, double>> Params(const CModelState& state)
{
    std::vector<std::pair<std::string, double>> items;
    for (const CModelState::CParamItem& item : state.GetParams())
        items.emplace_back(item.GetName().GetString(), item.GetValue());
    return items;
}

std::string XmlOf(const CModelState& state)
{
    Serialization::CXmlDataObject xml("state", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(state.Serialize(xml));
    // The printed text arrives in an array that this function has to release with delete[], so it
    // is copied into the result first. A null text gives an empty result.
    char* text = nullptr;
    EXPECT_TRUE(xml.PrintToString(text));
    std::string result(text != nullptr ? text : "");
    delete[] text;
    return result;
}

// A file that cannot be opened gives an empty string and no error, which is why the golden test
// asserts that the text is not empty. Binary mode keeps the bytes as they are stored.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The document in tinyxml2's compact form, so that the layout of a file does
// not matter.
std::string Compact(const std::string& text)
{
    tinyxml2::XMLDocument document;
    // A text that does not parse is returned behind a prefix, so a failing comparison prints the
    // offending text itself.
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return "unreadable: " + text;
    // With a null file the printer collects its output in memory, and the second argument asks for
    // the compact form. The return value copies that memory before the printer is destroyed.
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    return printer.CStr();
}

const std::string kGoldenState = std::string(TAVREL_SKIN_DATA) + "/model_state_v4.xml";

// A state with one item in each of the seven lists.
CModelState OneOfEach()
{
    // The fixture and its model are gone once this function returns, so the state handed back has
    // to stand without them.
    CFixtureModel fixture;
    CModelState state;
    fixture.model.GetState(state);
    // The captured state holds no property, so one with a null value is added by hand to keep that
    // list from being empty.
    state.GetProperties().emplace_back("look", nullptr);
    return state;
}

} // namespace

// An empty list still has to be written with a count of 0, since a list that lacks its count makes
// a full read fail, as a later test shows.
TEST(ModelStateTest, AnEmptyCaptureWritesVersionFourAndSevenEmptyLists)
{
    CDynamicObjectsDictionary empty(nullptr);
    CModelState state;
    state.Capture(empty);

    tinyxml2::XMLDocument document;
    const std::string text = XmlOf(state);
    ASSERT_EQ(document.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS) << text;
    const tinyxml2::XMLElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Attribute("version"), "4");
    // Several lists share a count name: "pCount" serves params and properties, "sCount" surfaces
    // and strings, and "cCount" curves and collectionCounts. The count is therefore looked up
    // within the element of its own list.
    const std::pair<const char*, const char*> lists[] = {
        {"params", "pCount"},           {"curves", "cCount"},     {"surfaces", "sCount"}, {"strings", "sCount"},
        {"collectionCounts", "cCount"}, {"properties", "pCount"}, {"groups", "gCount"},
    };
    // Counting the children catches an additional list, which the lookups by name below would not
    // notice.
    int children = 0;
    for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
        ++children;
    EXPECT_EQ(children, 7);
    for (const auto& list : lists)
    {
        const tinyxml2::XMLElement* element = root->FirstChildElement(list.first);
        ASSERT_NE(element, nullptr) << list.first;
        EXPECT_STREQ(element->Attribute(list.second), "0") << list.first;
        EXPECT_EQ(element->FirstChildElement(), nullptr) << list.first;
    }
}

// The document holds the contents of all lists in each case and just its version number is
// changed, so a list that comes back empty was left out because of the version.
TEST(ModelStateTest, EachVersionCarriesItsLists)
{
    const CModelState source = OneOfEach();
    struct SCase
    {
        int version; // 0: no "version" at all
        bool incremental;
        // The expected sizes grow with the version of a full read: 2 brings the collection counts,
        // 3 the properties and 4 the groups.
        std::size_t counts, properties, groups;
    } cases[] = {
        {1, false, 0, 0, 0}, {0, false, 0, 0, 0}, {2, false, 1, 0, 0},
        {3, false, 1, 1, 0}, {4, false, 1, 1, 1}, {1, true, 1, 1, 1},
    };
    for (const SCase& c : cases)
    {
        CMemDataObject document;
        ASSERT_TRUE(source.Serialize(document));
        // A document without a version is expected to read like version 1: both rows leave these
        // three lists empty.
        if (c.version == 0)
            document.RemoveValue("version");
        else
            document.WriteInt32("version", c.version);

        CModelState state;
        // An incremental read does not go by the version: the last row is marked as version 1 and
        // still gets the three later lists.
        if (c.incremental)
            EXPECT_TRUE(state.DeSerialize(CIncrementalView(document)));
        else
            EXPECT_TRUE(state.DeSerialize(document));
        const std::string what = "version " + std::to_string(c.version) + (c.incremental ? " incremental" : " full");
        EXPECT_EQ(state.GetParams().size(), 2u) << what;
        EXPECT_EQ(state.GetCurves().size(), 1u) << what;
        EXPECT_EQ(state.GetSurfaces().size(), 1u) << what;
        EXPECT_EQ(state.GetStrings().size(), 1u) << what;
        EXPECT_EQ(state.GetCollectionCounts().size(), c.counts) << what;
        EXPECT_EQ(state.GetProperties().size(), c.properties) << what;
        EXPECT_EQ(state.GetGroups().size(), c.groups) << what;
    }
}

TEST(ModelStateTest, FullStreamsResetWhatTheyDoNotNameAndIncrementalOnesKeepIt)
{
    CModelState onlyGain;
    // The state names the gain and nothing else, so whatever happens to the other values of the
    // two models comes from the kind of read.
    onlyGain.GetParams().emplace_back("gain", -6.0);
    CMemDataObject document;
    ASSERT_TRUE(document.WriteObject("state", onlyGain));

    CFixtureModel full;
    EXPECT_TRUE(full.model.DeSerialize(document));
    CFixtureModel incremental;
    EXPECT_TRUE(incremental.model.DeSerialize(CIncrementalView(document)));

    EXPECT_EQ(full.gain->GetValue(), -6.0);
    EXPECT_EQ(incremental.gain->GetValue(), -6.0);
    EXPECT_EQ(full.drive->GetValue(), 2.0) << "reset to its default";
    EXPECT_STREQ(full.title->GetValue(), "Untitled");
    // The reset curve is compared with the default function from its own info, both evaluated at
    // 0.3, so the test does not repeat the default as a number.
    EXPECT_EQ(full.CurveAt(0.3), full.eq->GetInfo().GetDefaultFunction().Evaluate(0.3));
    EXPECT_EQ(incremental.drive->GetValue(), 7.25) << "kept";
    EXPECT_STREQ(incremental.title->GetValue(), "Lead");
    EXPECT_EQ(incremental.CurveAt(0.3), 0.5);
    EXPECT_EQ(incremental.SurfaceAt(0.3, 0.7), 0.25);
}

TEST(ModelStateTest, ACountBelowTheListLengthLeavesThatManyItemsReadInPlace)
{
    CModelState state;
    // Five items meet a count of two: the first two take over the names and values of x and y, and
    // the last three have to disappear.
    for (const char* name : {"a", "b", "c", "d", "e"})
        state.GetParams().emplace_back(name, 1.0);
    CMemDataObject document;
    ASSERT_TRUE(WriteParams(document, {{"x", 10.0}, {"y", 20.0}}, 2));

    // The reader works on the state's own list, and its prefix "p" matches the item names "p0" and
    // "p1" that WriteParams gives.
    Serialization::TStdContainerDeSerializer<CModelState::CParamItem, std::list<CModelState::CParamItem>> reader(
        state.GetParams(), "p");
    EXPECT_TRUE(document.ReadObject("params", reader));
    EXPECT_EQ(Params(state), (std::vector<std::pair<std::string, double>>{{"x", 10.0}, {"y", 20.0}}));
}

TEST(ModelStateTest, AListWithoutItsCountFailsAFullReadAndKeepsItsItems)
{
    CMemDataObject document;
    ASSERT_TRUE(OneOfEach().Serialize(document));
    // Replaces the complete params list, written one line earlier, with one that has an item "p0"
    // but no "pCount".
    ASSERT_TRUE(document.WriteObject("params", CWriter([](Serialization::IWriteDataStream& list) {
        return list.WriteObject("p0", CWriter([](Serialization::IWriteDataStream& item) {
            return item.WriteString("name", "x") && item.WriteDouble("value", 10.0);
        }));
    })));

    CModelState state;
    state.GetParams().emplace_back("a", 1.0);
    state.GetParams().emplace_back("b", 2.0);
    // A false result of a full read does not mean that the state is untouched: params keeps a and
    // b, while strings grows from no item to one.
    EXPECT_FALSE(state.DeSerialize(document));
    EXPECT_EQ(Params(state), (std::vector<std::pair<std::string, double>>{{"a", 1.0}, {"b", 2.0}}));
    EXPECT_EQ(state.GetStrings().size(), 1u) << "the other lists are still read";
}

TEST(ModelStateTest, ACountBeyondTheStoredItemsFailsAnIncrementalReadAndKeepsTheState)
{
    // An undo snapshot whose list count claims far more items than it holds:
    // nothing of it is taken.
    const CWriter forged([](Serialization::IWriteDataStream& stream) {
        bool ok = stream.WriteInt32("version", 4);
        // The result so far stands last again, so that the strings list below is written whatever
        // became of params.
        ok = WriteParams(stream, {{"gain", 9.0}}, 2000000000) && ok;
        return stream.WriteObject("strings", CWriter([](Serialization::IWriteDataStream& list) {
                   return list.WriteInt32("sCount", 1) &&
                          list.WriteObject("s0", CWriter([](Serialization::IWriteDataStream& item) {
                              return item.WriteString("name", "title") && item.WriteString("value", "Forged");
                          }));
               })) && ok;
    });
    CMemDataObject document;
    ASSERT_TRUE(forged.Serialize(document));

    CModelState state;
    state.GetParams().emplace_back("gain", 1.0);
    state.GetStrings().emplace_back("title", "Lead");
    // Unlike the full read above, a failed incremental read must leave the other lists alone too.
    // The strings list of the snapshot is well formed, yet "Forged" must not arrive.
    EXPECT_FALSE(state.DeSerialize(CIncrementalView(document)));
    EXPECT_EQ(Params(state), (std::vector<std::pair<std::string, double>>{{"gain", 1.0}}));
    ASSERT_EQ(state.GetStrings().size(), 1u);
    EXPECT_STREQ(state.GetStrings().front().GetValue().GetString(), "Lead");

    CMemDataObject saved;
    // The model reads its state from an object named "state", so the same forged content is
    // written once more under that name.
    ASSERT_TRUE(saved.WriteObject("state", forged));
    CFixtureModel fixture;
    EXPECT_FALSE(fixture.model.DeSerialize(CIncrementalView(saved)));
    EXPECT_EQ(fixture.gain->GetValue(), 3.5);
    EXPECT_STREQ(fixture.title->GetValue(), "Lead");
}

TEST(ModelStateTest, EqualNamesKeepTheirOrderAndTheLaterOneWins)
{
    CMemDataObject document;
    ASSERT_TRUE(document.WriteInt32("version", 4));
    ASSERT_TRUE(WriteParams(document, {{"gain", 1.0}, {"drive", 4.0}, {"gain", 2.0}, {"gain", 3.0}}, 4));
    CModelState state;
    state.DeSerialize(CIncrementalView(document));
    // The list comes back ordered by name, so drive moves ahead of gain, while the three gains
    // stay in the order 1, 2, 3 in which they were written.
    EXPECT_EQ(Params(state),
              (std::vector<std::pair<std::string, double>>{{"drive", 4.0}, {"gain", 1.0}, {"gain", 2.0}, {"gain", 3.0}}));

    CFixtureModel fixture;
    fixture.model.SetState(state, true);
    // Equal names are applied in list order, so the last gain is the one that remains.
    EXPECT_EQ(fixture.gain->GetValue(), 3.0);
    EXPECT_EQ(fixture.drive->GetValue(), 4.0);
}

TEST(ModelStateTest, ACountChangeRestartsTheWalkSoACollectionItMadeIsCounted)
{
    CoreUtilities::CMemMessageLog log;
    CDynamicObjectsDictionary dictionary(&log);
    CTestCollection rows(1);
    CTestCollection made(0);
    Runtime::CDynamicObject rowsEntry;
    Runtime::AddInterface<DataModel::ICollection>(rowsEntry, &rows);
    Runtime::CDynamicObject madeEntry;
    Runtime::AddInterface<DataModel::ICollection>(madeEntry, &made);
    ASSERT_TRUE(dictionary.AddObject("rows", &rowsEntry, false));
    // Growing rows brings the collection "a" (as a list element would).
    rows.onCountSet = [&](int) { dictionary.AddObject("a", &madeEntry, false); };

    CModelState state;
    // On the first pass "a" does not exist yet, which causes the one expected message. Next, rows
    // grows from 1 to 3 and its callback adds "a". The walk then starts again, finds "a" and sets
    // its count to 4.
    state.GetCollectionCounts().emplace_back("a.count", 4);
    state.GetCollectionCounts().emplace_back("rows.count", 3);
    state.Apply(dictionary, true);
    EXPECT_EQ(rows.GetCount(), 3);
    EXPECT_EQ(made.GetCount(), 4);
    // A second message would mean that the count of rows was set again, since its callback would
    // then try to add "a" twice.
    EXPECT_EQ(Messages(log), (std::vector<std::string>{"a: Unknown identifier (object does not exist)."}));
    // The entries are borrowed local objects declared after the dictionary, so they are destroyed
    // before it. Clearing it here drops its pointers while the entries still exist.
    dictionary.Clear();
}

TEST(ModelStateTest, ACollectionThatIgnoresItsCountEndsTheWalkWithAnError)
{
    CoreUtilities::CMemMessageLog log;
    CDynamicObjectsDictionary dictionary(&log);
    // With true as the second argument the collection stays at its count of 1 whatever is
    // requested, so a walk that restarts after each change would not come to an end by itself.
    CTestCollection rows(1, true);
    CTestCollection cols(1, true);
    Runtime::CDynamicObject rowsEntry;
    Runtime::AddInterface<DataModel::ICollection>(rowsEntry, &rows);
    Runtime::CDynamicObject colsEntry;
    Runtime::AddInterface<DataModel::ICollection>(colsEntry, &cols);
    ASSERT_TRUE(dictionary.AddObject("rows", &rowsEntry, false));
    ASSERT_TRUE(dictionary.AddObject("cols", &colsEntry, false));

    CModelState state;
    state.GetCollectionCounts().emplace_back("cols.count", 5);
    state.GetCollectionCounts().emplace_back("rows.count", 5);
    state.Apply(dictionary, true);
    // Two entries allow three attempts in total. The limit covers both collections together, and
    // one message is expected for the whole walk rather than one for each collection.
    EXPECT_LE(rows.setCountCalls + cols.setCountCalls, 3) << "at most one restart more than there are entries";
    const std::vector<std::string> messages = Messages(log);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("does not keep the count"), std::string::npos) << messages[0];
    dictionary.Clear();
}

TEST(ModelStateTest, AGroupEntryReachesItsMembersUnderTheirNamesInTheGroup)
{
    CFixtureModel fixture;
    CModelState state;
    fixture.model.GetState(state);
    ASSERT_EQ(state.GetGroups().size(), 1u);
    const CModelState& nested = state.GetGroups().front().GetValue();
    EXPECT_STREQ(state.GetGroups().front().GetName().GetString(), "preset");
    // The group knows the model's gain as "level": it captures the gain's 3.5 under that name, and
    // the -3.0 written to "level" below arrives in the gain.
    EXPECT_EQ(Params(nested), (std::vector<std::pair<std::string, double>>{{"level", 3.5}}));

    CModelState onlyGroup;
    onlyGroup.GetGroups().emplace_back();
    onlyGroup.GetGroups().back().SetName("preset");
    onlyGroup.GetGroups().back().GetValue().GetParams().emplace_back("level", -3.0);
    onlyGroup.GetGroups().back().GetValue().GetStrings().emplace_back("title", "Solo");
    // With true as the second argument, a value that the state does not name stays as it is, so
    // drive keeps its 7.25.
    fixture.model.SetState(onlyGroup, true);
    EXPECT_EQ(fixture.gain->GetValue(), -3.0);
    EXPECT_STREQ(fixture.title->GetValue(), "Solo");
    EXPECT_EQ(fixture.drive->GetValue(), 7.25);
}

TEST(ModelStateTest, ACopyKeepsItsOwnFunctionsAndNullValuesAreNotApplied)
{
    std::unique_ptr<CModelState> original(new CModelState);
    CFixtureModel fixture;
    fixture.model.GetState(*original);
    const CModelState copy(*original);
    // The original is destroyed before the copy is used, so a copy that merely pointed at the
    // original's functions would not get through the checks.
    original.reset();

    // Moves the curve and the surface away from 0.5 and 0.25, so that the checks below can pass
    // only if the copy brings the old functions back.
    fixture.eq->SetValue(Math::CConstantFunction(0.9));
    fixture.field->SetValue(Math::CConstantBinaryFunction(0.8));
    fixture.model.SetState(copy, true);
    EXPECT_EQ(fixture.CurveAt(0.1), 0.5);
    EXPECT_EQ(fixture.SurfaceAt(0.1, 0.2), 0.25);

    // A curve stored as null reads back as null and leaves the curve alone.
    CModelState nulls;
    nulls.GetCurves().emplace_back("eq", nullptr);
    CMemDataObject document;
    ASSERT_TRUE(nulls.Serialize(document));
    CModelState read;
    ASSERT_TRUE(read.DeSerialize(document));
    // A null curve still counts as an item and survives the round trip by name. It is when the
    // state is applied that it has no effect.
    ASSERT_EQ(read.GetCurves().size(), 1u);
    EXPECT_EQ(read.GetCurves().front().GetValue(), nullptr);
    fixture.model.SetState(read, true);
    EXPECT_EQ(fixture.CurveAt(0.1), 0.5);
}

TEST(ModelStateTest, TheFixtureStateIsWrittenAsTheGoldenDocumentAndReadBack)
{
    CFixtureModel fixture;
    CModelState state;
    fixture.model.GetState(state);
    const std::string written = XmlOf(state);
    const std::string golden = ReadFile(kGoldenState);
    ASSERT_FALSE(golden.empty()) << kGoldenState;
    EXPECT_EQ(Compact(written), Compact(golden));

    Serialization::CXmlDataObject xml("state", Serialization::kXmlModeAttributes);
    // Reads the golden text instead of the one just written, so reading is tested against the
    // stored document independently of the writer.
    ASSERT_TRUE(xml.LoadFromString(golden.data(), golden.size()));
    CModelState read;
    ASSERT_TRUE(read.DeSerialize(xml));
    CFixtureModel other;
    // Each value is moved off the one in the golden document first, otherwise the checks at the
    // end would pass even if applying the state did nothing.
    other.gain->SetValue(0.0);
    other.drive->SetValue(0.0);
    other.title->SetValue("Other");
    other.eq->SetValue(Math::CConstantFunction(0.0));
    other.field->SetValue(Math::CConstantBinaryFunction(0.0));
    other.rows->SetCount(0);
    other.model.SetState(read, false);
    EXPECT_EQ(other.gain->GetValue(), 3.5);
    EXPECT_EQ(other.drive->GetValue(), 7.25);
    EXPECT_STREQ(other.title->GetValue(), "Lead");
    EXPECT_EQ(other.CurveAt(0.7), 0.5);
    EXPECT_EQ(other.SurfaceAt(0.7, 0.1), 0.25);
    EXPECT_EQ(other.rows->GetCount(), 3);
}

// A stored name with a byte that no document holds (here 0x1E, as a
// character reference) is printed as U+FFFD; it is read as U+FFFD too, so
// the items keep one order and the second write gives the first one's text.
TEST(ModelStateTest, AStoredNameWithAControlByteReadsAsItIsWrittenBack)
{
    const std::string stored = "<state version=\"4\"><params pCount=\"3\"><p0 name=\"a&#x1E;\" value=\"1\"/>"
                               "<p1 name=\"aA\" value=\"2\"/><p2 name=\"a\xC3\" value=\"3\"/></params><curves cCount=\"0\"/>"
                               "<surfaces sCount=\"0\"/><strings sCount=\"0\"/><collectionCounts cCount=\"0\"/>"
                               "<properties pCount=\"0\"/><groups gCount=\"0\"/></state>";
    Serialization::CXmlDataObject xml("state", Serialization::kXmlModeAttributes);
    ASSERT_TRUE(xml.LoadFromString(stored.data(), stored.size()));
    CModelState state;
    EXPECT_TRUE(state.DeSerialize(xml));
    const std::string replaced = "a\xEF\xBF\xBD";
    // The order follows the replaced names. "A" is 0x41 and U+FFFD starts with 0xEF, so "aA" comes
    // first, although the stored byte 0x1E would sort before it. The two names that became equal
    // keep their stored order, 1 and then 3.
    EXPECT_EQ(Params(state), (std::vector<std::pair<std::string, double>>{{"aA", 2.0}, {replaced, 1.0}, {replaced, 3.0}}));

    const std::string first = XmlOf(state);
    Serialization::CXmlDataObject again("state", Serialization::kXmlModeAttributes);
    ASSERT_TRUE(again.LoadFromString(first.data(), first.size()));
    CModelState read;
    EXPECT_TRUE(read.DeSerialize(again));
    // The comparison is with the first written text and not with the stored one, because the
    // replacement has already changed the names by then.
    EXPECT_EQ(XmlOf(read), first);
}
