#pragma once

// What every publishing function of the widget bindings shares: the object
// id (the element's id, a point, a suffix), the test whether the skin
// requires it, the descriptions, and the registration of a wrapper, owned
// by the model, read-only or writable.

#include "SkinEngine/reader/SkinModel.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/CharString.h"

namespace Tavrel {
namespace AppEngine {
namespace Bindings {

// id + "." + suffix.
Core::CCharString MakeObjectId(const char* id, const char* suffix);

// A null set requires everything.
inline bool IsRequired(ISkinModelExposure* required, const char* id)
{
    return required == nullptr || required->Contains(id);
}

// An element publishes only with an id.
inline bool HasId(const char* id) { return id != nullptr && *id != 0; }

// Value texts of a description: the standard text of its type (none), a
// number format with the template "{value}" ("%.0f"), or a ';'-separated
// list of texts, the first for the value firstText (0 unless given).
enum EValueTexts
{
    kStandardTexts,
    kNumberTexts,
    kListTexts
};

struct SParamDescription
{
    const char* name;
    DataModel::Objects::EParamType type;
    double minimum;
    double maximum;
    double defaultValue;
    EValueTexts texts;
    // The format or the list.
    const char* textsArgument;
    int firstText = 0;
};

// Built as a real description first (so a standard text is "%.2f"), then
// given its type, range, default and texts.
DataModel::Objects::CParamInfo MakeParamInfo(const SParamDescription& description);

// Copies the description in and registers the wrapper, owned by the model,
// as a writable or a read-only parameter.
bool RegisterParam(ISkinModel& model, ISkinModelExposure* required, const char* id,
                   CParamFaces::DisconnectableConst* wrapper, DataModel::Objects::CParamInfo& wrapperInfo,
                   const DataModel::Objects::IConstParamInfo& info);
bool RegisterWritableParam(ISkinModel& model, ISkinModelExposure* required, const char* id,
                           CParamFaces::Disconnectable* wrapper, DataModel::Objects::CParamInfo& wrapperInfo,
                           const DataModel::Objects::IConstParamInfo& info);

template <class Wrapper>
bool PublishConst(ISkinModel& model, ISkinModelExposure* required, const char* id, Wrapper* wrapper,
                  const DataModel::Objects::IConstParamInfo& info)
{
    return RegisterParam(model, required, id, wrapper, wrapper->GetWritableInfo(), info);
}

template <class Wrapper>
bool PublishWritable(ISkinModel& model, ISkinModelExposure* required, const char* id, Wrapper* wrapper,
                     const DataModel::Objects::IConstParamInfo& info)
{
    return RegisterWritableParam(model, required, id, wrapper, wrapper->GetWritableInfo(), info);
}

} // namespace Bindings
} // namespace AppEngine
} // namespace Tavrel
