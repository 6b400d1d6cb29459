#pragma once

// The parameter text control: a text viewer whose text can be set. A set text
// is parsed back into a value, clamped to the description's range and written
// into the parameter; a text that does not parse changes nothing, and the
// shown text returns to the formatted value either way.

#include "datamodel/controls/ParamTextViewer.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

class IParamTextControl : public virtual IParamTextViewer, public virtual TICaptureValue<char const*>
{
public:
    ~IParamTextControl() override = default;

    virtual ICaptureParam* GetControlledParam() const = 0;
};

// Holds the parameter's writable interface without owning it; the parameter
// must outlive the control or the control must be detached first
// (Connect (null)). BeginCapture and EndCapture go straight to the
// parameter; a gesture this control began is ended when the control is torn
// down or moved to another parameter.
class CParamTextControl : public CBaseParamTextViewer,
                          public virtual IParamTextControl,
                          public virtual Core::TIConnect<ICaptureParam>
{
public:
    explicit CParamTextControl(ICaptureParam& parameter);
    ~CParamTextControl() override;

    // TIConnect
    void Connect(ICaptureParam& parameter) override;
    // Null detaches.
    void Connect(ICaptureParam* parameter);

    void BeginCapture() override;
    // Parses the text (numbers in the classic "C" locale), clamps and sets
    // the value; not bracketed by a gesture of its own.
    void SetValue(char const* text) override;
    void EndCapture() override;
    ICaptureParam* GetControlledParam() const override;

private:
    void EndHeldGesture();

    ICaptureParam* m_controlledParam;
    // Whether the gesture in progress on the parameter was begun here.
    bool m_gestureHeld;
};

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
