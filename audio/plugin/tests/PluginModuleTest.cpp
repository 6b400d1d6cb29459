/*
 * Checks, by comparing file paths, which module the plug-in core reports when there is no product
 * package info.
 */
#include "audio/plugin/PluginModule.h"

#include "foundation/system/Module.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavrel::Audio::Plugin;

TEST(PluginModuleTest, WithoutProductTheModuleIsTheFrameworkLibrary)
{
    EXPECT_EQ(GetProductPackageInfo(), nullptr);
    const std::string path = GetPluginModule().GetPath();
    EXPECT_NE(path, Tavrel::System::CModule::GetMainModule().GetPath());
    EXPECT_NE(path, Tavrel::System::CModule::GetModuleOf().GetPath()) << "not the foundation library";
    // An empty or unrelated path would also pass both inequalities; only this search rules it out.
    EXPECT_NE(path.find("audio_plugin"), std::string::npos) << path;
}
