#pragma once

// A captured text: a text value with an edit gesture and no description, the
// text that native text edit boxes, tooltips and text lights hold.

#include "datamodel/capture/CaptureObject.h"
#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {

// Unlike a string object, every SetValue notifies, equal text or not.
class CCaptureText : public virtual TICaptureValue<char const*>
{
public:
    // The initial text (null gives the empty text); not captured.
    explicit CCaptureText(const char* text = nullptr);
    CCaptureText(const CCaptureText&) = delete;
    CCaptureText& operator=(const CCaptureText&) = delete;
    ~CCaptureText() override;

    Core::IEventProvider& GetValueChangedEvent() const override;
    // The text, never null; valid until the next SetValue.
    const char* GetValue() const override;
    // Stores a copy (null empties the text and may give back the buffer),
    // then fires value-changed.
    void SetValue(const char* text) override;
    Core::IEventProvider& GetBeginCaptureEvent() const override;
    Core::IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;
    void BeginCapture() override;
    void EndCapture() override;

private:
    Core::CCharString m_text;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    bool m_captured;
};

} // namespace DataModel
} // namespace Tavrel
