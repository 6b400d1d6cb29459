#pragma once

// The parameter control: a parameter viewer that also edits its parameter.
// A widget works only in positions 0..1; the control maps them to values
// through its own mapping and turns the widget's gestures into the
// parameter's edit gestures: BeginCapture, any number of SetPosition or
// ResetToDefault, then EndCapture.

#include "datamodel/controls/ParamViewer.h"
#include "datamodel/controls/UpdateAndEnable.h"
#include "foundation/core/Enable.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

class IParamControl : public virtual IParamViewer, public virtual Core::ICapture, public virtual Core::IEnable
{
public:
    ~IParamControl() override = default;

    // The control's own gesture, repeated on the parameter.
    void BeginCapture() override = 0;
    void EndCapture() override = 0;
    // Sets the parameter to the value at the position (clamped to 0..1).
    virtual void SetPosition(double position) = 0;
    // Sets the description's default, unmapped and unquantised.
    virtual void ResetToDefault() = 0;
    // The gesture of the position itself, for whoever publishes the position
    // as a value of its own: begins and ends the parameter capture mirror.
    virtual void BeginPositionCapture() = 0;
    virtual void EndPositionCapture() = 0;
    // Fine mode multiplies the positions count by the fine ratio; it is
    // refused (IsFineMode stays false) where the type cannot hold the finer
    // count.
    virtual void SetFineMode(bool fine) = 0;
    virtual bool IsFineMode() const = 0;
    virtual void SetFineRatio(int ratio) = 0;
    virtual int GetFineRatio() const = 0;
    virtual ICaptureParam* GetControlledParam() const = 0;
    // Key steps per page step.
    virtual double GetPageRatio() const = 0;
};

// Holds the parameter's writable interface without owning it; the parameter
// must outlive the control or the control must be detached first
// (Connect (null)). A gesture the control began on its parameter is ended
// when the control is torn down or moved to another parameter, so the
// parameter (and the host watching it) is never left in an edit gesture.
class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Core::TIConnect<ICaptureParam>
{
public:
    explicit CParamControl(ICaptureParam& parameter);
    ~CParamControl() override;

    // IEnable: gates SetPosition and ResetToDefault only.
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;

    // TIConnect
    void Connect(ICaptureParam& parameter) override;
    // Null detaches.
    void Connect(ICaptureParam* parameter);

    // ICapture
    void BeginCapture() override;
    void EndCapture() override;

    // IParamControl
    void SetPosition(double position) override;
    void ResetToDefault() override;
    ICaptureParam* GetControlledParam() const override;
    double GetPageRatio() const override;
    void SetFineMode(bool fine) override;
    bool IsFineMode() const override;
    // A ratio of 0 or less becomes 1.
    void SetFineRatio(int ratio) override;
    int GetFineRatio() const override;
    void BeginPositionCapture() override;
    void EndPositionCapture() override;

private:
    Core::CEnable m_enable;
    ICaptureParam* m_controlledParam;
    const double m_pageRatio;
    int m_fineRatio;
    bool m_fineMode;
};

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
