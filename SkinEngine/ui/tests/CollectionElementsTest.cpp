// The UI side of collections: the content is recorded, not built, where
// the element stands; each item builds its own copy there, queuing its
// native controls on the enclosing window's controller (or, at the top
// level, on the skin's root list until the skin ends), and an item that
// goes takes its widgets and what it still had queued with it.

#include "SkinEngine/ui/WindowController.h"
#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

class CollectionElementsTest : public CElementsTest
{
protected:
    void TearDown() override
    {
        skin->Close();
        CElementsTest::TearDown();
    }
};

TEST_F(CollectionElementsTest, TheContentIsNotBuiltWhereTheCollectionIsDeclared)
{
    ASSERT_TRUE(builder->Parse("<COLUMN><COLLECTION id=\"c\" count=\"0\"><PROBE/></COLLECTION></COLUMN>"));
    EXPECT_TRUE(builder->factory.probes.empty());
    EXPECT_EQ(0, CountMessages(Core::IMessageLog::kError, "Cannot create collection, id field is empty."));
}

TEST_F(CollectionElementsTest, ACollectionWhoseModelStartFailedLeavesNothingBehind)
{
    struct SCase
    {
        const char* element;
        const char* error;
    };
    const SCase cases[] = {
        {"<COLLECTION count=\"2\"><PROBE/></COLLECTION>", "Cannot create collection, id field is empty."},
        {"<FOREACH><PROBE/></FOREACH>", "Cannot create \"foreach\" collection, collection_id field is empty."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        skin->Close();
        log.Clear();
        CBuilder& rig = AddBuilder();
        EXPECT_FALSE(rig.Parse((std::string("<COLUMN>") + c.element + "<PROBE/></COLUMN>").c_str()));
        EXPECT_EQ(1, CountMessages(Core::IMessageLog::kError, c.error));
        EXPECT_TRUE(rig.handler->OnSkinEnd());
        ASSERT_EQ(1u, rig.factory.probes.size()) << "only the probe after the collection";
        EXPECT_EQ(0, rig.handler->GetOpenCommandCount());
    }
}

TEST_F(CollectionElementsTest, AnEmptyCollectionMakesNoItemFactory)
{
    ASSERT_TRUE(builder->Parse("<COLUMN><COLLECTION id=\"c\" count=\"3\"/><PROBE/></COLUMN>"));
    EXPECT_TRUE(Handler().OnSkinEnd());
    EXPECT_EQ(1u, builder->factory.probes.size());
}

// --- Whole skins -------------------------------------------------------------

class CollectionSkinTest : public CFixtureSkinTest
{
protected:
    CSkinUIElementsHandler& Handler() { return widget->GetUIFactory().GetHandler(); }
};

TEST_F(CollectionSkinTest, ItemsInAWindowQueueOnItsControllerAndTakeTheirCommandsWhenTheyGo)
{
    ASSERT_TRUE(OpenFixture("collections/window.xml"));
    CSkinWindowController* controller = Handler().GetLastWindowController();
    ASSERT_NE(nullptr, controller);
    GUI::IWindow* window = controller->GetWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(nullptr, window->GetNativeHandle()) << "a hidden window is not made yet";
    const int queued = controller->GetOpenCommandCount();
    EXPECT_EQ(0, Handler().GetOpenCommandCount());

    struct SStep
    {
        double count;
        int extra; // the items' queued check boxes
    };
    for (const SStep& step : {SStep{3, 3}, SStep{1, 1}, SStep{0, 0}, SStep{2, 2}})
    {
        SCOPED_TRACE(step.count);
        Param("rows.count").SetValue(step.count);
        EXPECT_EQ(step.count, Param("rows.count").GetValue());
        EXPECT_EQ(queued + step.extra, controller->GetOpenCommandCount());
        EXPECT_EQ(0, Handler().GetOpenCommandCount()) << "nothing on the root list";
    }
    EXPECT_EQ(0, CountReported(Core::IMessageLog::kError, "Cannot create collection, id field is empty."));

    Param("settings.visible").SetValue(1.0);
    EXPECT_NE(nullptr, window->GetNativeHandle());
    EXPECT_EQ(0, controller->GetOpenCommandCount()) << "the two items' controls were made with the window";
    Param("rows.count").SetValue(3);
    EXPECT_EQ(0, controller->GetOpenCommandCount()) << "an open window makes an item's controls at once";
}

TEST_F(CollectionSkinTest, TopLevelItemsOpenWithTheSkinAndLaterOnesOnTheirOwn)
{
    ASSERT_TRUE(OpenFixture("collections/top.xml"));
    EXPECT_EQ(2.0, Param("rows.count").GetValue());
    EXPECT_EQ(0, Handler().GetOpenCommandCount()) << "the items' controls ran with the skin";
    // The load's handler set no longer serves as the items' list: items
    // built from now on queue on their own, which they run at once.
    Param("rows.count").SetValue(4);
    EXPECT_EQ(0, Handler().GetOpenCommandCount());
    Param("rows.count").SetValue(1);
    Param("rows.count").SetValue(0);
    EXPECT_EQ(0, Handler().GetOpenCommandCount());
    for (const auto& message : report.GetMessages())
        EXPECT_TRUE(message.type != Core::IMessageLog::kError) << message.text.GetString();
}

} // namespace

