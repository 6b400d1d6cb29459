/*
 * Checks how Objective-C classes are named, built, recorded and disposed at run time, and how a
 * list of commands is run and emptied. Class names carry the load address of the image that made
 * them, so two copies of one module can live in the same process. The registry records a class
 * when it is registered and forgets it on disposal, which is refused while instances live.
 * Registry and runtime are shared by the whole process, so the tests use class names of their own
 * and compare registry counts with a starting value.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <regex>
#include <string>

#include "gui/macos/RuntimeClasses.h"
#include "platform/appkit/AppKit.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI::OSX;
using namespace Tavrel::Platform;

namespace {

class RuntimeClassesTest : public Testing::CPlatformTest
{
};

// "_%p" of the image that holds the function.
std::string SuffixOf(const void* function)
{
    // dladdr finds the loaded image that contains the address, and dli_fbase is where that image
    // starts. An image at 0x1000 gives "_0x1000".
    Dl_info info{};
    dladdr(function, &info);
    char text[64];
    std::snprintf(text, sizeof(text), "_%p", info.dli_fbase);
    return text;
}

// Takes over a name made with new[] and frees it after copying. A null becomes "(null)", so a
// missing name fails the comparison instead of building a string from null.
std::string Take(char* text)
{
    std::string copy = text != nullptr ? text : "(null)";
    delete[] text;
    return copy;
}

int s_builds = 0;

// The variable goes in between allocating and registering, because the runtime refuses new
// instance variables once a class is registered.
Class CountingBuild(Class superclass, const char* fullName)
{
    ++s_builds;
    Class cls = AllocateRuntimeClass(fullName, GetClassName(superclass));
    AddBindingVariable(cls, GetWidgetBindingName());
    RegisterRuntimeClass(cls);
    return cls;
}

// Logs its run and its deletion separately, which lets a test see when each happens. The log is
// held by reference and must outlive the command.
struct CFlagCommand : public Core::ICommand
{
    CFlagCommand(std::string name_, std::vector<std::string>& log_) : name(std::move(name_)), log(log_) {}
    ~CFlagCommand() override { log.push_back(name + " deleted"); }
    void Execute() override { log.push_back(name + " ran"); }

    std::string name;
    std::vector<std::string>& log;
};

} // namespace

TEST_F(RuntimeClassesTest, NamesCarryTheImagesAddressAndTheSuperclass)
{
    // The suffix is taken from a function of the code under test, since that image's address is
    // the one its names carry.
    const std::string suffix = SuffixOf(reinterpret_cast<const void*>(&MakeUniqueClassName));
    EXPECT_EQ(Take(MakeUniqueClassName("COSXActionTarget")), "COSXActionTarget" + suffix);
    EXPECT_EQ(Take(MakeRuntimeClassName("CWidget", NSView::GetNativeClass())), "CWidget" + suffix + "_NSView");
    EXPECT_EQ(Take(MakeRuntimeClassName("CWindow", NSPanel::GetNativeClass())), "CWindow" + suffix + "_NSPanel");
    EXPECT_EQ(Take(MakeRuntimeClassName("CWidgetBase_ObjCAreaTrackerClass", nullptr)),
              "CWidgetBase_ObjCAreaTrackerClass" + suffix);
    EXPECT_EQ(MakeUniqueClassName(nullptr), nullptr);
    EXPECT_EQ(std::string(GetWidgetBindingName()), "m_GUIWidgetBaseMember" + suffix);
    EXPECT_EQ(std::string(GetWindowBindingName()), "m_GUIWindowBaseMember" + suffix);
    Core::CCharString text;
    EXPECT_EQ(GetUniqueClassSuffix(text), static_cast<int>(suffix.size()));
    EXPECT_EQ(std::string(text.GetString()), suffix);
}

TEST_F(RuntimeClassesTest, ASecondWidgetOfAKindReusesItsClass)
{
    CObjCClassRegistry& registry = CObjCClassRegistry::GetInstance();
    const int before = registry.GetCount();
    s_builds = 0;
    Class first = GetOrBuildRuntimeClass("RuntimeClassesTest_Widget", NSView::GetNativeClass(), &CountingBuild);
    Class second = GetOrBuildRuntimeClass("RuntimeClassesTest_Widget", NSView::GetNativeClass(), &CountingBuild);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(s_builds, 1);
    EXPECT_EQ(registry.GetCount(), before + 1);
    EXPECT_EQ(class_getSuperclass(first), NSView::GetNativeClass());
    // Another superclass is another class.
    Class control = GetOrBuildRuntimeClass("RuntimeClassesTest_Widget", NSControl::GetNativeClass(), &CountingBuild);
    EXPECT_NE(control, first);
    EXPECT_EQ(s_builds, 2);

    // Its instances carry the binding variable, pointer-sized.
    id view = class_createInstance(first, 0);
    // Only the address matters: it must come back unchanged from the variable.
    int widget = 0;
    object_setInstanceVariable(view, GetWidgetBindingName(), &widget);
    void* bound = nullptr;
    object_getInstanceVariable(view, GetWidgetBindingName(), &bound);
    EXPECT_EQ(bound, &widget);
    view->Release();
}

TEST_F(RuntimeClassesTest, RegisteringATakenNameKeepsTheFirstEntry)
{
    CObjCClassRegistry& registry = CObjCClassRegistry::GetInstance();
    Class cls = AllocateRuntimeClass("RuntimeClassesTest_Twice", nullptr);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(class_getSuperclass(cls), GetRootClass()) << "no superclass name: NSObject";
    // Taken after the allocation, so the one new entry comes from registering; the second Register
    // accepts the class without adding another.
    const int before = registry.GetCount();
    EXPECT_TRUE(RegisterRuntimeClass(cls));
    EXPECT_TRUE(registry.Register(cls));
    EXPECT_EQ(registry.GetCount(), before + 1);
    EXPECT_EQ(registry.Find("RuntimeClassesTest_Twice"), cls);
    EXPECT_FALSE(RegisterRuntimeClass(nullptr));
    EXPECT_EQ(AllocateRuntimeClass("RuntimeClassesTest_Twice", nullptr), nullptr) << "a taken name";

    // Disposing it leaves nothing behind for the unload.
    DisposeRuntimeClass(cls);
    EXPECT_EQ(registry.Find("RuntimeClassesTest_Twice"), nullptr);
    EXPECT_FALSE(IsClassDefined("RuntimeClassesTest_Twice"));
    EXPECT_EQ(registry.GetCount(), before);
}

TEST_F(RuntimeClassesTest, ARecordedClassWithLiveObjectsIsNotDisposed)
{
    CObjCClassRegistry& registry = CObjCClassRegistry::GetInstance();
    Class cls = AllocateRuntimeClass("RuntimeClassesTest_Alive", "NSView");
    RegisterRuntimeClass(cls);
    id view = CreateInstanceOfClass("RuntimeClassesTest_Alive");
    ASSERT_NE(view, nullptr);
    ExpectError("RuntimeClassesTest_Alive is not disposed");
    registry.Dispose("RuntimeClassesTest_Alive");
    EXPECT_EQ(registry.Find("RuntimeClassesTest_Alive"), cls) << "still recorded";
    // With the last instance gone, the same Dispose call succeeds.
    view->Release();
    registry.Dispose("RuntimeClassesTest_Alive");
    EXPECT_FALSE(IsClassDefined("RuntimeClassesTest_Alive"));
}

TEST_F(RuntimeClassesTest, ClassOperationsAnswerNullForNothing)
{
    EXPECT_EQ(AllocateRuntimeClass(nullptr, "NSView"), nullptr);
    // An unknown superclass name fails, unlike a null one, which stands for the root class.
    EXPECT_EQ(AllocateRuntimeClass("RuntimeClassesTest_NoSuper", "NoSuchClass"), nullptr);
    EXPECT_EQ(GetClassByName(nullptr), nullptr);
    EXPECT_EQ(CreateInstanceOfClass(nullptr), nullptr);
    EXPECT_EQ(CreateInstanceOfClass("NoSuchClass"), nullptr);
    EXPECT_FALSE(IsClassDefined(nullptr));
    EXPECT_TRUE(IsClassDefined("NSView"));
    EXPECT_EQ(SetObjectClass(nullptr, NSView::GetNativeClass()), nullptr);
    EXPECT_STREQ(GetClassName(NSWindow::GetNativeClass()), "NSWindow");
    id window = CreateInstanceOfClass("NSWindow");
    // A window isn't a view, so the cast gives null; NSWindow derives from NSResponder, so the
    // second cast returns the same object.
    EXPECT_EQ(CastToClass(window, NSView::GetNativeClass()), nullptr);
    EXPECT_EQ(CastToClass(window, NSResponder::GetNativeClass()), window);
    window->Release();
}

TEST_F(RuntimeClassesTest, AnUnloadListRunsAndDeletesItsCommandsInOrder)
{
    std::vector<std::string> log;
    {
        CLockedCommandList list;
        CFlagCommand* removed = new CFlagCommand("b", log);
        list.Add(new CFlagCommand("a", log));
        list.Add(removed);
        list.Add(new CFlagCommand("c", log));
        // The command "b" has now been added twice, and one Remove clears it altogether: "a" and
        // "c" make the count of 2. Remove does not delete it, so the test does.
        list.Add(removed);
        list.Remove(removed);
        EXPECT_EQ(list.GetCount(), 2);
        delete removed;
        // Each command is deleted right after its run, before the next one starts, and the list is
        // left empty and usable.
        list.RunAll();
        EXPECT_EQ(list.GetCount(), 0);
        // No RunAll follows for this one; the list's destructor runs and deletes it at the closing
        // brace.
        list.Add(new CFlagCommand("d", log));
    }
    const std::vector<std::string> expected = {"b deleted", "a ran", "a deleted", "c ran",
                                               "c deleted", "d ran", "d deleted"};
    EXPECT_EQ(log, expected);
}

#ifdef TAVREL_CLASS_MODULE_PATH
TEST_F(RuntimeClassesTest, TwoCopiesOfAModuleNameTheirClassesApartAndEachRunsItsOwnMethods)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs that overlap from sharing a folder.
    const fs::path folder = fs::temp_directory_path() / ("tavrel-classes-" + std::to_string(getpid()));
    fs::create_directories(folder / "a");
    fs::create_directories(folder / "b");
    const fs::path paths[2] = {folder / "a" / "module.so", folder / "b" / "module.so"};
    void* handles[2];
    std::string names[2];
    void* markers[2];
    for (int i = 0; i < 2; ++i)
    {
        // Two separate files are needed, because dlopen returns the same handle when one file is
        // opened twice.
        fs::copy_file(TAVREL_CLASS_MODULE_PATH, paths[i], fs::copy_options::overwrite_existing);
        handles[i] = dlopen(paths[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handles[i], nullptr) << dlerror();
        auto make = reinterpret_cast<const char* (*)()>(dlsym(handles[i], "TestModuleMakeViewClass"));
        auto marker = reinterpret_cast<void* (*)()>(dlsym(handles[i], "TestModuleMarker"));
        ASSERT_NE(make, nullptr);
        // Copied into a string, so the name can still be read after its module is unloaded.
        names[i] = make();
        markers[i] = marker();
        EXPECT_EQ(names[i], "CWidget" + SuffixOf(reinterpret_cast<const void*>(make)) + "_NSView");
    }
    EXPECT_NE(handles[0], handles[1]);
    EXPECT_NE(names[0], names[1]);
    // Masks the address: "CWidget_0x1000_NSView" becomes "CWidget_ADDRESS_NSView".
    const std::regex address("_0x[0-9a-f]+_");
    EXPECT_EQ(std::regex_replace(names[0], address, "_ADDRESS_"), std::regex_replace(names[1], address, "_ADDRESS_"))
        << "only the address differs";

    for (int i = 0; i < 2; ++i)
    {
        // Released again before the modules are unloaded, since a recorded class with live objects
        // is not disposed.
        id view = CreateInstanceOfClass(names[i].c_str());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Send<void*>(view, "moduleMarker"), markers[i]) << "copy " << i << " runs its own method";
        view->Release();
    }
    EXPECT_NE(markers[0], markers[1]);

    // Unloading a copy disposes its classes, and only its.
    EXPECT_EQ(dlclose(handles[0]), 0);
    EXPECT_FALSE(IsClassDefined(names[0].c_str()));
    EXPECT_TRUE(IsClassDefined(names[1].c_str()));
    EXPECT_EQ(dlclose(handles[1]), 0);
    EXPECT_FALSE(IsClassDefined(names[1].c_str()));
    fs::remove_all(folder);
}
#endif
