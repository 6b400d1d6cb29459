#include "serialization/ObjectClipboard.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/runtime/ObjectsFactory.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "serialization/Clipboard.h"

namespace ClipTest {

using namespace Tavrel;
using namespace Tavrel::Serialization;

// An interface with one registered class, and a plain serialisable object.
class ISound : public virtual ITypeSerializable
{
};

class CSound : public virtual ISound
{
public:
    bool Serialize(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt32("program", program);
        ok = stream.WriteString("name", name.c_str()) && ok;
        return ok;
    }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        bool ok = stream.ReadInt32("program", program);
        char* text = nullptr;
        if (stream.ReadString("name", text))
        {
            name = text;
            delete[] text;
        }
        else
            ok = false;
        return ok;
    }
    const char* GetTypeId() const override;

    std::int32_t program = 0;
    std::string name;
};

// Not registered for ISound.
class CStranger : public virtual ITypeSerializable
{
public:
    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt32("x", 1); }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        std::int32_t x = 0;
        return stream.ReadInt32("x", x);
    }
    const char* GetTypeId() const override;
};

} // namespace ClipTest

TAVREL_TYPE_INFO(ClipTest::ISound, "ISound", "{3C1E8A72-5B4D-4e19-9F60-7A2B1C3D4E5F}")
TAVREL_TYPE_INFO(ClipTest::CSound, "CSound", "{9A8B7C6D-5E4F-4a3b-8c2d-1E0F9A8B7C6D}")
TAVREL_TYPE_INFO(ClipTest::CStranger, "CStranger", "{11223344-5566-4778-8899-AABBCCDDEEFF}")
TAVREL_REGISTER_OBJECT_FACTORY(ClipTest::CSound, ClipTest::ISound)

const char* ClipTest::CSound::GetTypeId() const { return Runtime::TTypeInfo<CSound>::TypeId(); }
const char* ClipTest::CStranger::GetTypeId() const { return Runtime::TTypeInfo<CStranger>::TypeId(); }

namespace ClipTest {

const char* const kKey = "Effect";
const char* SoundId() { return Runtime::TTypeInfo<CSound>::TypeId(); }
const char* SoundInterfaceId() { return Runtime::TTypeInfo<ISound>::TypeId(); }

std::string TypeName(const char* key, const char* type)
{
    return std::string("_OrvaneAudio_-[") + key + "]-" + type;
}

// A private pasteboard per test, so that tests never see each other's
// entries.
class ObjectClipboardTest : public ::testing::Test
{
protected:
    ObjectClipboardTest() : pasteboard(new NSPasteboard), system(pasteboard), clipboard(&system)
    {
        sound.program = 12;
        sound.name = "Warm <Pad> & co";
    }

    ~ObjectClipboardTest() override { pasteboard->Release(); }

    std::vector<std::string> Types() const
    {
        Platform::CAutoreleasePoolGuard pool;
        std::vector<std::string> types;
        for (id type : pasteboard->Types()->GetObjects())
            types.push_back(NSString::TextOf(type));
        return types;
    }

    std::string Bytes(const std::string& type) const
    {
        Platform::CAutoreleasePoolGuard pool;
        NSString* name = NSString::Create(type.c_str());
        NSData* data = pasteboard->DataForType(name);
        name->Release();
        if (data == nullptr || data->Bytes() == nullptr)
            return std::string();
        return std::string(static_cast<const char*>(data->Bytes()), data->Length());
    }

    void Put(const std::string& type, const std::string& bytes)
    {
        ASSERT_TRUE(system.SetData(bytes.data(), static_cast<int>(bytes.size()), type.c_str()));
    }

