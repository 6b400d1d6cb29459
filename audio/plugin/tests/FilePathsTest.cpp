/*
 * Checks where the plug-in looks for its data and where it keeps user files: first the free
 * functions that derive single paths, then the installed layout of CAudioPluginDllFilePaths, then
 * the development tree of CAudioPluginDummyFilePaths. The fixtures build on one another:
 * UserRootTest supplies the root folders, LayoutTest adds the two user base folders, and
 * DevelopmentLayoutTest plants a tree below root. Expected paths are joined from those strings and
 * the stems of the loaded modules, so they follow whatever the test binary is called. Folders are
 * checked on disk as well, because some calls create what they name and others only name it.
 */
#include "audio/plugin/FilePaths.h"

#include "audio/plugin/PluginModule.h"
#include "foundation/system/FilePath.h"
#include "foundation/system/Module.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::Plugin::Testing::IsFolder;
using Tavrel::Audio::Plugin::Testing::PermissionsOf;
using Tavrel::Audio::Plugin::Testing::StemOf;
using Tavrel::Audio::Plugin::Testing::Take;
using Tavrel::Audio::Plugin::Testing::UserRootTest;
using Tavrel::System::CFilePath;

namespace {

// The path functions answer through a char** parameter; Take turns that result into a std::string
// so that it compares by content.
std::string ModuleData(const char* module)
{
    char* text = nullptr;
    GetModuleDataPath(module, &text);
    return Take(text);
}

// The stem of the plug-in module in this process: without a product, the
// framework library itself.
std::string ModuleStem() { return StemOf(GetPluginModule().GetPath()); }

// Kept apart from ModuleStem because the plug-in module may be a library loaded by the executable,
// and the two stems then differ.
std::string MainStem() { return StemOf(Tavrel::System::CModule::GetMainModule().GetPath()); }

} // namespace

