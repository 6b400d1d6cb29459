/*
 * Stands in for another string object: reads are forwarded to it, its change event is relayed
 * through m_relayCommand, and only a captured flag with its two events is kept here. The writable
 * class adds a second, non-const pointer to the same string, so m_string and m_controlledString
 * must move together. Its gestures pass the follower's own flag first and reach the string only
 * when that flag flips.
 */
#include "datamodel/controls/StringViewer.h"

#include "foundation/core/CharString.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

// --- CBaseStringViewer --------------------------------------------------------

CBaseStringViewer::CBaseStringViewer(const IConstCaptureString& string)
    : m_captured(false), m_string(&string), m_relayCommand(this, &CBaseStringViewer::OnStringValueChanged)
{
    // m_string already names this string, so Connect compares its text with itself and fires
    // nothing.
    Connect(string);
}

CBaseStringViewer::~CBaseStringViewer()
{
    if (m_string != nullptr)
        m_string->GetValueChangedEvent().DisconnectAll(&m_relayCommand);
    m_string = nullptr;
}

void CBaseStringViewer::Connect(const IConstCaptureString& string)
{
    // The previous text is copied: the new string may be the same object, or
    // the previous one may change its buffer while we subscribe.
    Core::CCharString previousText;
    if (m_string != nullptr)
    {
        m_string->GetValueChangedEvent().DisconnectAll(&m_relayCommand);
        previousText = m_string->GetValue();
    }

    m_string = &string;
    // Disconnecting first keeps one subscription even if the same string is attached again; two
    // would relay each change twice.
    m_string->GetValueChangedEvent().DisconnectAll(&m_relayCommand);
    m_string->GetValueChangedEvent().Connect(&m_relayCommand);

    // m_string has moved by now, so a listener calling GetValue reads the new text. Going from "A"
    // to another string that holds "A" is silent.
    if (previousText != m_string->GetValue())
        m_valueChangedEvent.Notify();
}

void CBaseStringViewer::OnStringValueChanged() { m_valueChangedEvent.Notify(); }

Core::IEventProvider& CBaseStringViewer::GetValueChangedEvent() const { return m_valueChangedEvent; }

const char* CBaseStringViewer::GetValue() const { return m_string->GetValue(); }

const IConstStringInfo& CBaseStringViewer::GetInfo() const
{
    const IConstCaptureString& string = *m_string;
    return string.GetInfo();
}

const IConstStringInfo& CBaseStringViewer::GetInfo()
{
    const IConstCaptureString& string = *m_string;
    return string.GetInfo();
}

Core::IEventProvider& CBaseStringViewer::GetBeginCaptureEvent() const { return m_beginCaptureEvent; }

Core::IEventProvider& CBaseStringViewer::GetEndCaptureEvent() const { return m_endCaptureEvent; }

bool CBaseStringViewer::IsCaptured() const { return m_captured; }

bool CBaseStringViewer::BeginOwnCapture()
{
    if (m_captured)
        return false;
    m_captured = true;
    // The flag is set before the event, so listeners find IsCaptured true and a nested begin
    // returns false.
    m_beginCaptureEvent.Notify();
    return true;
}

bool CBaseStringViewer::EndOwnCapture()
{
    if (!m_captured)
        return false;
    m_captured = false;
    m_endCaptureEvent.Notify();
    return true;
}

// --- CStringControl -----------------------------------------------------------

CStringControl::CStringControl(ICaptureString& string) : CBaseStringViewer(string), m_controlledString(&string)
{
    Connect(string);
}

CStringControl::~CStringControl()
{
    // A gesture left open would keep the string (and whoever watches it)
    // in an edit for good.
    EndCapture();
    m_controlledString = nullptr;
}

void CStringControl::SetValue(const char* text) { m_controlledString->SetValue(text); }

void CStringControl::BeginCapture()
{
    if (!BeginOwnCapture())
        return;
    m_controlledString->BeginCapture();
}

void CStringControl::EndCapture()
{
    if (!EndOwnCapture())
        return;
    if (m_controlledString != nullptr)
        m_controlledString->EndCapture();
}

void CStringControl::Connect(ICaptureString& string)
{
    // The gesture belongs to the string it was begun on.
    if (&string != m_controlledString)
        EndCapture();
    // Set before the base attaches, because its change event may prompt a listener to write, and
    // that write must reach the new string.
    m_controlledString = &string;
    CBaseStringViewer::Connect(string);
}

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
