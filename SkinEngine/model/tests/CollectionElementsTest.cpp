// COLLECTION, FOREACH, GROUP and SCRIPT in MODEL texts read with the real
// reader and script engine: the objects items publish into the model, the
// count parameter, the build phases that bring items, what items' failures
// do to the build, groups and their aliases, and script loading.

#include "SkinEngine/model/SkinCollections.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/model/tests/support/ModelRig.h"
#include "SkinEngine/reader/ModelState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using Core::IMessageLog;

namespace {

// Parses short MODEL texts through a CModelRig and checks what they leave behind: objects found by
// published name in the model's dictionary, values read through parameters, and messages in the
// log. Items publish under names such as 'c[1].gain', where '$item_id$' in the text has become
// 'c[1]'. The count is itself a parameter, 'c.count', so a test can resize a collection through it
// or through the collection object. The second argument of Parse turns on the pre-parse, which
// only the last test does; a parameter that nothing requires is then not created.
const std::string kScripts = std::string(TAVREL_MODEL_FIXTURES) + "/../scripts";

// Gives null when the object has no writable interface, which is how a FOREACH is told from a
// COLLECTION. ConstCollection finds both.
DataModel::ICollection* Collection(CModelRig& rig, const char* id)
{
    return AppEngine::GetDictionaryObject<DataModel::ICollection>(rig.model.GetObjectsDictionary(), id, false);
}

DataModel::IConstCollection* ConstCollection(CModelRig& rig, const char* id)
{
    return AppEngine::GetDictionaryObject<DataModel::IConstCollection>(rig.model.GetObjectsDictionary(), id, false);
}

// Looks up the full published name, whatever the type of the object behind it.
bool Has(CModelRig& rig, const char* id) { return rig.model.GetObjectsDictionary().GetObject(id) != nullptr; }

// A collection of items that each hold a persistent gain.
const char* kGainCollection = "<COLLECTION id='c' count='2' max_count='8'>"
                              "<PARAM id='$item_id$.gain' persistent='true' max='1'/>"
                              "</COLLECTION>";

} // namespace

TEST(CollectionElements, InitialCountIsClampedAndPublishedWithItsRange)
{
    struct SCase
    {
        const char* attributes;
        int count;
        double minimum;
        double maximum;
    };
    // The upper limit wins over the lower one: min_count 5 with max_count 3 gives a count of 3,
    // while the published minimum stays 5. Without max_count the maximum is 2147483647, the
    // largest 32-bit int.
    const SCase cases[] = {
        {"count='10' max_count='4'", 4, 0, 4},
        {"count='0' min_count='2'", 2, 2, 2147483647.0},
        {"min_count='5' max_count='3'", 3, 5, 3},
        {"", 0, 0, 2147483647.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(std::string("<COLLECTION id='c' ") + c.attributes + "><PARAM id='$item_id$.x'/></COLLECTION>",
                              false))
            << rig.AllMessages();
        ASSERT_NE(nullptr, Collection(rig, "c"));
        EXPECT_EQ(c.count, Collection(rig, "c")->GetCount());
        AppEngine::CParamFaces::Writable* count = rig.Param("c.count");
        ASSERT_NE(nullptr, count);
        EXPECT_DOUBLE_EQ(c.count, count->GetValue());
        EXPECT_DOUBLE_EQ(c.minimum, count->GetInfo().GetMin());
        EXPECT_DOUBLE_EQ(c.maximum, count->GetInfo().GetMax());
        // The default is the clamped count, not the written one: count='10' with max_count='4'
        // publishes a default of 4.
        EXPECT_DOUBLE_EQ(c.count, count->GetInfo().GetDefault());
        // With a count of 0 this name is "c[-1].x", which no item publishes, so the check below
        // also holds for an empty collection.
        const std::string last = "c[" + std::to_string(c.count - 1) + "].x";
        EXPECT_EQ(c.count > 0, Has(rig, last.c_str()));
        EXPECT_FALSE(Has(rig, ("c[" + std::to_string(c.count) + "].x").c_str()));
    }
}

