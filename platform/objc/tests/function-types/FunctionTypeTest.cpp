// Every message reaches its method through the method's own function type.
// This program is built by a compiler whose checks stop it at a call through
// a pointer of another function type (clang's function sanitizer): each
// send below would abort it if the run time called an implementation as a
// function of the send's types instead of its own.

#include <gtest/gtest.h>

#include <string>

#include "platform/objc/Runtime.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;

namespace {

// A framework class of its own, with a factory, as the native classes are.
class CThing : public CObject
{
public:
    explicit CThing(Class cls) : CObject(cls) {}

    static Class GetNativeClass()
    {
        static Class cls = [] {
            Class made = AllocateNativeClass<CThing>("FunctionTypeTest_Thing", GetRootClass());
            AddMethod<&CThing::Count>(made, "count");
            AddMethod<&CThing::SetCount>(made, "setCount:");
            AddMethod<&CThing::IsEmpty>(made, "isEmpty");
            AddMethod<&CThing::Self>(made, "me");
            objc_registerClassPair(made);
            return made;
        }();
        return cls;
    }

    long long Count() const { return m_count; }
    void SetCount(long long count) { m_count = count; }
    bool IsEmpty() const { return m_count == 0; }
    CThing* Self() { return this; }

private:
    long long m_count = 0;
};

enum class EShade : unsigned long
{
    kLight = 1,
    kDark = 2
};

struct SSize
{
    float width, height;
};

std::string s_heard;

// Plain functions of other types than the run time's own.
CThing* MakeThing(id, SEL) { return static_cast<CThing*>(class_createInstance(CThing::GetNativeClass(), 0)); }
bool IsThing(id, SEL, CThing* thing) { return thing != nullptr; }
char Letter(id, SEL, char c) { return static_cast<char>(c + 1); }
EShade Darker(id, SEL, EShade shade) { return shade == EShade::kLight ? EShade::kDark : shade; }
char* Text(id, SEL, char* text) { return text; }
void Fill(id, SEL, const SSize* size, long long* area)
{
    *area = static_cast<long long>(size->width * size->height);
}

// Plain functions of the run time's own types, reached by null arguments and
// by sends that drop their results.
void Hear(id, SEL, id object, SEL selector, Class cls, const char* text, void* pointer)
{
    s_heard = std::string(object == nullptr ? "o" : "O") + (selector == nullptr ? "s" : "S") + (cls == nullptr ? "c" : "C")
              + (text == nullptr ? "t" : "T") + (pointer == nullptr ? "p" : "P");
}
BOOL Yes(id, SEL) { return YES; }
unsigned short Small(id, SEL) { return 7; }
double Half(id, SEL, double value) { return value / 2; }
SEL Selector(id, SEL selector) { return selector; }
Class ClassOf(id self, SEL) { return object_getClass(self); }
const char* Name(id, SEL) { return "name"; }
void* Nothing(id, SEL) { return nullptr; }
id Identity(id self, SEL) { return self; }

class FunctionTypeTest : public Testing::CPlatformTest
{
protected:
    static Class GetClass()
    {
        static Class cls = [] {
            Class made = objc_allocateClassPair(GetRootClass(), "FunctionTypeTest_Functions", 0);
            AddMethod<&MakeThing>(made, "makeThing");
            AddMethod<&IsThing>(made, "isThing:");
            AddMethod<&Letter>(made, "letter:");
            AddMethod<&Darker>(made, "darker:");
            AddMethod<&Text>(made, "text:");
            AddMethod<&Fill>(made, "fill:area:");
            AddMethod(made, "hear:selector:class:text:pointer:", &Hear);
            AddMethod(made, "yes", &Yes);
            AddMethod(made, "small", &Small);
            AddMethod(made, "half:", &Half);
            AddMethod(made, "selector", &Selector);
            AddMethod(made, "classOf", &ClassOf);
            AddMethod(made, "name", &Name);
            AddMethod(made, "nothing", &Nothing);
            AddMethod(made, "identity", &Identity);
            objc_registerClassPair(made);
            return made;
        }();
        return cls;
    }
};

} // namespace

