/*
 * Lets a view follow one curve or surface and converts between axis positions and values. A value
 * change of the followed object arrives at Update and leaves as the changed event; a change of an
 * axis config leaves as mapping-changed and then changed, and a zoom change as zoom-changed alone.
 * Connecting replaces three heap-allocated commands on the followed object, while the commands on
 * the axis configs are members that stay attached for the viewer's whole life. The followed object
 * is held by address only, so it must stay alive until another is connected or the viewer is gone.
 */
#include "datamodel/controls/CurveViewer.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

namespace {

// Subscribes a member command so that it is never attached twice.
void Subscribe(Core::IEventProvider& event, Core::ICommand& command)
{
    event.DisconnectAll(&command);
    event.Connect(&command);
}

// Unlike Subscribe, this does not look for an earlier subscription: the callers detach first and
// pass newly created commands.
template <class Object>
void SubscribeObjectCommands(const Object& object, Core::ICommand*& valueCommand, Core::ICommand*& beginCommand,
                             Core::ICommand*& endCommand)
{
    object.GetValueChangedEvent().Connect(valueCommand);
    object.GetBeginCaptureEvent().Connect(beginCommand);
    object.GetEndCaptureEvent().Connect(endCommand);
}

// Disconnects before deleting, since the events refer to the commands by pointer. On the first
// connect the object and the commands are all null: the disconnecting is skipped and deleting null
// does nothing.
template <class Object>
void DeleteObjectCommands(const Object* object, Core::ICommand*& valueCommand, Core::ICommand*& beginCommand,
                          Core::ICommand*& endCommand)
{
    if (object != nullptr)
    {
        object->GetValueChangedEvent().Disconnect(valueCommand, true);
        object->GetBeginCaptureEvent().Disconnect(beginCommand, true);
        object->GetEndCaptureEvent().Disconnect(endCommand, true);
    }
    delete valueCommand;
    delete beginCommand;
    delete endCommand;
    valueCommand = beginCommand = endCommand = nullptr;
}

} // namespace

// --- CCurveViewer -------------------------------------------------------------

CCurveViewer::CCurveViewer(const IConstCaptureCurve& curve)
    : m_curve(nullptr),
      m_xConfig(curve.GetInfo().GetXInfo()),
      m_yConfig(curve.GetInfo().GetYInfo()),
      m_valueCommand(nullptr),
      m_beginCaptureCommand(nullptr),
      m_endCaptureCommand(nullptr),
      m_configCommand(this, &CCurveViewer::OnMappingChanged),
      m_zoomCommand(this, &CCurveViewer::OnZoomChanged),
      m_vertical(false)
{
    // The two axes share both commands, so the handlers cannot tell which axis changed. They are
    // attached before Connect, so a notification raised while it sets the descriptions is relayed
    // as well.
    Subscribe(m_xConfig.GetConfigChangedEvent(), m_configCommand);
    Subscribe(m_yConfig.GetConfigChangedEvent(), m_configCommand);
    Subscribe(m_xConfig.GetZoomChangedEvent(), m_zoomCommand);
    Subscribe(m_yConfig.GetZoomChangedEvent(), m_zoomCommand);
    Connect(curve);
}

CCurveViewer::~CCurveViewer()
{
    // Needs the curve to be still alive, because its events are reached through m_curve.
    Detach();
    m_xConfig.GetConfigChangedEvent().DisconnectAll(&m_configCommand);
    m_yConfig.GetConfigChangedEvent().DisconnectAll(&m_configCommand);
    m_xConfig.GetZoomChangedEvent().DisconnectAll(&m_zoomCommand);
    m_yConfig.GetZoomChangedEvent().DisconnectAll(&m_zoomCommand);
}

void CCurveViewer::Detach()
{
    // Leaves m_curve at the old curve; Connect overwrites it at once and the destructor no longer
    // uses it.
    DeleteObjectCommands(m_curve, m_valueCommand, m_beginCaptureCommand, m_endCaptureCommand);
}

// The cast selects the const overload; without it this function would call itself without end.
void CCurveViewer::Connect(IConstCaptureCurve& curve) { Connect(static_cast<const IConstCaptureCurve&>(curve)); }