TEST(CollectionElements, LaterCountsStayInTheDeclaredRange)
{
    // Whoever sets the count later (a link through the count parameter, a
    // script, a restored preset) gets no count outside min/max_count.
    struct SCase
    {
        const char* attributes;
        double requested;
        int count;
    };
    const SCase cases[] = {
        {"count='2' max_count='4'", 2147483647.0, 4},
        {"count='2' max_count='4'", 3, 3},
        {"count='3' min_count='2'", 0, 2},
        {"count='3' min_count='2'", -7, 2},
        {"min_count='5' max_count='3'", 9, 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + " <- " + std::to_string(c.requested));
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(std::string("<COLLECTION id='c' ") + c.attributes + "><PARAM id='$item_id$.x'/></COLLECTION>",
                              false))
            << rig.AllMessages();
        ASSERT_NE(nullptr, rig.Param("c.count"));
        rig.Param("c.count")->SetValue(c.requested);
        EXPECT_EQ(c.count, Collection(rig, "c")->GetCount());
        // The parameter must read back the clamped count, not the request: after 2147483647
        // against max_count='4' it holds 4. Otherwise the parameter and the collection would
        // disagree.
        EXPECT_DOUBLE_EQ(c.count, rig.Param("c.count")->GetValue());
        EXPECT_FALSE(Has(rig, ("c[" + std::to_string(c.count) + "].x").c_str()));

        // The cast is defined only while the request fits an int, so 2147483647 is the largest
        // value this table can hold. The collection already stands at the clamped count here, so a
        // repeated request out of range must leave it there.
        Collection(rig, "c")->SetCount(static_cast<int>(c.requested));
        EXPECT_EQ(c.count, Collection(rig, "c")->GetCount()) << "set on the collection itself";
    }
}

TEST(CollectionElements, ItemObjectsComeAndGoWithTheCount)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse(kGainCollection, false)) << rig.AllMessages();
    EXPECT_FALSE(Has(rig, "c[].gain")) << "the pre-compilation item is gone once the build ends";
    ASSERT_NE(nullptr, rig.Param("c[1].gain"));

    // Grows through the parameter and then shrinks through the collection object. Both routes
    // drive the same count, so the parameter reads 1 at the end although it was last set to 3.
    rig.Param("c.count")->SetValue(3);
    EXPECT_NE(nullptr, rig.Param("c[2].gain"));
    Collection(rig, "c")->SetCount(1);
    EXPECT_NE(nullptr, rig.Param("c[0].gain"));
    EXPECT_FALSE(Has(rig, "c[1].gain")) << "a disconnected item's objects leave the model";
    EXPECT_FALSE(Has(rig, "c[2].gain"));
    EXPECT_DOUBLE_EQ(1.0, rig.Param("c.count")->GetValue());
}

TEST(CollectionElements, ItemNameAttributeRenamesTheItemParameter)
{
    CModelRig rig;
    // item_name replaces 'item_id' in the placeholders, so the item is '$idx$' in both elements.
    // Inside the FOREACH the source's item is its collection id, an underscore and the item name:
    // '$c_idx$' becomes 'c[1]' while '$idx$' becomes 'f[1]'.
    ASSERT_TRUE(rig.Parse("<COLLECTION id='c' count='2' item_name='idx'><PARAM id='$idx$.v' max='1'/></COLLECTION>"
                          "<FOREACH id='f' collection_id='c' item_name='idx'><PARAM id='$idx$.w' max='9'/>"
                          "<PARAM_LINK from='$c_idx$.v' to='$idx$.w'/></FOREACH>",
                          false))
        << rig.AllMessages();
    EXPECT_NE(nullptr, rig.Param("c[1].v"));
    ASSERT_NE(nullptr, rig.Param("f[1].w"));
    // The two ranges differ, with a maximum of 1 for v and 9 for w, and the link passes the value
    // as it is: 1.0 arrives as 1.0 and is not scaled to 9.
    rig.Param("c[1].v")->SetValue(1.0);
    EXPECT_DOUBLE_EQ(1.0, rig.Param("f[1].w")->GetValue()) << "s_idx names the source's item";
}

TEST(CollectionElements, LinksInItemsResolveEnclosingIds)
{
    CModelRig rig;
    // 'master' carries no placeholder, so the link inside the item has to find it among the
    // objects outside the collection. One source then feeds both items.
    ASSERT_TRUE(rig.Parse("<PARAM id='master' max='1'/>"
                          "<COLLECTION id='c' count='2'><PARAM id='$item_id$.gain' max='1'/>"
                          "<PARAM_LINK from='master' to='$item_id$.gain'/></COLLECTION>",
                          false))
        << rig.AllMessages();
    // Set after the build, so the values below can only arrive through links that are still live.
    rig.Param("master")->SetValue(0.25);
    EXPECT_DOUBLE_EQ(0.25, rig.Param("c[0].gain")->GetValue());
    EXPECT_DOUBLE_EQ(0.25, rig.Param("c[1].gain")->GetValue());
}