TEST(FilePathsTest, DataFolderLiesBesideTheModuleOrInItsBundleResources)
{
    // Only the last extension is dropped: lib.effect.so gives "lib.effect data", while a name
    // without an extension is kept whole. Doubled slashes must neither hide the Contents/MacOS
    // pair nor survive into the result, as the last row shows.
    struct CCase
    {
        const char* module;
        const char* data;
    } const cases[] = {
        {"/Apps/X.bundle/Contents/MacOS/X.so", "/Apps/X.bundle/Contents/Resources/X data"},
        {"/opt/plug/Drevak.so", "/opt/plug/Drevak data"},
        {"/opt/plug/Drevak", "/opt/plug/Drevak data"},
        {"/opt/plug/lib.effect.so", "/opt/plug/lib.effect data"},
        // Only a "MacOS" folder inside "Contents", both spelt exactly, is a
        // bundle's code folder.
        {"/opt/MacOS/Drevak.so", "/opt/MacOS/Drevak data"},
        {"/b/Contents/macos/X.so", "/b/Contents/macos/X data"},
        {"/b/contents/MacOS/X.so", "/b/contents/MacOS/X data"},
        {"/b//Contents//MacOS//X.so", "/b/Contents/Resources/X data"},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(ModuleData(c.module), c.data) << c.module;

    // GetBundleDataPath starts from the bundle folder, so the bundle's own stem names the data
    // folder. GetModuleFileDataPath ignores the bundle rule: a module in Contents/MacOS, which
    // GetModuleDataPath would send to Resources, gets its data folder right beside it.
    char* text = nullptr;
    GetBundleDataPath("/Lib/Drevak.component", &text);
    EXPECT_EQ(Take(text), "/Lib/Drevak.component/Contents/Resources/Drevak data");
    GetModuleFileDataPath("/a/Contents/MacOS/X.so", &text);
    EXPECT_EQ(Take(text), "/a/Contents/MacOS/X data");
}

TEST(FilePathsTest, DataFolderOverrideTakesPrecedenceUntilCleared)
{
    char* text = nullptr;
    // The trailing slashes are stripped from the override, so callers can append "/..." to the
    // result as they do with a derived path.
    SetPluginDataPathOverride("/elsewhere/data//");
    GetPluginDataPath(&text);
    EXPECT_EQ(Take(text), "/elsewhere/data");
    // The override outlives the call that sets it, so it has to be cleared before other tests in
    // this process ask for the data path. The check above is an EXPECT, which lets the test go on
    // to this line even when it fails.
    SetPluginDataPathOverride(nullptr);
    GetPluginDataPath(&text);
    EXPECT_EQ(Take(text), ModuleData(GetPluginModule().GetPath()));
}

class LayoutTest : public UserRootTest
{
protected:
    // Both helpers end in a slash, so expected values are appended to them directly.
    std::string Preferences() const { return userRoot + "/Library/Preferences/"; }
    std::string Documents() const { return userRoot + "/Documents/"; }
};

TEST_F(LayoutTest, PathInFolderCreatesEveryLevelOwnerOnly)
{
    // The test makes neither "a" nor "b" beforehand, so the call has to create the base folder and
    // its parent as well as the two named levels.
    const std::string base = root + "/a/b";
    char* text = nullptr;
    CreatePathInFolder(base.c_str(), "Vendor", "Name", &text);
    EXPECT_EQ(Take(text), base + "/Vendor/Name");
    // Each level is checked, not just the last: a parent left open to others would fail here even
    // if the innermost folder had mode 0700.
    for (const std::string& folder : {root + "/a", base, base + "/Vendor", base + "/Vendor/Name"})
    {
        EXPECT_TRUE(IsFolder(folder)) << folder;
        EXPECT_EQ(PermissionsOf(folder), 0700u) << folder;
    }
    // An empty vendor drops its level altogether; it must not leave a doubled slash.
    CreatePathInFolder(base.c_str(), "", "Other", &text);
    EXPECT_EQ(Take(text), base + "/Other");
    // No standard folder: nothing is made, not even in the working folder.
    CreatePathInFolder(nullptr, "Vendor", "Name", &text);
    EXPECT_EQ(Take(text), "");
}

TEST_F(LayoutTest, BaseFolderFunctionsNameTheirLastFolder)
{
    // Two signatures cover nine functions: three base folders, each with a folder named by the
    // caller, by the main module or by the plug-in module.
    typedef void (*CNamed)(const char*, const char*, char**);
    typedef void (*CModuleNamed)(const char*, char**);
    const std::string preferences = userRoot + "/Library/Preferences/V/";
    const std::string documents = userRoot + "/Documents/V/";
    const std::string shared = userRoot + "/Shared/Preferences/V/";
    struct CCase
    {
        CNamed named;
        CModuleNamed mainModule;
        CModuleNamed module;
        std::string base;
    } const cases[] = {
        {&CreateUserPreferencesPath, &CreateMainModuleUserPreferencesPath, &CreateModuleUserPreferencesPath, preferences},
        {&CreateUserDocumentsPath, &CreateMainModuleUserDocumentsPath, &CreateModuleUserDocumentsPath, documents},
        {&CreateSharedPreferencesPath, &CreateMainModuleSharedPreferencesPath, &CreateModuleSharedPreferencesPath,
         shared},
    };
    for (const CCase& c : cases)
    {
        char* text = nullptr;
        c.named("V", "Name", &text);
        EXPECT_EQ(Take(text), c.base + "Name");
        c.mainModule("V", &text);
        EXPECT_EQ(Take(text), c.base + MainStem());
        c.module("V", &text);
        EXPECT_EQ(Take(text), c.base + ModuleStem());
        EXPECT_TRUE(IsFolder(c.base + ModuleStem())) << c.base;
    }
}

TEST_F(LayoutTest, InstalledLayoutPlacesDataBesideTheModuleAndUserFilesUnderTheVendor)
{
    const std::string stem = ModuleStem();
    // The space and the apostrophe are deliberate test data: both names must reach the folder
    // names unchanged.
    CPackageInfo product("Orvane Audio", "Orvane's Drevak", "");
    CAudioPluginDllFilePaths paths(&product);

    const std::string data = dataPath;
    // The pointers are all collected before the first comparison, so each getter's result must
    // stay valid while the others are called. File paths end without a slash and folder paths with
    // one. The preferences folder takes the module's stem, the documents folder the product name.
    const std::vector<std::pair<const char*, std::string>> expected = {
        {paths.GetModelFilePath(), data + "/Model/model.model"},
        {paths.GetSharedModelFilePath(), data + "/Model/shared.model"},
        {paths.GetGlobalModelFilePath(), data + "/Model/global.model"},
        {paths.GetManualFilePath(), data + "/manual.pdf"},
        {paths.GetAboutFilePath(), data + "/About/about.xml"},
        {paths.GetDefaultSkinFilePath(), data + "/Skins/default.xml"},
        {paths.GetFactoryPresetsPath(), data + "/Presets/"},
        {paths.GetFactorySkinsPath(), data + "/Skins/"},
        {paths.GetLegalInformationPath(), data + "/Legal/"},
        {paths.GetGlobalSettingsFilePath(), Preferences() + "Orvane Audio/" + stem + "/global.pref"},
        {paths.GetGlobalDataPath(), Preferences() + "Orvane Audio/" + stem + "/"},
        {paths.GetUserDocumentsPath(), Documents() + "Orvane Audio/Orvane's Drevak/"},
        {paths.GetUserPresetsPath(), Documents() + "Orvane Audio/Orvane's Drevak/Presets/"},
        {paths.GetUserSkinsPath(), Documents() + "Orvane Audio/Orvane's Drevak/Skins/"},
    };
    // The index identifies the failing row, counted from 0: path 9 is the global settings file.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].first, expected[i].second) << "path " << i;

    // The user folders exist, owner only; the data folder is not made.
    for (const char* folder : {paths.GetGlobalDataPath(), paths.GetUserDocumentsPath(), paths.GetUserPresetsPath(),
                               paths.GetUserSkinsPath()})
    {
        EXPECT_TRUE(IsFolder(folder)) << folder;
        EXPECT_EQ(PermissionsOf(folder), 0700u) << folder;
    }
    EXPECT_FALSE(CFilePath::Exists(data.c_str()));
}

TEST_F(LayoutTest, InstalledLayoutFolderNamesFollowThePackage)
{
    const std::string stem = ModuleStem();
    // An empty vendor falls back to "Orvane Audio" and an empty product to the module's stem. The
    // variant adds a level to the documents path only: "Lite" gives Maker/P/Lite/ there, but the
    // preferences stay in Maker/ plus the stem.
    struct CCase
    {
        const char* vendor;
        const char* product;
        const char* variant;
        // Tells a missing package from one with empty fields; the constructor of the paths gets a
        // null pointer when this is false.
        bool hasPackage;
        std::string preferences; // below the Preferences folder
        std::string documents;   // below the Documents folder
    } const cases[] = {
        {"", "P", "", true, "Orvane Audio/" + stem + "/", "Orvane Audio/P/"},
        {"Maker", "P", "Lite", true, "Maker/" + stem + "/", "Maker/P/Lite/"},
        {"Maker", "", "", true, "Maker/" + stem + "/", "Maker/" + stem + "/"},
        {nullptr, nullptr, nullptr, false, "Orvane Audio/" + stem + "/", "Orvane Audio/" + stem + "/"},
    };
    for (const CCase& c : cases)
    {
        // Built for every row, so in the last one CPackageInfo is constructed from three null
        // pointers even though it is not passed on.
        CPackageInfo package(c.vendor, c.product, c.variant);
        CAudioPluginDllFilePaths paths(c.hasPackage ? &package : nullptr);
        // Null is replaced first because building a std::string from a null pointer is undefined.
        const std::string label = std::string(c.vendor ? c.vendor : "null") + "|" + (c.product ? c.product : "");
        EXPECT_EQ(paths.GetGlobalDataPath(), Preferences() + c.preferences) << label;
        EXPECT_EQ(paths.GetGlobalSettingsFilePath(), Preferences() + c.preferences + "global.pref") << label;
        EXPECT_EQ(paths.GetUserDocumentsPath(), Documents() + c.documents) << label;
        EXPECT_EQ(paths.GetUserPresetsPath(), Documents() + c.documents + "Presets/") << label;
        EXPECT_TRUE(IsFolder(paths.GetUserPresetsPath())) << label;
    }
}

// ---------------------------------------------------------------------------
// Development tree layout

class DevelopmentLayoutTest : public LayoutTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the lines below build on root.
        LayoutTest::SetUp();
        // The tree root lies ten folders above the executable's data folder.
        tree = root + "/tree";
        // Counting up from "tool data", i is the first folder and a the ninth, which makes tree
        // the tenth. Adding or removing a level here would move the root that the lookup arrives
        // at.
        executableData = tree + "/a/b/c/d/e/f/g/h/i/tool data";
        // Only the parents are created; "tool data" itself does not exist, so the lookup must work
        // from the path alone.
        ASSERT_TRUE(CFilePath::CreateDirectories((tree + "/a/b/c/d/e/f/g/h/i").c_str()));
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so the test carries on
    // with a failure recorded.
    void Make(const std::string& relative) { ASSERT_TRUE(CFilePath::CreateDirectories((tree + "/" + relative).c_str())); }
    void Touch(const std::string& relative) { Testing::WriteText(tree + "/" + relative, "x"); }

    std::string tree;
    std::string executableData;
};

