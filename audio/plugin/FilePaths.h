#pragma once

// Where the plug-in's files lie outside a host's project: the read-only data
// folder that ships beside the plug-in module (models, skins, factory
// presets, about box, manual, legal texts), the per-user preferences folder
// with the global settings file, and the per-user documents folders for user
// presets and skins.
//
// Two layouts fill the paths once and then only serve them, from any thread
// without a lock:
//
// - CAudioPluginDllFilePaths, the installed layout of every instance a host
//   creates: data beside the plug-in module, user folders under the vendor's
//   name, e.g. for a module "Drevak.so" of vendor "Orvane Audio":
//     <Preferences>/Orvane Audio/Drevak/global.pref
//     <Documents>/Orvane Audio/<product>/Presets/
// - CAudioPluginDummyFilePaths, the development tree layout of cores made for
//   a plug-in id: data looked up ten folders above the running executable's
//   data folder, user folders named after that executable.
//
// Building a layout creates the user folders (mode 0700; failures are
// ignored, readers of the files find out). Nothing is ever deleted.
//
// Paths use "/" as separator. Every function here that returns a path hands
// over a new[] text that the caller frees with delete[].

#include "audio/plugin/PackageInfo.h"
#include "foundation/core/CharString.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IAudioPluginDataPath
{
public:
    // Each getter returns a text owned by the paths object, never null (an
    // empty text for a path that was not set). Folders end with "/".
    virtual const char* GetModelFilePath() const = 0;
    virtual const char* GetSharedModelFilePath() const = 0;
    virtual const char* GetGlobalModelFilePath() const = 0;
    // The user manual (a PDF file).
    virtual const char* GetManualFilePath() const = 0;
    // The skin file of the about box.
    virtual const char* GetAboutFilePath() const = 0;
    virtual const char* GetDefaultSkinFilePath() const = 0;
    virtual const char* GetFactoryPresetsPath() const = 0;
    virtual const char* GetFactorySkinsPath() const = 0;
    virtual const char* GetLegalInformationPath() const = 0;
    virtual const char* GetGlobalSettingsFilePath() const = 0;
    // The per-user folder of global data.
    virtual const char* GetGlobalDataPath() const = 0;
    // The product's folder in the user's documents.
    virtual const char* GetUserDocumentsPath() const = 0;
    virtual const char* GetUserPresetsPath() const = 0;
    virtual const char* GetUserSkinsPath() const = 0;
    // The data folder itself, without a final "/" (what the skins and the
    // model know as the plug-in's data path).
    virtual const char* GetDataFolderPath() const = 0;
    virtual ~IAudioPluginDataPath() = default;
};

// The fifteen texts, empty until a subclass fills them while it is built.
class CAudioPluginFilePathsBase : public virtual IAudioPluginDataPath
{
public:
    enum EPath
    {
        kModelFile,
        kSharedModelFile,
        kGlobalModelFile,
        kManualFile,
        kAboutFile,
        kDefaultSkinFile,
        kFactoryPresets,
        kFactorySkins,
        kLegalInformation,
        kGlobalSettingsFile,
        kGlobalData,
        kUserDocuments,
        kUserPresets,
        kUserSkins,
        kDataFolder,
        kPathCount
    };

    CAudioPluginFilePathsBase(const CAudioPluginFilePathsBase&) = delete;
    CAudioPluginFilePathsBase& operator=(const CAudioPluginFilePathsBase&) = delete;
    ~CAudioPluginFilePathsBase() override = default;

    const char* GetModelFilePath() const override { return Get(kModelFile); }
    const char* GetSharedModelFilePath() const override { return Get(kSharedModelFile); }
    const char* GetGlobalModelFilePath() const override { return Get(kGlobalModelFile); }
    const char* GetManualFilePath() const override { return Get(kManualFile); }
    const char* GetAboutFilePath() const override { return Get(kAboutFile); }
    const char* GetDefaultSkinFilePath() const override { return Get(kDefaultSkinFile); }
    const char* GetFactoryPresetsPath() const override { return Get(kFactoryPresets); }
    const char* GetFactorySkinsPath() const override { return Get(kFactorySkins); }
    const char* GetLegalInformationPath() const override { return Get(kLegalInformation); }
    const char* GetGlobalSettingsFilePath() const override { return Get(kGlobalSettingsFile); }
    const char* GetGlobalDataPath() const override { return Get(kGlobalData); }
    const char* GetUserDocumentsPath() const override { return Get(kUserDocuments); }
    const char* GetUserPresetsPath() const override { return Get(kUserPresets); }
    const char* GetUserSkinsPath() const override { return Get(kUserSkins); }
    const char* GetDataFolderPath() const override { return Get(kDataFolder); }

protected:
    CAudioPluginFilePathsBase() = default;

