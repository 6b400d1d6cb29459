#pragma once

// The global settings: the preferences every instance of the plug-in in a
// process shares and that outlive a project. The global skin file of the
// editor, the default MIDI CC and automation setting of every input and
// output parameter, the rate at which output data (meters, curves) is
// published, and the MIDI channel program changes are taken from.
//
// They live in the global settings file (the paths' GetGlobalSettingsFilePath;
// "global.pref" in the installed layout), an XML document with the root
// "GlobalSettings" holding, in this order:
//
//   version              int32   4
//   skinFile             string  relative to the data folder when inside it
//   inputCCSettings      list    "itemCount", then "item0", "item1", ...
//                                each a MIDI CC setting record
//   outputCCSettings     list    the same for the output parameters
//   outputRefreshRate    double  Hz; read from version 3 on
//   programChangeChannel int32   -1 off, 0 any, 1 to 16; read from version 4 on
//
// The file is read by Load and written only by Save, always whole, through
// a temporary file renamed into place (a failed save keeps the old file).
// Values are taken only where the command line would take them: a program
// change channel from -1 to 16, a refresh rate from 1 to 1000 Hz, a skin
// path within the system's path limit, CC bounds within their parameter's
// range; any other stays as it was (bounds become the parameter's range)
// and is reported. A file that exists but cannot be read (not well-formed,
// too large, unreadable) leaves the defaults in place, is reported, and is
// kept aside, renamed beside it, before the next Save writes a new one, so
// the user's mappings are never lost to the defaults.
//
// Threads: setters and Save run on the host's main thread and fire their
// events there; getters may run on any thread (the MIDI controller reads the
// program-change channel on the audio thread). The input list, the output
// list and the skin file each have their own lock, never nested here; the
// list setters fire their event while still holding the list's lock.

#include "audio/plugin/FilePaths.h"
#include "audio/plugin/MIDICCSetting.h"
#include "datamodel/objects/DescriptionCollections.h"
#include "foundation/core/CharString.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/MTEventProvider.h"
#include "foundation/utilities/MemMessageLog.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <string>

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IAudioPluginDefaultSettings
{
public:
    // Resets to defaults, then reads the global settings file.
    virtual void Load() = 0;
    // Writes the global settings file.
    virtual void Save() = 0;
    // Replaces the skin file; fires nothing.
    virtual void SetSkinFile(const char* path) = 0;
    // Copies the list into the stored settings (never changing a count) and
    // fires the list's event.
    virtual void SetInputCCSettings(const IMIDICCSettings& settings) = 0;
    virtual void SetOutputCCSettings(const IMIDICCSettings& settings) = 0;
    // Stores a new rate and fires the refresh-rate event. Only finite rates
    // from kMinOutputRefreshRate to kMaxOutputRefreshRate are taken; another
    // value, or one that does not differ from the stored rate, changes
    // nothing.
    virtual void SetOutputRefreshRate(double hz) = 0;
    // Stores the channel; fires nothing.
    virtual void SetProgramChangeChannel(int channel) = 0;
    // A new[] copy the caller frees with delete[].
    virtual void GetSkinFile(char** out) const = 0;
    // Copy the stored settings into the caller's list (sized by the caller).
    virtual void GetInputCCSettings(IMIDICCSettings& settings) const = 0;
    virtual void GetOutputCCSettings(IMIDICCSettings& settings) const = 0;
    virtual double GetOutputRefreshRate() const = 0;
    virtual int GetProgramChangeChannel() const = 0;
    // The paths' factory default skin file, as a new[] copy.
    virtual void GetDefaultSkinFile(char** out) const = 0;
    // Write the default assignments into the caller's list: see the class.
    virtual void GetDefaultInputCCSettings(IMIDICCSettings& settings) const = 0;
    virtual void GetDefaultOutputCCSettings(IMIDICCSettings& settings) const = 0;
    virtual double GetDefaultOutputRefreshRate() const = 0;
    virtual Core::IEventProvider& GetInputCCSettingsChangedEvent() const = 0;
    virtual Core::IEventProvider& GetOutputCCSettingsChangedEvent() const = 0;
    // Never fired.
    virtual Core::IEventProvider& GetReservedChangedEvent() const = 0;
    virtual Core::IEventProvider& GetOutputRefreshRateChangedEvent() const = 0;
    virtual ~IAudioPluginDefaultSettings() = default;
};

// Refresh rates outside this range (and non-finite ones) are not taken: at 0
// Hz outputs would be published on every block, at a tiny rate never.
const double kMinOutputRefreshRate = 1.0;
const double kMaxOutputRefreshRate = 1000.0;
const double kFallbackOutputRefreshRate = 50.0;
// True for a finite rate within the range above.
bool IsValidOutputRefreshRate(double hz);

