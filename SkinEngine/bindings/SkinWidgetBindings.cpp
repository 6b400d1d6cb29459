#include "SkinEngine/bindings/SkinWidgetBindings.h"

#include "SkinEngine/bindings/Publishing.h"

namespace Tavrel {
namespace AppEngine {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;

namespace {

const char* const kWindowLoadedId = "window.loaded";

CSkinLoadedWrapper* NewLoadedWrapper(ISkinWidget& skin, const char* name)
{
    auto* wrapper = new CSkinLoadedWrapper(&skin, &ISkinWidget::IsLoaded, &skin.GetLoadedEvent(), nullptr, nullptr);
    wrapper->GetWritableInfo().CopyFrom(Bindings::MakeParamInfo(
        {name, DataModel::Objects::kParamTypeBoolean, 0, 1, 0, Bindings::kListTexts, "Not loaded;Loaded"}));
    return wrapper;
}

bool PublishSource(ISkinModel& model, ISkinModelExposure* required, const char* id, const char* suffix,
                   CSubSkinSourceWidget& widget, bool inner, const char* defaultText)
{
    const Core::CCharString objectId = Bindings::MakeObjectId(id, suffix);
    if (!Bindings::IsRequired(required, objectId.GetString()))
        return true;
    auto* wrapper =
        inner ? new CSubSkinSourceWrapper(&widget, &CSubSkinSourceWidget::GetInnerTUIML,
                                          &CSubSkinSourceWidget::SetInnerTUIML, nullptr, nullptr,
                                          &widget.GetInnerTUIMLChangedEvent(), nullptr, nullptr)
              : new CSubSkinSourceWrapper(&widget, &CSubSkinSourceWidget::GetSrc, &CSubSkinSourceWidget::SetSrc,
                                          nullptr, nullptr, &widget.GetSrcChangedEvent(), nullptr, nullptr);
    CStringInfo info;
    info.SetName(objectId.GetString());
    info.SetDefaultValue(defaultText);
    wrapper->GetWritableInfo().CopyFrom(info);
    return model.AddDisconnectableString(objectId.GetString(), wrapper, required, true);
}

} // namespace

bool PublishSkinLoaded(ISkinModel& model, ISkinModelExposure* required, ISkinWidget& skin)
{
    if (!Bindings::IsRequired(required, kWindowLoadedId))
        return true;
    model.RemoveObject(kWindowLoadedId);
    return model.AddDisconnectableConstParam(kWindowLoadedId, NewLoadedWrapper(skin, "Window Loaded"), required, true);
}

bool PublishSubSkinProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                              CSubSkinSourceWidget& widget, const char* src, const char* innerTUIML)
{
    if (!Bindings::HasId(id))
        return true;
    bool result = true;
    const Core::CCharString loadedId = Bindings::MakeObjectId(id, "loaded");
    if (Bindings::IsRequired(required, loadedId.GetString()))
        result =
            model.AddDisconnectableConstParam(loadedId.GetString(), NewLoadedWrapper(widget, "Loaded"), required, true);
    result = PublishSource(model, required, id, "src", widget, false, src) && result;
    result = PublishSource(model, required, id, "innerTUIML", widget, true, innerTUIML) && result;
    return result;
}

} // namespace AppEngine
} // namespace Tavrel
