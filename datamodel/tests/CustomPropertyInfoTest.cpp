/*
 * Checks the empty property value and the description that owns a default value and an optional
 * callback. Local doubles stand in for real values, callbacks and listeners: the number value
 * shows whether content survived a copy, the tagged callback whether a duplicate was made and
 * released, and the counter how often a change was announced. WriteValue and ReadValue form a pair
 * that sends a value through XML text and back by way of the objects factory. Counts of live
 * callbacks are compared with a baseline taken on entry, so the descriptions under test sit in an
 * inner scope that ends before the last check.
 */
#include "datamodel/objects/CustomPropertyInfo.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "datamodel/objects/DynamicPropertyValue.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "math/Constants.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

using Tavrel::Core::ICommand;
using Tavrel::DataModel::IConstObjectInfo;
using Tavrel::DataModel::Objects::CCustomPropertyInfo;
using Tavrel::DataModel::Objects::CCustomPropertyPostCreateCallBack;
using Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue;
using Tavrel::DataModel::Objects::IConstCustomPropertyInfo;
using Tavrel::DataModel::Objects::IDynamicPropertyValue;
using Tavrel::Runtime::IDynamicObject;
using Tavrel::Runtime::TTypeInfo;
using Tavrel::Serialization::CTypeSerializer;
using Tavrel::Serialization::CXmlDataObject;
using Tavrel::Serialization::IReadDataStream;
using Tavrel::Serialization::IWriteDataStream;
using Tavrel::Serialization::kXmlModeAttributes;
using Tavrel::Serialization::TRuntimeDeSerializer;

namespace {

// The letter case is part of the id: the tests pass the same id with 44E5 in place of 44e5 and
// expect it to be refused.
const char* const kEmptyClassId = "{161949FE-1A10-44e5-80F6-0B946CA65F5B}";
const char* const kValueInterfaceId = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";

struct CCounter : ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

// A counter connected to a description's change event for its own lifetime.
struct CListened
{
    // The counter member already exists when the body connects it. The description is held by
    // reference and must outlive this object, so the tests declare the listener after the
    // description it watches.
    explicit CListened(const IConstObjectInfo& info) : m_info(info) { m_info.GetInfoChangedEvent().Connect(counter); }
    // Runs before the counter member is destroyed, so the event is not left with a pointer to a
    // dead command.
    ~CListened() { m_info.GetInfoChangedEvent().DisconnectAll(&counter); }
    CCounter counter;

private:
    const IConstObjectInfo& m_info;
};

// A value of another class, holding one number.
class CNumberValue : public virtual IDynamicPropertyValue
{
public:
    explicit CNumberValue(int number) : m_number(number) {}
    // Answers to the class id alone and gives null for other names, including null itself.
    IDynamicObject* GetObject(const char* name) override { return Answers(name) ? this : nullptr; }
    const IDynamicObject* GetObject(const char* name) const override { return Answers(name) ? this : nullptr; }
    // The caller owns the new object.
    IDynamicPropertyValue* Clone() const override { return new CNumberValue(m_number); }
    bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        // The pointer form of the cast yields null for a value of another class, so comparing with
        // an empty value gives false instead of throwing.
        const CNumberValue* number = dynamic_cast<const CNumberValue*>(&other);
        return number != nullptr && number->m_number == m_number;
    }
    const char* GetTypeId() const override { return "{00000000-0000-4000-8000-000000000001}"; }
    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt32("number", m_number); }
    bool DeSerialize(const IReadDataStream& stream) override { return stream.ReadInt32("number", m_number); }
    int GetNumber() const { return m_number; }

private:
    // The null test has to come first, because strcmp needs two valid strings.
    bool Answers(const char* name) const { return name != nullptr && std::strcmp(name, GetTypeId()) == 0; }
    int m_number;
};

