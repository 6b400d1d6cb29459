/*
 * Holds a text without a description. SetValue stores first and notifies last, while the gesture
 * calls go through the shared helpers with this object's flag and events.
 */
#include "datamodel/capture/CapturedText.h"

namespace Tavrel {
namespace DataModel {

CCaptureText::CCaptureText(const char* text) : m_text(text != nullptr ? text : ""), m_captured(false) {}

CCaptureText::~CCaptureText() = default;

Core::IEventProvider& CCaptureText::GetValueChangedEvent() const { return m_valueChangedEvent; }

const char* CCaptureText::GetValue() const { return m_text.GetString(); }

void CCaptureText::SetValue(const char* text)
{
    if (text == nullptr)
        m_text.Clear(true);
    else
        m_text.Assign(text, true);
    // Nothing is compared beforehand: setting "a" twice fires twice. A listener that writes the
    // text back from this event would therefore re-enter without end.
    m_valueChangedEvent.Notify();
}

Core::IEventProvider& CCaptureText::GetBeginCaptureEvent() const { return m_beginCaptureEvent; }

Core::IEventProvider& CCaptureText::GetEndCaptureEvent() const { return m_endCaptureEvent; }

bool CCaptureText::IsCaptured() const { return m_captured; }

void CCaptureText::BeginCapture() { Detail::BeginGesture(m_captured, m_beginCaptureEvent); }

void CCaptureText::EndCapture() { Detail::EndGesture(m_captured, m_endCaptureEvent); }

} // namespace DataModel
} // namespace Tavrel
