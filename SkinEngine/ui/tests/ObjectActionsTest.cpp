#include "SkinEngine/ui/SkinCustomActions.h"

#include "SkinEngine/reader/SkinObjectsGroup.h"

#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "gui/macos/tests/support/PanelResponder.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Events.h"
#include "serialization/Clipboard.h"
#include "serialization/ObjectClipboard.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Tavrel {
namespace AppEngine {
namespace Testing {
namespace {

const char* const kParamType = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";

class ObjectActionsTest : public CFixtureSkinTest
{
protected:
    void SetUp() override
    {
        CFixtureSkinTest::SetUp();
        System::GetClipboard()->Clear();
        ASSERT_TRUE(OpenWithRoot("custom_actions/objects.xml"));
    }
    std::string Root() const { return folder.GetPath(); }
    // The error boxes shown so far, as title and message.
    std::vector<std::pair<std::string, std::string>> Boxes() const
    {
        std::vector<std::pair<std::string, std::string>> boxes;
        for (const auto& shown : responder.GetShown())
            boxes.emplace_back(shown.messageText, shown.informativeText);
        return boxes;
    }
    // An object file as another program could have written it.
    void WriteObjectFile(const std::string& name, const std::string& rootAttributes, const std::string& inner = "")
    {
        folder.Write(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Export " + rootAttributes + ">" + inner +
                               "</Export>\n");
    }

