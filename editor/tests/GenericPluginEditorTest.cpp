// The editor a slot shows for a hosted plug-in without one of its own: the
// slot's skin over the plug-in's parameters, which it follows by polling,
// since a hosted plug-in may change them without a word.

#include "editor/GenericPluginEditor.h"

#include "SkinEngine/model/ConnectCommands.h"
#include "audio/host/tests/support/TestHostedPlugin.h"
#include "editor/tests/support/PresetCommandsRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace Tavrel {
namespace EditorTests {
namespace {

class GenericPluginEditorTest : public CPresetCommandsTest
{
protected:
    void SetUp() override
    {
        CPresetCommandsTest::SetUp();
        char pattern[] = "/tmp/tavrel-generic-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_folder = pattern;
        skinPath = m_folder + "/generic.xml";
        std::ofstream(skinPath) << "<SKIN><FORMULA_PARAM id=\"twice\" formula=\"dsp.input0 * 2\" exposed=\"true\"/>"
                                   "<ROW width=\"80\" height=\"40\"/></SKIN>";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        CPresetCommandsTest::TearDown();
    }
    double Twice(Audio::Plugin::CAudioPluginSkinGUI& gui)
    {
        auto* twice = AppEngine::GetDictionaryObject<DataModel::IConstCaptureParam>(
            gui.GetSkinWidget().GetSkinUI()->GetSkinModel().GetObjectsDictionary(), "twice", false);
        EXPECT_NE(nullptr, twice);
        return twice != nullptr ? twice->GetValue() : -1.0;
    }

    std::string skinPath;

private:
    std::string m_folder;
};

TEST_F(GenericPluginEditorTest, ShowsTheSlotsSkinOverTheHostedParametersAndFollowsThem)
{
    Testing::CTestPlugin plugin("Hosted");
    plugin.withEditor = false;
    plugin.processor.params.Add("Cutoff").SetValue(0.25);
    std::unique_ptr<Audio::PluginHost::IGenericEditor> generic(
        Audio::Plugin::CreateGenericPluginEditor(plugin, skinPath.c_str()));
    ASSERT_NE(nullptr, generic);
    Audio::Plugin::IPluginEditor* editor = generic->GetEditor();
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(editor->Open(Owner().GetNativeHandle()));
    auto& gui = static_cast<Audio::Plugin::CGenericPluginEditor&>(*generic).GetGUI();
    EXPECT_TRUE(gui.GetSkinWidget().IsLoaded());
    EXPECT_STREQ(skinPath.c_str(), gui.GetSkinFile());
    EXPECT_EQ(80, editor->GetSize().width);
    EXPECT_EQ(0.5, Twice(gui));

    // A change the plug-in made itself shows within a refresh.
    plugin.processor.params.GetItem(0).SetValue(0.5);
    Platform::Testing::Advance(500);
    EXPECT_EQ(1.0, Twice(gui));
    editor->Close();
}

} // namespace
} // namespace EditorTests
} // namespace Tavrel
