/*
 * Keeps a plug-in instance's controls, chunk list and audio settings, and passes its changes on to
 * the host connection. Control numbers run from 1 and go through one range check, so a bad number
 * has no effect. Without a connected host, values are still stored but nothing is recorded or
 * counted. AttachToHost must come before Initialize, which lets the derived class declare its
 * controls. The MIDI context is made on request and lives until the instance is destroyed.
 */
#include "platform/rtas/EffectProcess.h"

#include <algorithm>

// A null name becomes an empty one, since a std::string must not be built from a null pointer.
CAOSInfo::CAOSInfo(int32_t stemFormat_, int32_t firstChannel_, const char* name_, int32_t flags_)
    : stemFormat(stemFormat_), firstChannel(firstChannel_), name(name_ != nullptr ? name_ : ""), flags(flags_)
{
}

// ---------------------------------------------------------------------------
// CProcess

CProcess::CProcess()
    : m_masterBypass(0), m_host(nullptr), m_chunksSet(0), m_view(nullptr), m_hostProcessRef(NewHostProcessRef())
{
}

CProcess::~CProcess()
{
    // The view is deleted first, while the controls still exist. The host connection is not owned
    // and is left alone.
    delete m_view;
    for (CPluginControl* control : m_controls)
        delete control;
}

int32_t CProcess::AddControl(CPluginControl* control)
{
    if (control == nullptr)
        return 0;
    // Growing the vector can throw. Ownership has already passed to this call, so the control is
    // deleted here before the exception goes on, and the caller must not delete it.
    try
    {
        m_controls.push_back(control);
    }
    catch (...)
    {
        delete control;
        throw;
    }
    // The new count is also the new control's number: the first one added gets 1.
    return GetControlsCount();
}

CPluginControl* CProcess::GetControl(int32_t index) const
{
    // With three controls, 1 to 3 map to slots 0 to 2, while 0 and 4 give null.
    if (index < 1 || index > GetControlsCount())
        return nullptr;
    return m_controls[static_cast<std::size_t>(index - 1)];
}

void CProcess::SetControlValue(int32_t index, int32_t value)
{
    CPluginControl* control = GetControl(index);
    if (control == nullptr)
        return;
    // Sets the control directly, so overrides of UpdateControlValue do not run. The host is then
    // given the value as passed in, not one read back from the control.
    control->SetValue(value);
    if (m_host != nullptr)
        m_host->RecordAutomation(SAutomationEntry::kValue, index, value);
}

void CProcess::TouchControl(int32_t index)
{
    // A touch has no value of its own, so the entry carries 0.
    if (GetControl(index) != nullptr && m_host != nullptr)
        m_host->RecordAutomation(SAutomationEntry::kTouch, index, 0);
}

void CProcess::ReleaseControl(int32_t index)
{
    if (GetControl(index) != nullptr && m_host != nullptr)
        m_host->RecordAutomation(SAutomationEntry::kRelease, index, 0);
}

void CProcess::UpdateControlValue(int32_t index, int32_t value)
{
    // Nothing is recorded here, so a change that came from the host is not sent back to it as
    // automation.
    if (CPluginControl* control = GetControl(index))
        control->SetValue(value);
}

void CProcess::SetBypassControl(int32_t index)
{
    CPluginControl* control = GetControl(index);
    // A bad number leaves the previous bypass control in place.
    if (control == nullptr)
        return;
    m_masterBypass = index;
    AddReservedControlId(control->GetID());
}

void CProcess::AddReservedControlId(uint32_t id)
{
    // Each identifier is kept once, in the order of first addition, so adding one again is
    // harmless.
    if (std::find(m_controlIdentifiers.begin(), m_controlIdentifiers.end(), id) == m_controlIdentifiers.end())
        m_controlIdentifiers.push_back(id);
}

const int16_t* CProcess::GetControlPageTable(uint32_t, int32_t* count)
{
    // The count is cleared as well, so a caller that loops over it does nothing.
    if (count != nullptr)
        *count = 0;
    return nullptr;
}

void CProcess::RegisterChunk(uint32_t id, const char* label, int32_t value)
{
    // Registering an id again replaces its label and value in place. The order of the chunks, by
    // which the host asks for them, does not change, and no id appears twice.
    for (CChunkEntry& entry : m_chunks)
    {
        if (entry.id == id)
        {
            entry.label = label != nullptr ? label : "";
            entry.value = value;
            return;
        }
    }
    m_chunks.push_back(CChunkEntry{id, label != nullptr ? label : "", value});
}

