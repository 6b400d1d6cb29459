#pragma once

// Model objects whose value is a formula over other model objects: a
// read-only parameter (FORMULA_PARAM, the condition of a trigger), a
// read-only curve (FORMULA_CURVE) and a read-only surface (FORMULA_SURFACE).
// The formula's names are bound to model objects by the deferred
// connections: a number parameter to a read-only parameter, a function
// parameter to a read-only curve, a binary-function parameter to a
// read-only surface. Every notification of an input is pushed
// into the formula and announced once as a change of the formula object;
// overlapping gestures of the inputs are announced as one gesture.
//
// No locks: handlers run on the thread that notifies the input. An event
// provider skips a listener that is still running, so formulas that depend
// on each other in a cycle settle after one pass.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/capture/CaptureObjectWrapper.h"
#include "datamodel/capture/ConstantParam.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/StringHash.h"
#include "math/Constants.h"
#include "math/Function.h"
#include "math/formula/ParametrizedFormula.h"

#include <boost/unordered_map.hpp>
#include <memory>

namespace Tavrel {
namespace DataModel {
namespace Objects {

typedef TIConstCaptureObject<double, IConstParamInfo> IConstCaptureParamFace;
typedef TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo> IConstCaptureCurveFace;
typedef TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo> IConstCaptureSurfaceFace;

// A read-only curve over a function that is not owned.
class CFunctionToCaptureCurveAdapter : public virtual IConstCaptureCurveFace
{
public:
    typedef Math::IFunction FunctionType;

    CFunctionToCaptureCurveAdapter(const Math::IFunction* function, bool owned);
    CFunctionToCaptureCurveAdapter(const CFunctionToCaptureCurveAdapter&) = delete;
    CFunctionToCaptureCurveAdapter& operator=(const CFunctionToCaptureCurveAdapter&) = delete;
    ~CFunctionToCaptureCurveAdapter() override;

    const Math::IFunction& GetValue() const override { return *m_function; }
    const IConstCurveInfo& GetInfo() const override { return m_info; }
    const IConstCurveInfo& GetInfo() override { return m_info; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return false; }

    CCurveInfo& GetWritableInfo() { return m_info; }

protected:
    CCurveInfo m_info;
    const Math::IFunction* m_function;
    bool m_owned;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
};

// A read-only surface over a binary function that is not owned.
class CBinaryFunctionToCaptureSurfaceAdapter : public virtual IConstCaptureSurfaceFace
{
public:
    typedef Math::IBinaryFunction FunctionType;

    CBinaryFunctionToCaptureSurfaceAdapter(const Math::IBinaryFunction* function, bool owned);
    CBinaryFunctionToCaptureSurfaceAdapter(const CBinaryFunctionToCaptureSurfaceAdapter&) = delete;
    CBinaryFunctionToCaptureSurfaceAdapter& operator=(const CBinaryFunctionToCaptureSurfaceAdapter&) = delete;
    ~CBinaryFunctionToCaptureSurfaceAdapter() override;

    const Math::IBinaryFunction& GetValue() const override { return *m_function; }
    const IConstSurfaceInfo& GetInfo() const override { return m_info; }
    const IConstSurfaceInfo& GetInfo() override { return m_info; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return false; }

    CSurfaceInfo& GetWritableInfo() { return m_info; }

protected:
    CSurfaceInfo m_info;
    const Math::IBinaryFunction* m_function;
    bool m_owned;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
};

// The formula object: Base reads the built function (for numbers the data
// model's constant parameter), Wrapper is the disconnectable face under
// which the model registers it.
template <class Function, class Base, class Wrapper>
class TParametrizedCaptureObject : public Base, public virtual Wrapper
{
public:
    // Takes the function over (null is not allowed).
    explicit TParametrizedCaptureObject(Math::TIParametrizedFunction<Function>* function)
        : Base(function->GetFunction(), false), m_function(function)
    {
    }
    TParametrizedCaptureObject(const TParametrizedCaptureObject&) = delete;
    TParametrizedCaptureObject& operator=(const TParametrizedCaptureObject&) = delete;

    ~TParametrizedCaptureObject() override
    {
        Disconnect();
        // The built function goes with the parametrized one; Base only
        // points at it and must not read it any more.
        m_function.reset();
    }

    Math::TIParametrizedFunction<Function>& GetParametrizedFunction() { return *m_function; }

