#pragma once

// The mapping between the values of one parameter description and the
// normalised positions (0..1) that widgets work in: normalisation (linear,
// logarithmic or through the description's own position mapper), a response
// curve, reverse, quantisation to a number of positions and a zoom window.
// Every parameter viewer and control is built on one.

#include "datamodel/links/CaptureLink.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ResponseCurves.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Math {
class IFunction;
} // namespace Math

namespace DataModel {
namespace Controls {

using Objects::IConstParamInfo;

class IParamViewerConfig : public virtual IReverse
{
public:
    ~IParamViewerConfig() override = default;

    virtual const IConstParamInfo& GetParamInfo() const = 0;

    // Replaces the response pair with the curve's (function and inverse).
    virtual void SetResponseCurve(Objects::EParamValueCurve curve) = 0;
    // `curve` maps a quantised position to a normalised value, `inverse` the
    // other way. Neither is owned; both must outlive the mapping.
    virtual void SetResponseFunctions(const Math::IFunction* curve, const Math::IFunction* inverse) = 0;
    virtual void SetLogScale(bool logScale) = 0;
    // Normalise through the description's position mapper (on by default).
    virtual void SetUseParameterCurve(bool use) = 0;

    // The zoom is at least 1; the offset is the normalised point that stays in
    // place while zooming.
    virtual void SetZoom(double zoom) = 0;
    virtual double GetZoom() const = 0;
    virtual void SetOffset(double offset) = 0;
    virtual double GetOffset() const = 0;

    // Refining the positions count with the zoom.
    virtual void EnablePositionsZoom(bool enable) = 0;
    virtual bool IsPositionsZoomEnabled() const = 0;
    virtual void SetPositionsZoomBaseFactor(int factor) = 0;
    // -1: no cap.
    virtual void SetMaxPositionsZoom(int maximum) = 0;

    // -1 = continuous.
    virtual void SetPositionsCount(int count) = 0;
    virtual int GetPositionsCount() const = 0;
    virtual int GetZoomedPositionsCount() const = 0;
    // Positions inside the zoom window; widgets step by one of them.
    virtual double GetVisiblePositionsCount() const = 0;
    // Back to the count the parameter type allows.
    virtual void ResetPositionsCount() = 0;

    virtual double GetDefaultPosition(bool clip) const = 0;
    virtual double GetMinPosition(bool clip) const = 0;
    virtual double GetMaxPosition(bool clip) const = 0;
    virtual double ValueToPosition(double value, bool clip) const = 0;
    virtual double PositionToValue(double position) const = 0;

    // Fires on every change that alters the mapping.
    virtual Core::IEventProvider& GetConfigChangedEvent() const = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() const = 0;
    virtual Core::IEventProvider& GetOffsetChangedEvent() const = 0;
    virtual Core::IEventProvider& GetParamInfoChangedEvent() const = 0;
};

// The configuration observes one description at a time and never owns it: the
// description must outlive the configuration or be replaced first.
// ValueToPosition and PositionToValue read the range cached at the last
// refresh (construction, SetParamInfo, or the description's change event).
class CParamViewerConfig : public virtual IParamViewerConfig
{
public:
    explicit CParamViewerConfig(const IConstParamInfo& info);
    CParamViewerConfig(const CParamViewerConfig&) = delete;
    CParamViewerConfig& operator=(const CParamViewerConfig&) = delete;
    ~CParamViewerConfig() override;

    // Follows another description: refreshes (config-changed), then fires
    // param-info-changed.
    void SetParamInfo(const IConstParamInfo& info);

    // IReverse
    void SetReverse(bool reverse) override;
    bool IsReverse() const override;
    Core::IEventProvider& GetReverseChangedEvent() const override;

    // IParamViewerConfig
    const IConstParamInfo& GetParamInfo() const override;
    void SetResponseCurve(Objects::EParamValueCurve curve) override;
    // A null function stands for the identity (the Linear curve's).
    void SetResponseFunctions(const Math::IFunction* curve, const Math::IFunction* inverse) override;
    void SetLogScale(bool logScale) override;
    void SetUseParameterCurve(bool use) override;
    void SetZoom(double zoom) override;
    double GetZoom() const override;
    void SetOffset(double offset) override;
    double GetOffset() const override;
    void EnablePositionsZoom(bool enable) override;
    bool IsPositionsZoomEnabled() const override;
    void SetPositionsZoomBaseFactor(int factor) override;
    void SetMaxPositionsZoom(int maximum) override;
    void SetPositionsCount(int count) override;
    int GetPositionsCount() const override;
    int GetZoomedPositionsCount() const override;
    double GetVisiblePositionsCount() const override;
    void ResetPositionsCount() override;
    double GetDefaultPosition(bool clip) const override;
    double GetMinPosition(bool clip) const override;
    double GetMaxPosition(bool clip) const override;
    double ValueToPosition(double value, bool clip) const override;
    double PositionToValue(double position) const override;
    Core::IEventProvider& GetConfigChangedEvent() const override;
    Core::IEventProvider& GetZoomChangedEvent() const override;
    Core::IEventProvider& GetOffsetChangedEvent() const override;
    Core::IEventProvider& GetParamInfoChangedEvent() const override;

    // The number of positions a parameter type allows over a range: 2 for
    // boolean and trigger, the integer part of maximum + 1 - minimum for
    // integer, -1 (continuous) for real and any other type.
    static int GetTypePositionsCount(Objects::EParamType type, double minimum, double maximum);

protected:
    // Stores the count as the type allows it, without an event: a count
    // above the type count (or negative) of a non-real parameter becomes the
    // type count, 0 becomes 1 and one below -1 becomes -1.
    virtual void ApplyPositionsCount(int count);

    // Follows no description at all: the mapping then reads a fixed real
    // description over 0..0 that it does not observe. For a follower whose
    // object is about to go.
    void DetachParamInfo();

private:
    void AttachParamInfo(const IConstParamInfo* info);
    void Refresh();
    double GetRefinementFactor() const;
    int GetTypePositionsCount() const;

    int m_positionsCount;
    bool m_reverse;
    bool m_logScale;
    const IConstParamInfo* m_info;
    bool m_infoObserved;
    mutable Core::CEventProvider m_reverseChangedEvent;
    mutable Core::CEventProvider m_zoomChangedEvent;
    mutable Core::CEventProvider m_offsetChangedEvent;
    mutable Core::CEventProvider m_configChangedEvent;
    mutable Core::CEventProvider m_paramInfoChangedEvent;
    const Math::IFunction* m_responseFunction;
    const Math::IFunction* m_inverseResponseFunction;
    double m_zoom;
    double m_offset;
    double m_positionsZoomBaseFactor;
    double m_maxPositionsZoom;
    double m_minimum;
    double m_maximum;
    double m_linearFactor;
    double m_logFactor;
    double m_ratio;
    double m_windowStart;
    double m_inverseZoom;
    Core::TCommand<CParamViewerConfig> m_infoChangedCommand;
    bool m_positionsZoomEnabled;
    bool m_useParameterCurve;
};

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