    NSPasteboard* pasteboard; // one reference
    System::CClipboard system;
    CObjectClipboard clipboard;
    CSound sound;
};

TEST_F(ObjectClipboardTest, CopyPutsCompactXmlWithItsZeroUnderThePrivateType)
{
    ASSERT_TRUE(clipboard.CopyObject(sound, "Preset", kKey));
    ASSERT_EQ(Types(), std::vector<std::string>{TypeName(kKey, "Preset")});
    const std::string bytes = Bytes(TypeName(kKey, "Preset"));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\0');
    EXPECT_EQ(std::strlen(bytes.c_str()) + 1, bytes.size());
    EXPECT_NE(bytes.find("<ClipboardData><Data program=\"12\" name=\"Warm &lt;Pad&gt; &amp; co\"/></ClipboardData>"),
              std::string::npos)
        << bytes;
    EXPECT_EQ(bytes.find("DataType"), std::string::npos);
}

TEST_F(ObjectClipboardTest, CopyAndPasteThroughTheProcessClipboard)
{
    CObjectClipboard global(System::GetClipboard());
    ASSERT_TRUE(global.Clear());
    ASSERT_TRUE(global.CopyTypedObject(sound, nullptr, kKey));
    EXPECT_TRUE(System::GetClipboard()->HasFormat(TypeName(kKey, SoundId()).c_str()));

    CSound pasted;
    EXPECT_TRUE(global.CanPaste(SoundId(), kKey));
    EXPECT_TRUE(global.Paste(pasted, SoundId(), kKey));
    EXPECT_EQ(pasted.program, 12);
    EXPECT_EQ(pasted.name, "Warm <Pad> & co");
    EXPECT_TRUE(global.Clear());
    EXPECT_FALSE(global.CanPaste(nullptr, nullptr));
}

TEST_F(ObjectClipboardTest, AnUntypedCopyPastesIntoAnObjectButMakesNone)
{
    ASSERT_TRUE(clipboard.CopyObject(sound, nullptr, kKey));
    ASSERT_EQ(Types(), std::vector<std::string>{TypeName(kKey, "")});

    EXPECT_TRUE(clipboard.CanPaste(nullptr, kKey));
    EXPECT_TRUE(clipboard.CanPaste(nullptr, nullptr));
    CSound pasted;
    EXPECT_TRUE(clipboard.Paste(pasted, nullptr, kKey));
    EXPECT_EQ(pasted.name, sound.name);

    for (const char* id : {SoundInterfaceId(), SoundId(), ""})
    {
        EXPECT_FALSE(clipboard.CanPasteAs(id, kKey)) << id;
        EXPECT_EQ(clipboard.CreatePastedObject(id, kKey), nullptr) << id;
    }
    EXPECT_FALSE(clipboard.CanPasteAs(nullptr, kKey));
    EXPECT_EQ(clipboard.CreatePastedObject(nullptr, kKey), nullptr);
}

TEST_F(ObjectClipboardTest, ATypedCopyMakesANewObjectThroughTheFactory)
{
    ASSERT_TRUE(clipboard.CopyTypedObject(sound, nullptr, kKey));
    EXPECT_NE(Bytes(TypeName(kKey, SoundId())).find(std::string("DataType=\"") + SoundId() + "\""), std::string::npos);

    EXPECT_TRUE(clipboard.CanPaste(SoundInterfaceId(), kKey)); // registered for the interface
    EXPECT_TRUE(clipboard.CanPasteAs(SoundInterfaceId(), kKey));
    ISound* made = static_cast<ISound*>(clipboard.CreatePastedObject(SoundInterfaceId(), kKey));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTypeId(), SoundId());
    CSound* concrete = dynamic_cast<CSound*>(made);
    ASSERT_NE(concrete, nullptr);
    EXPECT_EQ(concrete->program, 0); // empty until pasted into
    EXPECT_TRUE(clipboard.Paste(*made, SoundInterfaceId(), kKey));
    EXPECT_EQ(concrete->program, 12);
    delete made;
}

TEST_F(ObjectClipboardTest, ATypedCopyFiledUnderTheInterfaceIsDecidedByItsDataType)
{
    ASSERT_TRUE(clipboard.CopyTypedObject(sound, SoundInterfaceId(), kKey));
    EXPECT_TRUE(clipboard.CanPasteAs(SoundInterfaceId(), kKey));
    void* made = clipboard.CreatePastedObject(SoundInterfaceId(), kKey);
    ASSERT_NE(made, nullptr);
    delete static_cast<ISound*>(made);

    // A class that is not registered for the interface, filed under it.
    ASSERT_TRUE(clipboard.Clear());
    ASSERT_TRUE(clipboard.CopyTypedObject(CStranger(), SoundInterfaceId(), kKey));
    EXPECT_TRUE(clipboard.CanPaste(SoundInterfaceId(), kKey));
    EXPECT_FALSE(clipboard.CanPasteAs(SoundInterfaceId(), kKey));
    EXPECT_EQ(clipboard.CreatePastedObject(SoundInterfaceId(), kKey), nullptr);
}

TEST_F(ObjectClipboardTest, AnEntryOfAnotherTypeIsRefused)
{
    ASSERT_TRUE(clipboard.CopyTypedObject(CStranger(), nullptr, kKey));
    CSound target;
    target.program = 99;
    EXPECT_FALSE(clipboard.CanPaste(SoundId(), kKey));
    EXPECT_FALSE(clipboard.Paste(target, SoundId(), kKey));
    EXPECT_FALSE(clipboard.CanPasteAs(SoundInterfaceId(), kKey));
    EXPECT_EQ(clipboard.CreatePastedObject(SoundInterfaceId(), kKey), nullptr);
    EXPECT_EQ(target.program, 99);
}