bool CProcess::HasChunk(uint32_t id) const
{
    for (const CChunkEntry& entry : m_chunks)
        if (entry.id == id)
            return true;
    return false;
}

void CProcess::IncrementStateChanges()
{
    if (m_host != nullptr)
        m_host->CountStateChange();
}

// ---------------------------------------------------------------------------
// CEffectProcess

CEffectProcess::CEffectProcess()
    : m_type(nullptr),
      m_inputs(0),
      m_outputs(0),
      m_sampleRate(44100),
      m_maxBlockSize(0),
      m_midiOffered(false),
      m_bypassed(false),
      m_sideChainInput(0)
{
}

CEffectProcess::~CEffectProcess() = default;

void CEffectProcess::AttachToHost(const CEffectType& type, int32_t sampleRate, int32_t maxBlockSize, bool midi)
{
    // Only the address is kept, so the type must outlive the instance.
    m_type = &type;
    const int32_t inputs = GetStemFormatChannels(type.GetInputStemFormat());
    const int32_t outputs = GetStemFormatChannels(type.GetOutputStemFormat());
    // A stem format that yields no positive channel count is taken as having no channels, so the
    // counts are never negative.
    m_inputs = inputs > 0 ? inputs : 0;
    m_outputs = outputs > 0 ? outputs : 0;
    // Stored with release to pair with the acquire in GetSampleRate. The other fields set here are
    // plain, so they must be in place before the audio thread reads them.
    m_sampleRate.store(sampleRate, std::memory_order_release);
    m_maxBlockSize = maxBlockSize > 0 ? maxBlockSize : 0;
    m_midiOffered = midi;
}

int32_t CEffectProcess::Initialize()
{
    // Called from here and not from a constructor, where a virtual call would not reach the
    // derived class's override.
    DefineControls();
    return 0;
}

int32_t CEffectProcess::SetSampleRate(int32_t sampleRate)
{
    m_sampleRate.store(sampleRate, std::memory_order_release);
    return 0;
}

int32_t CEffectProcess::GetLatency(int32_t* samples)
{
    if (samples != nullptr)
        *samples = 0;
    return 0;
}

// Both stem format queries answer -100 until AttachToHost has supplied a type.
int32_t CEffectProcess::GetInputStemFormat() const { return m_type != nullptr ? m_type->GetInputStemFormat() : -100; }

int32_t CEffectProcess::GetOutputStemFormat() const
{
    return m_type != nullptr ? m_type->GetOutputStemFormat() : -100;
}

// ---------------------------------------------------------------------------
// Engines

CEffectProcessRTAS::CEffectProcessRTAS() = default;

CEffectProcessRTAS::~CEffectProcessRTAS() = default;

void CEffectProcessRTAS::MapTextRequest(int32_t kind, char* text, int32_t length)
{
    if (kind != 5 || text == nullptr)
        return;
    // The length is tested before the character is read, so text that fills its room without a
    // terminator is not overrun. Only a to z change: "Gain 2" becomes "GAIN 2", and bytes outside
    // ASCII stay as they are.
    for (int32_t i = 0; i < length && text[i] != '\0'; ++i)
        if (text[i] >= 'a' && text[i] <= 'z')
            text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

CEffectProcessMIDI::CEffectProcessMIDI() : m_midiContext(nullptr) {}

CEffectProcessMIDI::~CEffectProcessMIDI() { delete m_midiContext; }

int32_t CEffectProcessMIDI::SetupMIDI()
{
    if (!IsMIDIOffered())
        return -1;
    // A repeated call keeps the existing context, so nodes already made over it stay attached to
    // the same one.
    if (m_midiContext == nullptr)
        m_midiContext = new CMIDIContext();
    return 0;
}

int32_t CEffectProcessMIDI::TearDownMIDI()
{
    // The context closes its nodes to the host now and goes with the
    // instance, so nodes the plug-in deletes afterwards still find it.
    if (m_midiContext != nullptr)
        m_midiContext->Close();
    return 0;
}

// ---------------------------------------------------------------------------
// CTransportAccess

STransportState CTransportAccess::Read() const
{
    // Nothing is cached: each call asks the host connection again, so two queries in one block may
    // see different states.
    if (const CHostConnection* host = m_process.GetHostConnection())
        return host->ReadTransport();
    return STransportState();
}
