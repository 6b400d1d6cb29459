#pragma once

// String followers: what a text widget binds to when it shows or edits a
// string object. A follower is itself a string capture object standing in for
// the string it follows, so the widget never notices when the follower is
// re-attached to another string.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

using Objects::IConstStringInfo;

// The read side. Follows exactly one string at a time and never owns it; the
// string must outlive the follower (or the follower must be re-attached
// first). Its value-changed event relays the string's own.
class CBaseStringViewer : public virtual IConstCaptureString
{
public:
    explicit CBaseStringViewer(const IConstCaptureString& string);
    CBaseStringViewer(const CBaseStringViewer&) = delete;
    CBaseStringViewer& operator=(const CBaseStringViewer&) = delete;
    ~CBaseStringViewer() override;

    // Relays every value-changed event of the followed string.
    Core::IEventProvider& GetValueChangedEvent() const override;
    // The followed string's text.
    const char* GetValue() const override;
    // The followed string's description.
    const IConstStringInfo& GetInfo() const override;
    const IConstStringInfo& GetInfo() override;
    // The follower's own edit gesture (a plain viewer never starts one).
    Core::IEventProvider& GetBeginCaptureEvent() const override;
    Core::IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;

protected:
    // Follows another string; fires value-changed when its text differs from
    // the previous string's.
    void Connect(const IConstCaptureString& string);

    // The follower's own gesture: stores the flag, then fires the event;
    // false (nothing fired) when the gesture was already in that state.
    bool BeginOwnCapture();
    bool EndOwnCapture();

private:
    void OnStringValueChanged();

    bool m_captured;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    mutable Core::CEventProvider m_valueChangedEvent;
    const IConstCaptureString* m_string;
    Core::TCommand<CBaseStringViewer> m_relayCommand;
};

// The read-only follower, re-attachable through TIConnect.
class CStringViewer : public CBaseStringViewer, public virtual Core::TIConnect<IConstCaptureString>
{
public:
    explicit CStringViewer(const IConstCaptureString& string) : CBaseStringViewer(string) {}
    ~CStringViewer() override = default;

    void Connect(IConstCaptureString& string) override { CBaseStringViewer::Connect(string); }
};

// The writable follower: writes and gestures go to the followed string. It
// keeps a gesture flag of its own, so repeated BeginCapture calls reach the
// string once. A gesture it began is ended when it is torn down or moved to
// another string, so no string is left in an edit for good.
class CStringControl : public CBaseStringViewer,
                       public virtual ICaptureString,
                       public virtual Core::TIConnect<ICaptureString>
{
public:
    explicit CStringControl(ICaptureString& string);
    ~CStringControl() override;

    // The string's SetValue; no gesture of its own.
    void SetValue(const char* text) override;
    void BeginCapture() override;
    void EndCapture() override;
    void Connect(ICaptureString& string) override;

    ICaptureString& GetControlledString() const { return *m_controlledString; }

private:
    ICaptureString* m_controlledString;
};

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
