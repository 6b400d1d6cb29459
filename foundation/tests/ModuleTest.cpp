/*
 * Checks how loaded code is found and named on Linux, from the program itself through shared
 * libraries to bundle folders. The expected answers come from the system, mainly /proc/self/exe,
 * realpath and dladdr, and are compared with what the framework reports. One small test library,
 * whose exported function returns 42, serves as the code to load, either directly or copied into a
 * bundle layout under a temporary folder. The bundle tests share a fixture that builds this folder
 * before a test and deletes it afterwards. Handles flow from a load call to a function lookup and
 * then to an unload or release.
 */
#include "foundation/system/FilePath.h"
#include "foundation/system/Module.h"
#include "platform/bundle/Bundle.h"
#include "platform/executable/ExecutablePath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <string>
#include <unistd.h>

using Tavrel::System::BundleHandle;
using Tavrel::System::CFilePath;
using Tavrel::System::CModule;

namespace {

// Must match the signature of the function exported by the test library, because the looked-up
// address is cast to this type without any check.
typedef int (*AnswerFunction)();
const char* const kAnswerName = "TavrelTestModuleAnswer";
// The path comes from a macro that the build has to define as a string literal.
const char* const kModulePath = TAVREL_TEST_MODULE_PATH;

// Resolves links and relative parts so that two spellings of one file compare equal. A path that
// cannot be resolved gives an empty string. With a null second argument realpath allocates the
// result, which is why it is freed here; freeing null is harmless.
std::string RealPath(const char* path)
{
    char* real = realpath(path, nullptr);
    std::string result = real != nullptr ? real : "";
    free(real);
    return result;
}

// Returns the text after the last slash, or the whole path when it has none: "/a/b.so" gives
// "b.so".
std::string BaseName(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Exists only for its address, which lies inside the test program; it is not called.
int LocalFunction()
{
    return 7;
}

// ---------------------------------------------------------------------------
// Executable path stand-in

TEST(ExecutablePathTest, SizeQueryThenPath)
{
    // A null buffer is the size query: the call fails with -1 but writes the needed size, which
    // counts the terminating zero. A path of 20 characters therefore gives 21.
    uint32_t size = 0;
    EXPECT_EQ(TavrelGetExecutablePath(nullptr, &size), -1);
    const std::string expected = RealPath("/proc/self/exe");
    ASSERT_EQ(size, expected.size() + 1);

    std::string buffer(size, 'x');
    // One byte too few has to fail as a whole: the needed size is written back and the 'x' filler
    // stays, so a caller never sees a truncated path.
    uint32_t tooSmall = size - 1;
    EXPECT_EQ(TavrelGetExecutablePath(&buffer[0], &tooSmall), -1);
    EXPECT_EQ(tooSmall, size);
    EXPECT_EQ(buffer[0], 'x'); // nothing copied

    uint32_t room = size;
    ASSERT_EQ(TavrelGetExecutablePath(&buffer[0], &room), 0);
    // Compared as C strings because the buffer also holds the terminating zero as a character,
    // which makes it one longer than the expected string.
    EXPECT_STREQ(buffer.c_str(), expected.c_str());
    EXPECT_EQ(TavrelGetExecutablePath(&buffer[0], nullptr), -1);
}

// ---------------------------------------------------------------------------
// CModule

TEST(ModuleTest, MainModuleIsTheTestProgram)
{
    const std::string executable = RealPath("/proc/self/exe");
    const CModule main = CModule::GetMainModule();
    EXPECT_EQ(std::string(main.GetPath()), executable);
    EXPECT_STREQ(main.GetFileName(), "foundation_ModuleTest");
    // The main module carries a null base address, whereas a module looked up by an address in the
    // same program carries the real load address, as checked below.
    EXPECT_EQ(main.GetBaseAddress(), nullptr);

    // An address inside the program names the program by its real file, not
    // by the name it was started with.
    const CModule own(reinterpret_cast<const void*>(&LocalFunction));
    EXPECT_EQ(std::string(own.GetPath()), executable);
    Dl_info info;
    // Unlike most C calls, dladdr returns zero on failure, so nonzero is the good result.
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&LocalFunction), &info), 0);
    EXPECT_EQ(own.GetBaseAddress(), info.dli_fbase);
    EXPECT_EQ(CModule::GetModuleOf(reinterpret_cast<const void*>(&LocalFunction)).GetBaseAddress(),
              info.dli_fbase);
}

