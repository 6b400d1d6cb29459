#include "foundation/runtime/DynamicObject.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/core/Ownership.h"
#include "foundation/runtime/TypeInfo.h"

using Tavrel::Core::TOwnership;
using Tavrel::Runtime::CDynamicObject;
using Tavrel::Runtime::IDynamicObject;
using Tavrel::Runtime::TTypeInfo;

namespace {

// A child that reports its destruction.
class CTrackedChild : public CDynamicObject
{
public:
    explicit CTrackedChild(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~CTrackedChild() override
    {
        if (m_destroyed != nullptr)
            ++*m_destroyed;
    }

private:
    int* m_destroyed;
};

TOwnership<IDynamicObject>* Owned(IDynamicObject* child)
{
    return new TOwnership<IDynamicObject>(child, true);
}

TOwnership<IDynamicObject>* Borrowed(IDynamicObject* child)
{
    return new TOwnership<IDynamicObject>(child, false);
}

class DynamicObjectTest : public ::testing::Test
{
protected:
    CDynamicObject node;
    int destroyed = 0;
};

} // namespace

TEST(DynamicObjectTypeInfo, NamesAndIdentifiers)
{
    EXPECT_STREQ("Runtime::IDynamicObject", TTypeInfo<IDynamicObject>::GetInstance().GetName());
    EXPECT_STREQ("{D8677D56-C42F-4831-BB39-F0F1036244A9}", TTypeInfo<IDynamicObject>::GetInstance().GetId());
    EXPECT_STREQ("CDynamicObject", TTypeInfo<CDynamicObject>::TypeName());
    EXPECT_STREQ("{333790A5-1B99-4191-9302-B44A3503D4E4}", TTypeInfo<CDynamicObject>::TypeId());
}

TEST_F(DynamicObjectTest, ChildIsFoundByItsExactName)
{
    CTrackedChild* gain = new CTrackedChild;
    CTrackedChild* dotted = new CTrackedChild;
    ASSERT_TRUE(node.AddChild(Owned(gain), "Gain"));
    ASSERT_TRUE(node.AddChild(Owned(dotted), "model.value"));

    const CDynamicObject& constNode = node;
    EXPECT_EQ(gain, node.GetObject("Gain"));
    EXPECT_EQ(gain, constNode.GetObject("Gain"));
    EXPECT_EQ(dotted, node.GetObject("model.value"));

    const char* const misses[] = {"gain", "GAIN", "Gain ", "Gai", "", nullptr, "model", "value", "model.", "model.value.x"};
    for (const char* name : misses)
    {
        EXPECT_EQ(nullptr, node.GetObject(name)) << (name ? name : "(null)");
        EXPECT_EQ(nullptr, constNode.GetObject(name)) << (name ? name : "(null)");
    }
}

TEST_F(DynamicObjectTest, DottedNameIsNeverSplitIntoAPath)
{
    // "a" has a child "b", but "a.b" names a child of the node itself.
    CTrackedChild* a = new CTrackedChild;
    CTrackedChild* b = new CTrackedChild;
    ASSERT_TRUE(a->AddChild(Owned(b), "b"));
    ASSERT_TRUE(node.AddChild(Owned(a), "a"));
    EXPECT_EQ(a, node.GetObject("a"));
    EXPECT_EQ(b, node.GetObject("a")->GetObject("b"));
    EXPECT_EQ(nullptr, node.GetObject("a.b"));

    CTrackedChild* ab = new CTrackedChild;
    ASSERT_TRUE(node.AddChild(Owned(ab), "a.b"));
    EXPECT_EQ(ab, node.GetObject("a.b"));
}

TEST_F(DynamicObjectTest, EmptyOrMissingNameRefusesAndDeletesTheHolder)
{
    const char* const badNames[] = {nullptr, ""};
    for (const char* name : badNames)
    {
        destroyed = 0;
        EXPECT_FALSE(node.AddChild(Owned(new CTrackedChild(&destroyed)), name));
        EXPECT_EQ(1, destroyed) << "owned child of a refused holder must be deleted";

        // A borrowed child survives its refused holder.
        CTrackedChild borrowed(&destroyed);
        EXPECT_FALSE(node.AddChild(Borrowed(&borrowed), name));
        EXPECT_EQ(1, destroyed);
    }
    EXPECT_EQ(nullptr, node.GetObject(""));
    EXPECT_FALSE(node.AddChild(nullptr, "Gain"));
    EXPECT_EQ(nullptr, node.GetObject("Gain"));
}

TEST_F(DynamicObjectTest, TakenNameKeepsTheFirstChild)
{
    CTrackedChild* first = new CTrackedChild(&destroyed);
    ASSERT_TRUE(node.AddChild(Owned(first), "Gain"));

    int secondDestroyed = 0;
    EXPECT_FALSE(node.AddChild(Owned(new CTrackedChild(&secondDestroyed)), "Gain"));
    EXPECT_EQ(1, secondDestroyed);
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(first, node.GetObject("Gain"));

    // The first child is the node's still, and is deleted with it below.
    CTrackedChild borrowed(&secondDestroyed);
    EXPECT_FALSE(node.AddChild(Borrowed(&borrowed), "Gain"));
    EXPECT_EQ(1, secondDestroyed);
    EXPECT_EQ(first, node.GetObject("Gain"));
}

TEST_F(DynamicObjectTest, RemoveChildDeletesOnlyThatEntry)
{
    int otherDestroyed = 0;
    ASSERT_TRUE(node.AddChild(Owned(new CTrackedChild(&destroyed)), "Gain"));
    CTrackedChild* other = new CTrackedChild(&otherDestroyed);
    ASSERT_TRUE(node.AddChild(Owned(other), "Drive"));

    // Names that are not registered change nothing.
    node.RemoveChild("gain");
    node.RemoveChild("Gain.x");
    node.RemoveChild("");
    node.RemoveChild(nullptr);
    EXPECT_EQ(0, destroyed);
    EXPECT_NE(nullptr, node.GetObject("Gain"));

    node.RemoveChild("Gain");
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(nullptr, node.GetObject("Gain"));
    EXPECT_EQ(other, node.GetObject("Drive"));
    EXPECT_EQ(0, otherDestroyed);

    node.RemoveChild("Gain");
    EXPECT_EQ(1, destroyed);

    // The name is free again.
    CTrackedChild* again = new CTrackedChild;
    EXPECT_TRUE(node.AddChild(Owned(again), "Gain"));
    EXPECT_EQ(again, node.GetObject("Gain"));

    // Removing a borrowed child leaves it alive.
    CTrackedChild borrowed(&destroyed);
    ASSERT_TRUE(node.AddChild(Borrowed(&borrowed), "Borrowed"));
    node.RemoveChild("Borrowed");
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(nullptr, node.GetObject("Borrowed"));
}

TEST(DynamicObjectLifetime, DestroyingANodeDeletesOwnedChildrenOnly)
{
    int ownedDestroyed = 0;
    int borrowedDestroyed = 0;
    int grandchildDestroyed = 0;
    CTrackedChild borrowed(&borrowedDestroyed);
    {
        CDynamicObject node(64);
        CTrackedChild* child = new CTrackedChild(&ownedDestroyed);
        ASSERT_TRUE(child->AddChild(Owned(new CTrackedChild(&grandchildDestroyed)), "inner"));
        ASSERT_TRUE(node.AddChild(Owned(child), "owned"));
        ASSERT_TRUE(node.AddChild(Owned(new CTrackedChild(&ownedDestroyed)), "owned2"));
        ASSERT_TRUE(node.AddChild(Borrowed(&borrowed), "borrowed"));
        // Enough children to make the table grow.
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(node.AddChild(Owned(new CTrackedChild(&ownedDestroyed)), ("child" + std::to_string(i)).c_str()));
        for (int i = 0; i < 200; ++i)
            ASSERT_NE(nullptr, node.GetObject(("child" + std::to_string(i)).c_str()));
        EXPECT_EQ(&borrowed, node.GetObject("borrowed"));
    }
    EXPECT_EQ(202, ownedDestroyed);
    EXPECT_EQ(1, grandchildDestroyed);
    EXPECT_EQ(0, borrowedDestroyed);
}

TEST(DynamicObjectLifetime, NodeThroughItsInterfaceIsDeletedWhole)
{
    // Classes derived from CDynamicObject share one IDynamicObject base and
    // can be owned and deleted through it.
    int destroyed = 0;
    CTrackedChild* child = new CTrackedChild(&destroyed);
    ASSERT_TRUE(child->AddChild(Owned(new CTrackedChild(&destroyed)), "x"));
    IDynamicObject* node = child;
    delete node;
    EXPECT_EQ(2, destroyed);
}