// Default assignments. Inputs: for up to 128 parameters, channel 0 (any)
// and controller number i for parameter i; for more, channel 1 numbers 0 to
// 127, then channel 2 from 0, and so on (after channel 16, channel 1 again).
// Outputs: channel 1 from number 1 (then 2, 3, ...; after 127 number 0 on
// the next channel). Every entry gets MIDI off, automation on for inputs and
// off for outputs, and the parameter's minimum and maximum; type and curve
// are left as they are.
class CAudioPluginDefaultSettings : public virtual Serialization::ISerializable,
                                    public virtual IAudioPluginDefaultSettings
{
public:
    // Empty lists, the paths' default skin file, both rates 50 Hz, program
    // changes off (-1). Reads no file. `paths` must outlive the settings.
    explicit CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths);
    CAudioPluginDefaultSettings(const CAudioPluginDefaultSettings&) = delete;
    CAudioPluginDefaultSettings& operator=(const CAudioPluginDefaultSettings&) = delete;
    ~CAudioPluginDefaultSettings() override;

    // The file keys (see the top of this file); the AND of every write.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads the file keys into the existing lists (never resizing them) and
    // fires nothing. A stored refresh rate that IsValidOutputRefreshRate
    // refuses reads as the default rate. True when every read succeeded,
    // else whether the stream is incremental.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    void Load() override;
    void Save() override;
    void SetSkinFile(const char* path) override;
    void SetInputCCSettings(const IMIDICCSettings& settings) override;
    void SetOutputCCSettings(const IMIDICCSettings& settings) override;
    void SetOutputRefreshRate(double hz) override;
    void SetProgramChangeChannel(int channel) override;
    void GetSkinFile(char** out) const override;
    void GetInputCCSettings(IMIDICCSettings& settings) const override;
    void GetOutputCCSettings(IMIDICCSettings& settings) const override;
    double GetOutputRefreshRate() const override { return m_outputRefreshRate.load(std::memory_order_relaxed); }
    int GetProgramChangeChannel() const override { return m_programChangeChannel.load(std::memory_order_relaxed); }
    void GetDefaultSkinFile(char** out) const override;
    void GetDefaultInputCCSettings(IMIDICCSettings& settings) const override;
    void GetDefaultOutputCCSettings(IMIDICCSettings& settings) const override;
    double GetDefaultOutputRefreshRate() const override
    {
        return m_defaultOutputRefreshRate.load(std::memory_order_relaxed);
    }
    Core::IEventProvider& GetInputCCSettingsChangedEvent() const override { return m_inputChangedEvent; }
    Core::IEventProvider& GetOutputCCSettingsChangedEvent() const override { return m_outputChangedEvent; }
    Core::IEventProvider& GetReservedChangedEvent() const override { return m_reservedEvent; }
    Core::IEventProvider& GetOutputRefreshRateChangedEvent() const override { return m_refreshRateChangedEvent; }

    // The rate Load resets to (the plug-in definition's); fires nothing. A
    // rate IsValidOutputRefreshRate refuses is ignored.
    void SetDefaultOutputRefreshRate(double hz);

    // The one way the parameter lists enter: stores copies of the
    // descriptions, sizes both CC lists to them and applies the default
    // assignments. Fires nothing.
    void SetParamInfos(const DataModel::Objects::IConstParamInfoVector& inputs,
                       const DataModel::Objects::IConstParamInfoVector& outputs);

    // Save, telling whether the file was written (Save itself is silent).
    // False also without a settings file path.
    bool SaveSettingsFile();
    // Load, telling whether a settings file was read (false: the defaults
    // stay).
    bool LoadSettingsFile();

    // What the last Load found wrong with the settings file, and what the
    // Save after it did about that: a file that could not be read (an
    // error), values that were not taken (warnings), where an unreadable
    // file was kept (information). Copies appended to `log`; nothing after
    // a clean load.
    void CopyLoadMessages(Core::IMessageLog& log) const;

    // The data folder against which relative skin paths are taken.
    const char* GetDataPath() const { return m_dataPath.GetString(); }
    const IAudioPluginDataPath& GetFilePaths() const { return m_paths; }
    int GetInputCount() const;
    int GetOutputCount() const;

private:
    void ResetToDefaults();
    void Report(int type, const std::string& text);
    // Renames an unreadable settings file beside itself before a new one is
    // written over it; false when it could not be kept.
    bool KeepUnreadableFileAside(const char* path);

    CInputMIDICCSettings m_inputSettings;
    CMIDICCSettings m_outputSettings;
    Core::CCharString m_skinFile;
    const IAudioPluginDataPath& m_paths;
    // Plain values read from any thread without a lock.
    std::atomic<int> m_programChangeChannel;
    mutable System::CMTEventProvider m_inputChangedEvent;
    mutable System::CMTEventProvider m_outputChangedEvent;
    mutable System::CMTEventProvider m_reservedEvent;
    mutable System::CMTEventProvider m_refreshRateChangedEvent;
    DataModel::Objects::CParamInfoCollection m_inputInfos;
    DataModel::Objects::CParamInfoCollection m_outputInfos;
    mutable System::CCriticalSection m_inputLock;
    mutable System::CCriticalSection m_outputLock;
    mutable System::CCriticalSection m_skinLock;
    Core::CCharString m_dataPath;
    std::atomic<double> m_outputRefreshRate;
    std::atomic<double> m_defaultOutputRefreshRate;
    // The messages of the last Load and the Save after it, and whether the
    // file it found unreadable is still to be kept aside; under the log lock.
    mutable System::CCriticalSection m_logLock;
    CoreUtilities::CMemMessageLog m_loadLog;
    bool m_keepAside = false;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