TEST_F(ObjectClipboardTest, OnlyThisProgramsEntriesWithTheExactKeyMatch)
{
    // Well-formed data under names that must never match.
    ASSERT_TRUE(clipboard.CopyObject(sound, "Preset", kKey));
    const std::string data = Bytes(TypeName(kKey, "Preset"));
    ASSERT_TRUE(clipboard.Clear());
    Put("_OtherAudio_-[Effect]-Preset", data);  // another program
    Put("_OrvaneAudio_-[EffectPreset", data);   // no "]-"
    Put("_OrvaneAudio_-[EffectPlus]-Preset", data); // the key is only a prefix
    Put("public.utf8-plain-text", "Preset");

    CSound target;
    EXPECT_FALSE(clipboard.CanPaste("Preset", kKey));
    EXPECT_FALSE(clipboard.Paste(target, "Preset", kKey));
    EXPECT_FALSE(clipboard.CanPaste(nullptr, "Eff"));
    EXPECT_TRUE(clipboard.CanPaste("Preset", "EffectPlus"));
    EXPECT_TRUE(clipboard.CanPaste("Preset", nullptr)); // a null key accepts any

    // An empty key is a key of its own.
    Put(TypeName("", "Preset"), data);
    EXPECT_TRUE(clipboard.CanPaste("Preset", ""));
    ASSERT_TRUE(clipboard.Clear());
    ASSERT_TRUE(clipboard.CopyObject(sound, "Preset", nullptr));
    EXPECT_EQ(Types(), std::vector<std::string>{TypeName("", "Preset")});
}

TEST_F(ObjectClipboardTest, OnlyTheFirstMatchingEntryIsTried)
{
    Put(TypeName(kKey, SoundId()), "<ClipboardData><Data"); // does not parse
    ASSERT_TRUE(clipboard.CopyTypedObject(sound, SoundInterfaceId(), kKey));

    CSound target;
    EXPECT_TRUE(clipboard.CanPaste(SoundInterfaceId(), kKey));
    EXPECT_FALSE(clipboard.Paste(target, SoundInterfaceId(), kKey));
    EXPECT_EQ(clipboard.CreatePastedObject(SoundInterfaceId(), kKey), nullptr);
    // The first entry's type part is a registered class: that decides alone.
    EXPECT_TRUE(clipboard.CanPasteAs(SoundInterfaceId(), kKey));
}

TEST_F(ObjectClipboardTest, CanPasteAsStopsAtTheFirstDecidingEntry)
{
    // Filed under the interface without a "DataType": decides false, even
    // though a registered class follows.
    ASSERT_TRUE(clipboard.CopyObject(sound, SoundInterfaceId(), kKey));
    ASSERT_TRUE(clipboard.CopyTypedObject(sound, nullptr, kKey));
    EXPECT_FALSE(clipboard.CanPasteAs(SoundInterfaceId(), kKey));

    // Entries that decide nothing are passed over.
    ASSERT_TRUE(clipboard.Clear());
    ASSERT_TRUE(clipboard.CopyObject(sound, "Preset", kKey));
    ASSERT_TRUE(clipboard.CopyTypedObject(sound, nullptr, kKey));
    Put(TypeName(kKey, SoundInterfaceId()), "garbage");
    EXPECT_TRUE(clipboard.CanPasteAs(SoundInterfaceId(), kKey));
}

TEST_F(ObjectClipboardTest, DataIsReadWithinItsBufferWithoutATerminatingZero)
{
    ASSERT_TRUE(clipboard.CopyObject(sound, "Preset", kKey));
    std::string text = Bytes(TypeName(kKey, "Preset"));
    text.pop_back(); // drop the zero
    ASSERT_TRUE(clipboard.Clear());
    Put(TypeName(kKey, "Preset"), text); // the stored bytes end with '>'

    CSound target;
    EXPECT_TRUE(clipboard.Paste(target, "Preset", kKey));
    EXPECT_EQ(target.name, sound.name);

    // Bytes after the zero are not part of the text.
    Put(TypeName(kKey, "Preset"), text + std::string("\0<trailing", 10));
    CSound again;
    EXPECT_TRUE(clipboard.Paste(again, "Preset", kKey));
    EXPECT_EQ(again.program, 12);

    // No bytes at all.
    Put(TypeName(kKey, "Preset"), std::string());
    EXPECT_FALSE(clipboard.Paste(again, "Preset", kKey));
}

TEST_F(ObjectClipboardTest, ClearingRaisesTheChangeCount)
{
    const int before = system.GetChangeCount();
    ASSERT_TRUE(clipboard.Clear());
    EXPECT_EQ(system.GetChangeCount(), before + 1);
    ASSERT_TRUE(clipboard.CopyObject(sound, "Preset", kKey));
    ASSERT_TRUE(clipboard.CopyObject(sound, "Other", kKey));
    EXPECT_EQ(system.GetChangeCount(), before + 1); // adding types does not
    ASSERT_TRUE(clipboard.Clear());
    EXPECT_EQ(system.GetChangeCount(), before + 2);
    EXPECT_TRUE(Types().empty());
}

