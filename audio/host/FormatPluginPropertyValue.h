#pragma once

// What the property values of the three plug-in formats (VST, VST3, Audio
// Unit) share beyond CAudioPluginPropertyValue: the stored display name,
// the saved-state holder that keeps the last state of a plug-in that could
// not be loaded (the value is "missing" then, and writes that state back
// unchanged), the saved form's "ioMap", "savedState" and state object, and
// the module paths a saved form names.
//
// A value holds a plug-in, or a saved-state holder, or neither, never
// both.
//
// Module paths from saved data never leave the plug-in folders: a saved
// path is read relative to the format's folder, and a path that after
// normalising has a ".." component or lies outside every folder the format
// allows is not opened (the value keeps it, missing, with its state, until
// the plug-in is relocated). Folders are compared with letter case, at
// component boundaries ("/a/VST" does not hold "/a/VSTx/b" nor "/a/vst/b").
//
// Threads: as CAudioPluginPropertyValue.

#include "audio/host/AudioPluginPropertyValue.h"
#include "audio/host/HostedStateRecord.h"
#include "foundation/core/CharString.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

// The form a module path is saved in: relative to `folder` when it lies
// inside it (with letter case, at a component boundary), without its
// extension (a shared object file keeps its ".so"), with "/" separators.
std::string SavedModulePath(const char* path, const char* folder);
// The module a saved path names: normalised, made absolute against `folder`
// when relative, with "." and `extension` appended (not to a saved ".so").
std::string ReadModulePath(const char* saved, const char* folder, const char* extension);
// Whether a path from saved data may be opened: absolute, without "." or
// ".." components once repeated "/" are dropped, and inside one of the
// folders (with letter case, at a component boundary).
bool IsModulePathAllowed(const std::string& path, const std::vector<std::string>& folders);

class CFormatPluginPropertyValue : public CAudioPluginPropertyValue
{
public:
    // The value itself for the format's class id (GetTypeId), else as
    // CAudioPluginPropertyValue answers.
    Runtime::IDynamicObject* GetObject(const char* name) override;
    const Runtime::IDynamicObject* GetObject(const char* name) const override;
    // The shared part, the same format and the same identity.
    bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override;
    // The held plug-in's product name, else the stored name, else the
    // format's fallback (FallbackName).
    Core::CCharString GetPluginName() const override;
    // Nothing to connect for most formats.
    void ConnectPreferences(Runtime::INamedObjectsFactory&) override {}
    void DisconnectPreferences() override {}

    const Core::CCharString& GetStoredName() const { return m_storedName; }
    // The kept state while the plug-in is missing, else null.
    const CKeptStateRecord* GetSavedState() const { return m_holder.get(); }
    bool IsMissing() const { return GetPlugin() == nullptr && m_holder != nullptr; }

protected:
    CFormatPluginPropertyValue() = default;
    // The holder is copied deeply.
    CFormatPluginPropertyValue(const CFormatPluginPropertyValue& other);

    // Whether another value of the same format names the same plug-in.
    virtual bool HasSameIdentity(const CFormatPluginPropertyValue& other) const = 0;
    // A new, empty holder of the format's kind.
    virtual CKeptStateRecord* NewHolder() const = 0;
    // "plugin" followed by the identity as text.
    virtual Core::CCharString StateKey() const = 0;
    virtual Core::CCharString FallbackName() const { return Core::CCharString(); }

    // "ioMap"; its result.
    bool WriteIOMap(Serialization::IWriteDataStream& stream) const;
    // "savedState" (`savedStateWritten` its result), then, when a plug-in
    // or a holder that kept a state is held, the state object; the state
    // object's result (true when none is written). A holder that kept
    // nothing (a plug-in that was never loaded) saves no state, so that the
    // text reads back to a value that writes it again.
    bool WriteSavedState(Serialization::IWriteDataStream& stream, bool& savedStateWritten) const;
    // Reads "ioMap" into the value (a full stream without a readable one
    // gives the automatic map); whether the map changed.
    bool ReadIOMap(const Serialization::IReadDataStream& stream);
    // Reads "savedState" and the state object into the plug-in or the
    // holder (under the state key, else under "plugin"); whether every
    // read it needed succeeded. A state object that holds none of the
    // record's keys (as older forms wrote for a holder that kept nothing)
    // is no state: the read succeeds and changes nothing.
    bool ReadSavedState(const Serialization::IReadDataStream& stream);

    // The held plug-in's state moves into a new holder (an empty holder
    // without a plug-in); the plug-in is released.
    void KeepState();
    void EnsureHolder();
    // Whether the object the stream holds under `key` is there and holds
    // none of the keys of the format's record.
    bool HoldsNoState(const Serialization::IReadDataStream& stream, const char* key) const;
    void DropHolder() { m_holder.reset(); }
    // Holds the adapter (the value's), initialises it when a rate is known,
    // and hands it the kept state, which goes.
    void InstallAdapter(Plugin::IAudioPlugin* adapter);

    Core::CCharString m_storedName;
    std::unique_ptr<CKeptStateRecord> m_holder;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
