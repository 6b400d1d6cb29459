/*
 * Tests the clipboard over a private pasteboard, over an object that is no pasteboard, and over
 * the process's own pasteboard shared with a loaded module. Data goes in by type with SetData and
 * comes back through GetData and GetFormats as objects that the caller deletes. The helpers Read
 * and Formats do that and turn a null result into "<null>", which keeps a failure apart from an
 * empty result.
 */
#include "serialization/Clipboard.h"

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/macos/AutoreleasePoolScope.h"
#include "platform/appkit/Pasteboard.h"

using namespace Tavrel;
using System::CClipboard;

namespace {

// A private pasteboard per test.
class ClipboardTest : public ::testing::Test
{
protected:
    // The pasteboard is declared before the clipboard and so is initialised first, which the
    // clipboard's constructor argument needs.
    ClipboardTest() : pasteboard(new NSPasteboard), clipboard(pasteboard) {}
    // Members are destroyed after this body, so the test's reference is given up while the
    // clipboard still exists.
    ~ClipboardTest() override { pasteboard->Release(); }

    std::vector<std::string> Formats(System::IClipboard& from)
    {
        std::vector<std::string> names;
        Containers::IConstValueIterator<const char*>* formats = from.GetFormats();
        if (formats == nullptr)
            return {"<null>"};
        for (formats->GoFirst(); !formats->IsEnd(); formats->GoNext())
            names.push_back(formats->GetValue());
        delete formats;
        return names;
    }

    std::string Read(const char* type)
    {
        Core::IConstBuffer* buffer = clipboard.GetData(type);
        if (buffer == nullptr)
            return "<null>";
        // A std::string may not be built from a null pointer, so a null data pointer is replaced
        // by "". The explicit size keeps zero bytes that would otherwise end the text.
        std::string bytes(static_cast<const char*>(buffer->GetData()) != nullptr
                              ? static_cast<const char*>(buffer->GetData())
                              : "",
                          buffer->GetSize());
        delete buffer;
        return bytes;
    }

    NSPasteboard* pasteboard;
    CClipboard clipboard;
};

} // namespace

TEST(PrivateClipboardType, IsPrefixKindMarkAndName)
{
    // A null name or kind counts as empty. Brackets and dashes in a name go in unchanged, as "Comp
    // [2]-x" shows.
    const struct
    {
        const char* name;
        const char* kind;
        const char* expected;
    } cases[] = {
        {"", "", "_OrvaneAudio_-[]-"},
        {nullptr, nullptr, "_OrvaneAudio_-[]-"},
        {"Preset", "Drevak", "_OrvaneAudio_-[Drevak]-Preset"},
        {"Comp [2]-x", "PluginName", "_OrvaneAudio_-[PluginName]-Comp [2]-x"},
    };
    for (const auto& c : cases)
    {
        // Old content shows that the result is replaced and not appended to.
        Core::CCharString result("stale");
        System::MakePrivateClipboardType(c.name, c.kind, result);
        EXPECT_STREQ(result.GetString(), c.expected);
    }
}

TEST_F(ClipboardTest, BytesComeBackAsTheyWentIn)
{
    // Zero bytes at the start and in the middle, and values above 0x7F: anything that handled the
    // data as text would cut it short or change it.
    const unsigned char binary[] = {0, 1, 0xFF, 0, 'x', 0x80};
    ASSERT_TRUE(clipboard.Clear());
    ASSERT_TRUE(clipboard.SetData("<a/>", 5, "xml"));
    ASSERT_TRUE(clipboard.SetData(binary, sizeof binary, "bin"));
    // Null is accepted with size 0 and stored as an empty entry, which is not the same as a
    // missing type: GetData gives a buffer of size 0.
    ASSERT_TRUE(clipboard.SetData(nullptr, 0, "empty"));
    ASSERT_TRUE(clipboard.SetData("", 0, "empty too"));

    EXPECT_EQ(Read("xml"), std::string("<a/>", 5));
    EXPECT_EQ(Read("bin"), std::string(reinterpret_cast<const char*>(binary), sizeof binary));
    for (const char* type : {"empty", "empty too"})
    {
        Core::IConstBuffer* buffer = clipboard.GetData(type);
        ASSERT_NE(buffer, nullptr) << type;
        EXPECT_EQ(buffer->GetSize(), 0u) << type;
        delete buffer;
    }
    EXPECT_TRUE(clipboard.HasFormat("bin"));
    // Type names are compared with regard to case.
    EXPECT_FALSE(clipboard.HasFormat("Bin"));
    EXPECT_FALSE(clipboard.HasFormat(nullptr));
    EXPECT_EQ(Read("missing"), "<null>");
    EXPECT_EQ(Read(nullptr), "<null>");
    // The formats come in the order in which they were stored.
    EXPECT_EQ(Formats(clipboard), (std::vector<std::string>{"xml", "bin", "empty", "empty too"}));
}

