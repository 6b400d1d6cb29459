#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/corefoundation/Timer.h"
#include "platform/objc/Runtime.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;

namespace {

class RuntimeTest : public Testing::CPlatformTest
{
protected:
    // A fresh class under a name no other test uses.
    Class MakeClass(const char* name, Class superclass = nullptr)
    {
        Class cls = objc_allocateClassPair(superclass != nullptr ? superclass : GetRootClass(), name, 0);
        EXPECT_NE(cls, nullptr) << name;
        return cls;
    }
};

std::atomic<int> s_calls{0};

int Add(id, SEL, int a, int b)
{
    ++s_calls;
    return a + b;
}

double Half(id, SEL, double value)
{
    ++s_calls;
    return value / 2;
}

BOOL Answer(id, SEL) { return YES; }

int BaseValue(id, SEL) { return 1; }
int DerivedValue(id self, SEL selector)
{
    objc_super super{self, class_getSuperclass(object_getClass(self))};
    return 10 + SendSuper<int>(super, selector);
}

std::atomic<int> s_deallocs{0};
void CountingDealloc(id self, SEL)
{
    ++s_deallocs;
    objc_super super{self, GetRootClass()};
    SendSuper<void>(super, "dealloc");
}

void TakeVoidPointer(id, SEL, void*) { ++s_calls; }

struct SRect
{
    float x, y, width, height;
};
SRect Frame(id, SEL)
{
    ++s_calls;
    return SRect{1, 2, 3, 4};
}

} // namespace

TEST_F(RuntimeTest, ClassPairsAreFoundByNameOnceRegisteredAndATakenNameGivesNull)
{
    Class cls = MakeClass("RuntimeTest_Pairs");
    EXPECT_EQ(objc_getClass("RuntimeTest_Pairs"), nullptr) << "not registered yet";
    EXPECT_EQ(objc_allocateClassPair(GetRootClass(), "RuntimeTest_Pairs", 0), nullptr) << "taken while being built";
    objc_registerClassPair(cls);
    EXPECT_EQ(objc_getClass("RuntimeTest_Pairs"), cls);
    EXPECT_STREQ(class_getName(cls), "RuntimeTest_Pairs");
    EXPECT_EQ(class_getSuperclass(cls), GetRootClass());
    EXPECT_EQ(objc_allocateClassPair(GetRootClass(), "RuntimeTest_Pairs", 0), nullptr);
    EXPECT_EQ(objc_allocateClassPair(GetRootClass(), nullptr, 0), nullptr);
    EXPECT_TRUE(DisposeClassPair(cls));
    EXPECT_EQ(objc_getClass("RuntimeTest_Pairs"), nullptr);
}

namespace {
int s_pairs = 0;
void Pair(id, SEL, id, id second) { s_pairs += second == nullptr ? 1 : 10; }
} // namespace

TEST_F(RuntimeTest, ANullArgumentAfterAnObjectReachesTheMethod)
{
    Class cls = MakeClass("RuntimeTest_NullAfterObject");
    ASSERT_TRUE(AddMethod(cls, "pair:with:", &Pair));
    objc_registerClassPair(cls);
    id object = class_createInstance(cls, 0);
    s_pairs = 0;
    Send<void>(object, "pair:with:", object, nullptr);
    Send<void>(object, "pair:with:", nullptr, nullptr);
    Send<void>(object, "pair:with:", nullptr, object);
    EXPECT_EQ(s_pairs, 12);
    object->Release();
}