namespace {

class CollectionItemsSkinTest : public CFixtureSkinTest
{
protected:
    CParamFaces::Writable* Band(int index)
    {
        const std::string id = "bands[" + std::to_string(index) + "].on";
        return ModelTests::FindWritableParam(Model(), id.c_str());
    }
};

TEST_F(CollectionItemsSkinTest, EachItemBuildsItsOwnModelAndControlBelowTheItemBeforeIt)
{
    ASSERT_TRUE(OpenFixture("collections/bands.xml"));
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(nullptr, Band(i)) << "published into the skin's model: " << i;
    EXPECT_EQ(nullptr, Band(3));

    // The second item's check box, 20 pixels below the first.
    Input().Click(20, 30);
    EXPECT_EQ(0.0, Band(0)->GetValue());
    EXPECT_EQ(1.0, Band(1)->GetValue());
    EXPECT_EQ(0.0, Band(2)->GetValue());

    // An item that goes takes its objects with it; one made again starts
    // afresh and is bound to its own parameter.
    Param("bands.count").SetValue(1);
    EXPECT_EQ(nullptr, Band(1));
    Param("bands.count").SetValue(2);
    ASSERT_NE(nullptr, Band(1));
    EXPECT_EQ(0.0, Band(1)->GetValue());
    Display();
    Input().Click(20, 30);
    EXPECT_EQ(1.0, Band(1)->GetValue());
    EXPECT_EQ(0.0, Band(0)->GetValue());
}

// The items of a FOREACH name objects of another collection's items: they
// are looked up in the enclosing skin's objects, not the item's own.
TEST_F(CollectionItemsSkinTest, AForEachOverACollectionBindsEachItemToItsSourceItem)
{
    ASSERT_TRUE(OpenFixture("collections/foreach.xml"));
    ASSERT_NE(nullptr, Band(0));
    ASSERT_NE(nullptr, Band(1));
    EXPECT_EQ(nullptr, Band(2));

    // The second item's check box, 20 pixels below the first.
    Input().Click(20, 30);
    EXPECT_EQ(0.0, Band(0)->GetValue());
    EXPECT_EQ(1.0, Band(1)->GetValue());
    Input().Click(20, 10);
    EXPECT_EQ(1.0, Band(0)->GetValue());
    EXPECT_EQ(1.0, Band(1)->GetValue());
}

} // namespace


namespace {

// The items are built by handler sets of their own, at the end of the skin
// and whenever the count grows: they know the skin's custom widget elements.
TEST_F(CollectionElementsTest, ItemsKnowTheCustomWidgetElementsOfTheSkin)
{
    ASSERT_TRUE(builder->Parse(
        "<COLUMN><COLLECTION id=\"c\" count=\"2\"><PROBE id=\"$item_id$.probe\"/></COLLECTION></COLUMN>"));
    EXPECT_TRUE(Handler().OnSkinEnd());
    auto ids = [this] {
        std::vector<std::string> made;
        for (const auto& probe : builder->factory.probes)
            made.push_back(probe.id);
        return made;
    };
    EXPECT_EQ((std::vector<std::string>{"c[].probe", "c[0].probe", "c[1].probe"}), ids());
    EXPECT_EQ(0, CountMessages(Core::IMessageLog::kError, "Unknown element: PROBE"));

    auto* collection =
        GetDictionaryObject<DataModel::ICollection>(skin->GetSkinModel().GetObjectsDictionary(), "c", false);
    ASSERT_NE(nullptr, collection);
    collection->SetCount(3);
    EXPECT_EQ("c[2].probe", ids().back());
}

} // namespace