TEST(ModuleTest, ModuleOfNullIsTheFrameworkLibrary)
{
    // Called without an argument, the lookup yields the library that holds the framework's code,
    // not the calling program. The address of a framework function gives dladdr the same library
    // to compare with.
    const CModule framework = CModule::GetModuleOf();
    EXPECT_STREQ(framework.GetFileName(), "libfoundation.so");
    Dl_info info;
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&CFilePath::Exists), &info), 0);
    EXPECT_EQ(framework.GetBaseAddress(), info.dli_fbase);
    EXPECT_EQ(RealPath(framework.GetPath()), RealPath(info.dli_fname));
}

TEST(ModuleTest, CopiesOwnTheirPath)
{
    // Starts as the framework module, with a non-null base address, so the later assignment has to
    // replace both the path and the address.
    CModule copy = CModule::GetModuleOf();
    {
        const CModule original = CModule::GetMainModule();
        CModule assigned(original);
        EXPECT_STREQ(assigned.GetPath(), original.GetPath());
        // The source is destroyed at the end of this block while the copy is read after it, so a
        // copy that merely shared the path pointer would read freed memory. The self-assignment
        // must likewise keep the path intact.
        copy = original;
        copy = copy;
    }
    EXPECT_STREQ(copy.GetFileName(), "foundation_ModuleTest");
    EXPECT_EQ(copy.GetBaseAddress(), nullptr);
}

TEST(ModuleTest, LoadedLibraryIsFoundByItsAddress)
{
    void* handle = Tavrel::System::LoadLibrary(kModulePath);
    ASSERT_NE(handle, nullptr);
    const AnswerFunction answer =
        reinterpret_cast<AnswerFunction>(Tavrel::System::GetLibraryFunction(handle, kAnswerName));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(Tavrel::System::GetLibraryFunction(handle, "NoSuchFunction"), nullptr);
    EXPECT_EQ(Tavrel::System::GetLibraryFunction(handle, nullptr), nullptr);

    // Goes the opposite way from the lookup above: from a function's address back to the library
    // file that contains it.
    const CModule module(reinterpret_cast<const void*>(answer));
    EXPECT_EQ(RealPath(module.GetPath()), RealPath(kModulePath));
    EXPECT_EQ(std::string(module.GetFileName()), BaseName(kModulePath));
    EXPECT_NE(module.GetBaseAddress(), nullptr);
    // The base is where the library's mapping starts, so code inside it cannot lie below that
    // address.
    EXPECT_LE(reinterpret_cast<const char*>(module.GetBaseAddress()), reinterpret_cast<const char*>(answer));

    // Unloading comes last because the function pointer must not be called once its library may be
    // unmapped.
    EXPECT_TRUE(Tavrel::System::UnloadLibrary(handle));
    EXPECT_FALSE(Tavrel::System::UnloadLibrary(nullptr));
}

TEST(ModuleTest, LibraryErrorIsReportedOnce)
{
    char* text = nullptr;
    // The message is handed over as a new[] array that the caller deletes, or as null when there
    // is none. Deleting null is allowed, so no check is needed here.
    Tavrel::System::GetLibraryError(text); // drop any earlier message
    delete[] text;

    EXPECT_EQ(Tavrel::System::LoadLibrary("/no/such/library.so"), nullptr);
    Tavrel::System::GetLibraryError(text);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::strstr(text, "/no/such/library.so"), nullptr) << text;
    delete[] text;

    // The pointer still holds the address freed above, so the null expected next shows that the
    // call overwrites it even when no message is left.
    Tavrel::System::GetLibraryError(text);
    EXPECT_EQ(text, nullptr);
}

