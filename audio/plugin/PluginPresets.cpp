// Presets and the program list of the plug-in core (see Presets.h).

#include "audio/dsp/LegacyPresets.h"
#include "audio/plugin/PluginInternals.h"
#include "foundation/system/DirectoryWalker.h"
#include "math/RandomGenerator.h"
#include "serialization/XMLDataObject.h"
#include "serialization/XMLReadDataObject.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace Plugin {

// Includes the dot, because HasPresetExtension compares from the last dot onwards.
const char* const kPresetFileExtension = ".preset";
// Must remain kDefaultPresetName plus the extension: RefreshPresets looks for the preset by its
// name without extension, and would not pick the file that SaveUserDefault writes if the two
// differed.
const char* const kUserDefaultPresetFile = "Default.preset";
// SavePreset writes it and IsStateDocument demands it, so a change here makes preset files already
// saved unreadable.
const char* const kPresetRootElement = "Preset";

namespace {

const char* const kDefaultPresetName = "Default";

// Takes over a new[] buffer and frees it after copying; null gives an empty string. The argument
// must not be used afterwards.
std::string TakeText(char* text)
{
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// A preset file to read once the presets lock is released: reading a state
// calls into the editor (BeginStateChange, under its own lock), and the
// editor takes its lock before the presets lock when it reads the core, so
// the two must never be held the other way round. The index and the path
// are copies, so a rescan meanwhile cannot retire them.
struct CFileToLoad
{
    // The number in the combined list, as SetCurrentProgram takes it: the programs come first,
    // then the user files.
    int index = -1;
    std::string path;

    // Takes the entry's index and path when it is a preset file; false for a
    // program of the filter's own, which sets parameters only and loads at
    // once.
    bool Take(const IPreset* entry)
    {
        const CXMLPresetFile* file = dynamic_cast<const CXMLPresetFile*>(entry);
        if (file == nullptr)
            return false;
        index = file->GetIndex();
        path = file->GetPath();
        return true;
    }
};

bool HasPresetExtension(const std::string& name)
{
    // The last dot decides and case counts: "Lead.v2.preset" passes, "Lead.PRESET" and
    // "Lead.preset.bak" do not.
    const std::string::size_type dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot, std::string::npos, kPresetFileExtension) == 0;
}

std::string InFolder(const char* folder, const std::string& name)
{
    System::CFilePath path(folder);
    path.Append(name.c_str());
    return path.GetString();
}

// One bank per sub-folder: the array doubles when it grows, so that a
// folder of many sub-folders is not copied once per sub-folder.
void AppendBankStart(Core::Array<int>& starts, int start)
{
    const int count = starts.GetSize();
    // Doubling a count of 1 << 30 would overflow an int, so such a start is dropped.
    if (count < 0 || count >= (1 << 30))
        return;
    if (count == starts.GetCapacity())
    {
        // Growing and then shrinking back raises the capacity and leaves the size as it was. It
        // relies on SetSize keeping the memory when it shrinks; capacities asked for go 4, 8, 16
        // and so on.
        starts.SetSize(count > 0 ? count * 2 : 4);
        starts.SetSize(count);
    }
    starts.SetSize(count + 1);
    starts.GetData()[count] = start;
}

} // namespace

// The read result is judged before the root element, so a file that could not be read is reported
// as such and not as having a wrong root. A refusal is worded to follow the file's name, for
// example: is not a preset: its root element is "Skin", not "Preset". Callers that need only the
// answer pass null.
bool IsStateDocument(const Serialization::CXmlReadDataObject& document, Core::CCharString* refusal)
{
    const Serialization::EXmlRead result = document.GetLoadResult();
    if (result != Serialization::EXmlRead::kRead)
    {
        if (refusal != nullptr)
        {
            *refusal = Serialization::DescribeXmlRead(result);
            if (document.GetErrorLine() > 0)
                refusal->Append((" (line " + std::to_string(document.GetErrorLine()) + ")").c_str());
        }
        return false;
    }
    const char* root = document.GetName() != nullptr ? document.GetName() : "";
    if (std::strcmp(root, kPresetRootElement) == 0)
        return true;
    if (refusal != nullptr)
        *refusal = (std::string("is not a preset: its root element is \"") + root + "\", not \"" + kPresetRootElement +
                    "\"")
                       .c_str();
    return false;
}

