/*
 * Tracks one edit gesture with a single flag, so nested begins are not counted and the first end
 * closes the gesture.
 */
#include "foundation/core/Capture.h"

namespace Tavrel {
namespace Core {

CCapture::CCapture() : m_captured(false) {}

CCapture::~CCapture() = default;

IEventProvider& CCapture::GetBeginCaptureEvent() const
{
    return m_beginCaptureEvent;
}

IEventProvider& CCapture::GetEndCaptureEvent() const
{
    return m_endCaptureEvent;
}

bool CCapture::IsCaptured() const
{
    return m_captured;
}

void CCapture::BeginCapture()
{
    if (m_captured)
        return;
    // Set before notifying, so a handler sees the captured state and its own BeginCapture call
    // returns at once.
    m_captured = true;
    m_beginCaptureEvent.Notify();
}

void CCapture::EndCapture()
{
    if (!m_captured)
        return;
    m_captured = false;
    m_endCaptureEvent.Notify();
}

} // namespace Core
} // namespace Tavrel
