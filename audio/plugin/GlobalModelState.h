#pragma once

// Keeps the persistent values of a global plug-in model in a file of the
// user's global data folder, so that they outlive the process: an XML
// document with the root "Global" holding one section (the model's name, or
// the state file's name without its extension). The state is read once when
// the utility is made and the whole file is written again at every change
// of a persistent value, through a temporary file renamed into place (a
// failed write keeps the old file and is tried again at the next change).
//
// The global model owns the utility (it adopts it), so the utility goes
// with the model. It runs on the thread where the model's state changes.

#include "audio/plugin/SkinModelBackend.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"

class CGlobalModelAutoLoadSaveUtility
{
public:
    // Reads the state file into the model (a missing or unreadable file
    // leaves the model's own values) and follows the model's state changes.
    CGlobalModelAutoLoadSaveUtility(Tavrel::Audio::Plugin::ISkinModelBackend& backend,
                                    Tavrel::AppEngine::ISkinModel* model, const char* stateFilePath);
    CGlobalModelAutoLoadSaveUtility(const CGlobalModelAutoLoadSaveUtility&) = delete;
    CGlobalModelAutoLoadSaveUtility& operator=(const CGlobalModelAutoLoadSaveUtility&) = delete;
    // Stops following the model; saves nothing.
    ~CGlobalModelAutoLoadSaveUtility();

    // Writes the state file when something changed since the last write;
    // true when it was written.
    bool Save();

    const char* GetStateFilePath() const { return m_stateFilePath.GetString(); }
    const char* GetSectionName() const { return m_sectionName.GetString(); }

    // The root element of the state file.
    static const char* const kRootName;

private:
    void OnStateChanged();

    Tavrel::Audio::Plugin::ISkinModelBackend& m_backend;
    Tavrel::AppEngine::ISkinModel* m_model;
    bool m_dirty;
    Tavrel::Core::CCharString m_stateFilePath;
    Tavrel::Core::CCharString m_sectionName;
    Tavrel::Core::TCommand<CGlobalModelAutoLoadSaveUtility> m_command;
};