TEST(CollectionElements, ForEachOverTwoCollectionsFollowsTheSmallerOne)
{
    CModelRig rig;
    // The sources are listed with ';' and share one index: f[1] pairs a[1] with b[1]. The source's
    // id in the placeholder keeps the two apart, '$a_item_id$' for a[1] and '$b_item_id$' for
    // b[1].
    ASSERT_TRUE(rig.Parse("<COLLECTION id='a' count='4'><PARAM id='$item_id$.x' max='1'/></COLLECTION>"
                          "<COLLECTION id='b' count='2'><PARAM id='$item_id$.y' max='1'/></COLLECTION>"
                          "<FOREACH id='f' collection_id='a;b'><PARAM id='$item_id$.sum' max='10'/>"
                          "<PARAM id='$item_id$.other' max='10'/>"
                          "<PARAM_LINK from='$a_item_id$.x' to='$item_id$.sum'/>"
                          "<PARAM_LINK from='$b_item_id$.y' to='$item_id$.other'/>"
                          "</FOREACH>",
                          false))
        << rig.AllMessages();
    ASSERT_NE(nullptr, ConstCollection(rig, "f"));
    EXPECT_EQ(2, ConstCollection(rig, "f")->GetCount());
    EXPECT_EQ(nullptr, Collection(rig, "f")) << "a for-each collection is read-only";
    EXPECT_DOUBLE_EQ(2.0, rig.ConstParam("f.count")->GetValue());
    // Index 1 is the last one both sources have, as b starts with two items.
    rig.Param("a[1].x")->SetValue(0.5);
    rig.Param("b[1].y")->SetValue(0.25);
    EXPECT_DOUBLE_EQ(0.5, rig.Param("f[1].sum")->GetValue()) << "a_item_id names the item of a";
    EXPECT_DOUBLE_EQ(0.25, rig.Param("f[1].other")->GetValue()) << "b_item_id names the item of b";

    // The size follows the smaller source at every change, whichever one that is: counts of 4 and
    // 5 give 4, and then 1 and 5 give 1. Items of f appear and vanish with it.
    Collection(rig, "b")->SetCount(5);
    EXPECT_EQ(4, ConstCollection(rig, "f")->GetCount());
    EXPECT_NE(nullptr, rig.Param("f[3].sum"));
    Collection(rig, "a")->SetCount(1);
    EXPECT_EQ(1, ConstCollection(rig, "f")->GetCount());
    EXPECT_FALSE(Has(rig, "f[1].sum"));
    EXPECT_DOUBLE_EQ(1.0, rig.ConstParam("f.count")->GetValue());
}

TEST(CollectionElements, ItemErrorsReachTheModelLogUnderTheItemNameAndFailTheBuild)
{
    CModelRig rig;
    // The script of a parameter is left out of the pre-compilation item, so
    // only the real items fail.
    EXPECT_FALSE(rig.Parse("<COLLECTION id='c' count='2'>"
                           "<PARAM id='$item_id$.x' max='1' on_value_changed_script='this = = ;'/></COLLECTION>",
                           false));
    const std::vector<std::string> errors = rig.Messages(IMessageLog::kError);
    // Searching backwards from position 0 can match only at the start of the message, so this is a
    // prefix test. It fixes the item name in front and leaves the wording of the script error
    // open.
    for (const char* expected : {"c[0]: ", "c[1]: "})
        EXPECT_NE(errors.end(), std::find_if(errors.begin(), errors.end(),
                                             [&](const std::string& e) { return e.rfind(expected, 0) == 0; }))
            << rig.AllMessages();
    EXPECT_NE(nullptr, rig.Param("c[1].x")) << "a failed item stays in place";
}

TEST(CollectionElements, ItemWithOnlyInfoMessagesCountsAsBuilt)
{
    CModelRig rig;
    // The unknown element must not log an error or stop the item: the PARAM written after it still
    // has to be built, and Parse has to succeed.
    ASSERT_TRUE(rig.Parse("<COLLECTION id='c' count='1'><NO_SUCH_ELEMENT/><PARAM id='$item_id$.x'/></COLLECTION>",
                          false))
        << rig.AllMessages();
    EXPECT_TRUE(rig.Messages(IMessageLog::kError).empty()) << rig.AllMessages();
    EXPECT_NE(nullptr, rig.Param("c[0].x"));
}

