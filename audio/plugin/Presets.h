#pragma once

// The presets side of a plug-in: the program list hosts see, the factory
// and user preset trees, the current program and the preset files.
//
// Programs and preset files share one numbering: indices 0 to P - 1 are the
// P entries of the program list (the filter's own programs, or else the
// factory preset files), P to P + F - 1 the F user preset files in the order
// of the flat user list. A preset file is a file whose name ends in
// ".preset" (case-sensitive) holding an XML document with the root element
// "Preset" and the plug-in state record; its display name is the file name
// without its extension.
//
// User banks let MIDI bank select and program change reach every preset:
// bank 0 is the program list; then, in name order, every sub-folder directly
// in the user presets folder is one bank (even when empty), and the preset
// files lying directly in that folder are one more bank (when there is at
// least one). The bank starts hold the index of each user bank's first
// preset.

#include "audio/plugin/Preset.h"
#include "foundation/containers/Containers.h"
#include "foundation/containers/Folder.h"
#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"
#include "foundation/system/FilePath.h"
#include "serialization/XMLReadDataObject.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CAudioPluginInternalsBase;

// The extension of preset files and the name of the user default preset.
extern const char* const kPresetFileExtension;
extern const char* const kUserDefaultPresetFile;
// The root element of preset files and state chunks.
extern const char* const kPresetRootElement;

// Whether a document the state reader read is a saved state: it loaded and
// its root element is "Preset". Another document (a settings file, a model
// state) would read as an empty state and reset everything, so only states
// are taken. Otherwise `refusal`, when given, says why, as it follows the
// file's name in a message: the reader's reason (with the line where it
// found it), or the root element the document has.
bool IsStateDocument(const Serialization::CXmlReadDataObject& document, Core::CCharString* refusal);

class IPresetsManager
{
public:
    // The program list; the getters of the lists and folders hand out the
    // core's own objects, read without a lock, that change only in
    // RefreshPresets.
    virtual Containers::IVector<IPreset>* GetPrograms() = 0;
    // The tree over the program list ("Factory Presets").
    virtual const Containers::IFolder<int>& GetFactoryPresets() const = 0;
    // The user preset files, flat.
    virtual Containers::IVector<IPreset>& GetPresetFiles() = 0;
    // The tree over the user preset files ("User Presets"); its items are
    // positions in GetPresetFiles.
    virtual const Containers::IFolder<int>& GetUserPresets() const = 0;
    // Scans the user presets folder again.
    virtual void RefreshPresets() = 0;
    // New[] copies the caller frees with delete[].
    virtual char* GetCurrentPresetName() const = 0;
    virtual char* GetCurrentPresetFilePath() const = 0;
    // The previous / next entry of the numbering, wrapping around.
    virtual void SelectPreviousPreset() = 0;
    virtual void SelectNextPreset() = 0;
    // Fires when the current program, its name or its path changed.
    virtual Core::IEventProvider& GetPresetChangedEvent() = 0;
    // Writes the state into a preset file; false when the state or the
    // file could not be written (the file then stays as it was).
    virtual bool SavePreset(const char* path) = 0;
    // Reads a preset file (parsed once, in time linear in its size); false,
    // with nothing changed, for a file that cannot be read, is not a regular
    // file, is not well-formed XML or is not a preset.
    virtual bool LoadPreset(const char* path) = 0;
    // SavePreset of "Default.preset" in the user presets folder.
    virtual bool SaveUserDefault() = 0;
    // The default preset when there is one, else every input's default.
    virtual bool LoadDefaultSettings() = 0;
    // Deletes the user default preset (a missing one is no error).
    virtual void ClearUserDefault() = 0;
    virtual ~IPresetsManager() = default;
};

// One preset file. Held by value in collections and copied field by field.
class CXMLPresetFile : public virtual IPreset
{
public:
    CXMLPresetFile() = default;
    CXMLPresetFile(const CXMLPresetFile& other);
    CXMLPresetFile& operator=(const CXMLPresetFile& other);
    ~CXMLPresetFile() override = default;

    // The file's name without its extension.
    const char* GetName() const override { return m_name.GetString(); }
    // Makes the file the owner's current program, then loads it; the
    // load's result.
    bool Load() override;

    void SetOwner(CAudioPluginInternalsBase* owner) { m_owner = owner; }
    // The index in the numbering and the path; the name follows the path.
    void SetFile(int index, const char* path);

    const char* GetPath() const { return m_path.GetString(); }
    int GetIndex() const { return m_index; }

private:
    System::CFilePath m_path;
    Core::CCharString m_name;
    int m_index = -1;
    CAudioPluginInternalsBase* m_owner = nullptr;
};

// One program the filter defines itself.
class CAudioPluginLegacyPreset : public virtual IPreset
{
public:
    CAudioPluginLegacyPreset() = default;
    CAudioPluginLegacyPreset(CAudioPluginInternalsBase* owner, int index) : m_owner(owner), m_index(index) {}
    CAudioPluginLegacyPreset(const CAudioPluginLegacyPreset& other);
    CAudioPluginLegacyPreset& operator=(const CAudioPluginLegacyPreset& other);
    ~CAudioPluginLegacyPreset() override = default;

    // The filter's name of the program; empty without an owner, for an index
    // beyond the filter's programs or a program without a name.
    const char* GetName() const override;
    // Makes the program current and sets the host parameters: "Bypass" off,
    // then, per parameter, the program's value (type 0) or, where the
    // program's value is not 0, a random value in the parameter's range
    // (type 1), each in an edit gesture of its own. Always true.
    bool Load() override;

private:
    CAudioPluginInternalsBase* m_owner = nullptr;
    int m_index = 0;
    Core::CCharString m_unused;
};

typedef Containers::Vector<IPreset, CXMLPresetFile> CXMLPresetFiles;

// One entry per program of the filter, never resized.
class CAudioPluginLegacyPresets : public Containers::Vector<IPreset, CAudioPluginLegacyPreset>
{
public:
    CAudioPluginLegacyPresets(CAudioPluginInternalsBase& owner, int count);
};

typedef Containers::Folder<int, int> CPresetFolder;

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
