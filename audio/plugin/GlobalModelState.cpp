/*
 * Binds a model to its section of the state file: the constructor names the section, loads it and
 * then subscribes to the model's changes, and each change marks the state dirty and saves at once.
 */
#include "audio/plugin/GlobalModelState.h"

#include "foundation/system/FilePath.h"
#include "serialization/XMLDataObject.h"

using Tavrel::Audio::Plugin::ISkinModelBackend;

const char* const CGlobalModelAutoLoadSaveUtility::kRootName = "Global";

CGlobalModelAutoLoadSaveUtility::CGlobalModelAutoLoadSaveUtility(ISkinModelBackend& backend,
                                                                 Tavrel::AppEngine::ISkinModel* model,
                                                                 const char* stateFilePath)
    : m_backend(backend),
      m_model(model),
      m_dirty(false),
      m_stateFilePath(stateFilePath),
      m_command(this, &CGlobalModelAutoLoadSaveUtility::OnStateChanged)
{
    const char* name = m_model != nullptr ? m_backend.GetName(*m_model) : nullptr;
    // A missing model, a null name and an empty name all fall back to the file name: "Shared.xml"
    // gives the section "Shared".
    if (name != nullptr && name[0] != '\0')
    {
        m_sectionName = name;
    }
    else
    {
        Tavrel::System::CFilePath path(stateFilePath);
        m_sectionName.Attach(path.GetFileNameWithoutExtension());
    }
    if (m_model == nullptr)
        return;

    Tavrel::Serialization::CXmlDataObject document(kRootName, 0);
    if (document.LoadFromFile(m_stateFilePath.GetString()))
        document.ReadObject(m_sectionName.GetString(), m_backend.GetState(*m_model));
    // Connected after the load, so that changes made by reading the file do not trigger a save.
    m_backend.GetStateChangedEvent(*m_model).Connect(m_command);
}

CGlobalModelAutoLoadSaveUtility::~CGlobalModelAutoLoadSaveUtility()
{
    // The command is a member, so the event must let go of it before it is destroyed.
    if (m_model != nullptr)
        m_backend.GetStateChangedEvent(*m_model).DisconnectAll(&m_command);
}

void CGlobalModelAutoLoadSaveUtility::OnStateChanged()
{
    m_dirty = true;
    Save();
}

bool CGlobalModelAutoLoadSaveUtility::Save()
{
    if (!m_dirty || m_model == nullptr)
        return false;
    m_dirty = false;
    // The document starts empty, so the file ends up with this section alone.
    Tavrel::Serialization::CXmlDataObject document(kRootName, 0);
    if (!document.WriteObject(m_sectionName.GetString(), m_backend.GetState(*m_model)))
        return false;
    return document.SaveToFile(m_stateFilePath.GetString());
}