TEST(CollectionElements, SavedCountAndItemValueComeBackOnReload)
{
    // Declared outside the block because it is the one thing that outlives the first rig. What the
    // second model gets back must have come through it.
    AppEngine::CModelState state;
    {
        CModelRig rig;
        // The list names only the collection. The item's gain is marked persistent on its own, and
        // its value is saved along with the count.
        ASSERT_TRUE(rig.Parse(std::string(kGainCollection) + "<PERSISTENT_OBJECTS object_ids='c'/>", false))
            << rig.AllMessages();
        Collection(rig, "c")->SetCount(3);
        rig.Param("c[2].gain")->SetValue(0.7);
        rig.model.GetState(state);
    }
    CModelRig rig;
    // Has to come before Parse, as the build is what takes the saved values up. The state is
    // handed over by pointer and was declared before this rig, so it outlives it.
    rig.factory.SetPendingState(&state);
    ASSERT_TRUE(rig.Parse(std::string(kGainCollection) + "<PERSISTENT_OBJECTS object_ids='c'/>", false))
        << rig.AllMessages();
    // The saved count replaces the written count='2'. Without that there would be no c[2] to take
    // its 0.7 back.
    EXPECT_EQ(3, Collection(rig, "c")->GetCount());
    ASSERT_NE(nullptr, rig.Param("c[2].gain"));
    EXPECT_DOUBLE_EQ(0.7, rig.Param("c[2].gain")->GetValue());
}

TEST(CollectionElements, ScriptCompiledAgainstThePreCompilationItemReachesRealItems)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse(std::string("<COLLECTION id='c' count='2' max_count='8' exposed='true'>"
                                      "<PARAM id='$item_id$.gain' max='1' exposed='true'/></COLLECTION>"
                                      "<PARAM id='go' max='1' exposed='true' on_value_changed_script='c[1].gain = 0.5;'/>"),
                          false))
        << rig.AllMessages();
    // The change of 'go' runs its script, which writes to a real item by index. Until then nothing
    // has set c[1].gain.
    rig.Param("go")->SetValue(1.0);
    ASSERT_NE(nullptr, rig.Param("c[1].gain"));
    EXPECT_DOUBLE_EQ(0.5, rig.Param("c[1].gain")->GetValue()) << rig.AllMessages();
}

TEST(CollectionElements, ItemsPastTheElementBudgetAreRefusedAndTheModelStays)
{
    const std::string before = "<PARAM id='before'/>";
    struct SCase
    {
        std::string collections;
        // The collection that stays short, its count, and the first error.
        const char* id;
        int count;
        std::string error;
    };
    // An estimate that does not fit refuses the whole growth, so the count stays at 0 instead of
    // stopping part of the way. In the second row the error names 'c[]', not a numbered item. In
    // the last row 'big' takes about 600 * 500 * 2 = 600000 elements, and the 500000 asked for by
    // 'c' no longer fit on top. The first error there is about 'c', so 'big' itself was accepted.
    const SCase cases[] = {
        {"<COLLECTION id='c' count='100000000'><PARAM id='$item_id$.p'/></COLLECTION>", "c", 0,
         "Collection 'c': 100000000 more items of 1 elements each would pass the element budget of the skin"},
        // The estimate counts the content as written: items that expand past
        // what is left stop at the budget.
        {"<COLLECTION id='c' count='3'><REPEAT count='2000000'><X/></REPEAT></COLLECTION>", "c", 0,
         "c[]: The element budget of the skin's collection items is used up: the item is not read further"},
        // All collections of the model share one budget.
        // (A play of the REPEAT and its element count two each.)
        {"<COLLECTION id='big' count='600'><REPEAT count='500'><X/></REPEAT></COLLECTION>"
         "<COLLECTION id='c' count='500000'><PARAM id='$item_id$.p'/></COLLECTION>",
         "c", 0, "Collection 'c': 500000 more items of 1 elements each would pass the element budget of the skin"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.collections);
        CModelRig rig;
        EXPECT_FALSE(rig.Parse(before + c.collections, false));
        const std::vector<std::string> errors = rig.Messages(IMessageLog::kError);
        ASSERT_FALSE(errors.empty());
        // Compares only the start of the message. A message shorter than the expected text comes
        // out unequal, as substr stops at the end of the string.
        EXPECT_EQ(c.error, errors.front().substr(0, c.error.size()));
        // A refused collection fails the parse but does not empty the model: objects read earlier
        // stay, and the collection itself remains registered with no items.
        EXPECT_NE(nullptr, rig.Param("before"));
        DataModel::IConstCollection* collection =
            AppEngine::GetDictionaryObject<DataModel::IConstCollection>(rig.model.GetObjectsDictionary(), c.id, false);
        ASSERT_NE(nullptr, collection);
        EXPECT_EQ(c.count, collection->GetCount());
    }
}