TEST_F(ClipboardTest, BadArgumentsStoreNothing)
{
    ASSERT_TRUE(clipboard.Clear());
    ASSERT_TRUE(clipboard.SetData("keep", 4, "t"));
    // Aimed at the type that already holds data, to show that a refused call leaves the old value
    // in place; the next one shows that it adds no new type.
    EXPECT_FALSE(clipboard.SetData("abc", -1, "t"));
    EXPECT_FALSE(clipboard.SetData("abc", -1, "u"));
    EXPECT_FALSE(clipboard.SetData("abc", 3, nullptr));
    EXPECT_FALSE(clipboard.SetData(nullptr, 3, "v"));
    EXPECT_EQ(Read("t"), "keep");
    EXPECT_EQ(Formats(clipboard), std::vector<std::string>{"t"});
}

TEST_F(ClipboardTest, BuffersAndFormatsAreSnapshots)
{
    ASSERT_TRUE(clipboard.Clear());
    ASSERT_TRUE(clipboard.SetData("one", 3, "a"));
    Core::IConstBuffer* buffer = clipboard.GetData("a");
    Containers::IConstValueIterator<const char*>* formats = clipboard.GetFormats();
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(formats, nullptr);
    // From here the entry is overwritten, another is added and all are cleared, while the buffer
    // and the iterator taken above are still in use.
    ASSERT_TRUE(clipboard.SetData("three", 5, "a"));
    ASSERT_TRUE(clipboard.SetData("b", 1, "b"));
    ASSERT_TRUE(clipboard.Clear());

    // Had the buffer pointed into the pasteboard, it would now show "three" or freed memory.
    EXPECT_EQ(std::string(static_cast<const char*>(buffer->GetData()), buffer->GetSize()), "one");
    delete buffer;
    std::vector<std::string> names;
    for (formats->GoFirst(); !formats->IsEnd(); formats->GoNext())
        names.push_back(formats->GetValue());
    EXPECT_EQ(names, std::vector<std::string>{"a"});
    delete formats;
}

TEST_F(ClipboardTest, TheFormatsIteratorWalksAndEnds)
{
    // With nothing stored the answer is an iterator already at its end and not null; null stands
    // for failure.
    Containers::IConstValueIterator<const char*>* formats = clipboard.GetFormats();
    ASSERT_NE(formats, nullptr);
    EXPECT_TRUE(formats->IsEnd());
    // At the end the value is an empty text and never null, so it can be read without a check.
    EXPECT_STREQ(formats->GetValue(), "");
    formats->GoFirst();
    EXPECT_TRUE(formats->IsEnd());
    EXPECT_STREQ(formats->GetValue(), "");
    delete formats;

    ASSERT_TRUE(clipboard.SetData("1", 1, "first"));
    ASSERT_TRUE(clipboard.SetData("2", 1, "second"));
    formats = clipboard.GetFormats();
    formats->GoFirst();
    EXPECT_STREQ(formats->GetValue(), "first");
    // Goes to the end in one step. It differs from walking off the end, which empties the value,
    // as the last lines of this test show.
    formats->Reset();
    EXPECT_TRUE(formats->IsEnd());
    EXPECT_STREQ(formats->GetValue(), "first"); // Reset keeps the value
    formats->GoNext();                          // nothing at the end
    EXPECT_TRUE(formats->IsEnd());
    // Starts again from the first format, even after Reset.
    formats->GoFirst();
    formats->GoNext();
    EXPECT_STREQ(formats->GetValue(), "second");
    formats->GoNext();
    EXPECT_TRUE(formats->IsEnd());
    EXPECT_STREQ(formats->GetValue(), "");
    delete formats;
}

