#include "SkinEngine/bindings/WidgetBindings.h"

#include "SkinEngine/bindings/PublishSequence.h"

#include <climits>
#include <string>

namespace Tavrel {
namespace AppEngine {

using Bindings::CPublishSequence;
using Bindings::SPropertyRow;
using DataModel::Controls::CParamControl;
using DataModel::Controls::ICurveViewer;
using DataModel::Controls::IParamViewer;
using DataModel::Controls::IParamViewerConfig;
using DataModel::Objects::EParamType;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;
using GUI::IObject;
using GUI::IWidgetBase;
using GUI::IWindow;
using GUI::OpenGL::COpenGLWidget;
using GUI::OpenGL::COpenGLWidgetBase;

namespace {

SPropertyRow Row(const char* suffix, EParamType type, double minimum, double maximum)
{
    return {suffix,
            nullptr,
            type,
            minimum,
            maximum,
            true,
            0.0,
            type == kParamTypeBoolean ? Bindings::kListTexts : Bindings::kStandardTexts,
            type == kParamTypeBoolean ? "Off;On" : nullptr};
}
SPropertyRow Flag(const char* suffix) { return Row(suffix, kParamTypeBoolean, 0, 1); }
SPropertyRow Fraction(const char* suffix) { return Row(suffix, kParamTypeReal, 0, 1); }
SPropertyRow Count(const char* suffix) { return Row(suffix, kParamTypeInteger, 0, INT_MAX); }

// The prefix and the name as one suffix ("x_" + "zoom").
std::string Prefixed(const char* prefix, const char* name)
{
    return std::string(prefix != nullptr ? prefix : "") + name;
}

template <class Make>
bool PublishString(ISkinModel& model, ISkinModelExposure* required, const char* id, const char* suffix, bool writable,
                   Make make)
{
    if (!Bindings::HasId(id))
        return true;
    const Core::CCharString objectId = Bindings::MakeObjectId(id, suffix);
    if (!Bindings::IsRequired(required, objectId.GetString()))
        return true;
    auto* wrapper = make();
    DataModel::Objects::CStringInfo info;
    info.SetName(objectId.GetString());
    info.SetDefaultValue(wrapper->GetValue());
    wrapper->GetWritableInfo().CopyFrom(info);
    if constexpr (std::is_convertible<decltype(wrapper), CStringFaces::Disconnectable*>::value)
    {
        if (writable)
            return model.AddDisconnectableString(objectId.GetString(), wrapper, required, true);
    }
    return model.AddDisconnectableConstString(objectId.GetString(), wrapper, required, true);
}

template <class Cell>
bool PublishVisibleCell(ISkinModel& model, ISkinModelExposure* required, const char* id, Cell& cell)
{
    CPublishSequence sequence(model, required, id);
    sequence.Writable(Flag("visible"), [&] {
        return new TParamProperty<Cell, bool>(&cell, &Cell::IsVisible, &Cell::SetVisible, nullptr, nullptr, nullptr,
                                              nullptr, nullptr);
    });
    return sequence.GetResult();
}

} // namespace

bool PublishSkinWindowOpacity(ISkinModel& model, ISkinModelExposure* required, ISkinWidget& skin)
{
    if (!Bindings::IsRequired(required, "window.opacity"))
        return true;
    auto* wrapper =
        new TParamProperty<ISkinWidget, double>(&skin, &ISkinWidget::GetWindowOpacity, &ISkinWidget::SetWindowOpacity,
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
    return Bindings::PublishWritable(
        model, required, "window.opacity", wrapper,
        Bindings::MakeParamInfo(
            {"Window Opacity", kParamTypeReal, 0, 1, skin.GetWindowOpacity(), Bindings::kStandardTexts, nullptr}));
}

bool PublishWidgetProperties(ISkinModel& model, ISkinModelExposure* required, const char* id, IWidgetBase& widget)
{
    CPublishSequence sequence(model, required, id, false);
    sequence.Const(Flag("mouse_over"), [&] {
        return new TConstParamProperty<IWidgetBase, bool>(&widget, &IWidgetBase::IsMouseOver,
                                                          &widget.GetMouseOverEventProvider(), nullptr, nullptr);
    });
    sequence.Writable(Flag("focus"), [&] {
        return new TParamProperty<IObject, bool>(&widget, &IObject::HasFocus, &IObject::SetFocus, nullptr, nullptr,
                                                 &widget.GetFocusEventProvider(), nullptr, nullptr);
    });
    sequence.Writable(Fraction("opacity"), [&] {
        return new TParamProperty<IObject, float>(&widget, &IObject::GetOpacity, &IObject::SetOpacity, nullptr, nullptr,
                                                  &widget.GetOpacityEventProvider(), nullptr, nullptr);
    });
    return sequence.GetResult();
}

bool PublishWindowProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                             CWindowController& controller, IWindow& window)
{
    CPublishSequence sequence(model, required, id, false);
    sequence.Writable(Flag("focus"), [&] {
        return new TParamProperty<IObject, bool>(&window, &IObject::HasFocus, &IObject::SetFocus, nullptr, nullptr,
                                                 &window.GetFocusEventProvider(), nullptr, nullptr);
    });
    sequence.Writable(Fraction("opacity"), [&] {
        return new TParamProperty<IObject, float>(&window, &IObject::GetOpacity, &IObject::SetOpacity, nullptr, nullptr,
                                                  &window.GetOpacityEventProvider(), nullptr, nullptr);
    });
    sequence.Writable(Flag("visible"), [&] {
        return new TParamProperty<CWindowController, bool>(&controller, &CWindowController::IsVisible,
                                                           &CWindowController::SetVisible, nullptr, nullptr,
                                                           &window.GetVisibleEventProvider(), nullptr, nullptr);
    });
    sequence.Writable(Flag("modal"), [&] {
        return new TParamProperty<CWindowController, bool>(&controller, &CWindowController::IsModal,
                                                           &CWindowController::SetModal, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr);
    });
    for (const bool vertical : {false, true})
        sequence.Writable(Row(vertical ? "v_position" : "h_position", kParamTypeInteger, INT_MIN, INT_MAX), [&] {
            return new CObjectPositionWrapper(&window, &IObject::GetPosition, &IObject::SetPosition,
                                              vertical ? &Core::C2DPoint::GetY : &Core::C2DPoint::GetX,
                                              vertical ? &Core::C2DPoint::SetY : &Core::C2DPoint::SetX, nullptr,
                                              nullptr, nullptr, nullptr, nullptr);
        });
    const bool title = PublishString(model, required, id, "title", true, [&] {
        return new CWindowTitleWrapper(&window, &IWindow::GetTitle, &IWindow::SetTitle, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
    });
    return title && sequence.GetResult();
}

bool PublishCellVisible(ISkinModel& model, ISkinModelExposure* required, const char* id,
                        GUI::CLightWidgetLayoutCell& cell)
{
    return PublishVisibleCell(model, required, id, cell);
}

bool PublishCellVisible(ISkinModel& model, ISkinModelExposure* required, const char* id, GUI::CWidgetLayoutCell& cell)
{
    return PublishVisibleCell(model, required, id, cell);
}

bool PublishViewerMapping(ISkinModel& model, ISkinModelExposure* required, const char* id, const char* prefix,
                          IParamViewerConfig& mapping)
{
    const std::string positions = Prefixed(prefix, "positions_count");
    const std::string zoom = Prefixed(prefix, "zoom");
    const std::string offset = Prefixed(prefix, "offset");
    CPublishSequence sequence(model, required, id, false);
    SPropertyRow positionsRow = Count(positions.c_str());
    positionsRow.minimum = -1; // -1: continuous
    sequence.Writable(positionsRow, [&] {
        return new TParamProperty<IParamViewerConfig, int>(&mapping, &IParamViewerConfig::GetPositionsCount,
                                                           &IParamViewerConfig::SetPositionsCount, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr);
    });
    sequence.Writable(Row(zoom.c_str(), kParamTypeReal, 1, 1000), [&] {
        return new TParamProperty<IParamViewerConfig, double>(&mapping, &IParamViewerConfig::GetZoom,
                                                              &IParamViewerConfig::SetZoom, nullptr, nullptr,
                                                              &mapping.GetZoomChangedEvent(), nullptr, nullptr);
    });
    sequence.Writable(Fraction(offset.c_str()), [&] {
        return new TParamProperty<IParamViewerConfig, double>(&mapping, &IParamViewerConfig::GetOffset,
                                                              &IParamViewerConfig::SetOffset, nullptr, nullptr,
                                                              &mapping.GetOffsetChangedEvent(), nullptr, nullptr);
    });
    return sequence.GetResult();
}

bool PublishCurveOrientation(ISkinModel& model, ISkinModelExposure* required, const char* id, const char* prefix,
                             ICurveViewer& viewer)
{
    const std::string orientation = Prefixed(prefix, "orientation");
    CPublishSequence sequence(model, required, id);
    sequence.Writable(Flag(orientation.c_str()), [&] {
        return new TParamProperty<ICurveViewer, bool>(&viewer, &ICurveViewer::IsVertical, &ICurveViewer::SetVertical,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    return sequence.GetResult();
}

bool PublishMeterValue(ISkinModel& model, ISkinModelExposure* required, const char* id, IParamViewer& viewer)
{
    CPublishSequence sequence(model, required, id);
    sequence.Const(Fraction("value"), [&] {
        Core::ICapture& gesture = viewer.GetParamCapture();
        return new TConstParamProperty<IParamViewer, double>(
            &viewer, &IParamViewer::GetPosition, &viewer.GetPositionChangedEvent(), &gesture.GetBeginCaptureEvent(),
            &gesture.GetEndCaptureEvent());
    });
    return sequence.GetResult();
}

bool PublishControlValue(ISkinModel& model, ISkinModelExposure* required, const char* id, const char* prefix,
                         CParamControl& control)
{
    const std::string value = Prefixed(prefix, "value");
    CPublishSequence sequence(model, required, id);
    sequence.Writable(Fraction(value.c_str()), [&] {
        Core::ICapture& gesture = control.GetParamCapture();
        return new TParamProperty<CParamControl, double>(
            &control, &CParamControl::GetPosition, &CParamControl::SetPosition, &CParamControl::BeginPositionCapture,
            &CParamControl::EndPositionCapture, &control.GetPositionChangedEvent(), &gesture.GetBeginCaptureEvent(),
            &gesture.GetEndCaptureEvent());
    });
    return sequence.GetResult();
}

bool Publish3DCurvesPositions(ISkinModel& model, ISkinModelExposure* required, const char* id,
                              DataModel::GUIWidgets::C3DXYZCurves& curves)
{
    typedef DataModel::GUIWidgets::C3DXYZCurves Curves;
    CPublishSequence sequence(model, required, id);
    sequence.Writable(Count("positions_count"), [&] {
        return new TParamProperty<Curves, int>(&curves, &Curves::GetPointsCount, &Curves::SetPointsCount, nullptr,
                                               nullptr, nullptr, nullptr, nullptr);
    });
    return sequence.GetResult();
}

bool Publish3DSurfaceDrawStyle(ISkinModel& model, ISkinModelExposure* required, const char* id,
                               DataModel::GUIWidgets::C3DColorSurface& surface)
{
    typedef DataModel::GUIWidgets::C3DColorSurface Surface;
    CPublishSequence sequence(model, required, id);
    // Points can be asked for by the skin only: the parameter offers the
    // wireframe and the solid surface.
    SPropertyRow row = Row("draw_style", kParamTypeInteger, 1, 2);
    row.texts = Bindings::kListTexts;
    row.textsArgument = "wireframe;solid";
    row.firstText = 1;
    sequence.Writable(row, [&] {
        return new TParamProperty<Surface, int>(&surface, &Surface::GetDrawStyle, &Surface::SetDrawStyle, nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
    });
    return sequence.GetResult();
}

bool Publish3DViewProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                             GUI::OpenGL::CGUI3DObjectViewer& view)
{
    typedef TParamProperty<COpenGLWidget, float> CViewProperty;
    typedef float (COpenGLWidget::*Get)() const;
    typedef void (COpenGLWidget::*Set)(float);
    typedef Core::CEventProvider& (COpenGLWidget::*Event)();
    struct SAxis
    {
        const char* suffix;
        Get get;
        Set set;
        Event changed; // null: no owner event
        double minimum;
        double maximum;
    };
    const SAxis axes[] = {
        {"x_ratio", &COpenGLWidget::GetScaleX, &COpenGLWidget::SetScaleX, nullptr, -100, 100},
        {"y_ratio", &COpenGLWidget::GetScaleY, &COpenGLWidget::SetScaleY, nullptr, -100, 100},
        {"z_ratio", &COpenGLWidget::GetScaleZ, &COpenGLWidget::SetScaleZ, nullptr, -100, 100},
        {"transform.rx", &COpenGLWidget::GetRotationX, &COpenGLWidget::SetRotationX,
         &COpenGLWidget::GetRotationXChangedEvent, -360, 360},
        {"transform.ry", &COpenGLWidget::GetRotationY, &COpenGLWidget::SetRotationY,
         &COpenGLWidget::GetRotationYChangedEvent, -360, 360},
        {"transform.rz", &COpenGLWidget::GetRotationZ, &COpenGLWidget::SetRotationZ,
         &COpenGLWidget::GetRotationZChangedEvent, -360, 360},
        {"transform.tx", &COpenGLWidget::GetTranslationX, &COpenGLWidget::SetTranslationX,
         &COpenGLWidget::GetTranslationXChangedEvent, -100, 100},
        {"transform.ty", &COpenGLWidget::GetTranslationY, &COpenGLWidget::SetTranslationY,
         &COpenGLWidget::GetTranslationYChangedEvent, -100, 100},
        {"transform.tz", &COpenGLWidget::GetTranslationZ, &COpenGLWidget::SetTranslationZ,
         &COpenGLWidget::GetTranslationZChangedEvent, -100, 100},
    };
    COpenGLWidget& widget = view;
    Core::ICapture& gesture = widget.GetCapture();
    CPublishSequence sequence(model, required, id, false);
    for (const SAxis& axis : axes)
        sequence.Writable(Row(axis.suffix, kParamTypeReal, axis.minimum, axis.maximum), [&] {
            const bool relayed = axis.changed != nullptr;
            return new CViewProperty(
                &widget, axis.get, axis.set, nullptr, nullptr, relayed ? &(widget.*axis.changed)() : nullptr,
                relayed ? &gesture.GetBeginCaptureEvent() : nullptr, relayed ? &gesture.GetEndCaptureEvent() : nullptr);
        });
    bool result = sequence.GetResult();
    typedef const char* (COpenGLWidgetBase::*Text)() const;
    const std::pair<const char*, Text> texts[] = {{"vendor", &COpenGLWidgetBase::GetVendor},
                                                  {"renderer", &COpenGLWidgetBase::GetRenderer},
                                                  {"version", &COpenGLWidgetBase::GetVersion}};
    for (const auto& text : texts)
        result =
            PublishString(model, required, id, text.first, false,
                          [&] { return new COpenGLTextWrapper(&widget, text.second, nullptr, nullptr, nullptr); }) &&
            result;
    return result;
}

} // namespace AppEngine
} // namespace Tavrel