TEST(CollectionElements, APublishedCountPastTheElementBudgetIsRefused)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<COLLECTION id='c' count='2'><PARAM id='$item_id$.p'/></COLLECTION>", false))
        << rig.AllMessages();
    AppEngine::CParamFaces::Writable* count = rig.Param("c.count");
    ASSERT_NE(nullptr, count);
    // Drops whatever the build logged, so the exact count of one error below covers this request
    // alone.
    rig.log.Clear();
    // The request is first clamped to the default maximum and then charged for the growth:
    // 2147483647 - 2 existing items = 2147483645 more, the number in the message.
    count->SetValue(1e12);
    // A refused request leaves the count where it was; it does not grow to the largest count that
    // would fit.
    EXPECT_EQ(2.0, count->GetValue());
    const std::vector<std::string> errors = rig.Messages(IMessageLog::kError);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(0u, errors[0].rfind("Collection 'c': 2147483645 more items of 1 elements each would pass", 0))
        << errors[0];
    EXPECT_NE(nullptr, rig.Param("c[1].p"));
    // Within the budget it grows, and items that go give their elements back.
    count->SetValue(1000);
    EXPECT_EQ(1000.0, count->GetValue());
    EXPECT_NE(nullptr, rig.Param("c[999].p"));
    count->SetValue(0);
    count->SetValue(1000);
    EXPECT_EQ(1000.0, count->GetValue());
}

TEST(CollectionElements, GroupTakesAliasesByPosition)
{
    CModelRig rig;
    // Three members and one alias: 'first' goes to a, while b and d have no alias at their
    // positions and keep their ids. A list that is too short is no error, unlike an alias that is
    // present but empty.
    ASSERT_TRUE(rig.Parse("<PARAM id='a'/><PARAM id='b'/><PARAM id='d'/>"
                          "<GROUP id='g' object_ids='a;b;d' object_aliases='first' name='Group'/>",
                          false))
        << rig.AllMessages();
    DataModel::IObjectsGroup* group =
        AppEngine::GetDictionaryObject<DataModel::IObjectsGroup>(rig.model.GetObjectsDictionary(), "g", false);
    ASSERT_NE(nullptr, group);
    const Runtime::IConstDynamicObjectsDictionary& members = group->GetObjects();
    // Compares addresses: the group refers to the model's own object and holds no copy.
    EXPECT_EQ(rig.model.GetObjectsDictionary().GetObject("a"), members.GetObject("first"));
    // An alias replaces the id inside the group, so the member cannot be found under both names.
    EXPECT_EQ(nullptr, members.GetObject("a"));
    EXPECT_EQ(rig.model.GetObjectsDictionary().GetObject("b"), members.GetObject("b"));
    EXPECT_EQ(rig.model.GetObjectsDictionary().GetObject("d"), members.GetObject("d"));
    EXPECT_STREQ("Group", group->GetInfo().GetName());
}