// ---------------------------------------------------------------------------
// Bundles

class BundleTest : public ::testing::Test
{
protected:
    // Builds a bundle whose shared object has the bundle's own name without its extension:
    // Effect.bundle holds Contents/Linux/Effect.so. mkdtemp replaces the X characters in place, so
    // the pattern has to be a writable array and not a string literal.
    void SetUp() override
    {
        char pattern[] = "/tmp/tavrel-bundle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_bundle = m_root + "/Effect.bundle";
        ASSERT_TRUE(CFilePath::CreateDirectories((m_bundle + "/Contents/Linux").c_str()));
        ASSERT_TRUE(CFilePath::CopyFile(kModulePath, (m_bundle + "/Contents/Linux/Effect.so").c_str()));
    }

    void TearDown() override
    {
        // The root stays empty when the temporary folder could not be made, and TearDown still
        // runs after a failed SetUp; the check keeps an empty path from reaching the recursive
        // delete.
        if (!m_root.empty())
            CFilePath::DeleteTree(m_root.c_str());
    }

    // Returns -1 when the function is not found, which cannot be confused with the expected 42.
    static int CallAnswer(BundleHandle bundle)
    {
        const AnswerFunction answer =
            reinterpret_cast<AnswerFunction>(Tavrel::System::GetBundleFunction(bundle, kAnswerName));
        return answer != nullptr ? answer() : -1;
    }

    std::string m_root;
    std::string m_bundle;
};

TEST_F(BundleTest, BundleFolderLoadsItsSharedObject)
{
    BundleHandle bundle = Tavrel::System::LoadBundle(m_bundle.c_str());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(CallAnswer(bundle), 42);
    EXPECT_EQ(Tavrel::System::GetBundleFunction(bundle, nullptr), nullptr);
    EXPECT_EQ(Tavrel::System::GetBundleFunction(bundle, "NoSuchFunction"), nullptr);

    // The code lives in the bundle's shared object.
    const void* address = Tavrel::System::GetBundleFunction(bundle, kAnswerName);
    EXPECT_EQ(RealPath(CModule(address).GetPath()), RealPath((m_bundle + "/Contents/Linux/Effect.so").c_str()));

    // Releasing the caller's reference keeps the code loaded.
    Tavrel::System::ReleaseBundle(bundle);
    // The address was taken before the release and is called after it, so this would crash if the
    // release unmapped the code.
    EXPECT_EQ(reinterpret_cast<AnswerFunction>(const_cast<void*>(address))(), 42);

    // Loading it again gives the same bundle.
    BundleHandle again = Tavrel::System::LoadBundle((m_bundle + "/").c_str());
    // The trailing slash must not make a different bundle; the handles are compared as pointers.
    EXPECT_EQ(again, bundle);
    Tavrel::System::ReleaseBundle(again);
}

