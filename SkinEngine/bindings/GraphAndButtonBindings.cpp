/*
 * Turns members of graph drawers, parameter buttons and the scratch pad into skin parameters. Each
 * public function opens one CPublishSequence for its element, and the helpers add rows to it,
 * pairing a description with a lambda that builds the wrapper. The sequence runs that lambda at
 * once, and only for a property the skin wants, so capturing locals by reference is sound. The
 * graph and scratch pad functions pass false for stopOnFailure: a failed registration makes the
 * result false, yet the later properties are still tried.
 */
#include "SkinEngine/bindings/GraphAndButtonBindings.h"

#include "SkinEngine/bindings/PublishSequence.h"

#include <climits>
#include <type_traits>

namespace Tavrel {
namespace AppEngine {

using Bindings::CPublishSequence;
using Bindings::SPropertyRow;
using DataModel::GUIWidgets::CCurveGraphics;
using DataModel::GUIWidgets::CGridGraphics;
using DataModel::GUIWidgets::CGUICurveOverTimeColorMapDrawer;
using DataModel::GUIWidgets::CGUISurfaceColorMapDrawer;
using DataModel::GUIWidgets::CParamScratchPad;
using DataModel::GUIWidgets::CXYCurvesGraphics;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;

namespace {

// Describes a two-state property. The texts are listed in value order, so with "Off;On" 0 reads
// "Off" and 1 reads "On". The null name makes the full object id the parameter's name, and the
// default is the owner's state at publication, which leaves the fixed default of 0 unused.
SPropertyRow Switch(const char* suffix, const char* texts)
{
    return {suffix, nullptr, kParamTypeBoolean, 0, 1, true, 0, Bindings::kListTexts, texts};
}

// An integer over 0..int max whose text keeps the real standard "%.2f".
SPropertyRow Count(const char* suffix)
{
    // No text argument is needed, because MakeParamInfo reads it only for number and list texts.
    return {suffix, nullptr, kParamTypeInteger, 0, INT_MAX, true, 0, Bindings::kStandardTexts, nullptr};
}

// A setting read and written as the getter's type (the owner's members may
// be declared in a base).
template <class Owner, class Getter, class Setter>
void AddSetting(CPublishSequence& sequence, const SPropertyRow& row, Owner& owner, Getter getter, Setter setter)
{
    // The getter is not called here, as decltype only inspects the expression. decay drops a
    // reference and const, so a getter returning const int& would still give a wrapper of int.
    typedef typename std::decay<decltype((owner.*getter)())>::type T;
    sequence.Writable(row, [&] {
        // No event of the owner is handed over, unlike in AddExtraPixels, so a change made
        // directly on the owner is not announced through this property.
        return new TSettingWrapper<Owner, T>(&owner, getter, setter, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

// ".x_extra_pixels" and ".y_extra_pixels", read-only, following the
// drawer's event.
template <class Drawer>
void AddExtraPixels(CPublishSequence& sequence, Drawer& drawer)
{
    // Registers x before y. The flag picks both the suffix and the getter, and the two choices
    // must stay in step.
    for (const bool vertical : {false, true})
        sequence.Const(Count(vertical ? "y_extra_pixels" : "x_extra_pixels"), [&] {
            // Both getters need the same signature, since the conditional has to yield a single
            // member pointer type. The one event serves both directions.
            return new TExtraPixelsWrapper<Drawer>(&drawer,
                                                   vertical ? &Drawer::GetYExtraPixels : &Drawer::GetXExtraPixels,
                                                   &drawer.GetExtraPixelsChangedEvent(), nullptr, nullptr);
        });
}

// The extra pixels and ".anti_alias" of a curve drawer.
template <class Graphics>
void AddCurveDrawing(CPublishSequence& sequence, Graphics& graphics)
{
    AddExtraPixels(sequence, graphics);
    // Comes after the extra pixels, and is still attempted if one of those failed, because the
    // callers' sequences do not stop.
    AddSetting(sequence, Switch("anti_alias", "Off;On"), graphics, &Graphics::IsAntiAlias, &Graphics::SetAntiAlias);
}

template <class Drawer>
bool PublishExtraPixels(ISkinModel& model, ISkinModelExposure* required, const char* id, Drawer& drawer)
{
    // With false, y_extra_pixels is still registered when x_extra_pixels fails; the result is
    // false all the same.
    CPublishSequence sequence(model, required, id, false);
    AddExtraPixels(sequence, drawer);
    return sequence.GetResult();
}

template <class Button>
bool PublishLoop(ISkinModel& model, ISkinModelExposure* required, const char* id, Button& button)
{
    // Keeps the default stop on failure, which makes no difference to a sequence of one property.
    CPublishSequence sequence(model, required, id);
    SPropertyRow row = Switch("loop", "false;true");
    // Replaces the null name from Switch, so the parameter of an element "knob" is named "Loop"
    // and not "knob.loop". The object id keeps the lower-case suffix.
    row.name = "Loop";
    AddSetting(sequence, row, button, &Button::IsLoop, &Button::SetLoop);
    return sequence.GetResult();
}

} // namespace

bool PublishCurveGraphProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                 CCurveGraphics& graphics)
{
    CPublishSequence sequence(model, required, id, false);
    AddCurveDrawing(sequence, graphics);
    return sequence.GetResult();
}

bool PublishXYCurvesGraphProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                    CXYCurvesGraphics& graphics)
{
    CPublishSequence sequence(model, required, id, false);
    AddCurveDrawing(sequence, graphics);
    // The range 0 to 1 matches the two texts: 0 reads "Dots" and 1 reads "Curve".
    AddSetting(sequence,
               {"graph_style", nullptr, kParamTypeInteger, 0, 1, true, 0, Bindings::kListTexts, "Dots;Curve"},
               graphics, &CXYCurvesGraphics::GetGraphStyle, &CXYCurvesGraphics::SetGraphStyle);
    AddSetting(sequence, Count("positions_count"), graphics, &CXYCurvesGraphics::GetPositionsCount,
               &CXYCurvesGraphics::SetPositionsCount);
    return sequence.GetResult();
}

bool PublishGridProperties(ISkinModel& model, ISkinModelExposure* required, const char* id, CGridGraphics& graphics)
{
    return PublishExtraPixels(model, required, id, graphics);
}

bool PublishCurveOverTimeColorMapProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                            CGUICurveOverTimeColorMapDrawer& drawer)
{
    CPublishSequence sequence(model, required, id, false);
    AddExtraPixels(sequence, drawer);
    // The first text belongs to false, so IsPaused returning false reads "running".
    AddSetting(sequence, Switch("paused", "running;paused"), drawer, &CGUICurveOverTimeColorMapDrawer::IsPaused,
               &CGUICurveOverTimeColorMapDrawer::SetPaused);
    return sequence.GetResult();
}

bool PublishSurfaceColorMapProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                      CGUISurfaceColorMapDrawer& drawer)
{
    return PublishExtraPixels(model, required, id, drawer);
}

// Both overloads forward to one template, which takes the loop members from the concrete button
// class.
bool PublishButtonLoop(ISkinModel& model, ISkinModelExposure* required, const char* id,
                       DataModel::GUIWidgets::CGUIImageParamButton& button)
{
    return PublishLoop(model, required, id, button);
}

bool PublishButtonLoop(ISkinModel& model, ISkinModelExposure* required, const char* id,
                       DataModel::GUIWidgets::CGUIInvisibleParamButton& button)
{
    return PublishLoop(model, required, id, button);
}

bool PublishScratchPadPixelRanges(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                  CParamScratchPad& pad)
{
    // The three ranges are independent: a failure for x leaves y and z to be tried.
    CPublishSequence sequence(model, required, id, false);
    AddSetting(sequence, Count("x_pixel_range"), pad, &CParamScratchPad::GetXPixelRange,
               &CParamScratchPad::SetXPixelRange);
    AddSetting(sequence, Count("y_pixel_range"), pad, &CParamScratchPad::GetYPixelRange,
               &CParamScratchPad::SetYPixelRange);
    AddSetting(sequence, Count("z_pixel_range"), pad, &CParamScratchPad::GetZPixelRange,
               &CParamScratchPad::SetZPixelRange);
    return sequence.GetResult();
}

} // namespace AppEngine
} // namespace Tavrel