TEST_F(ClipboardTest, TheChangeCountGrowsWithEveryClearOnly)
{
    // Only differences are checked, so the starting count does not matter.
    const int before = clipboard.GetChangeCount();
    ASSERT_TRUE(clipboard.Clear());
    EXPECT_EQ(clipboard.GetChangeCount(), before + 1);
    ASSERT_TRUE(clipboard.SetData("x", 1, "a"));
    ASSERT_TRUE(clipboard.SetData("y", 1, "b"));
    EXPECT_EQ(clipboard.GetChangeCount(), before + 1);
    ASSERT_TRUE(clipboard.Clear());
    EXPECT_EQ(clipboard.GetChangeCount(), before + 2);
    EXPECT_TRUE(Formats(clipboard).empty());
}

// Each call answers with its own failure value: false, -1 for the count, or null for data and
// formats.
TEST(ClipboardOverAnotherObject, FailsEverything)
{
    NSString* notAPasteboard = NSString::Create("text");
    CClipboard clipboard(notAPasteboard);
    // The test's reference goes before the first call, so the clipboard must keep the object alive
    // by itself.
    notAPasteboard->Release();
    EXPECT_FALSE(clipboard.Clear());
    EXPECT_FALSE(clipboard.SetData("x", 1, "a"));
    EXPECT_FALSE(clipboard.HasFormat("a"));
    EXPECT_EQ(clipboard.GetChangeCount(), -1);
    EXPECT_EQ(clipboard.GetData("a"), nullptr);
    EXPECT_EQ(clipboard.GetFormats(), nullptr);
}

TEST(ProcessClipboard, IsOneWithALoadedPlugin)
{
    // RTLD_LOCAL keeps the module's symbols out of the global scope, and RTLD_NOW makes unresolved
    // ones fail here and not at a later call.
    void* module = dlopen(TAVREL_CLIPBOARD_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto changeCount = reinterpret_cast<int (*)()>(dlsym(module, "ClipboardModuleChangeCount"));
    auto clear = reinterpret_cast<bool (*)()>(dlsym(module, "ClipboardModuleClear"));
    auto instance = reinterpret_cast<void* (*)()>(dlsym(module, "ClipboardModuleInstance"));
    auto put = reinterpret_cast<bool (*)(const char*, const char*)>(dlsym(module, "ClipboardModulePut"));
    // dlsym gives null for a name it does not find, so the pointers are checked before any is
    // called.
    ASSERT_TRUE(changeCount != nullptr && clear != nullptr && instance != nullptr && put != nullptr);

    System::IClipboard* host = System::GetClipboard();
    // Two clipboard objects, one pasteboard.
    EXPECT_NE(instance(), static_cast<void*>(host));
    const int before = host->GetChangeCount();
    // The counts agree across the two objects, and a clear on either side moves both: the host's
    // gives before + 1, the module's before + 2.
    EXPECT_EQ(changeCount(), before);
    ASSERT_TRUE(host->Clear());
    EXPECT_EQ(changeCount(), before + 1);
    ASSERT_TRUE(clear());
    EXPECT_EQ(host->GetChangeCount(), before + 2);
    ASSERT_TRUE(put("from the plug-in", "text"));
    Core::IConstBuffer* buffer = host->GetData("text");
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(buffer->GetData()), buffer->GetSize()), "from the plug-in");
    delete buffer;
    // Removes the module's text from the pasteboard, which lives on in the process after the
    // module is unloaded.
    ASSERT_TRUE(host->Clear());
    dlclose(module);
}