TEST_F(BundleTest, ABundleOfTheMachinesFolderLoadsItsCodeFromThereAndGivesItsLibraryHandle)
{
    // The layout of Linux VST3 bundles: Contents/x86_64-linux/, taken before
    // Contents/Linux/ when both are there.
    const std::string bundlePath = m_root + "/Machine.vst3";
    const std::string code = bundlePath + "/Contents/x86_64-linux/Machine.so";
    ASSERT_TRUE(CFilePath::CreateDirectories((bundlePath + "/Contents/x86_64-linux").c_str()));
    ASSERT_TRUE(CFilePath::CreateDirectories((bundlePath + "/Contents/Linux").c_str()));
    ASSERT_TRUE(CFilePath::CopyFile(kModulePath, code.c_str()));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // bundle is loaded. Since this file cannot be loaded, a successful load already shows that the
    // other folder was chosen.
    std::ofstream((bundlePath + "/Contents/Linux/Machine.so").c_str()) << "not code";
    BundleHandle bundle = Tavrel::System::LoadBundle(bundlePath.c_str());
    ASSERT_NE(bundle, nullptr);
    const void* address = Tavrel::System::GetBundleFunction(bundle, kAnswerName);
    EXPECT_EQ(RealPath(CModule(address).GetPath()), RealPath(code.c_str()));
    void* handle = Tavrel::System::GetBundleLibraryHandle(bundle);
    ASSERT_NE(handle, nullptr);
    // Looking the name up through the raw handle must reach the very address the bundle returned,
    // which ties the handle to the bundle's code.
    EXPECT_EQ(dlsym(handle, kAnswerName), address) << "the handle is the code's own";
    EXPECT_EQ(Tavrel::System::GetBundleLibraryHandle(nullptr), nullptr);
    Tavrel::System::ReleaseBundle(bundle);
}

TEST_F(BundleTest, PlainSharedObjectIsItsOwnBundle)
{
    // A path that names a shared object directly is accepted without any Contents folder around
    // it.
    BundleHandle bundle = Tavrel::System::LoadBundle(kModulePath);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(CallAnswer(bundle), 42);
    Tavrel::System::ReleaseBundle(bundle);
}

TEST_F(BundleTest, WhatCannotBeLoadedGivesNull)
{
    EXPECT_EQ(Tavrel::System::LoadBundle(""), nullptr);
    EXPECT_EQ(Tavrel::System::LoadBundle(nullptr), nullptr);
    EXPECT_EQ(Tavrel::System::LoadBundle((m_root + "/Missing.bundle").c_str()), nullptr);

    // A folder without its shared object, and one whose shared object is not code.
    ASSERT_TRUE(CFilePath::CreateDirectory((m_root + "/Empty.bundle").c_str()));
    EXPECT_EQ(Tavrel::System::LoadBundle((m_root + "/Empty.bundle").c_str()), nullptr);
    ASSERT_TRUE(CFilePath::CreateDirectories((m_root + "/Broken.bundle/Contents/Linux").c_str()));
    std::ofstream((m_root + "/Broken.bundle/Contents/Linux/Broken.so").c_str()) << "not code";
    EXPECT_EQ(Tavrel::System::LoadBundle((m_root + "/Broken.bundle").c_str()), nullptr);

    // Null is accepted by the lookup and the release too, so a caller can pass on the result of a
    // failed load.
    EXPECT_EQ(Tavrel::System::GetBundleFunction(nullptr, kAnswerName), nullptr);
    Tavrel::System::ReleaseBundle(nullptr);
}

TEST_F(BundleTest, StandInCountsReferencesPerLocation)
{
    TavrelBundle* first = TavrelBundleCreate(m_bundle.c_str());
    ASSERT_NE(first, nullptr);
    // The "/./" spells the same location differently, so the same object must come back with one
    // more reference. Both creations are matched by a release below.
    TavrelBundle* second = TavrelBundleCreate((m_root + "/./Effect.bundle").c_str());
    EXPECT_EQ(second, first);
    // Creating a bundle does not load its code; that is a separate step. The fixture's folder is
    // new for each test, so code loaded by an earlier test does not count here.
    EXPECT_EQ(TavrelBundleIsExecutableLoaded(first), 0);
    EXPECT_EQ(TavrelBundleLoadExecutable(first), 1);
    EXPECT_EQ(TavrelBundleIsExecutableLoaded(first), 1);
    TavrelBundleRelease(second);
    TavrelBundleRelease(first);
    EXPECT_EQ(TavrelBundleCreate(nullptr), nullptr);
    EXPECT_EQ(TavrelBundleLoadExecutable(nullptr), 0);
}

} // namespace
