#pragma once

// Skin models joined to one another: a model file loaded into a model, and
// the objects of a source model made reachable in a target model, through
// multi-thread proxies when the two live on different threads, by plain
// shared registration when they share one, and withdrawn again.
//
// Published names are the source model's name, a dot when that name is not
// empty, and the object's id. A filter (the target's id set, may be null)
// lets through only the names it contains.

#include "SkinEngine/reader/SkinModel.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/MessageLog.h"

namespace Tavrel {
namespace AppEngine {

// Parses the model file into the model with a pre-parse pass, building only
// what the file itself requires; the caller decides from the log whether
// the model is usable.
bool LoadModelFile(const char* path, ISkinModel& model, Core::IMessageLog* log);

// What a build of a model file adds to its passes: defines before the
// pre-parse, and objects the file may require once the pre-parse has
// shown which ones it does.
class IModelFileBuildSteps
{
public:
    // The table the factory copies into the reader before each pass.
    virtual void Define(Containers::INamedAttributes& defines) = 0;
    // After a successful pre-parse, before anything is imported; `required`
    // holds what the file requires.
    virtual void Publish(ISkinModel& model, ISkinModelExposure& required) = 0;
    virtual ~IModelFileBuildSteps() = default;
};

// A model file built into an empty model: the steps' defines (null: none),
// the pre-parse, the steps' objects, the exposed objects of the imported
// models (either may be null) that the file requires, shared without
// ownership under the imported model's name, then the full pass, which
// builds every element of the file. A failed
// pre-parse ends the build with "Fatal error: model parsing failed" before
// anything is published. False when either pass failed; an import that is
// refused stops nothing. The imported models must outlive the model's use of
// their objects.
bool BuildModelFile(const char* path, ISkinModel& model, Core::IMessageLog* log, IModelFileBuildSteps* steps,
                    ISkinModel* firstImported, ISkinModel* secondImported);

// The exposed objects of a source living on another thread, as proxies owned
// by the target (writable where the object is). Runs on the target's thread;
// the sources must outlive the proxies. True when every registration
// succeeded; objects of no published kind are left out.
bool PublishModelObjectsMT(ISkinModel& target, ISkinModel& source, ISkinModelExposure* filter);
// The exposed objects, or all the objects, of a source on the same thread,
// added to the target's dictionary without ownership.
bool PublishModelExposedObjects(ISkinModel& target, ISkinModel& source, ISkinModelExposure* filter);
bool PublishModelObjects(ISkinModel& target, ISkinModel& source, ISkinModelExposure* filter);
// Removes from the target the ids of the source's dictionary, exactly as the
// source names them (without the source's name in front), under which the
// target holds the source's own object. An id the target gave to another
// object (the source's registration of it was refused) stays with that
// object.
void UnpublishModelObjects(ISkinModel& target, ISkinModel& source);

} // namespace AppEngine
} // namespace Tavrel