    // Binds one formula name to one input, replacing an earlier input of
    // that name; the input's value is pushed (and announced) at once.
    void ConnectParamInput(const char* name, IConstCaptureParamFace& input) { Connect(m_params, name, input); }
    void ConnectCurveInput(const char* name, IConstCaptureCurveFace& input) { Connect(m_curves, name, input); }
    void ConnectSurfaceInput(const char* name, IConstCaptureSurfaceFace& input) { Connect(m_surfaces, name, input); }

    // Drops every input; the formula keeps the values it last received and
    // nothing is announced (not even the end of a gesture under way).
    void Disconnect() override
    {
        m_captureCount = 0;
        m_params.clear();
        m_curves.clear();
        m_surfaces.clear();
    }

    int GetConnectedInputCount() const
    {
        return static_cast<int>(m_params.size() + m_curves.size() + m_surfaces.size());
    }

private:
    template <class Input>
    class THandler
    {
    public:
        THandler(TParametrizedCaptureObject& owner, const char* name, Input& input)
            : m_owner(owner), m_name(name), m_input(input), m_beginCommand(this, &THandler::OnBeginCapture),
              m_endCommand(this, &THandler::OnEndCapture), m_valueCommand(this, &THandler::OnValueChanged)
        {
            m_input.GetBeginCaptureEvent().Connect(m_beginCommand);
            m_input.GetEndCaptureEvent().Connect(m_endCommand);
            m_input.GetValueChangedEvent().Connect(m_valueCommand);
            OnValueChanged();
        }
        THandler(const THandler&) = delete;
        THandler& operator=(const THandler&) = delete;
        ~THandler()
        {
            m_input.GetBeginCaptureEvent().DisconnectAll(&m_beginCommand);
            m_input.GetEndCaptureEvent().DisconnectAll(&m_endCommand);
            m_input.GetValueChangedEvent().DisconnectAll(&m_valueCommand);
        }

    private:
        void OnValueChanged()
        {
            if (m_owner.SetInput(m_name.GetString(), m_input.GetValue()))
                m_owner.m_valueChangedEvent.Notify();
        }
        void OnBeginCapture()
        {
            if (m_owner.m_captureCount++ == 0)
                m_owner.m_beginCaptureEvent.Notify();
        }
        void OnEndCapture()
        {
            if (--m_owner.m_captureCount == 0)
                m_owner.m_endCaptureEvent.Notify();
        }

        TParametrizedCaptureObject& m_owner;
        Core::CCharString m_name;
        Input& m_input;
        Core::TCommand<THandler> m_beginCommand;
        Core::TCommand<THandler> m_endCommand;
        Core::TCommand<THandler> m_valueCommand;
    };

    template <class Input>
    using THandlers = boost::unordered_map<Core::CCharString, std::unique_ptr<THandler<Input>>,
                                           CoreUtilities::CCharStringHash, CoreUtilities::CCharStringEquals>;

    bool SetInput(const char* name, double value) { return m_function->SetParameter(name, value); }
    bool SetInput(const char* name, const Math::IFunction& value) { return m_function->SetFunctionParameter(name, value); }
    bool SetInput(const char* name, const Math::IBinaryFunction& value)
    {
        return m_function->SetBinaryFunctionParameter(name, value);
    }

    template <class Input>
    void Connect(THandlers<Input>& handlers, const char* name, Input& input)
    {
        if (name == nullptr)
            return;
        handlers.erase(Core::CCharString(name));
        // The handler pushes the value from its construction on, so it is
        // filed first and built in place.
        std::unique_ptr<THandler<Input>>& slot = handlers[Core::CCharString(name)];
        slot.reset(new THandler<Input>(*this, name, input));
    }

    std::unique_ptr<Math::TIParametrizedFunction<Function>> m_function;
    THandlers<IConstCaptureParamFace> m_params;
    THandlers<IConstCaptureCurveFace> m_curves;
    THandlers<IConstCaptureSurfaceFace> m_surfaces;
    int m_captureCount = 0;
};

typedef TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter,
                                   TIConstCaptureObjectWrapper<double, IConstParamInfo>>
    CFormulaParam;
typedef TParametrizedCaptureObject<Math::IFunction, CFunctionToCaptureCurveAdapter,
                                   TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>>
    CFormulaCurve;
typedef TParametrizedCaptureObject<Math::IBinaryFunction, CBinaryFunctionToCaptureSurfaceAdapter,
                                   TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>>
    CFormulaSurface;

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