// ---------------------------------------------------------------------------
// Preset classes

CXMLPresetFile::CXMLPresetFile(const CXMLPresetFile& other)
    : IPreset(), m_path(other.m_path), m_name(other.m_name), m_index(other.m_index), m_owner(other.m_owner)
{
}

CXMLPresetFile& CXMLPresetFile::operator=(const CXMLPresetFile& other)
{
    if (this != &other)
    {
        m_path = other.m_path;
        m_name = other.m_name;
        m_index = other.m_index;
        m_owner = other.m_owner;
    }
    return *this;
}

void CXMLPresetFile::SetFile(int index, const char* path)
{
    m_index = index;
    m_path = path != nullptr ? path : "";
    // The name shown for the preset comes from its file name alone; nothing is read from the file
    // here.
    m_name = TakeText(m_path.GetFileNameWithoutExtension()).c_str();
}

bool CXMLPresetFile::Load()
{
    if (m_owner == nullptr)
        return false;
    // Selecting comes first, as it sets the program name and bank that LoadPreset does not set
    // itself.
    m_owner->SetCurrentProgram(m_index);
    return m_owner->LoadPreset(m_path.GetString());
}

CAudioPluginLegacyPreset::CAudioPluginLegacyPreset(const CAudioPluginLegacyPreset& other)
    : IPreset(), m_owner(other.m_owner), m_index(other.m_index), m_unused(other.m_unused)
{
}

CAudioPluginLegacyPreset& CAudioPluginLegacyPreset::operator=(const CAudioPluginLegacyPreset& other)
{
    if (this != &other)
    {
        m_owner = other.m_owner;
        m_index = other.m_index;
        m_unused = other.m_unused;
    }
    return *this;
}

// The name is looked up in the filter on every call instead of being stored, so the pointer
// belongs to the filter's preset. An index outside the list gives an empty name.
const char* CAudioPluginLegacyPreset::GetName() const
{
    if (m_owner == nullptr || m_owner->GetFilter() == nullptr)
        return "";
    const DSP::ILegacyPresets& presets = m_owner->GetFilter()->GetLegacyPresets();
    if (m_index < 0 || m_index >= presets.GetCount())
        return "";
    const char* name = presets.GetPreset(m_index).GetName();
    return name != nullptr ? name : "";
}

bool CAudioPluginLegacyPreset::Load()
{
    // A program that cannot be found sets nothing and still counts as loaded.
    if (m_owner == nullptr || m_owner->GetFilter() == nullptr)
        return true;
    const DSP::ILegacyPresets& presets = m_owner->GetFilter()->GetLegacyPresets();
    if (m_index < 0 || m_index >= presets.GetCount())
        return true;
    m_owner->SetCurrentProgram(m_index);
    IHostInputParams* params = m_owner->GetConnections().inputParams;
    if (params == nullptr || params->GetCount() < 1)
        return true;

    // Parameter 0 is set to 0 and takes no value from the program: value i - 1 belongs to
    // parameter i. With the values {0.2, 0.5} and four parameters, parameters 1 to 3 become 0.2,
    // 0.5 and 0.
    params->GetItem(0).SetValue(0.0);
    const DSP::ILegacyPreset& preset = presets.GetPreset(m_index);
    const Containers::IConstValueVector<double>& values = preset.GetValues();
    // A program shorter than the parameter list gives the rest 0.
    const auto valueAt = [&values](int i) { return i < values.GetCount() ? values.GetValue(i) : 0.0; };
    // Type 0 writes the values as they stand, type 1 uses them as switches for random values. Any
    // other type leaves the parameters after the first unchanged.
    if (preset.GetType() == 0)
    {
        for (int i = 1; i < params->GetCount(); ++i)
        {
            DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>& param = params->GetItem(i);
            param.BeginCapture();
            param.SetValue(valueAt(i - 1));
            param.EndCapture();
        }
    }
    else if (preset.GetType() == 1)
    {
        Math::CMersenneTwister random;
        random.Seed();
        for (int i = 1; i < params->GetCount(); ++i)
        {
            // A zero, whether given or filled in for a short program, leaves the parameter alone.
            // With {0, 1, 0.5}, parameter 1 keeps its value, while 2 and 3 are drawn anew between
            // their own minimum and maximum.
            if (valueAt(i - 1) == 0.0)
                continue;
            DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>& param = params->GetItem(i);
            const double value = random.UniformDouble(param.GetInfo().GetMin(), param.GetInfo().GetMax());
            param.BeginCapture();
            param.SetValue(value);
            param.EndCapture();
        }
    }
    return true;
}