TEST_F(DevelopmentLayoutTest, IdFoldersFallBackToTheProductsFolders)
{
    // The id has folders for models and skins but none for presets, while the product has only
    // presets. Each kind of content must therefore choose between id and product on its own.
    Make("Plugins/Models/idA");
    Touch("Plugins/Models/idA/model.model");
    Make("Plugins/Skins/idA/Default");
    Make("Plugins/Presets/Prod");
    CPackageInfo package("Maker", "Prod", "V");
    CAudioPluginDummyFilePaths paths;
    // Before InitWithDataPath a getter returns an empty string, not null.
    EXPECT_STREQ(paths.GetModelFilePath(), "");
    paths.InitWithDataPath(executableData.c_str(), "idA", &package);

    const std::string t = tree + "/Plugins/";
    EXPECT_EQ(paths.GetModelFilePath(), t + "Models/idA/model.model");
    // Missing in the id's folder: the product's, whether it exists or not.
    EXPECT_EQ(paths.GetSharedModelFilePath(), t + "Models/Prod/shared.model");
    EXPECT_EQ(paths.GetGlobalModelFilePath(), t + "Models/Prod/global.model");
    // The manual keeps the id's folder although no Doc folder exists, unlike the missing models
    // above, which move to the product's.
    EXPECT_EQ(paths.GetManualFilePath(), t + "Doc/idA/manual.pdf");
    EXPECT_EQ(paths.GetAboutFilePath(), t + "Skins/Generic/About/about.xml");
    EXPECT_EQ(paths.GetLegalInformationPath(), t + "Install/CommonFiles/ThirdPartyLicenses/");
    EXPECT_EQ(paths.GetFactorySkinsPath(), t + "Skins/idA/Default/");
    EXPECT_EQ(paths.GetDefaultSkinFilePath(), t + "Skins/idA/Default/default.xml");
    EXPECT_EQ(paths.GetFactoryPresetsPath(), t + "Presets/Prod/");

    const std::string preferences = Preferences() + "Maker/" + MainStem() + "/";
    // Id and variant are joined without a separator: "idA" and "V" give "idAV".
    EXPECT_EQ(paths.GetGlobalSettingsFilePath(), preferences + "idAV-globalSettings.xml");
    EXPECT_EQ(paths.GetGlobalDataPath(), preferences + "idAV-global-data/");
    // This folder is only named, whereas the user folders below must exist once the paths are
    // initialised.
    EXPECT_FALSE(CFilePath::Exists(paths.GetGlobalDataPath()));
    // The main module's stem stands between vendor and product here; the installed layout has no
    // such level when a product is named.
    const std::string documents = Documents() + "Maker/" + MainStem() + "/Prod/V/";
    EXPECT_EQ(paths.GetUserDocumentsPath(), documents);
    EXPECT_EQ(paths.GetUserSkinsPath(), documents + "Skins/");
    EXPECT_EQ(paths.GetUserPresetsPath(), documents + "Presets/");
    EXPECT_TRUE(IsFolder(paths.GetUserSkinsPath()));
    EXPECT_TRUE(IsFolder(paths.GetUserPresetsPath()));
}