    const char* Get(EPath path) const { return m_paths[path].GetString(); }
    void Set(EPath path, const char* text) { m_paths[path] = text; }

private:
    Core::CCharString m_paths[kPathCount];
};

// The installed layout (see the top of this file). The package may be null:
// vendor "Orvane Audio", and the user documents in a folder named after the
// module.
class CAudioPluginDllFilePaths : public CAudioPluginFilePathsBase
{
public:
    explicit CAudioPluginDllFilePaths(const IPackageInfo* package);
};

// The development tree layout; every path stays empty until Init.
class CAudioPluginDummyFilePaths : public CAudioPluginFilePathsBase
{
public:
    CAudioPluginDummyFilePaths() = default;
    // Fills the layout for the plug-in id (null counts as empty); the package
    // may be null.
    void Init(const char* pluginId, const IPackageInfo* package);
    // Init with the tree found from `dataPath` in place of the running
    // executable's data folder (the user folders are still named after the
    // executable): for a tree elsewhere.
    void InitWithDataPath(const char* dataPath, const char* pluginId, const IPackageInfo* package);
};

// The vendor folder name used without a package description (and in the
// installed layout for an empty vendor).
extern const char* const kDefaultVendorName;

// `base`, then `folder` (when neither null nor empty), then `name`, each
// level created (the base with any missing parent); `*out` the path. A null base (no such standard folder)
// creates nothing and gives an empty text.
void CreatePathInFolder(const char* base, const char* folder, const char* name, char** out);

// The standard folder (FindStandardFolder in platform/folders), then folder,
// then the last component, created as CreatePathInFolder does:
// - user preferences: the user's Library folder followed by "Preferences";
// - user documents: the user's Documents folder;
// - shared preferences: the computer-wide Application Support folder
//   followed by "Preferences".
// The last component is `name`, or for the MainModule forms the file name
// of the process's executable without its extension, or for the Module forms
// the file name of the plug-in module (PluginModule.h) without its
// extension. An empty text when the system reports no such standard folder.
void CreateUserPreferencesPath(const char* folder, const char* name, char** out);
void CreateMainModuleUserPreferencesPath(const char* folder, char** out);
void CreateModuleUserPreferencesPath(const char* folder, char** out);
void CreateUserDocumentsPath(const char* folder, const char* name, char** out);
void CreateMainModuleUserDocumentsPath(const char* folder, char** out);
void CreateModuleUserDocumentsPath(const char* folder, char** out);
void CreateSharedPreferencesPath(const char* folder, const char* name, char** out);
void CreateMainModuleSharedPreferencesPath(const char* folder, char** out);
void CreateModuleSharedPreferencesPath(const char* folder, char** out);

// The data folder of the plug-in module: "<stem> data" beside the module
// file, or, for a module in a bundle's Contents/MacOS folder, in the
// bundle's Contents/Resources folder (both names compared exactly). The
// override of PluginModule.h takes precedence. Creates nothing.
void GetPluginDataPath(char** out);
// The same computation for the process's executable (no override).
void GetMainModuleDataPath(char** out);
// The data folder of the module file at `modulePath` by the same rule.
void GetModuleDataPath(const char* modulePath, char** out);
// The bundle path, "Contents", "Resources", then the bundle's file name
// without its extension followed by " data".
void GetBundleDataPath(const char* bundlePath, char** out);
// The module's directory (up to and including its last "/"), then its file
// name without extension followed by " data" (no bundle rule).
void GetModuleFileDataPath(const char* modulePath, char** out);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