// A callback that counts the live instances, so that the tests see every
// duplicate released.
class CTestCallback : public virtual CCustomPropertyPostCreateCallBack
{
public:
    explicit CTestCallback(int tag) : m_tag(tag) { ++s_live; }
    ~CTestCallback() override { --s_live; }
    void Execute(IDynamicPropertyValue*) override { ++m_runs; }
    void Connect(const IConstCustomPropertyInfo&) override {}
    // Goes through the tag constructor, so the duplicate is counted in s_live and its destructor
    // balances that count. An implicit copy would be subtracted without ever having been added.
    // The run count is not carried over.
    CCustomPropertyPostCreateCallBack* Duplicate() const override { return new CTestCallback(m_tag); }

    int GetTag() const { return m_tag; }
    // Shared by all instances, so tests compare it with the value they found on entry rather than
    // with zero.
    static int s_live;

private:
    int m_tag;
    int m_runs = 0;
};

int CTestCallback::s_live = 0;

// Gives -1 for a null callback and for one of another class. The tests use positive tags only, so
// -1 cannot be mistaken for a real one.
int TagOf(const CCustomPropertyPostCreateCallBack* callback)
{
    const CTestCallback* test = dynamic_cast<const CTestCallback*>(callback);
    return test != nullptr ? test->GetTag() : -1;
}

bool IsEmptyValue(const IDynamicPropertyValue& value)
{
    return dynamic_cast<const CEmptyDynamicPropertyValue*>(&value) != nullptr;
}

// Writes `value` as a typed object named "value" and returns the XML text.
std::string WriteValue(const IDynamicPropertyValue* value)
{
    // ReadValue must open its data object with the same root name and mode, and use the same
    // object name, to find what is written here.
    CXmlDataObject xml("Property", kXmlModeAttributes);
    EXPECT_TRUE(xml.WriteObject("value", CTypeSerializer(value)));
    // PrintToString hands over an array that the caller must release with delete[], hence the copy
    // into a string first.
    char* text = nullptr;
    EXPECT_TRUE(xml.PrintToString(text));
    // A failed EXPECT does not stop the function, so a text that stayed null must not reach the
    // string constructor.
    std::string result(text != nullptr ? text : "");
    delete[] text;
    return result;
}

// Reads the typed object "value" of an XML text; `ok` is the read's result.
std::unique_ptr<IDynamicPropertyValue> ReadValue(const std::string& text, bool& ok)
{
    CXmlDataObject xml("Property", kXmlModeAttributes);
    IDynamicPropertyValue* value = nullptr;
    // Set before loading, so that the early return for unreadable text also reports failure.
    ok = false;
    if (!xml.LoadFromString(text.c_str(), text.size()))
        return nullptr;
    TRuntimeDeSerializer<IDynamicPropertyValue> reader(&value);
    ok = xml.ReadObject("value", reader);
    // Takes ownership of whatever the reader stored, even when the read failed. A half-finished
    // object would therefore be released and would also show up as a non-null result in the
    // failure tests.
    return std::unique_ptr<IDynamicPropertyValue>(value);
}

} // namespace

// ---------------------------------------------------------------------------
// The empty value

TEST(EmptyDynamicPropertyValueTest, IdentityAndLookup)
{
    EXPECT_STREQ(TTypeInfo<CEmptyDynamicPropertyValue>::TypeId(), kEmptyClassId);
    EXPECT_STREQ(TTypeInfo<CEmptyDynamicPropertyValue>::TypeName(), "CEmptyDynamicPropertyValue");
    EXPECT_STREQ(TTypeInfo<IDynamicPropertyValue>::TypeId(), kValueInterfaceId);
    EXPECT_STREQ(TTypeInfo<IDynamicPropertyValue>::TypeName(), "IDynamicPropertyValue");

    CEmptyDynamicPropertyValue value;
    const CEmptyDynamicPropertyValue& constValue = value;
    EXPECT_STREQ(value.GetTypeId(), kEmptyClassId);
    // The cast gives the address of the base part of the object, which is what GetObject returns
    // and which need not equal the address of the whole object.
    EXPECT_EQ(value.GetObject(kEmptyClassId), static_cast<IDynamicObject*>(&value));
    EXPECT_EQ(constValue.GetObject(kEmptyClassId), static_cast<const IDynamicObject*>(&value));

    // Near misses for an exact comparison: the interface id, a change of letter case, an empty
    // name, null, and the right id followed by a space.
    const char* others[] = {kValueInterfaceId, "{161949FE-1A10-44E5-80F6-0B946CA65F5B}", "", nullptr,
                            "{161949FE-1A10-44e5-80F6-0B946CA65F5B} "};
    for (const char* name : others)
    {
        SCOPED_TRACE(name != nullptr ? name : "(null)");
        EXPECT_EQ(value.GetObject(name), nullptr);
        EXPECT_EQ(constValue.GetObject(name), nullptr);
    }
}

