#pragma once

// Hands a newly created custom-property value (a hosted plug-in, say) its
// environment: the metadata of its description, the plug-in's preferences,
// the sample rate and the audio initialisation record. The value takes what
// it can: each step asks the value's GetObject for the interface's type id
// ("IMetadataConnect", "IPreferencesConnect", "ISampleRate", "IAudioInit"
// in SharedTypeInfo.h) and skips the step when the value answers null.

#include "audio/dsp/AudioInit.h"
#include "audio/plugin/HostedValues.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "foundation/runtime/NamedObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace AppEngine {
class ISkinModel;
} // namespace AppEngine

namespace Audio {
namespace Plugin {

// Makes the thread-safe proxy factory over a preferences model (a new object
// that the caller deletes, or null). The skin engine registers it; without
// one the preferences step is skipped.
typedef Runtime::INamedObjectsFactory* (*CPreferencesProxyFactoryMaker)(const AppEngine::ISkinModel& preferences);
void SetPreferencesProxyFactoryMaker(CPreferencesProxyFactoryMaker maker);

// In this order:
// 1. the description's metadata (the object its post-create callback
//    accessor returns, taken as a named-objects factory) to a value that
//    implements IMetadataConnect;
// 2. with `preferences`, a proxy factory over it, for the call, to a value
//    that implements IPreferencesConnect;
// 3. with `init`: its sample rate to a value that implements ISampleRate and
//    reports another one (equal rates, or a NaN on either side, leave it),
//    then a copy of the record to a value that implements IAudioInit.
// `value` and `description` must not be null; `preferences` and `init` may.
void ConnectCustomPropertyValue(DataModel::Objects::IDynamicPropertyValue* value,
                                const DataModel::Objects::IConstCustomPropertyInfo* description,
                                const AppEngine::ISkinModel* preferences, const DSP::CAudioInitConfig* init);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
