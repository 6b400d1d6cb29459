#pragma once

// String objects: a text value with a string description and an edit gesture.
// A model creates one for every string its description declares and shapes
// the string's description afterwards; a change of the description never
// touches the value.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/StringInfo.h"
#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

// The read-only string object.
class CConstCaptureString : public virtual TIConstCaptureObject<char const*, IConstStringInfo>
{
public:
    // The initial text (null gives the empty text); an empty description;
    // not captured.
    explicit CConstCaptureString(const char* text = nullptr);
    CConstCaptureString(const CConstCaptureString&) = delete;
    CConstCaptureString& operator=(const CConstCaptureString&) = delete;
    ~CConstCaptureString() override;

    Core::IEventProvider& GetValueChangedEvent() const override;
    // The stored text, never null; valid until the next change of the value.
    const char* GetValue() const override;
    const IConstStringInfo& GetInfo() const override;
    // The description itself, for the owner to shape.
    CStringInfo& GetInfo() override;
    Core::IEventProvider& GetBeginCaptureEvent() const override;
    Core::IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;

protected:
    CStringInfo m_info;
    Core::CCharString m_value;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    bool m_captured;
};

// The writable string object. Setting the text it already holds does nothing.
class CCaptureString : public CConstCaptureString, public virtual TICaptureObject<char const*, IConstStringInfo>
{
public:
    explicit CCaptureString(const char* text = nullptr);
    ~CCaptureString() override;

    // When the text differs from the stored one (byte-wise; null counts as
    // the empty text): ApplyValue, then value-changed. Otherwise nothing.
    void SetValue(const char* text) override;
    void BeginCapture() override;
    void EndCapture() override;

protected:
    // Stores a copy of the text (null gives the empty text). Derived classes
    // extend it and still store the text.
    virtual void ApplyValue(const char* text);
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
