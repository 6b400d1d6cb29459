#pragma once

// Parameter viewers: follow one parameter object and publish its value as a
// widget position through their own mapping, and mirror the parameter's edit
// gesture by anybody.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/controls/ParamPositionMapping.h"
#include "datamodel/controls/UpdateAndEnable.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "foundation/core/Capture.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

// The IConstCapture part reports the viewer's own edit gesture (only a
// control starts one); GetParamCapture mirrors the parameter's.
class IParamViewer : public virtual Core::IConstCapture, public virtual IParamViewerConfig
{
public:
    ~IParamViewer() override = default;

    // The observed parameter; null once the viewer was detached.
    virtual const IConstCaptureParam* GetParam() const = 0;
    // The current position, clipped to 0..1.
    virtual double GetPosition() const = 0;
    // Whether anybody is editing the parameter: begun by the parameter's
    // begin-capture event, ended by its end-capture event.
    virtual const Core::IConstCapture& GetParamCapture() const = 0;
    virtual Core::ICapture& GetParamCapture() = 0;
    virtual Core::IEventProvider& GetPositionChangedEvent() const = 0;
};

// Observes one parameter at a time and never owns it. The parameter (and its
// description) must outlive the viewer, or the viewer must be detached
// first (Connect (null)); tear-down unsubscribes everything it subscribed.
class CBaseParamViewer : public CParamViewerConfig, public virtual IParamViewer, public virtual Core::IUpdate
{
public:
    explicit CBaseParamViewer(const IConstCaptureParam& parameter);
    CBaseParamViewer(const CBaseParamViewer&) = delete;
    CBaseParamViewer& operator=(const CBaseParamViewer&) = delete;
    ~CBaseParamViewer() override;

    // Follows another parameter (re-subscription, its description, the
    // position). Null detaches: nothing is observed any more and the position
    // stays where it was.
    void Connect(const IConstCaptureParam* parameter);

    // IParamViewer
    Core::IEventProvider& GetPositionChangedEvent() const override;
    const IConstCaptureParam* GetParam() const override;
    double GetPosition() const override;
    const Core::IConstCapture& GetParamCapture() const override;
    Core::ICapture& GetParamCapture() override;

    // IUpdate: the parameter's value changed.
    void Update() override;

    // IConstCapture: the viewer's own gesture.
    Core::IEventProvider& GetBeginCaptureEvent() const override;
    Core::IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;

protected:
    // Recomputes the position from the parameter's value; fires
    // position-changed when it moved.
    virtual void UpdatePosition();

    // The viewer's own gesture, for a control: stores the flag, then fires
    // the begin or end event; false (and nothing fired) when the gesture was
    // already in that state.
    bool BeginOwnCapture();
    bool EndOwnCapture();

private:
    void Unsubscribe();

    double m_position;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    bool m_captured;
    Core::CCapture m_paramCapture;
    const IConstCaptureParam* m_param;
    mutable Core::CEventProvider m_positionChangedEvent;
    Core::TCommand<Core::IUpdate> m_valueCommand;
    Core::TCommand<Core::CCapture> m_captureBeginCommand;
    Core::TCommand<Core::CCapture> m_captureEndCommand;
    Core::TCommand<CBaseParamViewer> m_configCommand;
};

// The read-only viewer, re-attachable through TIConnect.
class CParamViewer : public CBaseParamViewer, public virtual Core::TIConnect<IConstCaptureParam>
{
public:
    explicit CParamViewer(const IConstCaptureParam& parameter) : CBaseParamViewer(parameter) {}
    ~CParamViewer() override = default;

    void Connect(IConstCaptureParam& parameter) override { CBaseParamViewer::Connect(&parameter); }
    using CBaseParamViewer::Connect;
};

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