TEST_F(RuntimeTest, TypedSendsReachTheMethodOnlyWithItsOwnSignature)
{
    Class cls = MakeClass("RuntimeTest_Signatures");
    ASSERT_TRUE(class_addMethod(cls, sel_registerName("add:to:"), reinterpret_cast<IMP>(&Add), "i24@0:8i16i20"));
    ASSERT_TRUE(AddMethod(cls, "half:", &Half));
    ASSERT_TRUE(AddMethod(cls, "answer", &Answer));
    ASSERT_TRUE(class_addMethod(cls, sel_registerName("take:"), reinterpret_cast<IMP>(&TakeVoidPointer),
                                "v@:^{ICommand=^^?}"));
    ASSERT_TRUE(class_addMethod(cls, sel_registerName("frame"), reinterpret_cast<IMP>(&Frame),
                                "{_NSRect={_NSPoint=ff}{_NSSize=ff}}@:"));
    objc_registerClassPair(cls);
    id object = class_createInstance(cls, 0);

    s_calls = 0;
    EXPECT_EQ(Send<int>(object, "add:to:", 2, 3), 5);
    EXPECT_EQ(Send<double>(object, "half:", 3.0), 1.5);
    EXPECT_TRUE(Send<bool>(object, "answer")) << "bool travels as BOOL";
    Send<void>(object, "take:", static_cast<void*>(&s_calls));
    Send<void>(object, "take:", nullptr);
    EXPECT_EQ(s_calls.load(), 4);

    struct SWrongCall
    {
        const char* what;
        std::function<void()> send;
    };
    const SWrongCall wrong[] = {
        {"long for int", [&] { EXPECT_EQ(Send<int>(object, "add:to:", 2L, 3), 0); }},
        {"one argument short", [&] { EXPECT_EQ(Send<int>(object, "add:to:", 2), 0); }},
        {"float for double", [&] { EXPECT_EQ(Send<double>(object, "half:", 3.0f), 0.0); }},
        {"wrong result", [&] { EXPECT_EQ(Send<id>(object, "half:", 3.0), nullptr); }},
        {"object for pointer", [&] { Send<void>(object, "take:", object); }},
    };
    for (const SWrongCall& call : wrong)
    {
        ExpectError("type encoding");
        call.send();
    }
    EXPECT_EQ(s_calls.load(), 4) << "no mismatched call reached a method";
    EXPECT_EQ(CountErrors("type encoding"), 5);
    EXPECT_EQ(CountErrors(), 5);

    // A send that expects nothing may drop a scalar result, never a structure.
    Send<void>(object, "answer");
    Send<void>(object, "half:", 1.0);
    EXPECT_EQ(s_calls.load(), 5);
    ExpectError("type encoding");
    Send<void>(object, "frame");

    ExpectError("does not recognise the selector 'missing'");
    Send<void>(object, "missing");

    // A send to nothing answers zero and reports nothing.
    EXPECT_EQ(Send<int>(nullptr, "add:to:", 2, 3), 0);

    object->Release();
    EXPECT_TRUE(DisposeClassPair(cls));
}

TEST_F(RuntimeTest, ASendToSuperRunsTheSuperclassImplementationOnTheSameObject)
{
    Class base = MakeClass("RuntimeTest_SuperBase");
    AddMethod(base, "value", &BaseValue);
    objc_registerClassPair(base);
    Class derived = MakeClass("RuntimeTest_SuperDerived", base);
    AddMethod(derived, "value", &DerivedValue);
    objc_registerClassPair(derived);

    id object = class_createInstance(derived, 0);
    EXPECT_EQ(Send<int>(object, "value"), 11);
    objc_super super{object, base};
    EXPECT_EQ(SendSuper<int>(super, "value"), 1);
    EXPECT_TRUE(Send<bool>(object, "isKindOfClass:", base));
    id plain = class_createInstance(base, 0);
    EXPECT_FALSE(Send<bool>(plain, "isKindOfClass:", derived));
    plain->Release();
    EXPECT_TRUE(class_respondsToSelector(derived, sel_registerName("value")));
    EXPECT_FALSE(class_respondsToSelector(derived, sel_registerName("other")));
    object->Release();
}

