#pragma once

// The model half of curve and surface displays: a position mapping per axis,
// built on the axis descriptions of the followed object, and the evaluation
// of the object's function at a widget position. The viewers relay what a
// display needs to redraw: a change of the function, of a mapping, of the
// zoom, and the edit gesture on the object.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/controls/ParamPositionMapping.h"
#include "datamodel/controls/UpdateAndEnable.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/core/Capture.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

// The IConstCapture part mirrors the followed curve's edit gesture by anybody.
class ICurveViewer : public virtual Core::IConstCapture
{
public:
    ~ICurveViewer() override = default;

    virtual void SetVertical(bool vertical) = 0;
    virtual bool IsVertical() const = 0;
    virtual const IParamViewerConfig& GetXConfig() const = 0;
    virtual IParamViewerConfig& GetXConfig() = 0;
    virtual const IParamViewerConfig& GetYConfig() const = 0;
    virtual IParamViewerConfig& GetYConfig() = 0;
    virtual const IConstCaptureCurve& GetCurve() const = 0;
    // The y position of the curve at the x position.
    virtual double GetPositionAt(double xPosition, bool clip) const = 0;
    virtual void ResetPositionsCounts() = 0;
    // Anything that changes the drawing.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    // A mapping or the orientation changed.
    virtual Core::IEventProvider& GetMappingChangedEvent() const = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() const = 0;
};

// Follows one curve at a time and never owns it: the curve (and its
// description) must outlive the viewer, or the viewer must be re-attached
// first. Tear-down unsubscribes everything the viewer subscribed.
class CCurveViewer : public virtual ICurveViewer,
                     public virtual Core::IUpdate,
                     public virtual Core::TIConnect<IConstCaptureCurve>
{
public:
    explicit CCurveViewer(const IConstCaptureCurve& curve);
    CCurveViewer(const CCurveViewer&) = delete;
    CCurveViewer& operator=(const CCurveViewer&) = delete;
    ~CCurveViewer() override;

    // IConstCapture: the followed curve's gesture.
    Core::IEventProvider& GetBeginCaptureEvent() const override;
    Core::IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;

    // ICurveViewer
    void SetVertical(bool vertical) override;
    bool IsVertical() const override;
    const IParamViewerConfig& GetXConfig() const override;
    IParamViewerConfig& GetXConfig() override;
    const IParamViewerConfig& GetYConfig() const override;
    IParamViewerConfig& GetYConfig() override;
    const IConstCaptureCurve& GetCurve() const override;
    double GetPositionAt(double xPosition, bool clip) const override;
    void ResetPositionsCounts() override;
    Core::IEventProvider& GetChangedEvent() const override;
    Core::IEventProvider& GetMappingChangedEvent() const override;
    Core::IEventProvider& GetZoomChangedEvent() const override;

    // TIConnect: follows another curve; the mappings re-bind to its axes.
    void Connect(IConstCaptureCurve& curve) override;
    void Connect(const IConstCaptureCurve& curve);

    // IUpdate: the curve's value changed.
    void Update() override;

private:
    void Detach();
    void OnMappingChanged();
    void OnZoomChanged();
    void OnBeginCapture();
    void OnEndCapture();

    const IConstCaptureCurve* m_curve;
    CParamViewerConfig m_xConfig;
    CParamViewerConfig m_yConfig;
    mutable Core::CEventProvider m_changedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    mutable Core::CEventProvider m_mappingChangedEvent;
    mutable Core::CEventProvider m_zoomChangedEvent;
    // Made on every attachment, deleted when detached.
    Core::ICommand* m_valueCommand;
    Core::ICommand* m_beginCaptureCommand;
    Core::ICommand* m_endCaptureCommand;
    // Subscribed to the config-changed and zoom-changed events of every
    // mapping.
    Core::TCommand<CCurveViewer> m_configCommand;
    Core::TCommand<CCurveViewer> m_zoomCommand;
    bool m_vertical;
};

// The IConstCapture part mirrors the followed surface's edit gesture.
class ISurfaceViewer : public virtual Core::IConstCapture
{
public:
    ~ISurfaceViewer() override = default;

    virtual const IParamViewerConfig& GetXConfig() const = 0;
    virtual IParamViewerConfig& GetXConfig() = 0;
    virtual const IParamViewerConfig& GetYConfig() const = 0;
    virtual IParamViewerConfig& GetYConfig() = 0;
    virtual const IParamViewerConfig& GetZConfig() const = 0;
    virtual IParamViewerConfig& GetZConfig() = 0;
    // The z position of the surface at the position pair.
    virtual double GetPositionAt(double xPosition, double yPosition, bool clip) const = 0;
    virtual void ResetPositionsCounts() = 0;
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual Core::IEventProvider& GetMappingChangedEvent() const = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() const = 0;
    virtual const IConstCaptureSurface& GetSurface() const = 0;
    virtual void Connect(const IConstCaptureSurface& surface) = 0;
};

// Same ownership rules as the curve viewer.
class CSurfaceViewer : public virtual ISurfaceViewer,
                       public virtual Core::IUpdate,
                       public virtual Core::TIConnect<IConstCaptureSurface>
{
public:
    explicit CSurfaceViewer(const IConstCaptureSurface& surface);
    CSurfaceViewer(const CSurfaceViewer&) = delete;
    CSurfaceViewer& operator=(const CSurfaceViewer&) = delete;
    ~CSurfaceViewer() override;

    Core::IEventProvider& GetBeginCaptureEvent() const override;
    Core::IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;

    const IParamViewerConfig& GetXConfig() const override;
    IParamViewerConfig& GetXConfig() override;
    const IParamViewerConfig& GetYConfig() const override;
    IParamViewerConfig& GetYConfig() override;
    const IParamViewerConfig& GetZConfig() const override;
    IParamViewerConfig& GetZConfig() override;
    double GetPositionAt(double xPosition, double yPosition, bool clip) const override;
    void ResetPositionsCounts() override;
    Core::IEventProvider& GetChangedEvent() const override;
    Core::IEventProvider& GetMappingChangedEvent() const override;
    Core::IEventProvider& GetZoomChangedEvent() const override;
    const IConstCaptureSurface& GetSurface() const override;
    void Connect(const IConstCaptureSurface& surface) override;

    // IUpdate: the surface's value changed.
    void Update() override;

    // TIConnect
    void Connect(IConstCaptureSurface& surface) override;

private:
    void Attach(const IConstCaptureSurface& surface);
    void Detach();
    void OnMappingChanged();
    void OnZoomChanged();
    void OnBeginCapture();
    void OnEndCapture();

    const IConstCaptureSurface* m_surface;
    CParamViewerConfig m_xConfig;
    CParamViewerConfig m_yConfig;
    CParamViewerConfig m_zConfig;
    mutable Core::CEventProvider m_changedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    mutable Core::CEventProvider m_mappingChangedEvent;
    mutable Core::CEventProvider m_zoomChangedEvent;
    Core::ICommand* m_valueCommand;
    Core::ICommand* m_beginCaptureCommand;
    Core::ICommand* m_endCaptureCommand;
    // Subscribed to the config-changed and zoom-changed events of every
    // mapping.
    Core::TCommand<CSurfaceViewer> m_configCommand;
    Core::TCommand<CSurfaceViewer> m_zoomCommand;
};

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
