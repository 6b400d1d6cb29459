#pragma once

// The loaded state of a skin and the two sources of a sub-skin, published
// into the skin's model: "window.loaded" for the widget that runs the skin,
// and for a sub-skin element with an id, id + ".loaded", id + ".src" (the
// file path) and id + ".innerTUIML" (the inline text). Writing a source
// reloads the sub-skin; writing the text it already holds does nothing and
// announces nothing, because the strings follow the widget's own events.
//
// Each object is created only when the skin requires its id; the model owns
// it and disconnects it before the widgets go. GUI thread only.

#include "SkinEngine/bindings/SkinHosts.h"
#include "SkinEngine/reader/SkinModel.h"
#include "datamodel/binding/CaptureValueWrapper.h"

namespace Tavrel {
namespace AppEngine {

typedef DataModel::TConstCaptureValueWrapper<ISkinWidget, DataModel::Objects::IConstParamInfo,
                                             DataModel::Objects::CParamInfo, bool>
    CSkinLoadedWrapper;
typedef DataModel::TCaptureValueWrapper<CSubSkinSourceWidget, DataModel::Objects::IConstStringInfo,
                                        DataModel::Objects::CStringInfo, const char*, const char*>
    CSubSkinSourceWrapper;

// "window.loaded", replacing any object already registered under that id.
bool PublishSkinLoaded(ISkinModel& model, ISkinModelExposure* required, ISkinWidget& skin);

// The sub-skin's three objects; `src` and `innerTUIML` are the element's
// attributes as written (null when absent), the strings' default texts.
// Every registration is attempted; the result says whether all succeeded.
bool PublishSubSkinProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                              CSubSkinSourceWidget& widget, const char* src, const char* innerTUIML);

} // namespace AppEngine
} // namespace Tavrel