void CCurveViewer::Connect(const IConstCaptureCurve& curve)
{
    // Must come before m_curve is replaced, as the old commands have to be removed from the old
    // curve's events.
    Detach();
    m_curve = &curve;
    // Bound to the interface method, so the call is virtual and an override of Update in a derived
    // class would run.
    m_valueCommand = new Core::TCommand<Core::IUpdate>(this, &Core::IUpdate::Update);
    m_beginCaptureCommand = new Core::TCommand<CCurveViewer>(this, &CCurveViewer::OnBeginCapture);
    m_endCaptureCommand = new Core::TCommand<CCurveViewer>(this, &CCurveViewer::OnEndCapture);
    SubscribeObjectCommands(curve, m_valueCommand, m_beginCaptureCommand, m_endCaptureCommand);

    const Objects::IConstCurveInfo& info = curve.GetInfo();
    // m_curve is already the new curve here, so a listener reacting to an axis change evaluates
    // the new one.
    m_xConfig.SetParamInfo(info.GetXInfo());
    m_yConfig.SetParamInfo(info.GetYInfo());
    // Fires even when both descriptions match the old ones, since the new curve may have other
    // values.
    m_changedEvent.Notify();
}

void CCurveViewer::Update() { m_changedEvent.Notify(); }

void CCurveViewer::OnMappingChanged()
{
    // Mapping-changed goes first, so a listener that drops cached positions on it has done so
    // before changed asks for a redraw.
    m_mappingChangedEvent.Notify();
    m_changedEvent.Notify();
}

void CCurveViewer::OnZoomChanged() { m_zoomChangedEvent.Notify(); }

void CCurveViewer::OnBeginCapture() { m_beginCaptureEvent.Notify(); }

void CCurveViewer::OnEndCapture() { m_endCaptureEvent.Notify(); }

Core::IEventProvider& CCurveViewer::GetBeginCaptureEvent() const { return m_beginCaptureEvent; }

Core::IEventProvider& CCurveViewer::GetEndCaptureEvent() const { return m_endCaptureEvent; }

// No null check is needed: the constructor connects a curve and nothing sets the pointer back to
// null.
bool CCurveViewer::IsCaptured() const { return m_curve->IsCaptured(); }

void CCurveViewer::SetVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    // The flag does not enter GetPositionAt, which computes the same result either way; whoever
    // draws has to read IsVertical and swap the axes.
    m_mappingChangedEvent.Notify();
    m_changedEvent.Notify();
}

bool CCurveViewer::IsVertical() const { return m_vertical; }

const IParamViewerConfig& CCurveViewer::GetXConfig() const { return m_xConfig; }

IParamViewerConfig& CCurveViewer::GetXConfig() { return m_xConfig; }

const IParamViewerConfig& CCurveViewer::GetYConfig() const { return m_yConfig; }

IParamViewerConfig& CCurveViewer::GetYConfig() { return m_yConfig; }

const IConstCaptureCurve& CCurveViewer::GetCurve() const { return *m_curve; }

// Goes from position to x value, through the curve to a y value, and back to a position. If the x
// axis maps the position to 10 and the curve gives 3 there, the result is where the y axis puts 3.
// The clip argument reaches only this last step, not xPosition.
double CCurveViewer::GetPositionAt(double xPosition, bool clip) const
{
    const double x = m_xConfig.PositionToValue(xPosition);
    const double y = m_curve->GetValue().Evaluate(x);
    return m_yConfig.ValueToPosition(y, clip);
}

void CCurveViewer::ResetPositionsCounts()
{
    m_xConfig.ResetPositionsCount();
    m_yConfig.ResetPositionsCount();
}

Core::IEventProvider& CCurveViewer::GetChangedEvent() const { return m_changedEvent; }

Core::IEventProvider& CCurveViewer::GetMappingChangedEvent() const { return m_mappingChangedEvent; }

Core::IEventProvider& CCurveViewer::GetZoomChangedEvent() const { return m_zoomChangedEvent; }

// --- CSurfaceViewer -----------------------------------------------------------

CSurfaceViewer::CSurfaceViewer(const IConstCaptureSurface& surface)
    : m_surface(nullptr),
      m_xConfig(surface.GetInfo().GetXInfo()),
      m_yConfig(surface.GetInfo().GetYInfo()),
      m_zConfig(surface.GetInfo().GetZInfo()),
      m_valueCommand(nullptr),
      m_beginCaptureCommand(nullptr),
      m_endCaptureCommand(nullptr),
      m_configCommand(this, &CSurfaceViewer::OnMappingChanged),
      m_zoomCommand(this, &CSurfaceViewer::OnZoomChanged)
{
    // The list holds pointers, so the loop works on the member configs themselves and not on
    // copies.
    for (CParamViewerConfig* config : {&m_xConfig, &m_yConfig, &m_zConfig})
    {
        Subscribe(config->GetConfigChangedEvent(), m_configCommand);
        Subscribe(config->GetZoomChangedEvent(), m_zoomCommand);
    }
    Attach(surface);
}