    Platform::Testing::CModalResponder responder;
    GUI::Testing::CScriptedPanelResponder panels;
};

using Box = std::pair<std::string, std::string>;
const Box kLoadError{"Load File Error", "Could not load data from file."};

TEST_F(ObjectActionsTest, SaveThenLoadRestoresTheParameterFromAnExportFileOfThreeAttributes)
{
    Param("p").SetValue(7.5);
    Run("save_p");
    Param("p").SetValue(3);
    Run("load_p");
    EXPECT_EQ(7.5, Param("p").GetValue());
    EXPECT_TRUE(Boxes().empty());

    Serialization::CXmlDataObject file("Root", Serialization::kXmlModeAttributes);
    ASSERT_TRUE(file.LoadFromFile((Root() + "/p.xml").c_str()));
    const std::string text = ReadText(Root() + "/p.xml");
    EXPECT_EQ(0u, text.find("<?xml")) << text;
    EXPECT_NE(std::string::npos, text.find("<Export ")) << text;
    char* value = nullptr;
    ASSERT_TRUE(file.ReadString("applicative_type", value));
    EXPECT_STREQ("fx", value);
    delete[] value;
    ASSERT_TRUE(file.ReadString("data_type", value));
    EXPECT_STREQ(kParamType, value);
    delete[] value;
    double content = 0;
    ASSERT_TRUE(file.ReadDouble("content", content));
    EXPECT_EQ(7.5, content);
}

// Each check a file must pass, with the object it must leave alone.
TEST_F(ObjectActionsTest, AFileOfAnotherApplicativeOrDataTypeIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char* attributes;
        const char* action;
        bool loads;
    };
    const Case cases[] = {
        {"applicative_type='other' data_type='{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}' content='4'", "load_p", false},
        {"applicative_type='other' content='4'", "load_p_any", true},          // no applicative type asked
        {"content='4'", "load_p", true},                                       // neither text: no check
        {"applicative_type='fx' data_type='{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}' content='4'", "load_p", false},
        {"applicative_type='fx' data_type='{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}' content='4'", "load_s", false},
    };
    for (const Case& c : cases)
    {
        Param("p").SetValue(1);
        String("s").SetValue("kept");
        const std::size_t before = Boxes().size();
        WriteObjectFile("p.xml", c.attributes);
        if (!c.loads)
            responder.PressButton(0);
        Run(c.action);
        EXPECT_EQ(c.loads ? 4.0 : 1.0, Param("p").GetValue()) << c.attributes;
        EXPECT_STREQ("kept", String("s").GetValue()) << c.attributes;
        ASSERT_EQ(before + (c.loads ? 0 : 1), Boxes().size()) << c.attributes;
        if (!c.loads)
        {
            EXPECT_EQ(kLoadError, Boxes().back());
        }
    }
}

TEST_F(ObjectActionsTest, AnUnreadableFileShowsTheLoadErrorAndLeavesTheObject)
{
    Param("p").SetValue(6);
    folder.Write("p.xml", "<Export content='");
    responder.PressButton(0);
    Run("load_p");
    EXPECT_EQ(6, Param("p").GetValue());
    EXPECT_EQ(std::vector<Box>{kLoadError}, Boxes());
}

// A load or a paste sets the object only when its whole value was read: a
// group whose file or clipboard entry lacks a member leaves every member as
// it was.
TEST_F(ObjectActionsTest, AGroupIsLoadedOrPastedWholeOrNotAtAll)
{
    Param("q").SetValue(9);
    String("s").SetValue("saved");
    Run("save_pair");
    const std::string saved = ReadText(Root() + "/pair.xml");
    ASSERT_NE(std::string::npos, saved.find("saved")) << saved;

    struct Case
    {
        const char* name;
        std::string file; // empty: the file as saved
        bool loads;
    };
    const Case cases[] = {
        {"as saved", "", true},
        {"a member missing", "<Export><content q='4'/></Export>", false},
        {"no content", "<Export/>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Param("q").SetValue(1);
        String("s").SetValue("kept");
        folder.Write("pair.xml", c.file.empty() ? saved : "<?xml version=\"1.0\"?>\n" + c.file + "\n");
        const std::size_t before = Boxes().size();
        if (!c.loads)
            responder.PressButton(0);
        Run("load_pair");
        EXPECT_EQ(c.loads ? 9.0 : 1.0, Param("q").GetValue());
        EXPECT_STREQ(c.loads ? "saved" : "kept", String("s").GetValue());
        EXPECT_EQ(before + (c.loads ? 0 : 1), Boxes().size());
    }

    // A group on the clipboard that lacks a member: the paste error, and
    // nothing changes.
    struct CHalfGroup : Serialization::ISerialize
    {
        struct CMembers : Serialization::ISerialize
        {
            bool Serialize(Serialization::IWriteDataStream& stream) const override
            {
                return stream.WriteDouble("q", 4);
            }
        };
        bool Serialize(Serialization::IWriteDataStream& stream) const override
        {
            return stream.WriteObject("content", CMembers());
        }
    };
    const Runtime::IDynamicObject* pair = Model().GetObjectsDictionary().GetObject("pair");
    ASSERT_NE(nullptr, pair);
    const std::string typeName = std::string("{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}") + GetModelObjectDataType(*pair);
    {
        Serialization::CObjectClipboard clipboard(System::GetClipboard());
        clipboard.Clear();
        ASSERT_TRUE(clipboard.CopyObject(CHalfGroup(), typeName.c_str(), nullptr));
    }
    Platform::Testing::Advance(501); // one poll: the paste action is enabled
    ASSERT_EQ(1, Param("paste_pair.enabled").GetValue());
    Param("q").SetValue(1);
    String("s").SetValue("kept");
    responder.PressButton(0);
    Run("paste_pair");
    EXPECT_EQ(1.0, Param("q").GetValue());
    EXPECT_STREQ("kept", String("s").GetValue());
    EXPECT_EQ((Box{"Paste Error", "Could not paste data from clipboard."}), Boxes().back());
}

// A relative path is the roots' business: the save goes to the first root,
// the load finds it there, whatever the working folder holds.
TEST_F(ObjectActionsTest, ARelativePathIsResolvedInTheRootsForLoadAndSave)
{
    ASSERT_TRUE(System::CFilePath::CreateDirectories((Root() + "/R1").c_str()));
    ASSERT_TRUE(System::CFilePath::CreateDirectories((Root() + "/R2").c_str()));
    String("where").SetValue("rel.xml");
    Param("p").SetValue(8);
    Run("save_rel");
    EXPECT_TRUE(System::CFilePath::Exists((Root() + "/R1/rel.xml").c_str()));
    Param("p").SetValue(0);
    Run("load_rel");
    EXPECT_EQ(8, Param("p").GetValue());

    // Only in the second root now.
    WriteObjectFile("R2/second.xml", "content='3'");
    String("where").SetValue("second.xml");
    Run("load_rel");
    EXPECT_EQ(3, Param("p").GetValue());
    EXPECT_TRUE(Boxes().empty());

    // In no root: not looked for beside the working folder.
    String("where").SetValue("p.xml");
    WriteObjectFile("p.xml", "content='2'");
    char* working = getcwd(nullptr, 0);
    ASSERT_NE(nullptr, working);
    const std::string before(working);
    std::free(working);
    ASSERT_EQ(0, chdir(Root().c_str()));
    responder.PressButton(0);
    Run("load_rel");
    EXPECT_EQ(3, Param("p").GetValue());
    EXPECT_EQ(std::vector<Box>{kLoadError}, Boxes());
    ASSERT_EQ(0, chdir(before.c_str()));
}

TEST_F(ObjectActionsTest, AFailedSaveShowsTheSaveErrorAndTheDialogGivesResultZero)
{
    responder.PressButton(0);
    Run("save_bad");
    EXPECT_EQ((std::vector<Box>{{"Save File Error", "Could not save data to file."}}), Boxes());
    panels.answer = Root() + "/missing/dir/x.xml";
    responder.PressButton(0);
    Run("save_dialog");
    EXPECT_EQ(0, Param("result").GetValue());
    EXPECT_EQ(2u, Boxes().size());
    EXPECT_FALSE(System::CFilePath::Exists((Root() + "/missing").c_str()));
}

TEST_F(ObjectActionsTest, TheSaveDialogProposesTheFirstExtensionAndTheLoadDialogReadsTheChoice)
{
    Param("p").SetValue(4);
    panels.answer = Root() + "/made/chosen";
    Run("save_dialog");
    EXPECT_FALSE(panels.open);
    EXPECT_EQ(Root() + "/made", panels.directory);
    EXPECT_EQ(1, Param("result").GetValue());
    ASSERT_TRUE(System::CFilePath::Exists((Root() + "/made/chosen.curve").c_str()));

    Param("p").SetValue(0);
    Param("result").SetValue(-1);
    panels.answer = Root() + "/made/chosen.curve";
    Run("load_dialog");
    EXPECT_TRUE(panels.open);
    EXPECT_EQ(4, Param("p").GetValue());
    EXPECT_EQ(1, Param("result").GetValue());

    panels.cancel = true;
    Param("p").SetValue(0);
    Run("load_dialog");
    EXPECT_EQ(0, Param("result").GetValue());
    EXPECT_EQ(0, Param("p").GetValue());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ObjectActionsTest, ACopiedParameterPastesIntoAParameterButNotIntoAString)
{
    Param("p").SetValue(6.25);
    Run("copy_p");
    Platform::Testing::Advance(500);
    Run("paste_q");
    EXPECT_EQ(6.25, Param("q").GetValue());
    EXPECT_TRUE(Boxes().empty());
    // As a poll might have left it before the clipboard changed.
    SetParamInGesture(Param("paste_s.enabled"), 1);
    responder.PressButton(0);
    Run("paste_s");
    EXPECT_STREQ("text", String("s").GetValue());
    EXPECT_EQ((std::vector<Box>{{"Paste Error", "Could not paste data from clipboard."}}), Boxes());
}

// The poll runs every 500 ms on the model's timer and looks again only when
// the clipboard changed; one period (and the millisecond the timer's own
// date may lie past it) covers one poll wherever the change falls.
const int kOnePoll = 501;

TEST_F(ObjectActionsTest, ThePasteActionIsEnabledWithinOnePollOfACopyOfItsKindAndKey)
{
    EXPECT_EQ(0, Param("paste_q.enabled").GetValue());
    EXPECT_EQ(0, Param("paste_s.enabled").GetValue());
    Run("copy_p");
    Platform::Testing::Advance(kOnePoll);
    EXPECT_EQ(1, Param("paste_q.enabled").GetValue());
    EXPECT_EQ(0, Param("paste_s.enabled").GetValue());

    // Another key: not pasteable through "fx".
    Run("copy_other");
    Serialization::CObjectClipboard clipboard(System::GetClipboard());
    EXPECT_FALSE(clipboard.CanPaste((std::string("{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}") + kParamType).c_str(), "fx"));
    Platform::Testing::Advance(kOnePoll);
    EXPECT_EQ(0, Param("paste_q.enabled").GetValue());
}

} // namespace
} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
