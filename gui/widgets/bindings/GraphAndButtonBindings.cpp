/*
 * Publishes settings of curve graphs and parameter buttons to a skin model as small parameter
 * objects. The public functions run a publish sequence bound to the model, the required ids and
 * the element's id, hand it rows with factories, and return its result. The wrappers built in the
 * factories hold pointers to the graphics or button, so those have to outlive them.
 */
#include "gui/widgets/bindings/GraphAndButtonBindings.h"

#include "gui/widgets/bindings/PublishSequence.h"

#include <climits>

namespace Tavrel {
namespace AppEngine {

using Bindings::CPublishSequence;
using Bindings::SPropertyRow;
using DataModel::GUIWidgets::CCurveGraphics;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;

namespace {

SPropertyRow Switch(const char* suffix, const char* texts)
{
    // Range 0 to 1 with one text per value, separated by a semicolon: "Off;On" shows 0 as Off and
    // 1 as On.
    return {suffix, nullptr, kParamTypeBoolean, 0, 1, true, 0, Bindings::kListTexts, texts};
}

template <class Button>
bool PublishLoop(ISkinModel& model, ISkinModelExposure* required, const char* id, Button& button)
{
    CPublishSequence sequence(model, required, id);
    SPropertyRow row = Switch("loop", "false;true");
    // Rows that leave the name null appear under their full id, such as graph.anti_alias; this one
    // appears as Loop.
    row.name = "Loop";
    sequence.Writable(row, [&] {
        return new TButtonLoopWrapper<Button>(&button, &Button::IsLoop, &Button::SetLoop, nullptr, nullptr, nullptr,
                                              nullptr, nullptr);
    });
    return sequence.GetResult();
}

} // namespace

bool PublishCurveGraphProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                 CCurveGraphics& graphics)
{
    CPublishSequence sequence(model, required, id, false);
    for (const bool vertical : {false, true})
        sequence.Const({vertical ? "y_extra_pixels" : "x_extra_pixels", nullptr, kParamTypeInteger, 0, INT_MAX, true, 0,
                        Bindings::kStandardTexts, nullptr},
                       [&] {
                           // The lambda captures the loop variable by reference, so it must run
                           // within this iteration; a later call would read a dead variable.
                           return new CCurveExtraPixelsWrapper(
                               &graphics,
                               vertical ? &CCurveGraphics::GetYExtraPixels : &CCurveGraphics::GetXExtraPixels,
                               &graphics.GetExtraPixelsChangedEvent(), nullptr, nullptr);
                       });
    sequence.Writable(Switch("anti_alias", "Off;On"), [&] {
        return new CCurveAntiAliasWrapper(&graphics, &CCurveGraphics::IsAntiAlias, &CCurveGraphics::SetAntiAlias,
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    return sequence.GetResult();
}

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

} // namespace AppEngine
} // namespace Tavrel
