#pragma once

// The edit gesture: BeginCapture and EndCapture bracket a user edit, and the
// begin and end events alternate strictly.

#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Core {

class IConstCapture
{
public:
    virtual IEventProvider& GetBeginCaptureEvent() const = 0;
    virtual IEventProvider& GetEndCaptureEvent() const = 0;
    virtual bool IsCaptured() const = 0;
    virtual ~IConstCapture() = default;
};

class ICapture : public virtual IConstCapture
{
public:
    virtual void BeginCapture() = 0;
    virtual void EndCapture() = 0;
};

class CCapture : public virtual ICapture
{
public:
    CCapture();
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;
    ~CCapture() override;

    IEventProvider& GetBeginCaptureEvent() const override;
    IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;

    // Sets the flag, then notifies the begin event; nothing when captured.
    void BeginCapture() override;
    // Clears the flag, then notifies the end event; nothing when not captured.
    void EndCapture() override;

protected:
    // Not used by the gesture itself: a spare event for a derived class that
    // wants to announce changes made during the gesture.
    CEventProvider& GetChangeEvent() const { return m_changeEvent; }

private:
    mutable CEventProvider m_changeEvent;
    mutable CEventProvider m_beginCaptureEvent;
    mutable CEventProvider m_endCaptureEvent;
    bool m_captured;
};

} // namespace Core
} // namespace Tavrel
