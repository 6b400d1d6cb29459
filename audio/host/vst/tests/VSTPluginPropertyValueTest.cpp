/*
 * Checks how CVSTPluginPropertyValue, which holds a chosen VST plug-in, reads and writes its XML
 * form. A plug-in that cannot be opened still gives a usable value, which keeps its name and its
 * saved state, so that saving again loses nothing. The other concern is the path: it is saved
 * relative to the plug-in folder, and just paths that stay inside that folder are opened.
 */
#include "audio/host/tests/support/HostingTestSupport.h"
#include "audio/host/tests/support/ScratchUserRoot.h"
#include "audio/host/vst/VSTModule.h"
#include "audio/host/vst/VSTPluginPropertyValue.h"
#include "audio/host/vst/tests/support/TestPlugins.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using Audio::VSTHost::CVSTPluginPropertyValue;
using Audio::VSTHost::GetDefaultVSTFolder;
using Serialization::CXmlDataObject;
using Testing::CNamesStream;
using Testing::SavedText;

namespace {

// The value comes back even if reading failed; a caller that cares passes result.
std::unique_ptr<CVSTPluginPropertyValue> Read(const std::string& text, bool* result = nullptr)
{
    CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(xml.LoadFromString(text.c_str(), text.size()));
    std::unique_ptr<CVSTPluginPropertyValue> value(new CVSTPluginPropertyValue);
    const bool read = value->DeSerialize(xml);
    if (result != nullptr)
        *result = read;
    return value;
}

} // namespace

TEST(VSTPluginPropertyValueTest, TheUniqueIdNamesTheStateAsAnUnsignedNumber)
{
    Testing::CScratchUserRoot root;
    struct Case
    {
        std::int32_t id;
        const char* key;
    };
    const Case cases[] = {{1094861636, "plugin1094861636"}, {-1, "plugin4294967295"}, {0, "plugin0"}};
    // The key reads the 32 bits of the id as unsigned, so -1 becomes 4294967295, while the
    // pluginID attribute in the text below stays signed.
    for (const Case& c : cases)
    {
        CVSTPluginPropertyValue value;
        EXPECT_FALSE(value.LoadPlugin("/nowhere/Echo.vst", c.id));
        EXPECT_STREQ(value.GetPluginName().GetString(), "Echo");
        // A plug-in that never ran kept no state and saves none.
        CNamesStream unsaved;
        EXPECT_TRUE(value.Serialize(unsaved));
        EXPECT_EQ(unsaved.names,
                  (std::vector<std::string>{"ioMap", "type", "path", "pluginID", "savedState", "pluginName"}));

        // A kept state is saved under the key.
        const std::string id = std::to_string(c.id);
        std::unique_ptr<CVSTPluginPropertyValue> kept =
            Read("<Plugin type=\"vst\" path=\"/nowhere/Echo\" pluginID=\"" + id +
                 "\" savedState=\"1\" pluginName=\"Echo\"><" + c.key + " version=\"1\" bypassed=\"0\" uniqueID=\"" +
                 id + "\" chunk=\"AAAA\"/></Plugin>");
        EXPECT_TRUE(kept->IsMissing());
        CNamesStream names;
        EXPECT_TRUE(kept->Serialize(names));
        // One name more than without a state: the state's key stands between savedState and
        // pluginName, at index 5.
        ASSERT_EQ(names.names.size(), 7u);
        EXPECT_EQ(names.names[5], c.key);
    }
}

TEST(VSTPluginPropertyValueTest, AFormWithoutIdReadsAndSavedPathsStayInsideTheFolder)
{
    Testing::CScratchUserRoot root;
    std::filesystem::create_directories(GetDefaultVSTFolder());
    const std::string outside = Testing::TestPluginPath("VSTTestGain");
    // The link itself lies in the folder although its target does not; the saved path is what gets
    // judged.
    std::filesystem::create_symlink(outside, GetDefaultVSTFolder() + "/Gain.vst");
    // Cuts the four characters of ".vst", as saved paths carry no extension.
    const std::string stem = outside.substr(0, outside.size() - 4);
    struct Case
    {
        std::string saved;
        bool opened;
    };
    // The second case is the full path of a bundle that exists, and it is refused for being
    // outside. A path with ".." is refused too.
    const Case cases[] = {{"Gain", true}, {stem, false}, {"../VST/Gain", false}, {"Missing", false}};
    for (const Case& c : cases)
    {
        bool read = false;
        std::unique_ptr<CVSTPluginPropertyValue> value =
            Read("<Plugin type=\"vst\" path=\"" + c.saved + "\" savedState=\"0\" pluginName=\"Gain\"/>", &read);
        // A plug-in that is not opened does not make the reading fail.
        EXPECT_TRUE(read) << c.saved;
        EXPECT_EQ(value->GetPlugin() != nullptr, c.opened) << c.saved;
        if (c.opened)
        {
            // The loaded plug-in's own id replaces the 0 the form started with.
            EXPECT_NE(value->GetId(), 0);
            EXPECT_NE(SavedText(*value).find("path=\"Gain\""), std::string::npos);
        }
    }
    EXPECT_STREQ(CVSTPluginPropertyValue().GetPluginsFolder().GetString(), GetDefaultVSTFolder().c_str());
}
