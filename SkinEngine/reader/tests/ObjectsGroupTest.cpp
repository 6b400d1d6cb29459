// Object groups: their content written and read under one name, defaults for
// what a stream lacks, the change event that follows the members, and the
// refusal of groups inside themselves.

#include "SkinEngine/reader/SkinObjectsGroup.h"

#include "SkinEngine/reader/tests/data/FixtureModels.h"
#include "SkinEngine/reader/tests/support/ModelTestSupport.h"
#include "datamodel/controls/Action.h"
#include "foundation/runtime/InterfaceObject.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/XMLDataObject.h"
#include "serialization/tests/support/IncrementalView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using Serialization::CMemDataObject;
using Serialization::Testing::CIncrementalView;

namespace {

// Reads whatever a test function reads.
class CReader : public virtual Serialization::IDeSerialize
{
public:
    explicit CReader(std::function<bool(const Serialization::IReadDataStream&)> read) : m_read(std::move(read)) {}
    bool DeSerialize(const Serialization::IReadDataStream& stream) override { return m_read(stream); }

private:
    std::function<bool(const Serialization::IReadDataStream&)> m_read;
};

class ObjectsGroupTest : public ::testing::Test
{
protected:
    Runtime::IDynamicObject& Entry(const char* id) { return *fixture.model.GetObjectsDictionary().GetObject(id); }
    Runtime::IDynamicObject& Preset() { return Entry("preset"); }

    // Reads a stream into the preset group, as full or incremental.
    bool Read(const CMemDataObject& document, bool incremental)
    {
        if (incremental)
            return DeSerializeModelObject(CIncrementalView(document), "content", Preset());
        return DeSerializeModelObject(document, "content", Preset());
    }

    CFixtureModel fixture;
};

} // namespace

TEST_F(ObjectsGroupTest, AParameterAndAStringRoundTripUnderOneName)
{
    CMemDataObject document;
    ASSERT_TRUE(SerializeModelObject(document, "content", Preset()));

    double level = 0.0;
    std::string title;
    int read = 0;
    CReader content([&](const Serialization::IReadDataStream& stream) {
        char* text = nullptr;
        read += stream.ReadDouble("level", level) ? 1 : 0;
        if (stream.ReadString("title", text))
            ++read;
        title = text != nullptr ? text : "";
        delete[] text;
        return !stream.HasValue("gain") && !stream.HasValue("drive");
    });
    ASSERT_TRUE(document.ReadObject("content", content)) << "members are stored under their names in the group";
    EXPECT_EQ(read, 2);
    EXPECT_EQ(level, 3.5);
    EXPECT_EQ(title, "Lead");

    fixture.gain->SetValue(-1.0);
    fixture.title->SetValue("Changed");
    EXPECT_TRUE(Read(document, false));
    EXPECT_EQ(fixture.gain->GetValue(), 3.5);
    EXPECT_STREQ(fixture.title->GetValue(), "Lead");
}

TEST_F(ObjectsGroupTest, WhatTheStreamLacksIsResetOnlyWhenTheStreamIsFull)
{
    CMemDataObject document;
    ASSERT_TRUE(SerializeModelObject(document, "content", Preset()));
    ASSERT_TRUE(fixture.preset->AddObject("drive", &Entry("drive")));
    ASSERT_TRUE(fixture.preset->AddObject("field", &Entry("field")));

    const struct
    {
        bool incremental;
        double drive;
        double field;
    } cases[] = {
        {false, 2.0, fixture.field->GetInfo().GetDefaultFunction().Evaluate(0.4, 0.6)},
        {true, 7.25, 0.25},
    };
    for (const auto& c : cases)
    {
        fixture.gain->SetValue(-1.0);
        fixture.drive->SetValue(7.25);
        fixture.field->SetValue(Math::CConstantBinaryFunction(0.25));
        EXPECT_TRUE(Read(document, c.incremental));
        EXPECT_EQ(fixture.gain->GetValue(), 3.5) << c.incremental;
        EXPECT_EQ(fixture.drive->GetValue(), c.drive) << c.incremental;
        EXPECT_EQ(fixture.SurfaceAt(0.4, 0.6), c.field) << c.incremental;
    }
}

TEST_F(ObjectsGroupTest, AGroupMissingFromTheStreamResetsEveryMember)
{
    for (const bool incremental : {false, true})
    {
        fixture.gain->SetValue(5.0);
        fixture.title->SetValue("Kept?");
        CMemDataObject empty;
        EXPECT_TRUE(Read(empty, incremental));
        EXPECT_EQ(fixture.gain->GetValue(), 0.0) << incremental;
        EXPECT_STREQ(fixture.title->GetValue(), "Untitled") << incremental;
    }
}

