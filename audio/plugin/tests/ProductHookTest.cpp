// This program stands in for a product: it defines the package-description
// hook, so the framework must take this program (the image holding the
// hook), not its own library, as the plug-in module.

#include "audio/plugin/FilePaths.h"
#include "audio/plugin/PackageInfo.h"
#include "audio/plugin/PluginModule.h"
#include "audio/plugin/ProductHooks.h"
#include "foundation/system/Module.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"

#include <gtest/gtest.h>

const Tavrel::Audio::Plugin::IPackageInfo& GetPluginPackageInfo()
{
    static const Tavrel::Audio::Plugin::CPackageInfo info("Hook Maker", "Hook Product", "");
    return info;
}

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::Plugin::Testing::StemOf;
using Tavrel::Audio::Plugin::Testing::Take;

TEST(ProductHookTest, TheImageHoldingTheHookIsThePluginModule)
{
    const Tavrel::System::CModule main = Tavrel::System::CModule::GetMainModule();
    EXPECT_STREQ(GetPluginModule().GetPath(), main.GetPath());
    ASSERT_NE(GetProductPackageInfo(), nullptr);
    EXPECT_EQ(GetProductPackageInfo(), &GetPluginPackageInfo());

    char* data = nullptr;
    GetPluginDataPath(&data);
    const std::string path = main.GetPath();
    EXPECT_EQ(Take(data), path.substr(0, path.rfind('/') + 1) + StemOf(path) + " data");
}

class ProductHookLayoutTest : public Testing::UserRootTest
{
};

TEST_F(ProductHookLayoutTest, PreferencesAreNamedAfterTheProductModule)
{
    CAudioPluginDllFilePaths paths(GetProductPackageInfo());
    const std::string stem = StemOf(Tavrel::System::CModule::GetMainModule().GetPath());
    EXPECT_EQ(paths.GetGlobalSettingsFilePath(), userRoot + "/Library/Preferences/Hook Maker/" + stem + "/global.pref");
    EXPECT_EQ(paths.GetUserPresetsPath(), userRoot + "/Documents/Hook Maker/Hook Product/Presets/");
}
