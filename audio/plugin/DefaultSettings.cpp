/*
 * Keeps the global settings (skin file, MIDI CC assignments, output refresh rate and program
 * change channel) in memory and carries them to and from an XML file. Loading resets to defaults,
 * then lets DeSerialize replace what the file supplies; saving first moves an unreadable file
 * aside. Skin, input settings, output settings and load messages each have their own lock, and the
 * methods here release one before taking another, while the rates and the channel are atomics. The
 * setters for CC settings and refresh rate raise change events. SetParamInfos has to come before
 * loading, because it overwrites the CC settings with defaults.
 */
#include "audio/plugin/DefaultSettings.h"

#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"
#include "serialization/XMLReadDataObject.h"
#include "foundation/system/FilePath.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

using Core::CAutoLock;

// DeSerialize reads the refresh rate from version 3 on and the channel from version 4, so a
// further field needs a higher number here and a test of its own there.
const std::int32_t kFileVersion = 4;
const char* const kRootName = "GlobalSettings";
const char* const kItemPrefix = "item";

// Holds only a reference to the storage, so it must be used while the storage exists and its lock
// is held, as Serialize does by creating one inside each WriteObject call.
template <class Storage>
class TSettingsWriter : public virtual Serialization::ISerialize
{
public:
    explicit TSettingsWriter(const Storage& storage) : m_storage(storage) {}
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return Serialization::TVectorSerializer<Storage>(m_storage, kItemPrefix).Serialize(stream);
    }

private:
    const Storage& m_storage;
};

int Smaller(int a, int b) { return a < b ? a : b; }

// The longest path the system takes, without its terminating zero.
const std::size_t kMaxPathLength = PATH_MAX - 1;
const std::int32_t kMinProgramChangeChannel = -1;
const std::int32_t kMaxProgramChangeChannel = 16;
// How many names beside the file are tried for keeping it aside.
const int kAsideNames = 100;

std::string Quoted(const char* text) { return std::string("\"") + (text != nullptr ? text : "") + "\""; }

std::string NumberText(double value)
{
    char text[64];
    // 17 significant digits tell any two doubles apart, so a rate just outside the limits is not
    // printed as the limit itself; 0.1 comes out as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Renames `path` to `target` unless something is there already.
bool RenameWithoutReplacing(const char* path, const std::string& target)
{
    // The kernel checks and renames in one step, so a file that appears at the target meanwhile is
    // not replaced.
    if (renameat2(AT_FDCWD, path, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean that the file system or the kernel does not know the flag; other
    // errors, such as EEXIST, are final and left in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot refuse to replace: looked at first.
    struct stat info;
    // Only ENOENT proves the name free; an lstat that fails for another reason, such as a folder
    // that may not be searched, stops the rename.
    return lstat(target.c_str(), &info) != 0 && errno == ENOENT && std::rename(path, target.c_str()) == 0;
}

} // namespace

bool IsValidOutputRefreshRate(double hz)
{
    return std::isfinite(hz) && hz >= kMinOutputRefreshRate && hz <= kMaxOutputRefreshRate;
}

CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths)
    : m_skinFile(paths.GetDefaultSkinFilePath()),
      m_paths(paths),
      m_programChangeChannel(-1),
      m_outputRefreshRate(kFallbackOutputRefreshRate),
      m_defaultOutputRefreshRate(kFallbackOutputRefreshRate)
{
    // The data folder is asked for once, so paths that Serialize makes relative to it are made
    // absolute against the same folder by this object's DeSerialize.
    char* data = nullptr;
    GetPluginDataPath(&data);
    m_dataPath.Attach(data);
}

CAudioPluginDefaultSettings::~CAudioPluginDefaultSettings() = default;

// ---------------------------------------------------------------------------
// Stream

bool CAudioPluginDefaultSettings::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteInt32("version", kFileVersion);
    {
        CAutoLock guard(m_skinLock);
        System::CFilePath skin(m_skinFile.GetString());
        // Inside the data folder the file is stored relative to it, so the
        // settings survive a moved installation. The folder is compared
        // exactly: a folder that differs in letter case is another folder.
        skin.MakeRelativeTo(m_dataPath.GetString(), false);
        // The write stands on the left of && here and below so that it runs even after an earlier
        // one failed; swapped, one failure would leave out all later fields.
        result = stream.WriteString("skinFile", skin.GetString()) && result;
    }
    {
        CAutoLock guard(m_inputLock);
        result = stream.WriteObject("inputCCSettings", TSettingsWriter<TMIDICCSettingsStorage<CInputMIDICCSetting>>(
                                                           m_inputSettings.GetStorage())) &&
                 result;
    }
    {
        CAutoLock guard(m_outputLock);
        result = stream.WriteObject("outputCCSettings",
                                    TSettingsWriter<TMIDICCSettingsStorage<CMIDICCSetting>>(m_outputSettings.GetStorage())) &&
                 result;
    }
    result = stream.WriteDouble("outputRefreshRate", GetOutputRefreshRate()) && result;
    result = stream.WriteInt32("programChangeChannel", GetProgramChangeChannel()) && result;
    return result;
}