TEST_F(RuntimeTest, InstanceVariablesArePointerSizedZeroAtFirstAndSurviveAClassSwitch)
{
    Class cls = MakeClass("RuntimeTest_Ivars");
    ASSERT_TRUE(class_addIvar(cls, "m_first", sizeof(void*), alignof(void*) == 8 ? 3 : 2, "^v"));
    ASSERT_TRUE(class_addIvar(cls, "m_second", sizeof(void*), 3, "^v"));
    EXPECT_FALSE(class_addIvar(cls, "m_first", sizeof(void*), 3, "^v")) << "a name is used once";
    objc_registerClassPair(cls);
    EXPECT_FALSE(class_addIvar(cls, "m_late", sizeof(void*), 3, "^v")) << "only before registering";

    Class sub = MakeClass("RuntimeTest_IvarsSub", cls);
    ASSERT_TRUE(class_addIvar(sub, "m_third", sizeof(void*), 3, "^v"));
    objc_registerClassPair(sub);

    id object = class_createInstance(cls, 0);
    void* value = &value;
    EXPECT_NE(object_getInstanceVariable(object, "m_first", &value), nullptr);
    EXPECT_EQ(value, nullptr);

    // A full 64-bit pointer is kept whole.
    void* const pointer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x123456789ABCDEF0ull));
    object_setInstanceVariable(object, "m_second", pointer);
    EXPECT_EQ(object_setClass(object, sub), cls);
    EXPECT_EQ(object_getClass(object), sub);
    object_getInstanceVariable(object, "m_second", &value);
    EXPECT_EQ(value, pointer);
    object_getInstanceVariable(object, "m_third", &value);
    EXPECT_EQ(value, nullptr) << "the subclass's variable starts at zero";
    EXPECT_EQ(GetLiveInstanceCount(sub), 1);
    EXPECT_EQ(GetLiveInstanceCount(cls), 0);

    EXPECT_EQ(object_setClass(nullptr, sub), nullptr);
    object->Release();
}

TEST_F(RuntimeTest, AnObjectTakesOnlyAClassWhoseInstancesItCanBe)
{
    // A plain object is no timer: the timer methods would read what is not there.
    Class plain = MakeClass("RuntimeTest_PlainForSwitch");
    objc_registerClassPair(plain);
    id object = class_createInstance(plain, 0);
    ExpectError("cannot become");
    EXPECT_EQ(object_setClass(object, objc_getClass("NSTimer")), nullptr);
    EXPECT_EQ(object_getClass(object), plain);
    object->Release();

    // A timer can be seen as any object.
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, 0, 0, 0, 0, nullptr, nullptr);
    EXPECT_EQ(object_setClass(AsObject(timer), plain), objc_getClass("NSTimer"));
    EXPECT_EQ(object_setClass(AsObject(timer), objc_getClass("NSTimer")), plain);
    CFRelease(timer);
    EXPECT_TRUE(DisposeClassPair(plain));
}

TEST_F(RuntimeTest, TheReleaseToZeroSendsDeallocThroughTheClass)
{
    Class cls = MakeClass("RuntimeTest_Dealloc");
    AddMethod(cls, "dealloc", &CountingDealloc);
    objc_registerClassPair(cls);

    s_deallocs = 0;
    id object = class_createInstance(cls, 0);
    Send<id>(object, "retain");
    CFRelease(object);
    EXPECT_EQ(s_deallocs.load(), 0);
    EXPECT_EQ(GetLiveInstanceCount(cls), 1);
    Send<void>(object, "release");
    EXPECT_EQ(s_deallocs.load(), 1);
    EXPECT_EQ(GetLiveInstanceCount(cls), 0);
    EXPECT_TRUE(DisposeClassPair(cls));
}