TEST(EmptyDynamicPropertyValueTest, CloneAndEquality)
{
    CEmptyDynamicPropertyValue a;
    std::unique_ptr<IDynamicPropertyValue> b(a.Clone());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b.get(), static_cast<IDynamicPropertyValue*>(&a));
    EXPECT_TRUE(IsEmptyValue(*b));
    EXPECT_STREQ(b->GetTypeId(), a.GetTypeId());
    EXPECT_TRUE(a.IsEqual(*b));
    EXPECT_TRUE(b->IsEqual(a));
    EXPECT_TRUE(a.IsEqual(a));

    CNumberValue number(3);
    // Asked in both directions, because each class decides with its own IsEqual and one of them
    // could accept what the other refuses.
    EXPECT_FALSE(a.IsEqual(number));
    EXPECT_FALSE(number.IsEqual(a));
}

TEST(EmptyDynamicPropertyValueTest, ObjectsFactoryCreatesItOnlyForTheExactPair)
{
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_TRUE((Tavrel::Runtime::TStaticFactory<CEmptyDynamicPropertyValue, IDynamicPropertyValue>::registered));
    EXPECT_TRUE(Tavrel::Runtime::IsObjectFactoryRegistered(kEmptyClassId, kValueInterfaceId));

    std::unique_ptr<IDynamicPropertyValue> created(
        static_cast<IDynamicPropertyValue*>(Tavrel::Runtime::CreateObject(kEmptyClassId, kValueInterfaceId)));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(IsEmptyValue(*created));

    struct SPair
    {
        const char* classId;
        const char* interfaceId;
    };
    // Each row keeps one half of the registered pair and spoils the other: a wrong interface, a
    // wrong or differently spelled class, or a null on either side.
    const SPair refused[] = {
        {kEmptyClassId, kEmptyClassId},
        {kEmptyClassId, TTypeInfo<Tavrel::Math::IFunction>::TypeId()},
        {"{161949FE-1A10-44E5-80F6-0B946CA65F5B}", kValueInterfaceId},
        {kValueInterfaceId, kValueInterfaceId},
        {nullptr, kValueInterfaceId},
        {kEmptyClassId, nullptr},
    };
    for (const SPair& pair : refused)
    {
        void* object = Tavrel::Runtime::CreateObject(pair.classId, pair.interfaceId);
        EXPECT_EQ(object, nullptr);
    }
    // The class id alone is not enough, although the pair with the value interface is registered.
    EXPECT_EQ(Tavrel::Runtime::CreateObjectByClassId(kEmptyClassId), nullptr);
}

