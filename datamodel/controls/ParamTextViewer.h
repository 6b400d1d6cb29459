#pragma once

// Parameter text viewers: follow one parameter object and publish its value
// as a text, formatted by the viewer's own converter (a template over the
// parameter's description). The text is a read-only text value whose edit
// gesture is the parameter's, relayed.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/controls/UpdateAndEnable.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/ParamTextTemplates.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

class IParamTextViewer : public virtual TIConstCaptureValue<char const*>
{
public:
    ~IParamTextViewer() override = default;

    // The observed parameter; null once the viewer was detached.
    virtual const IConstCaptureParam* GetParam() const = 0;
};

// Observes one parameter at a time and never owns it. The parameter must
// outlive the viewer, or the viewer must be detached first (Connect (null));
// tear-down unsubscribes everything it subscribed.
class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual Core::IUpdate
{
public:
    // The converter formats with "%.1f" ("%.0f" for boolean, integer and
    // trigger parameters, chosen here once), no SI prefix, and the template
    // "{text_value} {unit}".
    explicit CBaseParamTextViewer(const IConstCaptureParam* parameter);
    CBaseParamTextViewer(const CBaseParamTextViewer&) = delete;
    CBaseParamTextViewer& operator=(const CBaseParamTextViewer&) = delete;
    ~CBaseParamTextViewer() override;

    // The text-changed event.
    Core::IEventProvider& GetValueChangedEvent() const override;
    // The current text; never null.
    const char* GetValue() const override;
    const IConstCaptureParam* GetParam() const override;
    // The parameter's gesture, whoever started it.
    Core::IEventProvider& GetBeginCaptureEvent() const override;
    Core::IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;
    // Formats the parameter's value; fires text-changed when the text differs.
    virtual void UpdateText();
    // Follows another parameter. Null detaches: nothing is observed and the
    // text stays as it was.
    virtual void Connect(const IConstCaptureParam* parameter);

    // IUpdate
    void Update() override;

    // The converter, for the owner to set its template, number format and
    // suffix options; every change reformats the text.
    Objects::CParamDataToText& GetConverter() { return m_converter; }

protected:
    // Stores the text as given, without an event.
    void StoreText(const char* text);
    void NotifyTextChanged() { m_textChangedEvent.Notify(); }

private:
    void Unsubscribe();
    void RelayBeginCapture();
    void RelayEndCapture();
    void OnDescriptionChanged();

    Objects::CParamDataToText m_converter;
    Core::CCharString m_text;
    const IConstCaptureParam* m_param;
    mutable Core::CEventProvider m_textChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    Core::TCommand<Core::IUpdate> m_updateCommand;
    Core::TCommand<CBaseParamTextViewer> m_beginRelayCommand;
    Core::TCommand<CBaseParamTextViewer> m_endRelayCommand;
    Core::TCommand<CBaseParamTextViewer> m_descriptionCommand;
};

// The read-only text viewer, re-attachable through TIConnect.
class CParamTextViewer : public CBaseParamTextViewer, public virtual Core::TIConnect<IConstCaptureParam>
{
public:
    explicit CParamTextViewer(const IConstCaptureParam& parameter) : CBaseParamTextViewer(&parameter) {}
    ~CParamTextViewer() override = default;

    void Connect(IConstCaptureParam& parameter) override { CBaseParamTextViewer::Connect(&parameter); }
    using CBaseParamTextViewer::Connect;
};

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