bool CAudioPluginDefaultSettings::DeSerialize(const Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    const auto refuse = [this](const std::string& what) {
        Report(Core::IMessageLog::kWarning,
               "the global settings file " + Quoted(m_paths.GetGlobalSettingsFilePath()) + ": " + what);
    };
    std::int32_t version = 0;
    bool result = stream.ReadInt32("version", version);

    char* skinText = nullptr;
    if (stream.ReadString("skinFile", skinText))
    {
        System::CFilePath skin;
        skin.Attach(skinText);
        skin.MakeAbsolute(m_dataPath.GetString());
        // Measured after the path is made absolute, since a short relative path can exceed the
        // limit once the data folder is put in front. A refused path leaves the current skin and
        // does not make the result false.
        const std::size_t length = std::strlen(skin.GetString());
        if (length > kMaxPathLength)
        {
            refuse("the skin file path of " + std::to_string(length) +
                   " bytes is longer than the system's path limit (" + std::to_string(kMaxPathLength) +
                   ") and was not taken");
        }
        else
        {
            CAutoLock guard(m_skinLock);
            m_skinFile = skin.GetString();
        }
    }
    else
    {
        result = false;
    }

    int outOfRange = 0;
    {
        CAutoLock guard(m_inputLock);
        Serialization::TVectorDeSerializer<TMIDICCSettingsStorage<CInputMIDICCSetting>> reader(
            m_inputSettings.GetStorage(), kItemPrefix);
        result = stream.ReadObject("inputCCSettings", reader) && result;
        // The reader writes straight into the live settings, so the bounds are checked before the
        // lock is released and no other thread that takes it sees the unchecked ones.
        outOfRange += KeepMIDICCBoundsInRange(m_inputSettings, m_inputInfos);
    }
    {
        CAutoLock guard(m_outputLock);
        Serialization::TVectorDeSerializer<TMIDICCSettingsStorage<CMIDICCSetting>> reader(m_outputSettings.GetStorage(),
                                                                                        kItemPrefix);
        result = stream.ReadObject("outputCCSettings", reader) && result;
        outOfRange += KeepMIDICCBoundsInRange(m_outputSettings, m_outputInfos);
    }
    if (outOfRange > 0)
        refuse(std::to_string(outOfRange) + " MIDI CC setting" +
               (outOfRange == 1 ? " had a minimum or maximum" : "s had minimums or maximums") +
               " beyond the parameter's range, read as the parameter's own");

    if (version >= 3 || incremental)
    {
        double rate = GetOutputRefreshRate();
        result = stream.ReadDouble("outputRefreshRate", rate) && result;
        // A rate that would publish on every block, or never, is not taken.
        if (!IsValidOutputRefreshRate(rate))
            refuse("the output refresh rate " + NumberText(rate) + " Hz is outside 1 to 1000 Hz and was not taken");
        // A refused rate falls back to the default, whereas a refused channel below keeps the
        // value already set.
        m_outputRefreshRate.store(IsValidOutputRefreshRate(rate) ? rate : GetDefaultOutputRefreshRate());
    }
    else
    {
        m_outputRefreshRate.store(GetDefaultOutputRefreshRate());
    }

    if (version >= 4 || incremental)
    {
        std::int32_t channel = GetProgramChangeChannel();
        result = stream.ReadInt32("programChangeChannel", channel) && result;
        if (channel >= kMinProgramChangeChannel && channel <= kMaxProgramChangeChannel)
            m_programChangeChannel.store(channel);
        else
            refuse("the program change channel " + std::to_string(channel) + " is outside -1 to 16 and was not taken");
    }
    else
    {
        m_programChangeChannel.store(-1);
    }
    // An incremental stream may carry just some of the fields, so failed reads do not count
    // against it.
    return result || incremental;
}