CAudioPluginLegacyPresets::CAudioPluginLegacyPresets(CAudioPluginInternalsBase& owner, int count)
    : Containers::Vector<IPreset, CAudioPluginLegacyPreset>(count > 0 ? count : 0)
{
    // Each element gets the position it stands at, which is also its index in the filter's list
    // and its program number.
    for (int i = 0; i < GetCount(); ++i)
        GetStorage()[i] = CAudioPluginLegacyPreset(&owner, i);
}

// ---------------------------------------------------------------------------
// Set-up and scanning

void CAudioPluginInternalsBase::SetUpPresets()
{
    const DSP::ILegacyPresets& legacy = m_filter->GetLegacyPresets();
    // The filter's own programs win: the factory folder is scanned only when there are none.
    // Folder items are then the program indices themselves.
    if (legacy.GetCount() > 0)
    {
        m_programs = new CAudioPluginLegacyPresets(*this, legacy.GetCount());
        for (int i = 0; i < legacy.GetCount(); ++i)
            m_factoryFolder.AddItem(i);
    }
    else
    {
        m_factoryFiles = new CXMLPresetFiles();
        // Both names lead to the same object, so the factory files are at once the program list.
        m_programs = m_factoryFiles;
        ScanPresetFolder(m_staticSettings.GetFilePaths().GetFactoryPresetsPath(), m_factoryFolder, *m_factoryFiles,
                         this, 0, nullptr);
    }
    // Has to follow the choice of programs, because the user files are numbered from the program
    // count on.
    RefreshPresets();
}

// Sub-folders are taken first, then the presets lying directly in the folder. With an offset of 8,
// sub-folder A holding two presets, B holding one and one loose preset, the numbers are 8 and 9,
// 10, and 11, and the bank starts are 8, 10 and 11. The result is the number of presets found,
// nested ones included.
int CAudioPluginInternalsBase::ScanPresetFolder(const char* folder, CPresetFolder& target, CXMLPresetFiles& files,
                                                CAudioPluginInternalsBase* owner, int indexOffset,
                                                Core::Array<int>* bankStarts)
{
    if (folder == nullptr || folder[0] == '\0')
        return 0;
    const std::vector<System::CDirectoryEntry> entries = System::ListDirectoryInNameOrder(folder);
    int found = 0;
    for (const System::CDirectoryEntry& entry : entries)
    {
        if (!entry.isDirectory)
            continue;
        CPresetFolder& sub = target.AddSubFolder(entry.name.c_str());
        // The nested call gets no bank list, so presets in deeper folders belong to the bank of
        // the outermost sub-folder.
        const int n = ScanPresetFolder(InFolder(folder, entry.name).c_str(), sub, files, owner, indexOffset, nullptr);
        // Recorded before found is raised, so it is the number of the sub-folder's first preset.
        // An empty sub-folder gets the same start as the bank after it and so remains as a bank of
        // no programs.
        if (bankStarts != nullptr)
            AppendBankStart(*bankStarts, found + indexOffset);
        found += n;
    }
    bool first = true;
    for (const System::CDirectoryEntry& entry : entries)
    {
        if (entry.isDirectory || !HasPresetExtension(entry.name))
            continue;
        // The loose presets share one bank after those of the sub-folders, and there is none when
        // no such preset exists.
        if (bankStarts != nullptr && first)
            AppendBankStart(*bankStarts, found + indexOffset);
        first = false;
        // Two numberings part here: the folder stores the place in the file list, the preset its
        // number in the whole list. With an offset of 8, the fourth file is item 3 and program 11.
        const int j = files.GetCount();
        CXMLPresetFile& file = files.GetStorage().Append();
        file = CXMLPresetFile();
        file.SetOwner(owner);
        file.SetFile(j + indexOffset, InFolder(folder, entry.name).c_str());
        target.AddItem(j);
        ++found;
    }
    return found;
}

