/*
 * Holds the parts of publishing that do not depend on the wrapper's type: composing the object id,
 * building the description and handing the wrapper to the model. CPublishSequence calls them in
 * that order, the last step through the templates PublishConst and PublishWritable.
 */
#include "SkinEngine/bindings/Publishing.h"

#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamValueToText.h"

namespace Tavrel {
namespace AppEngine {
namespace Bindings {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

Core::CCharString MakeObjectId(const char* id, const char* suffix)
{
    // A null id counts as empty text, so no null pointer reaches the string.
    Core::CCharString objectId(id != nullptr ? id : "");
    objectId.Append(".");
    objectId.Append(suffix);
    return objectId;
}

CParamInfo MakeParamInfo(const SParamDescription& description)
{
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, description.name, "", "");
    info.SetType(description.type);
    info.SetMin(description.minimum);
    info.SetMax(description.maximum);
    info.SetDefault(description.defaultValue);
    // kStandardTexts matches neither branch and so keeps the text set up by the constructor above.
    if (description.texts == kNumberTexts)
        info.SetValueToText(new DataModel::Objects::CParamValueToText(description.textsArgument, false, "{value}"),
                            true);
    else if (description.texts == kListTexts)
        info.SetValueToText(new DataModel::Objects::CEnumToText(description.textsArgument, description.firstText), true);
    return info;
}

bool RegisterParam(ISkinModel& model, ISkinModelExposure* required, const char* id,
                   CParamFaces::DisconnectableConst* wrapper, CParamInfo& wrapperInfo, const IConstParamInfo& info)
{
    // The description is filled in before the model receives the wrapper, so it is complete from
    // the moment of registration.
    wrapperInfo.CopyFrom(info);
    return model.AddDisconnectableConstParam(id, wrapper, required, true);
}

bool RegisterWritableParam(ISkinModel& model, ISkinModelExposure* required, const char* id,
                           CParamFaces::Disconnectable* wrapper, CParamInfo& wrapperInfo, const IConstParamInfo& info)
{
    wrapperInfo.CopyFrom(info);
    return model.AddDisconnectableParam(id, wrapper, required, true);
}

} // namespace Bindings
} // namespace AppEngine
} // namespace Tavrel