TEST(EmptyDynamicPropertyValueTest, XmlRoundTripThroughTheFactory)
{
    CEmptyDynamicPropertyValue value;
    const std::string text = WriteValue(&value);
    EXPECT_NE(text.find("isNull=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("type=\"") + kEmptyClassId + "\""), std::string::npos) << text;

    // The content is an empty nested object: no attribute, no child.
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS);
    ASSERT_NE(document.RootElement(), nullptr);
    // The element named after the object is a frame that carries the null flag and the type; what
    // the value itself writes goes into a child of it.
    const tinyxml2::XMLElement* frame = document.RootElement()->FirstChildElement("value");
    ASSERT_NE(frame, nullptr);
    const tinyxml2::XMLElement* content = frame->FirstChildElement();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->FirstAttribute(), nullptr);
    EXPECT_EQ(content->FirstChild(), nullptr);
    EXPECT_EQ(content->NextSiblingElement(), nullptr);

    bool ok = false;
    std::unique_ptr<IDynamicPropertyValue> read = ReadValue(text, ok);
    EXPECT_TRUE(ok);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(IsEmptyValue(*read));
    EXPECT_TRUE(read->IsEqual(value));

    // A stored null reads back as null, successfully.
    read = ReadValue(WriteValue(nullptr), ok);
    // The flag is needed here because a null result on its own could equally mean a failed read.
    EXPECT_TRUE(ok);
    EXPECT_EQ(read, nullptr);
}