void CAudioPluginInternalsBase::RefreshPresets()
{
    // ApplyProgramChange calls this with the lock already held, so the lock must allow the same
    // thread to enter again.
    Core::CAutoLock guard(m_presetsLock);
    // Emptying the list retires the user presets, and m_defaultPreset may point to one of them. It
    // is therefore set again further down, under the same lock.
    m_userFiles.GetStorage().SetSize(0, true);
    m_userFolder.Clear();
    m_bankStarts = Core::Array<int>();

    const int programs = GetProgramsCount();
    ScanPresetFolder(m_staticSettings.GetFilePaths().GetUserPresetsPath(), m_userFolder, m_userFiles, this, programs,
                     &m_bankStarts);

    // Only presets lying directly in the folders count, never those of a
    // sub-folder.
    m_defaultPreset = nullptr;
    // The user's folder is searched first, so a user preset called "Default" hides a factory one.
    // The first match ends both loops.
    for (int i = 0; i < m_userFolder.GetItemsCount() && m_defaultPreset == nullptr; ++i)
    {
        IPreset& preset = m_userFiles.GetItem(m_userFolder.GetItem(i));
        if (std::strcmp(preset.GetName(), kDefaultPresetName) == 0)
            m_defaultPreset = &preset;
    }
    for (int i = 0; i < m_factoryFolder.GetItemsCount() && m_defaultPreset == nullptr; ++i)
    {
        const int index = m_factoryFolder.GetItem(i);
        if (index < 0 || index >= programs)
            continue;
        IPreset& preset = m_programs->GetItem(index);
        if (std::strcmp(preset.GetName(), kDefaultPresetName) == 0)
            m_defaultPreset = &preset;
    }
}

// ---------------------------------------------------------------------------
// The current program

char* CAudioPluginInternalsBase::GetCurrentPresetName() const
{
    Core::CAutoLock guard(m_presetsLock);
    // Copied under the lock, since another thread may assign the name as soon as the lock is free.
    return Core::CCharString::DuplicateText(m_programName.GetString());
}

char* CAudioPluginInternalsBase::GetCurrentPresetFilePath() const
{
    Core::CAutoLock guard(m_presetsLock);
    return Core::CCharString::DuplicateText(m_currentPresetFilePath.GetString());
}

int CAudioPluginInternalsBase::GetCurrentProgram() const
{
    Core::CAutoLock guard(m_presetsLock);
    return m_currentProgramIndex;
}

Core::Array<int> CAudioPluginInternalsBase::GetBankStarts() const
{
    Core::CAutoLock guard(m_presetsLock);
    return m_bankStarts;
}

const IPreset* CAudioPluginInternalsBase::GetDefaultPreset() const
{
    Core::CAutoLock guard(m_presetsLock);
    // The pointer may lead into the user file list, which the next RefreshPresets empties, so it
    // must not be kept across a rescan.
    return m_defaultPreset;
}

// Selects without loading: index, name and bank change, the parameters do not. LoadPreset or
// LoadCurrentProgram does the rest.
void CAudioPluginInternalsBase::SetCurrentProgram(int index)
{
    {
        Core::CAutoLock guard(m_presetsLock);
        m_currentProgramIndex = index;
        const int programs = GetProgramsCount();
        if (index < programs)
        {
            m_bank.store(0);
            m_programName = m_programs->GetItem(index).GetName();
        }
        else
        {
            // An index past the last user file leaves the name as it was.
            if (index - programs < m_userFiles.GetCount())
                m_programName = m_userFiles.GetItem(index - programs).GetName();
            // The bank that holds the index: the count of bank starts not
            // greater than it.
            int bank = 0;
            // With the starts {8, 11}, index 9 gives bank 1 and index 12 gives bank 2. Bank 0 is
            // kept for the programs. ApplyProgramChange turns a bank back into a range by the same
            // rule.
            while (bank < m_bankStarts.GetSize() && m_bankStarts[bank] <= index)
                ++bank;
            m_bank.store(bank);
        }
    }
    // Sent once this function has given up its own hold on the lock.
    m_presetChangedEvent.Notify();
}