TEST_F(DevelopmentLayoutTest, SkinsWithoutDefaultFolderAreUsedDirectly)
{
    // The id "idB" has no skins folder, so the product's is taken, and as that holds no Default
    // folder it serves as the skins folder itself.
    Make("Plugins/Skins/Prod");
    CPackageInfo package("", "Prod", "");
    CAudioPluginDummyFilePaths paths;
    paths.InitWithDataPath(executableData.c_str(), "idB", &package);
    EXPECT_EQ(paths.GetFactorySkinsPath(), tree + "/Plugins/Skins/Prod/");
    EXPECT_EQ(paths.GetDefaultSkinFilePath(), tree + "/Plugins/Skins/Prod/default.xml");
    // An empty vendor of a given package: no vendor folder at all.
    EXPECT_EQ(paths.GetGlobalSettingsFilePath(), Preferences() + MainStem() + "/idB-globalSettings.xml");
    EXPECT_EQ(paths.GetUserDocumentsPath(), Documents() + MainStem() + "/Prod/");
}

TEST_F(DevelopmentLayoutTest, WithoutPackageEverythingIsNamedAfterTheId)
{
    // A decoy: without a package nothing supplies the name "Prod", so this folder must not be
    // picked up.
    Make("Plugins/Models/Prod");
    CAudioPluginDummyFilePaths paths;
    paths.InitWithDataPath(executableData.c_str(), "idC", nullptr);
    EXPECT_EQ(paths.GetModelFilePath(), tree + "/Plugins/Models/idC/model.model");
    EXPECT_EQ(paths.GetFactoryPresetsPath(), tree + "/Plugins/Presets/idC/");
    // With no package at all the default vendor is used, in contrast to a package whose vendor is
    // empty, which gets no vendor folder.
    EXPECT_EQ(paths.GetGlobalSettingsFilePath(),
              Preferences() + std::string(kDefaultVendorName) + "/" + MainStem() + "/idC-globalSettings.xml");
    EXPECT_EQ(paths.GetUserDocumentsPath(), Documents() + kDefaultVendorName + "/" + MainStem() + "/idC/");
    EXPECT_EQ(paths.GetUserPresetsPath(), Documents() + kDefaultVendorName + "/" + MainStem() + "/idC/Presets/");
}