CSurfaceViewer::~CSurfaceViewer()
{
    // The surface must still exist at this point, as its events are used to remove the commands.
    Detach();
    for (CParamViewerConfig* config : {&m_xConfig, &m_yConfig, &m_zConfig})
    {
        config->GetConfigChangedEvent().DisconnectAll(&m_configCommand);
        config->GetZoomChangedEvent().DisconnectAll(&m_zoomCommand);
    }
}

void CSurfaceViewer::Detach()
{
    DeleteObjectCommands(m_surface, m_valueCommand, m_beginCaptureCommand, m_endCaptureCommand);
}

void CSurfaceViewer::Connect(const IConstCaptureSurface& surface) { Attach(surface); }

void CSurfaceViewer::Connect(IConstCaptureSurface& surface) { Attach(surface); }

// Shared by the constructor and both Connect overloads, which therefore need no cast to reach each
// other.
void CSurfaceViewer::Attach(const IConstCaptureSurface& surface)
{
    // Uses the old m_surface, so it has to run before the assignment below.
    Detach();
    m_surface = &surface;
    m_valueCommand = new Core::TCommand<Core::IUpdate>(this, &Core::IUpdate::Update);
    m_beginCaptureCommand = new Core::TCommand<CSurfaceViewer>(this, &CSurfaceViewer::OnBeginCapture);
    m_endCaptureCommand = new Core::TCommand<CSurfaceViewer>(this, &CSurfaceViewer::OnEndCapture);
    SubscribeObjectCommands(surface, m_valueCommand, m_beginCaptureCommand, m_endCaptureCommand);

    const Objects::IConstSurfaceInfo& info = surface.GetInfo();
    // The axes are set one after another: a listener notified in between can see the new x
    // description beside the old y and z ones.
    m_xConfig.SetParamInfo(info.GetXInfo());
    m_yConfig.SetParamInfo(info.GetYInfo());
    m_zConfig.SetParamInfo(info.GetZInfo());
    m_changedEvent.Notify();
}

void CSurfaceViewer::Update() { m_changedEvent.Notify(); }

void CSurfaceViewer::OnMappingChanged()
{
    // Same order as in the curve viewer: first the mapping, then the general change.
    m_mappingChangedEvent.Notify();
    m_changedEvent.Notify();
}

void CSurfaceViewer::OnZoomChanged() { m_zoomChangedEvent.Notify(); }

void CSurfaceViewer::OnBeginCapture() { m_beginCaptureEvent.Notify(); }

void CSurfaceViewer::OnEndCapture() { m_endCaptureEvent.Notify(); }

Core::IEventProvider& CSurfaceViewer::GetBeginCaptureEvent() const { return m_beginCaptureEvent; }

Core::IEventProvider& CSurfaceViewer::GetEndCaptureEvent() const { return m_endCaptureEvent; }

bool CSurfaceViewer::IsCaptured() const { return m_surface->IsCaptured(); }

const IParamViewerConfig& CSurfaceViewer::GetXConfig() const { return m_xConfig; }

IParamViewerConfig& CSurfaceViewer::GetXConfig() { return m_xConfig; }

const IParamViewerConfig& CSurfaceViewer::GetYConfig() const { return m_yConfig; }

IParamViewerConfig& CSurfaceViewer::GetYConfig() { return m_yConfig; }

const IParamViewerConfig& CSurfaceViewer::GetZConfig() const { return m_zConfig; }

IParamViewerConfig& CSurfaceViewer::GetZConfig() { return m_zConfig; }

// As for the curve, with two inputs: both positions become values, the surface gives z, and only
// the z position is subject to clip.
double CSurfaceViewer::GetPositionAt(double xPosition, double yPosition, bool clip) const
{
    const double x = m_xConfig.PositionToValue(xPosition);
    const double y = m_yConfig.PositionToValue(yPosition);
    const double z = m_surface->GetValue().Evaluate(x, y);
    return m_zConfig.ValueToPosition(z, clip);
}

void CSurfaceViewer::ResetPositionsCounts()
{
    m_xConfig.ResetPositionsCount();
    m_yConfig.ResetPositionsCount();
    m_zConfig.ResetPositionsCount();
}

Core::IEventProvider& CSurfaceViewer::GetChangedEvent() const { return m_changedEvent; }

Core::IEventProvider& CSurfaceViewer::GetMappingChangedEvent() const { return m_mappingChangedEvent; }

Core::IEventProvider& CSurfaceViewer::GetZoomChangedEvent() const { return m_zoomChangedEvent; }

// Refers to the surface connected at the time of the call; a later Connect does not redirect a
// reference kept by the caller.
const IConstCaptureSurface& CSurfaceViewer::GetSurface() const { return *m_surface; }

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