bool CAudioPluginInternalsBase::LoadCurrentProgram()
{
    CFileToLoad file;
    {
        Core::CAutoLock guard(m_presetsLock);
        const int programs = GetProgramsCount();
        const int total = programs + m_userFiles.GetCount();
        // Wraps at both ends, which SelectNextPreset and SelectPreviousPreset rely on: of five
        // entries, index 5 becomes 0 and -1 becomes 4. With no entries it becomes 0, and the call
        // fails below.
        if (m_currentProgramIndex >= total)
            m_currentProgramIndex = 0;
        else if (m_currentProgramIndex < 0)
            m_currentProgramIndex = total > 0 ? total - 1 : 0;
        const int index = m_currentProgramIndex;
        IPreset* entry = nullptr;
        if (index < programs)
            entry = &m_programs->GetItem(index);
        else if (index - programs < m_userFiles.GetCount())
            entry = &m_userFiles.GetItem(index - programs);
        if (entry == nullptr)
            return false;
        // A filter program is loaded right here under the lock. For a preset file only the copies
        // leave this block, and its state is read after the lock is released.
        if (!file.Take(entry))
            return entry->Load();
    }
    // Name and bank change even if the file is refused afterwards; ApplyProgramChange puts them
    // back in that case.
    SetCurrentProgram(file.index);
    return LoadPreset(file.path.c_str());
}

void CAudioPluginInternalsBase::SelectNextPreset()
{
    {
        Core::CAutoLock guard(m_presetsLock);
        if (GetProgramsCount() + m_userFiles.GetCount() == 0)
            return;
        // May step one past the end; LoadCurrentProgram brings the index back into range. An empty
        // list was ruled out above, so there is something to load.
        ++m_currentProgramIndex;
    }
    LoadCurrentProgram();
}

void CAudioPluginInternalsBase::SelectPreviousPreset()
{
    {
        Core::CAutoLock guard(m_presetsLock);
        if (GetProgramsCount() + m_userFiles.GetCount() == 0)
            return;
        --m_currentProgramIndex;
    }
    LoadCurrentProgram();
}

// ---------------------------------------------------------------------------
// Preset files

bool CAudioPluginInternalsBase::SavePreset(const char* path)
{
    const System::CFilePath file(path != nullptr ? path : "");
    {
        // Name and path are set before the state is written, and the lock is released before
        // Serialize runs.
        Core::CAutoLock guard(m_presetsLock);
        m_programName = TakeText(file.GetFileNameWithoutExtension()).c_str();
        m_currentPresetFilePath = file.GetString();
    }
    bool result = false;
    {
        Serialization::CXmlDataObject xml(kPresetRootElement, Serialization::kXmlModeAttributes);
        // With state saving switched off, Serialize is skipped and the document is saved without
        // it. If Serialize fails, no file is written.
        if (!m_options.stateSaving || Serialize(xml))
            result = xml.SaveToFile(file.GetString());
    }
    // Rescans so that a new file appears in the list and a new "Default" is picked up. This
    // happens after a failed save too.
    RefreshPresets();
    m_presetChangedEvent.Notify();
    return result;
}

bool CAudioPluginInternalsBase::LoadPreset(const char* path)
{
    Core::CCharString refusal;
    return LoadPresetFile(path, refusal);
}

bool CAudioPluginInternalsBase::LoadPresetFile(const char* path, Core::CCharString& refusal)
{
    if (path == nullptr || path[0] == '\0')
    {
        refusal = "has no name";
        return false;
    }
    {
        Serialization::CXmlReadDataObject xml;
        xml.LoadFromFile(path);
        // Checked before anything is applied, so a refused file leaves the state and the current
        // preset path untouched.
        if (!IsStateDocument(xml, &refusal))
            return false;
        // Called without the presets lock, as the lock order described at CFileToLoad requires.
        DeSerialize(xml);
    }
    {
        Core::CAutoLock guard(m_presetsLock);
        m_currentPresetFilePath = path;
    }
    m_presetChangedEvent.Notify();
    return true;
}