TEST_F(ObjectsGroupTest, ASurfaceMemberIsWrittenAsATypedObjectAndReadBackThroughItsOwnInterface)
{
    CObjectsGroup group;
    ASSERT_TRUE(group.AddObject("field", &Entry("field")));
    Runtime::CDynamicObject groupEntry;
    Runtime::AddInterface<DataModel::IConstObjectsGroup>(groupEntry, &group);
    Runtime::AddInterface<DataModel::IObjectsGroup>(groupEntry, &group);

    CMemDataObject document;
    ASSERT_TRUE(SerializeModelObject(document, "content", groupEntry));
    fixture.field->SetValue(Math::CConstantBinaryFunction(0.75));
    EXPECT_TRUE(DeSerializeModelObject(document, "content", groupEntry));
    EXPECT_EQ(fixture.SurfaceAt(0.2, 0.9), 0.25);
    group.Disconnect();
}

TEST_F(ObjectsGroupTest, AMemberOfNoStreamableKindFailsTheContentAndTheReadFallsBackToDefaults)
{
    DataModel::Objects::CAction action;
    Runtime::CDynamicObject actionEntry;
    Runtime::AddInterface<DataModel::Objects::IConstAction>(actionEntry, &action);
    ASSERT_TRUE(fixture.preset->AddObject("go", &actionEntry));

    // (A memory stream keeps whatever a nested write wrote and reports
    // success; the XML one hands the content's result on.)
    Serialization::CXmlDataObject document("Root", Serialization::kXmlModeAttributes);
    EXPECT_FALSE(SerializeModelObject(document, "content", Preset()));
    double level = 0.0;
    CReader content([&](const Serialization::IReadDataStream& stream) { return stream.ReadDouble("level", level); });
    EXPECT_TRUE(document.ReadObject("content", content)) << "the other members are still written";
    EXPECT_EQ(level, 3.5);

    fixture.gain->SetValue(-1.0);
    EXPECT_TRUE(DeSerializeModelObject(CIncrementalView(document), "content", Preset()));
    EXPECT_EQ(fixture.gain->GetValue(), 0.0);
    EXPECT_STREQ(fixture.title->GetValue(), "Untitled");
    fixture.preset->GetObjects().RemoveObject("go");
}

TEST_F(ObjectsGroupTest, ATakenNameKeepsTheFirstMember)
{
    EXPECT_FALSE(fixture.preset->AddObject("level", &Entry("drive")));
    EXPECT_EQ(fixture.preset->GetObjects().GetObject("level"), &Entry("gain"));
}

TEST_F(ObjectsGroupTest, TheChangeEventFollowsTheMembersUntilTheyLeave)
{
    CEventCounter changes(fixture.preset->GetValueChangedEvent());
    fixture.gain->SetValue(1.0);
    fixture.title->SetValue("Other");
    fixture.drive->SetValue(1.0);
    EXPECT_EQ(changes.count, 2) << "drive is no member";

    fixture.preset->GetObjects().RemoveObject("title");
    fixture.title->SetValue("Again");
    EXPECT_EQ(changes.count, 2);
    fixture.preset->Disconnect();
    fixture.gain->SetValue(2.0);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(fixture.model.GetObjectsDictionary().GetObject("gain"), &Entry("gain")) << "members are not deleted";
}

TEST_F(ObjectsGroupTest, AGroupIsNeverAddedInsideItself)
{
    // outer holds middle, middle holds inner.
    CObjectsGroup inner, middle, outer, other;
    Runtime::CDynamicObject innerEntry, middleEntry, outerEntry, otherEntry;
    const std::pair<CObjectsGroup*, Runtime::CDynamicObject*> groups[] = {
        {&inner, &innerEntry}, {&middle, &middleEntry}, {&outer, &outerEntry}, {&other, &otherEntry}};
    for (const auto& g : groups)
    {
        Runtime::AddInterface<DataModel::IConstObjectsGroup>(*g.second, g.first);
        Runtime::AddInterface<DataModel::IObjectsGroup>(*g.second, g.first);
    }
    ASSERT_TRUE(middle.AddObject("inner", &innerEntry));
    ASSERT_TRUE(outer.AddObject("middle", &middleEntry));

    const struct
    {
        CObjectsGroup* group;
        Runtime::IDynamicObject* member;
        bool added;
    } cases[] = {
        {&inner, &innerEntry, false}, // itself
        {&inner, &middleEntry, false}, // holds it directly
        {&inner, &outerEntry, false},  // holds it further down
        {&middle, &outerEntry, false},
        {&inner, &otherEntry, true},   // unrelated
        {&outer, &innerEntry, true},   // already further down, no cycle
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.group->AddObject("member", c.member), c.added);

    // Writing the deepest group still ends.
    CMemDataObject document;
    EXPECT_TRUE(SerializeModelObject(document, "content", outerEntry));
    for (const auto& g : groups)
        g.first->Disconnect();
}