TEST_F(RuntimeTest, DisposingAClassThatObjectsOrSubclassesStillHaveIsRefused)
{
    Class cls = MakeClass("RuntimeTest_Dispose");
    objc_registerClassPair(cls);
    Class sub = MakeClass("RuntimeTest_DisposeSub", cls);
    objc_registerClassPair(sub);
    id object = class_createInstance(cls, 0);

    ExpectError("RuntimeTest_Dispose is not disposed: 1 of its objects are still alive");
    EXPECT_FALSE(DisposeClassPair(cls));
    object->Release();
    ExpectError("RuntimeTest_DisposeSub derives from it");
    EXPECT_FALSE(DisposeClassPair(cls));
    EXPECT_NE(objc_getClass("RuntimeTest_Dispose"), nullptr);

    EXPECT_TRUE(DisposeClassPair(sub));
    EXPECT_TRUE(DisposeClassPair(cls));
    EXPECT_EQ(objc_getClass("RuntimeTest_Dispose"), nullptr);
}

TEST_F(RuntimeTest, AFoundationHandleAndItsApplicationTwinAreOneObject)
{
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, 10.0, 0, 0, 0, nullptr, nullptr);
    id object = AsObject(timer);
    EXPECT_TRUE(Send<bool>(object, "isKindOfClass:", objc_getClass("NSTimer")));
    EXPECT_TRUE(Send<bool>(object, "isValid"));
    EXPECT_EQ(Send<double>(object, "fireDate"), 10.0);

    Send<id>(object, "retain");
    EXPECT_EQ(CFGetRetainCount(timer), 2);
    CFRelease(timer);
    EXPECT_EQ(Send<unsigned long>(object, "retainCount"), 1u);

    Send<void>(object, "invalidate");
    EXPECT_FALSE(CFRunLoopTimerIsValid(timer));
    Send<void>(object, "release");
}

TEST_F(RuntimeTest, ClassMethodsLiveOnTheMetaclass)
{
    Class cls = MakeClass("RuntimeTest_ClassMethods");
    AddMethod(cls, "value", &BaseValue);
    objc_registerClassPair(cls);
    EXPECT_TRUE(class_isMetaClass(object_getClass(cls)));
    id object = Send<id>(cls, "new");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object_getClass(object), cls);
    EXPECT_EQ(Send<Class>(object, "class"), cls);
    EXPECT_EQ(Send<Class>(cls, "class"), cls);
    EXPECT_TRUE(Send<bool>(cls, "instancesRespondToSelector:", sel_registerName("init")));
    EXPECT_TRUE(Send<bool>(object, "respondsToSelector:", sel_registerName("value")));
    EXPECT_FALSE(Send<bool>(cls, "respondsToSelector:", sel_registerName("value")))
        << "the class object has the class methods, not the instance methods of its class";
    object->Release();
    EXPECT_TRUE(DisposeClassPair(cls));
}

TEST_F(RuntimeTest, ObjectsAreMadeMessagedAndReleasedOnAnyThreadWhileClassesAreBuilt)
{
    Class cls = MakeClass("RuntimeTest_Threads");
    AddMethod(cls, "add:to:", &Add);
    AddMethod(cls, "dealloc", &CountingDealloc);
    objc_registerClassPair(cls);
    s_deallocs = 0;
    const int kThreads = 4;
    const int kObjects = 200;
    std::atomic<int> wrongSums{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back([&] {
            for (int i = 0; i < kObjects; ++i)
            {
                id object = Send<id>(Send<id>(cls, "alloc"), "init");
                if (Send<int>(object, "add:to:", i, 1) != i + 1)
                    ++wrongSums;
                Send<id>(object, "retain");
                object->Release();
                Send<void>(object, "release");
            }
        });
    }
    // Meanwhile the main thread builds classes of its own.
    for (int i = 0; i < 50; ++i)
    {
        const std::string name = "RuntimeTest_Threads_" + std::to_string(i);
        Class other = MakeClass(name.c_str());
        AddMethod(other, "add:to:", &Add);
        objc_registerClassPair(other);
        EXPECT_TRUE(DisposeClassPair(other));
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrongSums.load(), 0);
    EXPECT_EQ(GetLiveInstanceCount(cls), 0);
    EXPECT_EQ(s_deallocs.load(), kThreads * kObjects) << "each object's dealloc ran once";
    EXPECT_TRUE(DisposeClassPair(cls));
}
