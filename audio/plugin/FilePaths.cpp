/*
 * Works out where the plug-in's data, preferences and documents lie, and fills the path slots of
 * the two layouts. Free functions derive single paths from a module file or a standard folder and
 * pass them on as new[] texts, which the layouts copy into path objects and free at once. Both
 * layouts then join fixed names to these bases and store the results with Set. Folders are created
 * from the outside in, and the results of creating them are not looked at. Slots under a missing
 * standard folder are not set. Filling takes no lock, so it must be finished before other threads
 * read the paths.
 */
#include "audio/plugin/FilePaths.h"

#include "audio/plugin/PluginModule.h"
#include "foundation/system/FilePath.h"
#include "foundation/system/Module.h"
#include "foundation/system/SystemFolders.h"

#include <cstring>
#include <initializer_list>

namespace Tavrel {
namespace Audio {
namespace Plugin {

// A namespace-scope const normally has internal linkage; the extern declaration in the header
// included above is what makes this definition visible to other sources. Without that include,
// users of the name would not link.
const char* const kDefaultVendorName = "Orvane Audio";

namespace {

using System::CFilePath;

// The leading space is part of the folder name: module "Drevak.so" gives "Drevak data".
const char* const kDataSuffix = " data";

// A new[] copy; an empty text for null.
char* NewText(const char* text)
{
    return Core::CCharString::DuplicateText(text != nullptr ? text : "");
}

// Hands the path over as a new[] text, never null.
void Give(CFilePath& path, char** out)
{
    // Detach moves the buffer out of the path object, so the path must not be used for its text
    // afterwards, and the receiver becomes the one to free it.
    char* text = path.Detach();
    if (text == nullptr)
        text = NewText("");
    // Without an out pointer nobody would own the text, so it is freed here. A caller that only
    // wants the folders created can therefore pass null.
    if (out != nullptr)
        *out = text;
    else
        delete[] text;
}

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// The file name of a path without its extension.
Core::CCharString StemOf(const char* path)
{
    CFilePath file(path);
    char* stem = file.GetFileNameWithoutExtension();
    Core::CCharString result(stem);
    delete[] stem;
    return result;
}

// The last component of a path ('a/b/' gives 'b'); empty for none.
Core::CCharString LastComponentOf(const CFilePath& path)
{
    char* name = path.GetFileName();
    Core::CCharString result(name);
    delete[] name;
    return result;
}

// The base-folder functions share this: fetch the standard folder, build the
// path in it, free the folder again.
typedef void (*CFolderGetter)(char** out);

void CreateInStandardFolder(CFolderGetter getFolder, const char* folder, const char* name, char** out)
{
    // Starting from null matters: a getter that writes nothing leaves it null, which
    // CreatePathInFolder turns into an empty text without creating anything. The delete[] below is
    // harmless on null.
    char* base = nullptr;
    getFolder(&base);
    CreatePathInFolder(base, folder, name, out);
    delete[] base;
}

void CreateForModule(CFolderGetter getFolder, const System::CModule& module, const char* folder, char** out)
{
    // The stem is held in a local because the call below receives only a pointer into it.
    const Core::CCharString stem = StemOf(module.GetPath());
    CreateInStandardFolder(getFolder, folder, stem.GetString(), out);
}

// `path` with every component appended in turn.
CFilePath Join(const char* path, std::initializer_list<const char*> components)
{
    CFilePath joined(path);
    for (const char* component : components)
        joined.Append(component);
    return joined;
}

// Normalised, with a trailing "/".
CFilePath AsFolder(CFilePath path)
{
    // The path comes in by value, so callers can pass a const path and go on using their own form
    // without the slash.
    path.Normalize();
    path.EnsureTrailingSlash();
    return path;
}

// Data folder of a module file: see GetPluginDataPath.
CFilePath ModuleDataPath(const char* modulePath)
{
    CFilePath module(modulePath);
    Core::CCharString name = StemOf(modulePath);
    name.Append(kDataSuffix);

    // The default holder is the module's own directory; it is replaced below only when both
    // enclosing folder names match the bundle layout.
    char* directory = module.GetDirectory();
    CFilePath holder(directory);
    delete[] directory;

    CFilePath parent(module);
    parent.GoToParent();
    // Two levels are checked, so a plain folder that happens to be called "MacOS" does not count
    // as a bundle. "/x/Drevak.bundle/Contents/MacOS/Drevak" gives
    // "/x/Drevak.bundle/Contents/Resources/Drevak data", while "/x/MacOS/Drevak" gives
    // "/x/MacOS/Drevak data".
    if (LastComponentOf(parent) == "MacOS")
    {
        parent.GoToParent();
        if (LastComponentOf(parent) == "Contents")
        {
            // At this point parent already stands at "Contents", so the append yields its sibling
            // folder of "MacOS".
            parent.Append("Resources");
            holder = parent;
        }
    }
    holder.Append(name.GetString());
    return holder;
}

} // namespace

// ---------------------------------------------------------------------------
// Free functions

void CreatePathInFolder(const char* base, const char* folder, const char* name, char** out)
{
    CFilePath path;
    if (base != nullptr)
    {
        path = base;
        // The base is a standard folder, which the system keeps; a fresh
        // account (or a moved root) may not have it yet.
        CFilePath::CreateDirectories(path.GetString());
        // Skipping an empty folder puts the name directly under the base; the development layout
        // relies on this for a package with an empty vendor.
        if (!IsEmpty(folder))
        {
            path.Append(folder);
            // Each level is made before the next is appended, as the single-level call needs its
            // parent to exist. The path is handed out whether or not the folders could be made.
            CFilePath::CreateDirectory(path.GetString());
        }
        path.Append(name != nullptr ? name : "");
        CFilePath::CreateDirectory(path.GetString());
    }
    Give(path, out);
}

void CreateUserPreferencesPath(const char* folder, const char* name, char** out)
{
    CreateInStandardFolder(&System::GetUserPreferencesFolder, folder, name, out);
}

void CreateMainModuleUserPreferencesPath(const char* folder, char** out)
{
    CreateForModule(&System::GetUserPreferencesFolder, System::CModule::GetMainModule(), folder, out);
}

// Named after the plug-in module, the folder is the same in whatever host loads it; the main
// module form above gives a separate folder for each executable name.
void CreateModuleUserPreferencesPath(const char* folder, char** out)
{
    CreateForModule(&System::GetUserPreferencesFolder, GetPluginModule(), folder, out);
}

void CreateUserDocumentsPath(const char* folder, const char* name, char** out)
{
    CreateInStandardFolder(&System::GetUserDocumentsFolder, folder, name, out);
}

void CreateMainModuleUserDocumentsPath(const char* folder, char** out)
{
    CreateForModule(&System::GetUserDocumentsFolder, System::CModule::GetMainModule(), folder, out);
}

void CreateModuleUserDocumentsPath(const char* folder, char** out)
{
    CreateForModule(&System::GetUserDocumentsFolder, GetPluginModule(), folder, out);
}

void CreateSharedPreferencesPath(const char* folder, const char* name, char** out)
{
    CreateInStandardFolder(&System::GetSharedPreferencesFolder, folder, name, out);
}

void CreateMainModuleSharedPreferencesPath(const char* folder, char** out)
{
    CreateForModule(&System::GetSharedPreferencesFolder, System::CModule::GetMainModule(), folder, out);
}

void CreateModuleSharedPreferencesPath(const char* folder, char** out)
{
    CreateForModule(&System::GetSharedPreferencesFolder, GetPluginModule(), folder, out);
}

void GetPluginDataPath(char** out)
{
    // The override arrives as a new[] text owned by this function, so it is passed on without a
    // copy, or freed when there is no out pointer. It is used exactly as given: neither the "
    // data" suffix nor the bundle rule is applied.
    char* override = GetPluginDataPathOverride();
    if (override != nullptr)
    {
        if (out != nullptr)
            *out = override;
        else
            delete[] override;
        return;
    }
    GetModuleDataPath(GetPluginModule().GetPath(), out);
}

void GetMainModuleDataPath(char** out)
{
    GetModuleDataPath(System::CModule::GetMainModule().GetPath(), out);
}

void GetModuleDataPath(const char* modulePath, char** out)
{
    CFilePath path = ModuleDataPath(modulePath != nullptr ? modulePath : "");
    Give(path, out);
}

void GetBundleDataPath(const char* bundlePath, char** out)
{
    Core::CCharString name = StemOf(bundlePath);
    name.Append(kDataSuffix);
    // For "/x/Drevak.bundle" this gives "/x/Drevak.bundle/Contents/Resources/Drevak data". The
    // folder is not checked for existence.
    CFilePath path = Join(bundlePath, {"Contents", "Resources", name.GetString()});
    Give(path, out);
}

void GetModuleFileDataPath(const char* modulePath, char** out)
{
    CFilePath module(modulePath);
    char* directory = module.GetDirectory();
    CFilePath path(directory);
    delete[] directory;
    Core::CCharString name = StemOf(modulePath);
    name.Append(kDataSuffix);
    // The qualified call picks the plain text append of the base string instead of the path's own
    // component append: the directory already ends with its "/", so the name only has to be added
    // as text.
    path.Core::CCharString::Append(name.GetString());
    Give(path, out);
}

// ---------------------------------------------------------------------------
// Installed layout

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const IPackageInfo* package)
{
    char* dataText = nullptr;
    GetPluginDataPath(&dataText);
    const CFilePath data(dataText);
    delete[] dataText;

    const char* vendor = kDefaultVendorName;
    // Null and empty vendors both fall back to the default here, unlike in the development layout,
    // where an empty vendor drops the folder level.
    if (package != nullptr && !IsEmpty(package->GetVendor()))
        vendor = package->GetVendor();

    char* preferencesText = nullptr;
    CreateModuleUserPreferencesPath(vendor, &preferencesText);
    const CFilePath preferences(preferencesText);
    delete[] preferencesText;

    // Stored without a trailing slash, as GetDataFolderPath promises, whereas the folder slots
    // below go through AsFolder.
    Set(kDataFolder, data.GetString());
    Set(kModelFile, Join(data.GetString(), {"Model", "model.model"}).GetString());
    Set(kSharedModelFile, Join(data.GetString(), {"Model", "shared.model"}).GetString());
    Set(kGlobalModelFile, Join(data.GetString(), {"Model", "global.model"}).GetString());
    Set(kManualFile, Join(data.GetString(), {"manual.pdf"}).GetString());
    Set(kAboutFile, Join(data.GetString(), {"About", "about.xml"}).GetString());
    Set(kLegalInformation, AsFolder(Join(data.GetString(), {"Legal"})).GetString());
    const CFilePath skins = AsFolder(Join(data.GetString(), {"Skins"}));
    Set(kFactorySkins, skins.GetString());
    Set(kDefaultSkinFile, Join(skins.GetString(), {"default.xml"}).GetString());
    Set(kFactoryPresets, AsFolder(Join(data.GetString(), {"Presets"})).GetString());

    const char* variant = package != nullptr ? package->GetVariantName() : "";
    const char* product = package != nullptr ? package->GetProductName() : "";
    char* documentsText = nullptr;
    // A product name gives "<Documents>/<vendor>/<product>"; without one the module's stem takes
    // the product's place, so the last level is not left blank.
    if (!IsEmpty(product))
        CreateUserDocumentsPath(vendor, product, &documentsText);
    else
        CreateModuleUserDocumentsPath(vendor, &documentsText);
    const CFilePath documents(documentsText);
    delete[] documentsText;

    if (documents.GetLength() > 0)
    {
        // The variant is one more level below the product, which keeps the presets and skins of
        // variants apart. This folder has to be created before "Skins" and "Presets" inside it.
        const CFilePath user = AsFolder(Join(documents.GetString(), {variant}));
        CFilePath::CreateDirectory(user.GetString());
        Set(kUserDocuments, user.GetString());
        const CFilePath userSkins = AsFolder(Join(user.GetString(), {"Skins"}));
        CFilePath::CreateDirectory(userSkins.GetString());
        Set(kUserSkins, userSkins.GetString());
        const CFilePath userPresets = AsFolder(Join(user.GetString(), {"Presets"}));
        CFilePath::CreateDirectory(userPresets.GetString());
        Set(kUserPresets, userPresets.GetString());
    }

    // Without a preferences folder there is no place for the settings: the
    // paths stay empty rather than naming a file in the working folder.
    if (preferences.GetLength() > 0)
    {
        Set(kGlobalSettingsFile, Join(preferences.GetString(), {"global.pref"}).GetString());
        Set(kGlobalData, AsFolder(preferences).GetString());
    }
}

// ---------------------------------------------------------------------------
// Development tree layout

void CAudioPluginDummyFilePaths::Init(const char* pluginId, const IPackageInfo* package)
{
    char* data = nullptr;
    GetMainModuleDataPath(&data);
    // The callee copies the text into its own path object and slots, so the buffer can be freed
    // right after the call.
    InitWithDataPath(data, pluginId, package);
    delete[] data;
}

void CAudioPluginDummyFilePaths::InitWithDataPath(const char* dataPath, const char* pluginId,
                                                  const IPackageInfo* package)
{
    if (pluginId == nullptr)
        pluginId = "";
    // An empty vendor of a given package means no vendor folder at all.
    const char* vendor = package != nullptr ? package->GetVendor() : kDefaultVendorName;
    const char* product = package != nullptr ? package->GetProductName() : "";
    const char* variant = package != nullptr ? package->GetVariantName() : "";

    CFilePath root(dataPath);
    // The data folder is stored before the climb below changes root; swapping the two would
    // publish the top of the tree instead.
    Set(kDataFolder, root.GetString());
    char* text = nullptr;
    CreateMainModuleUserPreferencesPath(vendor, &text);
    const CFilePath preferences(text);
    delete[] text;
    CreateMainModuleUserDocumentsPath(vendor, &text);
    const CFilePath documents(text);
    delete[] text;

    // The data folder itself counts as the first step: from "/t/1/2/3/4/5/6/7/8/9/App data" ten
    // steps lead to "/t". The tree's folders are then looked up directly under that root.
    for (int level = 0; level < 10; ++level)
        root.GoToParent();

    const char* const modelNames[3] = {"model.model", "shared.model", "global.model"};
    const EPath modelSlots[3] = {kModelFile, kSharedModelFile, kGlobalModelFile};
    for (int i = 0; i < 3; ++i)
    {
        // Each model file is looked up on its own, so one may come from the id's folder and
        // another from the product's. The product path is taken without a check of its own, and
        // without a package the id's path stays even if nothing is there.
        CFilePath model = Join(root.GetString(), {"Plugins", "Models", pluginId, modelNames[i]});
        if (package != nullptr && !CFilePath::Exists(model.GetString()))
            model = Join(root.GetString(), {"Plugins", "Models", product, modelNames[i]});
        Set(modelSlots[i], model.GetString());
    }
    Set(kManualFile, Join(root.GetString(), {"Plugins", "Doc", pluginId, "manual.pdf"}).GetString());
    Set(kAboutFile, Join(root.GetString(), {"Plugins", "Skins", "Generic", "About", "about.xml"}).GetString());
    CFilePath legal = Join(root.GetString(), {"Plugins", "Install", "CommonFiles", "ThirdPartyLicenses"});
    legal.EnsureTrailingSlash();
    Set(kLegalInformation, legal.GetString());

    CFilePath skins = Join(root.GetString(), {"Plugins", "Skins", pluginId});
    if (package != nullptr && !CFilePath::Exists(skins.GetString()))
        skins = Join(root.GetString(), {"Plugins", "Skins", product});
    skins.Append("Default");
    // "Default" is an optional subfolder: when it is missing, the step back up restores the id or
    // product folder chosen above, and "default.xml" is expected there.
    if (!CFilePath::Exists(skins.GetString()))
        skins.GoToParent();
    skins = AsFolder(skins);
    Set(kFactorySkins, skins.GetString());
    Set(kDefaultSkinFile, Join(skins.GetString(), {"default.xml"}).GetString());

    CFilePath presets = Join(root.GetString(), {"Plugins", "Presets", pluginId});
    if (package != nullptr && !CFilePath::Exists(presets.GetString()))
        presets = Join(root.GetString(), {"Plugins", "Presets", product});
    presets.EnsureTrailingSlash();
    Set(kFactoryPresets, presets.GetString());

    // Id and variant are joined without a separator: id "synth" with variant "LE" gives
    // "synthLE-global-data/" and "synthLE-globalSettings.xml". The key keeps plug-ins apart, since
    // the preferences folder is named after the executable and shared by all ids run in it.
    Core::CCharString key(pluginId);
    key.Append(variant);
    if (preferences.GetLength() > 0)
    {
        Core::CCharString dataName(key);
        dataName.Append("-global-data");
        CFilePath globalData = Join(preferences.GetString(), {dataName.GetString()});
        globalData.EnsureTrailingSlash();
        Set(kGlobalData, globalData.GetString());
        Core::CCharString settingsName(key);
        settingsName.Append("-globalSettings.xml");
        Set(kGlobalSettingsFile, Join(preferences.GetString(), {settingsName.GetString()}).GetString());
    }

    if (documents.GetLength() > 0)
    {
        CFilePath user(documents);
        if (package != nullptr)
        {
            user.Append(!IsEmpty(product) ? product : pluginId);
            // The product level must exist before the variant is appended, because the later call
            // creates only the last level.
            CFilePath::CreateDirectory(user.GetString());
            user.Append(variant);
        }
        else
        {
            user.Append(pluginId);
        }
        user.EnsureTrailingSlash();
        CFilePath::CreateDirectory(user.GetString());
        Set(kUserDocuments, user.GetString());
        CFilePath userSkins = Join(user.GetString(), {"Skins"});
        userSkins.EnsureTrailingSlash();
        CFilePath::CreateDirectory(userSkins.GetString());
        Set(kUserSkins, userSkins.GetString());
        CFilePath userPresets = Join(user.GetString(), {"Presets"});
        userPresets.EnsureTrailingSlash();
        CFilePath::CreateDirectory(userPresets.GetString());
        Set(kUserPresets, userPresets.GetString());
    }
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