TEST_F(ObjectClipboardTest, WithoutASystemClipboardEverythingFails)
{
    CObjectClipboard none(nullptr);
    CSound target;
    EXPECT_FALSE(none.Clear());
    EXPECT_FALSE(none.CopyObject(sound, "Preset", kKey));
    EXPECT_FALSE(none.CopyTypedObject(sound, nullptr, kKey));
    EXPECT_FALSE(none.CanPaste(nullptr, nullptr));
    EXPECT_FALSE(none.Paste(target, nullptr, nullptr));
    EXPECT_FALSE(none.CanPasteAs(SoundInterfaceId(), nullptr));
    EXPECT_EQ(none.CreatePastedObject(SoundInterfaceId(), nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// The system clipboard over the in-process pasteboard

TEST(Clipboard, KeepsTypesInOrderAndReplacesDataInPlace)
{
    NSPasteboard* pasteboard = new NSPasteboard;
    System::CClipboard clipboard(pasteboard);
    pasteboard->Release();
    ASSERT_TRUE(clipboard.Clear());
    ASSERT_TRUE(clipboard.SetData("one", 3, "a"));
    ASSERT_TRUE(clipboard.SetData("two", 3, "b"));
    ASSERT_TRUE(clipboard.SetData("uno", 3, "a")); // stays first

    Containers::IConstValueIterator<const char*>* formats = clipboard.GetFormats();
    ASSERT_NE(formats, nullptr);
    EXPECT_TRUE(formats->IsEnd()); // starts at its end
    std::vector<std::string> names;
    for (formats->GoFirst(); !formats->IsEnd(); formats->GoNext())
        names.push_back(formats->GetValue());
    delete formats;
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

    Core::IConstBuffer* buffer = clipboard.GetData("a");
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->GetSize(), 3u);
    EXPECT_EQ(std::memcmp(buffer->GetData(), "uno", 3), 0);
    delete buffer;

    EXPECT_TRUE(clipboard.HasFormat("b"));
    EXPECT_FALSE(clipboard.HasFormat("c"));
    EXPECT_FALSE(clipboard.HasFormat(nullptr));
    EXPECT_EQ(clipboard.GetData("c"), nullptr);
    EXPECT_EQ(clipboard.GetData(nullptr), nullptr);
    EXPECT_FALSE(clipboard.SetData("x", 1, nullptr));
    EXPECT_FALSE(clipboard.SetData("x", -1, "d"));
    EXPECT_FALSE(clipboard.SetData(nullptr, 1, "d"));
    EXPECT_FALSE(clipboard.HasFormat("d"));

    // An empty block is data too.
    ASSERT_TRUE(clipboard.SetData(nullptr, 0, "e"));
    buffer = clipboard.GetData("e");
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetSize(), 0u);
    delete buffer;
}

TEST(Clipboard, AnEmptyClipboardIteratesNothing)
{
    NSPasteboard* pasteboard = new NSPasteboard;
    System::CClipboard clipboard(pasteboard);
    pasteboard->Release();
    Containers::IConstValueIterator<const char*>* formats = clipboard.GetFormats();
    ASSERT_NE(formats, nullptr);
    formats->GoFirst();
    EXPECT_TRUE(formats->IsEnd());
    delete formats;
}

TEST(Clipboard, TheProcessClipboardIsTheGeneralPasteboard)
{
    System::IClipboard* clipboard = System::GetClipboard();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(clipboard, System::GetClipboard());
    NSPasteboard* general = NSPasteboard::GetGeneral();
    const long before = general->ChangeCount();
    ASSERT_TRUE(clipboard->Clear());
    EXPECT_EQ(general->ChangeCount(), before + 1);
    EXPECT_EQ(clipboard->GetChangeCount(), static_cast<int>(before + 1));
    ASSERT_TRUE(clipboard->SetData("hi", 2, "t"));
    Platform::CAutoreleasePoolGuard pool;
    EXPECT_EQ(general->Types()->Count(), 1u);
    ASSERT_TRUE(clipboard->Clear());
}

TEST(Clipboard, ThreadsMayUseItTogether)
{
    NSPasteboard* pasteboard = new NSPasteboard;
    System::CClipboard clipboard(pasteboard);
    pasteboard->Release();
    const int kThreads = 4;
    const int kRounds = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&clipboard, t]() {
            const std::string type = "type" + std::to_string(t);
            for (int i = 0; i < kRounds; ++i)
            {
                clipboard.SetData(type.data(), static_cast<int>(type.size()), type.c_str());
                delete clipboard.GetData(type.c_str());
                delete clipboard.GetFormats();
                if (i % 50 == 0)
                    clipboard.Clear();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clipboard.GetChangeCount(), kThreads * (kRounds / 50));
}

} // namespace ClipTest