TEST(CollectionElements, GroupFailures)
{
    struct SCase
    {
        const char* element;
        const char* message;
    };
    // In the first row ';second' splits into an empty alias for a and 'second' for b. The other
    // rows each lack an attribute the element cannot do without.
    const SCase cases[] = {
        {"<GROUP id='g' object_ids='a;b' object_aliases=';second'/>", "Cannot create group with empty alias."},
        {"<GROUP object_ids='a'/>", "Cannot create group, id field is empty."},
        {"<COLLECTION count='1'/>", "Cannot create collection, id field is empty."},
        {"<FOREACH id='f'/>", "Cannot create \"foreach\" collection, collection_id field is empty."},
        {"<SCRIPT/>", "SCRIPT: missing mandatory src attribute."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        CModelRig rig;
        EXPECT_FALSE(rig.Parse(std::string("<PARAM id='a'/><PARAM id='b'/>") + c.element, false));
        // The whole list is compared, so an element must log its own message once, followed by the
        // closing failure line and no further errors.
        EXPECT_EQ(std::vector<std::string>({c.message, "Fatal error: model parsing failed"}),
                  rig.Messages(IMessageLog::kError))
            << rig.AllMessages();
    }
    CModelRig rig;
    // The first row again, this time for what stays in the model. Its failed result is already
    // checked in the loop, so it is ignored here.
    rig.Parse("<PARAM id='a'/><PARAM id='b'/><GROUP id='g' object_ids='a;b' object_aliases=';second'/>", false);
    DataModel::IObjectsGroup* group =
        AppEngine::GetDictionaryObject<DataModel::IObjectsGroup>(rig.model.GetObjectsDictionary(), "g", false);
    ASSERT_NE(nullptr, group);
    EXPECT_NE(nullptr, group->GetObjects().GetObject("a")) << "a member whose alias is empty keeps its id";
    EXPECT_NE(nullptr, group->GetObjects().GetObject("second"));
}

TEST(CollectionElements, GroupMembersTheGroupRefusesAreReported)
{
    struct SCase
    {
        const char* groups;
        std::vector<std::string> errors;
        // A member that is kept: group, member name.
        const char* group;
        const char* member;
    };
    // The group that would close the ring is the one that drops a member: g1 already contains g2
    // when g2 tries to take g1, and with three groups it falls to g3. With two equal aliases the
    // first member, a, keeps 'x' and b is left out.
    const SCase cases[] = {
        {"<GROUP id='g1' object_ids='a;g2'/><GROUP id='g2' object_ids='b;g1'/>",
         {"GROUP 'g2': 'g1' is left out: it contains this group, and a group cannot contain itself."}, "g2", "b"},
        {"<GROUP id='g1' object_ids='g2'/><GROUP id='g2' object_ids='g3'/><GROUP id='g3' object_ids='a;g1'/>",
         {"GROUP 'g3': 'g1' is left out: it contains this group, and a group cannot contain itself."}, "g3", "a"},
        {"<GROUP id='g' object_ids='a;g'/>", {"GROUP 'g': 'g' is left out: a group cannot contain itself."}, "g",
         "a"},
        {"<GROUP id='g' object_ids='a;b' object_aliases='x;x'/>",
         {"GROUP 'g': 'b' is left out: another member is named 'x'."}, "g", "x"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.groups);
        CModelRig rig;
        EXPECT_FALSE(rig.Parse(std::string("<PARAM id='a'/><PARAM id='b'/>") + c.groups, false));
        std::vector<std::string> errors = c.errors;
        // Each of these refusals also fails the parse, so the closing line is added here instead
        // of in every row.
        errors.push_back("Fatal error: model parsing failed");
        EXPECT_EQ(errors, rig.Messages(IMessageLog::kError)) << rig.AllMessages();
        DataModel::IObjectsGroup* group =
            AppEngine::GetDictionaryObject<DataModel::IObjectsGroup>(rig.model.GetObjectsDictionary(), c.group, false);
        ASSERT_NE(nullptr, group);
        EXPECT_NE(nullptr, group->GetObjects().GetObject(c.member)) << "the other members stay";
    }
}

TEST(CollectionElements, PreParseRequiresWhatItemsWillNeed)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<PARAM id='master' max='1'/><PARAM id='unused'/>"
                          "<COLLECTION id='c' count='2' persistent='true'><PARAM id='$item_id$.gain' max='1'/>"
                          "<PARAM_LINK from='master' to='$item_id$.gain'/></COLLECTION>"
                          "<FOREACH id='f' collection_id='c'><PARAM id='$item_id$.w' max='1'/>"
                          "<PARAM_LINK from='$c_item_id$.gain' to='$item_id$.w'/></FOREACH>"
                          "<COLLECTION id='d' count='1'/>",
                          true))
        << rig.AllMessages();
    // 'unused' is the control: nothing refers to it, so its absence shows that the pre-parse
    // filtered the model. 'master' is named only by a link inside c's item, so it can be there
    // only if the content of items is searched for requirements as well.
    EXPECT_EQ(nullptr, rig.Param("unused")) << "the pre-parse ran";
    ASSERT_NE(nullptr, rig.Param("master"));
    ASSERT_NE(nullptr, rig.Param("c[1].gain"));
    ASSERT_NE(nullptr, rig.Param("f[1].w"));
    EXPECT_NE(nullptr, rig.Param("c.count"));
    EXPECT_NE(nullptr, Collection(rig, "d")) << "a collection nothing requires is still registered";
    EXPECT_EQ(nullptr, rig.Param("d.count")) << "its count is published only when required";
    // The value crosses two links, from master to c[1].gain and from there to f[1].w, so the parts
    // kept by the pre-parse must also be connected.
    rig.Param("master")->SetValue(0.5);
    EXPECT_DOUBLE_EQ(0.5, rig.Param("f[1].w")->GetValue());
}