bool CAudioPluginInternalsBase::SaveUserDefault()
{
    // The saved file is the one that the rescan inside SavePreset then chooses as the default
    // preset.
    return SavePreset(InFolder(m_staticSettings.GetFilePaths().GetUserPresetsPath(), kUserDefaultPresetFile).c_str());
}

bool CAudioPluginInternalsBase::LoadDefaultSettings()
{
    CFileToLoad file;
    {
        // Held while the entry is looked at: a rescan on another thread
        // cannot retire it under us.
        Core::CAutoLock guard(m_presetsLock);
        if (m_defaultPreset == nullptr)
        {
            // Without a default preset of the user or the factory, the inputs go back to their own
            // defaults.
            ResetInputsToDefaults();
            return true;
        }
        // The same split as in LoadCurrentProgram: a filter program loads under the lock, a file
        // after it.
        if (!file.Take(m_defaultPreset))
        {
            m_defaultPreset->Load();
            return true;
        }
    }
    SetCurrentProgram(file.index);
    LoadPreset(file.path.c_str());
    return true;
}

void CAudioPluginInternalsBase::ClearUserDefault()
{
    const char* folder = m_staticSettings.GetFilePaths().GetUserPresetsPath();
    // An empty folder name is skipped, as the bare file name would otherwise be removed relative
    // to the working directory.
    if (folder != nullptr && folder[0] != '\0')
        System::CFilePath::RemoveFile(InFolder(folder, kUserDefaultPresetFile).c_str());
    // Looks for the default again, so a factory "Default" takes over, or none.
    RefreshPresets();
}

// ---------------------------------------------------------------------------
// MIDI program changes

bool CAudioPluginInternalsBase::ApplyProgramChange(int bank, int program)
{
    CProgramChangeOutcome outcome;
    outcome.bank = bank;
    outcome.program = program;
    int index = -1;
    int previousIndex = -1;
    int previousBank = 0;
    Core::CCharString previousName;
    if (bank >= 0 && program >= 0)
    {
        Core::CAutoLock guard(m_presetsLock);
        int start = 0;
        int end = 0;
        if (bank == 0)
        {
            end = GetProgramsCount();
        }
        else
        {
            // Rescanned so that the bank number is matched against the folders as they are now;
            // bank 0 does not depend on them.
            RefreshPresets();
            const int banks = m_bankStarts.GetSize();
            if (bank <= banks)
            {
                start = m_bankStarts[bank - 1];
                // A bank ends where the next one starts, the last one at the end of the whole
                // list.
                end = bank < banks ? m_bankStarts[bank] : GetProgramsCount() + m_userFiles.GetCount();
            }
        }
        // Compared without the sum, which a large program number could
        // overflow.
        if (program < end - start)
        {
            index = start + program;
            const int programs = GetProgramsCount();
            outcome.name = index < programs ? m_programs->GetItem(index).GetName()
                                            : m_userFiles.GetItem(index - programs).GetName();
        }
        // Remembered in the same locked block that finds the index, for putting back if the load
        // fails.
        previousIndex = m_currentProgramIndex;
        previousBank = m_bank.load();
        previousName = m_programName;
    }
    if (index >= 0)
    {
        outcome.index = index;
        // Needed before LoadCurrentProgram, which takes what to load from the current index.
        SetCurrentProgram(index);
        outcome.loaded = LoadCurrentProgram();
        if (!outcome.loaded)
        {
            // Skipped: the program that was current stays so.
            {
                Core::CAutoLock guard(m_presetsLock);
                m_currentProgramIndex = previousIndex;
                m_programName = previousName;
                m_bank.store(previousBank);
            }
            m_presetChangedEvent.Notify();
        }
    }
    {
        Core::CAutoLock guard(m_presetsLock);
        // Counts every request, refused ones included, so that two equal outcomes in a row can be
        // told apart.
        outcome.count = m_lastProgramChange.count + 1;
        m_lastProgramChange = outcome;
    }
    // True means that the program exists, not that it was loaded; outcome.loaded holds that.
    return index >= 0;
}

CAudioPluginInternalsBase::CProgramChangeOutcome CAudioPluginInternalsBase::GetLastProgramChange() const
{
    Core::CAutoLock guard(m_presetsLock);
    return m_lastProgramChange;
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