TEST_F(FunctionTypeTest, FunctionsOfTheirOwnTypesAnswerSendsOfOthers)
{
    id object = class_createInstance(GetClass(), 0);
    CThing* thing = Send<CThing*>(object, "makeThing");
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(Send<id>(object, "makeThing") != nullptr, true);
    EXPECT_TRUE(Send<bool>(object, "isThing:", thing));
    EXPECT_EQ(Send<BOOL>(object, "isThing:", static_cast<id>(object)), NO) << "another class arrives as null";
    EXPECT_EQ(Send<char>(object, "letter:", 'a'), 'b');
    EXPECT_EQ(Send<signed char>(object, "letter:", static_cast<signed char>('x')), 'y');
    EXPECT_EQ(Send<EShade>(object, "darker:", EShade::kLight), EShade::kDark);
    EXPECT_EQ(Send<unsigned long>(object, "darker:", 2ul), 2ul);
    char text[] = "text";
    EXPECT_EQ(Send<const char*>(object, "text:", static_cast<const char*>(text)), text);
    EXPECT_EQ(Send<char*>(object, "text:", text), text);
    const SSize size{3, 4};
    long long area = 0;
    Send<void>(object, "fill:area:", &size, &area);
    EXPECT_EQ(area, 12);
    thing->Release();
    object->Release();
}

TEST_F(FunctionTypeTest, MemberFunctionsAnswerWithTheirOwnTypes)
{
    CThing* thing = static_cast<CThing*>(class_createInstance(CThing::GetNativeClass(), 0));
    EXPECT_TRUE(Send<bool>(thing, "isEmpty"));
    Send<void>(thing, "setCount:", 5ll);
    Send<void>(thing, "setCount:", static_cast<long>(6));
    EXPECT_EQ(Send<long long>(thing, "count"), 6);
    EXPECT_EQ(Send<long>(thing, "count"), 6);
    EXPECT_EQ(Send<CThing*>(thing, "me"), thing);
    EXPECT_EQ(Send<id>(thing, "me"), static_cast<id>(thing));
    thing->Release();
}

// A null argument takes the type of the method's own argument there: an
// object, a selector, a class, a C text or another pointer.
TEST_F(FunctionTypeTest, NullArgumentsTakeTheTypesOfTheMethodsArguments)
{
    id object = class_createInstance(GetClass(), 0);
    int value = 0;
    Send<void>(object, "hear:selector:class:text:pointer:", nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(s_heard, "osctp");
    Send<void>(object, "hear:selector:class:text:pointer:", object, sel_registerName("x"), GetClass(), "t",
               static_cast<void*>(&value));
    EXPECT_EQ(s_heard, "OSCTP");
    Send<void>(object, "hear:selector:class:text:pointer:", nullptr, sel_registerName("x"), nullptr, "t", nullptr);
    EXPECT_EQ(s_heard, "oScTp");
    object->Release();
}

// A send that expects nothing calls the method as what it is and drops its
// answer, whatever its type.
TEST_F(FunctionTypeTest, SendsWithoutResultCallMethodsOfAnyResultAsWhatTheyAre)
{
    id object = class_createInstance(GetClass(), 0);
    for (const char* selector : {"yes", "small", "selector", "classOf", "name", "nothing", "identity"})
    {
        SCOPED_TRACE(selector);
        Send<void>(object, selector);
    }
    Send<void>(object, "half:", 3.0);
    Send<void>(object, "isThing:", nullptr);
    Send<void>(object, "letter:", 'a');
    // Answers still arrive when asked for.
    EXPECT_EQ(Send<unsigned short>(object, "small"), 7);
    EXPECT_EQ(Send<double>(object, "half:", 3.0), 1.5);
    EXPECT_EQ(Send<SEL>(object, "selector"), sel_registerName("selector"));
    EXPECT_EQ(Send<Class>(object, "classOf"), GetClass());
    EXPECT_STREQ(Send<const char*>(object, "name"), "name");
    object->Release();
}