TEST(EmptyDynamicPropertyValueTest, HostileStoredValuesFailCleanly)
{
    CEmptyDynamicPropertyValue value;
    const std::string good = WriteValue(&value);
    // Changes the first occurrence only, in a fresh copy of the good text. A pattern that is not
    // found is reported here, at its cause, rather than later as a read that unexpectedly
    // succeeds.
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };

    struct SCase
    {
        const char* what;
        std::string text;
    };
    // The rows damage the text at different depths. The first ones keep it well formed but name a
    // class that cannot be created as a property value, the next ones take away the type, the
    // flags or the whole frame, and the last two already fail as documents. In the final row the
    // hex escape ends at '<', which is not a hex digit.
    const SCase cases[] = {
        {"unknown class", replaced(kEmptyClassId, "{00000000-0000-0000-0000-000000000000}")},
        {"upper-case class", replaced(kEmptyClassId, "{161949FE-1A10-44E5-80F6-0B946CA65F5B}")},
        {"interface as class", replaced(kEmptyClassId, kValueInterfaceId)},
        {"function class", replaced(kEmptyClassId, TTypeInfo<Tavrel::Math::CConstantFunction>::TypeId())},
        {"empty type", replaced(std::string("type=\"") + kEmptyClassId + "\"", "type=\"\"")},
        {"no type", replaced(std::string("type=\"") + kEmptyClassId + "\"", "")},
        {"no frame flags", "<Property><value/></Property>"},
        {"no frame", "<Property/>"},
        {"truncated document", good.substr(0, good.size() / 2)},
        {"not XML", "\x01\xff<<"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts as the wrong answer, so the check below depends on ReadValue having set it.
        bool ok = true;
        std::unique_ptr<IDynamicPropertyValue> read = ReadValue(c.text, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(read, nullptr);
    }
}

// ---------------------------------------------------------------------------
// The description

TEST(CustomPropertyInfoTest, FreshDescription)
{
    CCustomPropertyInfo info;
    EXPECT_STREQ(info.GetName(), "");
    EXPECT_STREQ(info.GetComment(), "");
    // GetDefaultValue returns a reference, so a fresh description needs a real object behind it;
    // the empty value fills that place. The callback is a pointer and may be null.
    EXPECT_TRUE(IsEmptyValue(info.GetDefaultValue()));
    EXPECT_EQ(info.GetPostCreateCallback(), nullptr);

    CCustomPropertyInfo named("Plugin", "Hosted plug-in");
    EXPECT_STREQ(named.GetName(), "Plugin");
    EXPECT_STREQ(named.GetComment(), "Hosted plug-in");
    // Each description has an empty value of its own and does not share one instance.
    EXPECT_NE(&named.GetDefaultValue(), &info.GetDefaultValue());
}

TEST(CustomPropertyInfoTest, CopiesCloneTheValueAndDuplicateTheCallback)
{
    const int liveBefore = CTestCallback::s_live;
    {
        CTestCallback callback(7);
        CCustomPropertyInfo source("Routing", "MIDI routing", &callback);
        EXPECT_NE(source.GetPostCreateCallback(), nullptr);
        // The description keeps a duplicate. It could not own this callback, which lives on the
        // stack.
        EXPECT_NE(source.GetPostCreateCallback(), static_cast<CCustomPropertyPostCreateCallBack*>(&callback));
        EXPECT_EQ(TagOf(source.GetPostCreateCallback()), 7);
        // The argument is a temporary that dies at the end of the statement, so the description
        // has to clone it.
        source.SetDefaultValue(CNumberValue(42));
        CListened sourceListened(source);

        struct SCase
        {
            const char* what;
            // The lambdas capture nothing and so convert to plain function pointers. Each returns
            // a new description that the loop takes over.
            CCustomPropertyInfo* (*copy)(const CCustomPropertyInfo& source);
        };
        const SCase cases[] = {
            {"copy constructor", [](const CCustomPropertyInfo& s) { return new CCustomPropertyInfo(s); }},
            {"constructor from the interface",
             [](const CCustomPropertyInfo& s) {
                 // Without the cast the copy constructor would be the better match and this row
                 // would test the same path as the first.
                 return new CCustomPropertyInfo(static_cast<const IConstCustomPropertyInfo&>(s));
             }},
            {"CopyFrom",
             [](const CCustomPropertyInfo& s) {
                 // Starts with other texts, so that a member left uncopied would show.
                 CCustomPropertyInfo* t = new CCustomPropertyInfo("old", "old");
                 t->CopyFrom(s);
                 return t;
             }},
            {"assignment",
             [](const CCustomPropertyInfo& s) {
                 CCustomPropertyInfo* t = new CCustomPropertyInfo();
                 CTestCallback other(1);
                 // Gives the target a callback to lose: the assignment must release the duplicate
                 // with tag 1 and end up with one of tag 7. The local original is gone once the
                 // lambda returns.
                 t->SetPostCreateCallback(&other);
                 *t = static_cast<const IConstCustomPropertyInfo&>(s);
                 return t;
             }},
        };
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(c.what);
            std::unique_ptr<CCustomPropertyInfo> copy(c.copy(source));
            EXPECT_STREQ(copy->GetName(), "Routing");
            EXPECT_STREQ(copy->GetComment(), "MIDI routing");
            EXPECT_NE(&copy->GetDefaultValue(), &source.GetDefaultValue());
            EXPECT_TRUE(copy->GetDefaultValue().IsEqual(source.GetDefaultValue()));
            EXPECT_TRUE(source.GetDefaultValue().IsEqual(copy->GetDefaultValue()));
            EXPECT_NE(copy->GetPostCreateCallback(), source.GetPostCreateCallback());
            EXPECT_EQ(TagOf(copy->GetPostCreateCallback()), 7);
        }
        // Being copied from is no change, so four copies leave the listener of the source at zero.
        EXPECT_EQ(sourceListened.counter.count, 0);

        // Without a callback, the copy has none.
        CCustomPropertyInfo plain;
        CCustomPropertyInfo plainCopy(plain);
        EXPECT_EQ(plainCopy.GetPostCreateCallback(), nullptr);
        plainCopy = source;
        EXPECT_EQ(TagOf(plainCopy.GetPostCreateCallback()), 7);
        // Assigning from a description without a callback has to clear the one held, and the
        // number value must give way to an empty one.
        plainCopy = plain;
        EXPECT_EQ(plainCopy.GetPostCreateCallback(), nullptr);
        EXPECT_TRUE(IsEmptyValue(plainCopy.GetDefaultValue()));
    }
    // Every callback made in the block, original or duplicate, is gone by now; a higher number
    // means a duplicate was not released.
    EXPECT_EQ(CTestCallback::s_live, liveBefore);
}

