#pragma once

// The skin variables of a plug-in core: one skin VARIABLE per object the
// editor publishes into its skin model ("dsp.input5", "dsp.private_output3",
// "dsp.output_curve0", ...), named after the object, so that a skin spells
// `$DRIVE_ID$` instead of a raw index. The text is an XML document that a
// skin INCLUDEs; a renamed, added or removed object changes it.
//
// Variable names: the object's name in capitals, every run of other
// characters one "_", a "+" or "-" that ends a word spelled PLUS or MINUS
// ("X- Down" -> X_MINUS_DOWN), then a suffix for the family: "_ID" for
// input parameters, "_OUTPUT_ID" for host outputs, "_METER_ID" for private
// outputs, "_CURVE_ID" (inputs "_INPUT_CURVE_ID"), "_STRING_ID",
// "_SURFACE_ID", "_PROPERTY_ID" for the other objects (their inputs with
// "_INPUT" before the suffix). Each family the core has members of also
// gets its count (INPUTS_COUNT, METERS_COUNT, ...).
//
// A core may give one name to several objects (every peak meter of a chain
// says "Peak(1)"): each such name must come with the names its occurrences
// stand for, in the core's order, and the variables are made from those.
// A repeated name the table lacks, or names a different number of times,
// fails the run, so a meter added or removed is noticed.

#include "audio/plugin/GUIConnections.h"

#include <map>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

// The variable name for an object name and a family suffix.
std::string MakeSkinVariableName(const std::string& name, const std::string& suffix);

// For each name the core gives more than once: the names its occurrences
// stand for, in order.
typedef std::map<std::string, std::vector<std::string>> CRepeatedNames;

// The whole document for the objects the connections reach. False with the
// reason in `error` when two objects would get one variable name, an object
// has no name or a repeated name does not match the table.
bool ComposeSkinVariables(const Audio::Plugin::IPluginGUIConnections& connections, const CRepeatedNames& repeated,
                          std::string& text, std::string& error);

// The document for the effect's own core, opened as a host opens it over a
// scratch folder that stands for the user's folders and the plug-in's data
// folder, so nothing of the account is read or written; the scratch folder
// is removed again. The effect's repeated names are named here.
bool ComposeEffectSkinVariables(std::string& text, std::string& error);

} // namespace Tools
} // namespace Tavrel
