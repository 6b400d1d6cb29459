#pragma once

// The plug-in's own model: a model file of the package (root element
// "MODEL") built into a skin model that exists without any editor, with the
// core's facts offered to it as defines and exactly the core's objects it
// refers to published into it (PluginPublication.h).
//
// Loading this library makes BuildPluginModel the skin model's builder of
// plug-in models (SkinModelBackend.h), until it unloads.

#include "SkinEngine/reader/SkinModel.h"
#include "audio/plugin/GUIConnections.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/Command.h"
#include "foundation/core/MessageLog.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

// Writes the plug-in defines into the table (replacing pairs of the same
// name), as decimal or plain text:
//   PLUGIN_AUDIO_INPUTS_COUNT, PLUGIN_AUDIO_OUTPUTS_COUNT   the channels of
//       the main I/O configuration, only when the core has process info;
//   PLUGIN_NAME, PLUGIN_VERSION, PLUGIN_COPYRIGHT, PLUGIN_MANUFACTURER
//       from the product description, only when there is one;
//   PLUGIN_DATA_PATH   the plug-in's data folder (without a final "/");
//   PLUGIN_USER_DOCUMENTS_PATH   its folder of the user's documents, only
//       when the core has its paths;
//   PLUGIN_INPUT_PARAMS_COUNT, PLUGIN_INPUT_CURVES_COUNT,
//   PLUGIN_INPUT_SURFACES_COUNT, PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT,
//   PLUGIN_OUTPUT_PARAMS_COUNT, PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT,
//   PLUGIN_OUTPUT_CURVES_COUNT, PLUGIN_OUTPUT_SURFACES_COUNT,
//   PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT   what the core reports, "0" for
//       what it does not.
// A define that is not set keeps whatever the table held.
void DefinePluginConstants(const IPluginGUIConnections& connections,
                           Containers::INamedAttributes& defines);

// Builds the model file into the empty model: the defines, a pre-parse that
// finds which ids the file refers to, the core's objects of those ids
// (hooked to the two commands, either may be null, as PublishPluginObjects
// hooks onInputChanged and onNonTriggerInputChanged), the exposed objects of
// the two imported models (either may be null) under their model's name
// when the file requires them, then the full pass. A failed pre-parse
// publishes nothing. Connections may be null: the file is built without the
// core. False when a pass failed; the caller decides from the log whether
// the model is usable. Runs on the model's thread.
bool BuildPluginModel(const char* path, AppEngine::ISkinModel& model, const IPluginGUIConnections* connections,
                      Core::IMessageLog* log, Core::ICommand* onInputChanged, Core::ICommand* onNonTriggerInputChanged,
                      AppEngine::ISkinModel* firstImportedModel, AppEngine::ISkinModel* secondImportedModel);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