// ---------------------------------------------------------------------------
// File

void CAudioPluginDefaultSettings::ResetToDefaults()
{
    {
        char* skin = nullptr;
        GetDefaultSkinFile(&skin);
        CAutoLock guard(m_skinLock);
        m_skinFile.Attach(skin);
    }
    {
        CAutoLock guard(m_inputLock);
        // Takes m_inputLock a second time on this thread, as SetParamInfos does too, so the lock
        // has to allow its holder to enter again; the same holds for the output side.
        GetDefaultInputCCSettings(m_inputSettings);
    }
    {
        CAutoLock guard(m_outputLock);
        GetDefaultOutputCCSettings(m_outputSettings);
    }
    m_outputRefreshRate.store(GetDefaultOutputRefreshRate());
}

bool CAudioPluginDefaultSettings::LoadSettingsFile()
{
    const char* path = m_paths.GetGlobalSettingsFilePath();
    if (path[0] == '\0')
        return false;
    // Runs before the file is opened, so the skin, the CC settings and the rate do not keep
    // earlier values when it cannot be read.
    ResetToDefaults();
    {
        CAutoLock guard(m_logLock);
        m_loadLog.Clear();
        m_keepAside = false;
    }
    Serialization::CXmlReadDataObject xml;
    if (!xml.LoadFromFile(path))
    {
        // No file yet is the first start, nothing to report.
        struct stat info;
        // lstat does not follow links, so a link whose target is gone counts as present and is
        // reported.
        if (lstat(path, &info) != 0)
            return false;
        const Serialization::EXmlRead why = xml.GetLoadResult();
        std::string text = "the global settings file " + Quoted(path) + " " + Serialization::DescribeXmlRead(why);
        if (xml.GetErrorLine() > 0)
            text += " (line " + std::to_string(xml.GetErrorLine()) + ")";
        text += "; the default settings are in use";
        // A pipe or a device is no file of the user's to keep.
        const bool keep = why != Serialization::EXmlRead::kNotRegularFile;
        if (keep)
            text += ", and the file is kept beside it when the settings are saved";
        Report(Core::IMessageLog::kError, text);
        // Taken after Report, which takes this lock itself. The flag tells the next save to deal
        // with the file first.
        CAutoLock guard(m_logLock);
        m_keepAside = keep;
        return false;
    }
    // Once the XML parses, the load counts as successful whatever DeSerialize returns.
    DeSerialize(xml);
    return true;
}

void CAudioPluginDefaultSettings::Load() { LoadSettingsFile(); }