TEST(CustomPropertyInfoTest, CopyFromNotifiesOnceAndSelfCopyKeepsEverything)
{
    CTestCallback callback(3);
    CCustomPropertyInfo source("a", "b", &callback);
    source.SetDefaultValue(CNumberValue(5));

    CCustomPropertyInfo target;
    CListened listened(target);
    target.CopyFrom(source);
    // One announcement for the whole copy, although name, comment, value and callback all changed.
    EXPECT_EQ(listened.counter.count, 1);
    target = source;
    EXPECT_EQ(listened.counter.count, 2);

    // Kept for comparing addresses only. After the self copy it points to a released object and
    // must not be dereferenced.
    const IDynamicPropertyValue* before = &target.GetDefaultValue();
    target.CopyFrom(target);
    EXPECT_EQ(listened.counter.count, 3);
    EXPECT_STREQ(target.GetName(), "a");
    EXPECT_STREQ(target.GetComment(), "b");
    const CNumberValue* number = dynamic_cast<const CNumberValue*>(&target.GetDefaultValue());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetNumber(), 5);
    // Even a self copy installs a new clone. The addresses are certain to differ only if the clone
    // is made while the old value still exists, which is also the order that keeps the source
    // readable.
    EXPECT_NE(&target.GetDefaultValue(), before);
    EXPECT_EQ(TagOf(target.GetPostCreateCallback()), 3);

    // The object-info copy stays available and touches name and comment only.
    CCustomPropertyInfo other("x", "y");
    // The casts pick the copy of the base class. The other description has an empty value and no
    // callback, so the checks below would notice if either were carried over.
    static_cast<Tavrel::DataModel::CObjectInfo&>(target).CopyFrom(static_cast<const IConstObjectInfo&>(other));
    EXPECT_EQ(listened.counter.count, 4);
    EXPECT_STREQ(target.GetName(), "x");
    EXPECT_EQ(TagOf(target.GetPostCreateCallback()), 3);
    EXPECT_FALSE(IsEmptyValue(target.GetDefaultValue()));
}

TEST(CustomPropertyInfoTest, SettersReplaceOwnedMembersAndNotify)
{
    const int liveBefore = CTestCallback::s_live;
    {
        CCustomPropertyInfo info;
        CListened listened(info);

        CNumberValue value(9);
        info.SetDefaultValue(value);
        EXPECT_EQ(listened.counter.count, 1);
        EXPECT_NE(&info.GetDefaultValue(), static_cast<const IDynamicPropertyValue*>(&value));
        EXPECT_TRUE(info.GetDefaultValue().IsEqual(value));

        // Setting the stored value onto itself keeps an equal value.
        info.SetDefaultValue(info.GetDefaultValue());
        EXPECT_EQ(listened.counter.count, 2);
        EXPECT_TRUE(info.GetDefaultValue().IsEqual(value));

        info.SetDefaultValue(CEmptyDynamicPropertyValue());
        EXPECT_TRUE(IsEmptyValue(info.GetDefaultValue()));

        CTestCallback first(1);
        info.SetPostCreateCallback(&first);
        EXPECT_EQ(TagOf(info.GetPostCreateCallback()), 1);
        CTestCallback second(2);
        info.SetPostCreateCallback(&second);
        EXPECT_EQ(TagOf(info.GetPostCreateCallback()), 2);
        // Three are alive: the two locals and the stored duplicate of the second. The duplicate of
        // the first went when it was replaced.
        EXPECT_EQ(CTestCallback::s_live, liveBefore + 3);
        // Passes in the description's own callback, which has to be duplicated before it is
        // released.
        info.SetPostCreateCallback(info.GetPostCreateCallback());
        EXPECT_EQ(TagOf(info.GetPostCreateCallback()), 2);
        info.SetPostCreateCallback(nullptr);
        EXPECT_EQ(info.GetPostCreateCallback(), nullptr);
        EXPECT_EQ(CTestCallback::s_live, liveBefore + 2);
        // Each setter call announces once, even when the content stays equal: three calls for the
        // value and four for the callback make seven.
        EXPECT_EQ(listened.counter.count, 7);

        // Leaves a callback in place, so that the destructor of the description has one to
        // release. The locals are destroyed first, which the duplicate must survive.
        info.SetPostCreateCallback(&first);
    }
    EXPECT_EQ(CTestCallback::s_live, liveBefore);
}
