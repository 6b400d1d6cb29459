/*
 * Keeps a text next to its description and reports changes of the text. SetValue drops equal text,
 * stores the rest through the virtual ApplyValue and then notifies, so a derived class can extend
 * the storing without repeating the comparison or the event.
 */
#include "datamodel/capture/CapturedString.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

CConstCaptureString::CConstCaptureString(const char* text) : m_value(text != nullptr ? text : ""), m_captured(false)
{
}

CConstCaptureString::~CConstCaptureString() = default;

Core::IEventProvider& CConstCaptureString::GetValueChangedEvent() const { return m_valueChangedEvent; }

const char* CConstCaptureString::GetValue() const { return m_value.GetString(); }

const IConstStringInfo& CConstCaptureString::GetInfo() const { return m_info; }

CStringInfo& CConstCaptureString::GetInfo() { return m_info; }

Core::IEventProvider& CConstCaptureString::GetBeginCaptureEvent() const { return m_beginCaptureEvent; }

Core::IEventProvider& CConstCaptureString::GetEndCaptureEvent() const { return m_endCaptureEvent; }

bool CConstCaptureString::IsCaptured() const { return m_captured; }

// The initial text goes straight to the base, not through ApplyValue, so an override never sees it
// and no event fires.
CCaptureString::CCaptureString(const char* text) : CConstCaptureString(text) {}

CCaptureString::~CCaptureString() = default;

void CCaptureString::SetValue(const char* text)
{
    // CCharString compares with strcmp and counts a null text as empty.
    if (m_value == text)
        return;
    // Stored before the event, so that a listener calling GetValue reads the new text.
    ApplyValue(text);
    m_valueChangedEvent.Notify();
}

void CCaptureString::BeginCapture() { Detail::BeginGesture(m_captured, m_beginCaptureEvent); }

void CCaptureString::EndCapture() { Detail::EndGesture(m_captured, m_endCaptureEvent); }

// Does not notify; SetValue does that after the whole override chain has run.
void CCaptureString::ApplyValue(const char* text)
{
    // Assign copes with a text that lies inside the string's own buffer.
    m_value.Assign(text != nullptr ? text : "");
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