// Returns whether saving may go on: true when no move is called for or the file was moved, false
// when it could not be.
bool CAudioPluginDefaultSettings::KeepUnreadableFileAside(const char* path)
{
    {
        CAutoLock guard(m_logLock);
        if (!m_keepAside)
            return true;
    }
    // Another instance may have written a good file since: only a file that
    // still cannot be read goes aside.
    Serialization::CXmlReadDataObject xml;
    struct stat info;
    if (xml.LoadFromFile(path) || lstat(path, &info) != 0 || !S_ISREG(info.st_mode))
    {
        CAutoLock guard(m_logLock);
        m_keepAside = false;
        return true;
    }
    for (int i = 1; i <= kAsideNames; ++i)
    {
        const std::string aside = std::string(path) + ".unreadable" + (i > 1 ? "-" + std::to_string(i) : "");
        if (RenameWithoutReplacing(path, aside))
        {
            Report(Core::IMessageLog::kInfo,
                   "the unreadable global settings file was kept as " + Quoted(aside.c_str()));
            // Cleared so that the next save does not move the good file about to be written.
            CAutoLock guard(m_logLock);
            m_keepAside = false;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    Report(Core::IMessageLog::kError, "the unreadable global settings file " + Quoted(path) +
                                          " could not be kept aside, so the settings were not saved over it");
    // The flag stays set here, so a later save tries again.
    return false;
}

bool CAudioPluginDefaultSettings::SaveSettingsFile()
{
    const char* path = m_paths.GetGlobalSettingsFilePath();
    if (path[0] == '\0')
        return false;
    if (!KeepUnreadableFileAside(path))
        return false;
    Serialization::CXmlDataObject xml(kRootName, Serialization::kXmlModeAttributes);
    Serialize(xml);
    return xml.SaveToFile(path);
}

void CAudioPluginDefaultSettings::Report(int type, const std::string& text)
{
    CAutoLock guard(m_logLock);
    m_loadLog.Log(type, text.c_str(), 0);
}

void CAudioPluginDefaultSettings::CopyLoadMessages(Core::IMessageLog& log) const
{
    // Held for the whole pass, so a Report from another thread waits until log has taken the last
    // message.
    CAutoLock guard(m_logLock);
    for (const CoreUtilities::CMemMessageLog::CMessage& message : m_loadLog.GetMessages())
        log.Log(message.type, message.text.GetString(), message.level);
}

void CAudioPluginDefaultSettings::Save() { SaveSettingsFile(); }

// ---------------------------------------------------------------------------
// Values

void CAudioPluginDefaultSettings::SetSkinFile(const char* path)
{
    CAutoLock guard(m_skinLock);
    m_skinFile = path;
}

void CAudioPluginDefaultSettings::SetInputCCSettings(const IMIDICCSettings& settings)
{
    CAutoLock guard(m_inputLock);
    CopyMIDICCSettings(settings, m_inputSettings);
    // Raised before the lock is released, so another thread asking for these settings waits until
    // Notify returns; the output side does the same.
    m_inputChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(const IMIDICCSettings& settings)
{
    CAutoLock guard(m_outputLock);
    CopyMIDICCSettings(settings, m_outputSettings);
    m_outputChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double hz)
{
    if (!IsValidOutputRefreshRate(hz))
        return;
    const double current = GetOutputRefreshRate();
    if (!(hz < current || hz > current))
        return;
    m_outputRefreshRate.store(hz);
    m_refreshRateChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::SetProgramChangeChannel(int channel) { m_programChangeChannel.store(channel); }

void CAudioPluginDefaultSettings::SetDefaultOutputRefreshRate(double hz)
{
    // Changes what later resets and loads fall back to, not the rate now in use.
    if (IsValidOutputRefreshRate(hz))
        m_defaultOutputRefreshRate.store(hz);
}

void CAudioPluginDefaultSettings::GetSkinFile(char** out) const
{
    CAutoLock guard(m_skinLock);
    *out = m_skinFile.Duplicate();
}

void CAudioPluginDefaultSettings::GetInputCCSettings(IMIDICCSettings& settings) const
{
    CAutoLock guard(m_inputLock);
    CopyMIDICCSettings(m_inputSettings, settings);
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(IMIDICCSettings& settings) const
{
    CAutoLock guard(m_outputLock);
    CopyMIDICCSettings(m_outputSettings, settings);
}

void CAudioPluginDefaultSettings::GetDefaultSkinFile(char** out) const
{
    *out = Core::CCharString::DuplicateText(m_paths.GetDefaultSkinFilePath());
}

void CAudioPluginDefaultSettings::GetDefaultInputCCSettings(IMIDICCSettings& settings) const
{
    CAutoLock guard(m_inputLock);
    const int count = Smaller(settings.GetCount(), m_inputInfos.GetCount());
    // Up to 128 settings all share channel 0 and differ by number alone. With 200, items 0 to 127
    // get channel 1 and numbers 0 to 127, item 128 gets channel 2 and number 0, and item 199 gets
    // channel 2 and number 71. After 16 channels, item 2048 starts again at channel 1.
    int channel = count <= 128 ? 0 : 1;
    int number = 0;
    for (int i = 0; i < count; ++i)
    {
        const DataModel::Objects::IConstParamInfo& info = m_inputInfos.GetItem(i);
        IMIDICCSetting& setting = settings.GetItem(i);
        setting.SetChannel(channel);
        setting.SetMIDIEnabled(false);
        setting.SetAutomationEnabled(true);
        setting.SetNumber(number);
        setting.SetMin(info.GetMin());
        setting.SetMax(info.GetMax());
        if (++number == 128)
        {
            number = 0;
            if (channel != 0 && ++channel == 17)
                channel = 1;
        }
    }
}

void CAudioPluginDefaultSettings::GetDefaultOutputCCSettings(IMIDICCSettings& settings) const
{
    CAutoLock guard(m_outputLock);
    const int count = Smaller(settings.GetCount(), m_outputInfos.GetCount());
    int channel = 1;
    // Starts at number 1, not 0, so channel 1 takes 127 items before the step: item 126 has
    // channel 1 and number 127, item 127 has channel 2 and number 0. Item 2047 is back on channel
    // 1 with number 0, the one pair passed over at the start, and item 2048 repeats item 0.
    int number = 1;
    for (int i = 0; i < count; ++i)
    {
        const DataModel::Objects::IConstParamInfo& info = m_outputInfos.GetItem(i);
        IMIDICCSetting& setting = settings.GetItem(i);
        setting.SetChannel(channel);
        setting.SetMIDIEnabled(false);
        setting.SetAutomationEnabled(false);
        setting.SetNumber(number);
        setting.SetMin(info.GetMin());
        setting.SetMax(info.GetMax());
        if (++number == 128)
        {
            number = 0;
            if (++channel == 17)
                channel = 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Parameters

void CAudioPluginDefaultSettings::SetParamInfos(const DataModel::Objects::IConstParamInfoVector& inputs,
                                                const DataModel::Objects::IConstParamInfoVector& outputs)
{
    {
        CAutoLock guard(m_inputLock);
        m_inputInfos.GetStorage().SetSize(inputs.GetCount(), true);
        for (int i = 0; i < inputs.GetCount(); ++i)
            m_inputInfos.GetStorage()[i] = inputs.GetItem(i);
        // Descriptions and settings are both sized first, because GetDefaultInputCCSettings fills
        // only as many items as the smaller of the two has.
        m_inputSettings.SetCount(inputs.GetCount());
        GetDefaultInputCCSettings(m_inputSettings);
    }
    {
        CAutoLock guard(m_outputLock);
        m_outputInfos.GetStorage().SetSize(outputs.GetCount(), true);
        for (int i = 0; i < outputs.GetCount(); ++i)
            m_outputInfos.GetStorage()[i] = outputs.GetItem(i);
        m_outputSettings.SetCount(outputs.GetCount());
        GetDefaultOutputCCSettings(m_outputSettings);
    }
}

int CAudioPluginDefaultSettings::GetInputCount() const
{
    // The lock keeps the count from being read while SetParamInfos or a load is changing the list.
    CAutoLock guard(m_inputLock);
    return m_inputSettings.GetCount();
}

int CAudioPluginDefaultSettings::GetOutputCount() const
{
    CAutoLock guard(m_outputLock);
    return m_outputSettings.GetCount();
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
