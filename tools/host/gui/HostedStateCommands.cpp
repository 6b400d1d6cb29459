/*
 * Saves a hosted plug-in's state to an XML file, or reads such a file back and reports what came
 * of it. Both ways go through one property value whose class follows from the module's format.
 * Saving fills the value by loading the plug-in named on the command line and then serializes it;
 * loading lets the value deserialize the file, prints its name and state, and serializes it again
 * for the output. Parsing comes first, and its errors are reported as usage errors, while later
 * ones end with the failure code.
 */
#include "tools/host/gui/HostedStateCommands.h"

#include "audio/host/au/AUPluginPropertyValue.h"
#include "audio/host/vst/VSTPluginPropertyValue.h"
#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/VST3PluginPropertyValue.h"
#include "serialization/XMLDataObject.h"
#include "tools/host/CommandLine.h"
#include "tools/host/gui/HostedAUPlugins.h"
#include "tools/host/gui/HostedPlugins.h"

#include <memory>
#include <sys/stat.h>

namespace Tavrel {
namespace Tools {

namespace {

const char* const kProgram = "tavrel-host";
// Shared by the document that is saved, the one that is read and the one that is printed, so the
// three agree on their root.
const char* const kRoot = "HostedPlugin";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

int Fail(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "%s: %s\n", kProgram, message.c_str());
    return kExitFailure;
}

int UsageError(std::FILE* err, const std::string& message) { return ReportUsageError(err, message, "hosted"); }

// Which id counts depends on the format: `shellId` is read for VST, `classId` for VST3 and Audio
// Units. Loading a state uses neither, since the file names the plug-in.
struct CStateOptions
{
    std::string action;
    std::string module;
    std::string file;
    std::int32_t shellId = 0;
    std::string classId;
};

// Action, module and file are taken by position, so options can only follow them. The first two
// words are not looked at here; the caller is expected to have matched them.
bool Parse(const std::vector<std::string>& arguments, CStateOptions& options, std::string& error)
{
    if (arguments.size() < 5 || (arguments[2] != "save" && arguments[2] != "load"))
    {
        error = "hosted state needs save or load, a MODULE and a FILE";
        return false;
    }
    options.action = arguments[2];
    options.module = arguments[3];
    options.file = arguments[4];
    // Options come in pairs: "--shell 5" fills places 5 and 6, and the next option is looked for
    // at 7.
    for (std::size_t i = 5; i < arguments.size(); i += 2)
    {
        if (i + 1 >= arguments.size())
        {
            error = arguments[i] + " needs a value";
            return false;
        }
        long long number = 0;
        // The limits are those of a 32-bit signed integer, so the cast below loses nothing. A
        // value that is no such number falls to the last branch, which reports the pair, as in
        // "--shell abc". Class text is not checked until the plug-in is loaded.
        if (arguments[i] == "--shell" && ParseWholeNumber(arguments[i + 1], -2147483647LL - 1, 2147483647LL, number))
            options.shellId = static_cast<std::int32_t>(number);
        else if (arguments[i] == "--class")
            options.classId = arguments[i + 1];
        else
        {
            error = "hosted state does not take " + Quoted(arguments[i] + " " + arguments[i + 1]);
            return false;
        }
    }
    return true;
}

// A new, empty value of the module's format.
std::unique_ptr<Audio::PluginHost::CFormatPluginPropertyValue> NewValue(const std::string& module)
{
    // The same order of tests as in listing and loading plug-ins, so a path gets the same format
    // everywhere.
    if (IsAUModule(module))
        return std::unique_ptr<Audio::PluginHost::CFormatPluginPropertyValue>(new Audio::AUHost::CAUPluginPropertyValue);
    if (IsVST3Module(module))
        return std::unique_ptr<Audio::PluginHost::CFormatPluginPropertyValue>(
            new Audio::VST3Host::CVST3PluginPropertyValue);
    return std::unique_ptr<Audio::PluginHost::CFormatPluginPropertyValue>(new Audio::VSTHost::CVSTPluginPropertyValue);
}

// Loads the chosen plug-in of the module into the value.
bool LoadInto(Audio::PluginHost::CFormatPluginPropertyValue& value, const CStateOptions& options, std::string& error)
{
    // The value's own class picks the branch, so the ids are always read in the way of the format
    // that will load them.
    if (auto* au = dynamic_cast<Audio::AUHost::CAUPluginPropertyValue*>(&value))
    {
        std::vector<CHostedPluginEntry> units;
        ListAUPlugins(options.module, units);
        std::string unit = options.classId;
        std::string name;
        // Without a given id the first listed unit is taken; with one, the search only finds its
        // name. An id that is not listed is still parsed and tried, with an empty name.
        for (const CHostedPluginEntry& entry : units)
            if (unit.empty() || entry.id == unit)
            {
                unit = entry.id;
                name = entry.name;
                break;
            }
        std::uint32_t codes[3] = {0, 0, 0};
        if (!ParseAUComponentId(unit, codes))
        {
            error = "cannot load the plug-in " + Quoted(options.module) + " (no unit " + Quoted(unit) + ")";
            return false;
        }
        au->LoadPlugin({codes[0], codes[1], codes[2]}, name.c_str());
    }
    else if (auto* vst3 = dynamic_cast<Audio::VST3Host::CVST3PluginPropertyValue*>(&value))
    {
        Steinberg::FUID classId;
        if (options.classId.empty())
        {
            const Audio::VST3Host::CVST3ClassEntries classes =
                Audio::VST3Host::FindVST3AudioClasses(options.module.c_str());
            // A module without audio classes leaves the id at its default; whether anything was
            // loaded is then settled by the check at the end.
            if (!classes.empty())
                classId = classes.front().classId;
        }
        else if (!classId.fromString(options.classId.c_str()))
        {
            error = "a class id is 32 hexadecimal digits, not " + Quoted(options.classId);
            return false;
        }
        vst3->LoadPlugin(options.module.c_str(), classId);
    }
    else if (auto* vst = dynamic_cast<Audio::VSTHost::CVSTPluginPropertyValue*>(&value))
        vst->LoadPlugin(options.module.c_str(), options.shellId);
    // One test serves all three formats: what counts as loaded is that the value now holds a
    // plug-in item.
    if (value.GetPluginItem() == nullptr)
    {
        error = "cannot load the plug-in " + Quoted(options.module);
        return false;
    }
    return true;
}

int Save(const CStateOptions& options, std::FILE* out, std::FILE* err)
{
    std::unique_ptr<Audio::PluginHost::CFormatPluginPropertyValue> value = NewValue(options.module);
    std::string error;
    if (!LoadInto(*value, options, error))
        return Fail(err, error);
    Serialization::CXmlDataObject xml(kRoot, Serialization::kXmlModeAttributes);
    // The state is serialized completely in memory before the file is touched, so a state that
    // fails here leaves an existing file as it was.
    if (!value->Serialize(xml))
        return Fail(err, "the plug-in's state could not be written completely");
    if (!xml.SaveToFile(options.file.c_str()))
        return Fail(err, "cannot write " + Quoted(options.file));
    std::fprintf(out, "saved\t%s\n", value->GetPluginName().GetString());
    return kExitSuccess;
}

int Load(const CStateOptions& options, std::FILE* out, std::FILE* err)
{
    struct stat info;
    // Directories, pipes and devices are turned away before the file is opened; reading a pipe,
    // for one, could block. A symbolic link to a regular file passes, as stat follows links.
    if (::stat(options.file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Fail(err, "cannot read " + Quoted(options.file) + " (no regular file)");
    Serialization::CXmlDataObject xml(kRoot, Serialization::kXmlModeAttributes);
    if (!xml.LoadFromFile(options.file.c_str()))
        return Fail(err, Quoted(options.file) + " is no well-formed XML document");
    // This has to happen before the value deserializes, because that is when the plug-in gets
    // looked up. The list itself is not used.
    if (IsAUModule(options.module))
    {
        std::vector<CHostedPluginEntry> units;
        ListAUPlugins(options.module, units); // its folder joins the scanned ones
    }
    std::unique_ptr<Audio::PluginHost::CFormatPluginPropertyValue> value = NewValue(options.module);
    // The result is kept and tested only after name and state are printed, so a file that is read
    // in part still shows both lines before the command fails.
    const bool read = value->DeSerialize(xml);
    // A plug-in item means "loaded", whatever else holds; "missing" is asked only without one, and
    // "empty" is what remains.
    const char* state = value->GetPluginItem() != nullptr ? "loaded" : value->IsMissing() ? "missing" : "empty";
    std::fprintf(out, "name\t%s\nstate\t%s\n", value->GetPluginName().GetString(), state);
    if (!read)
        return Fail(err, Quoted(options.file) + " holds no complete saved form of a " +
                             (IsAUModule(options.module) ? "Audio Unit" : IsVST3Module(options.module) ? "VST3" : "VST") +
                             " plug-in");
    // Printed from the value as it stands after reading, not copied from the file, so a difference
    // between the two shows what the round trip changed.
    Serialization::CXmlDataObject again(kRoot, Serialization::kXmlModeAttributes);
    value->Serialize(again);
    // The text comes back as an array that the caller has to free. It may stay null, in which case
    // an empty line is printed and delete[] does nothing.
    char* text = nullptr;
    again.PrintToString(text);
    std::fprintf(out, "%s\n", text != nullptr ? text : "");
    delete[] text;
    return kExitSuccess;
}

} // namespace

bool IsHostedStateCommand(const std::vector<std::string>& arguments)
{
    return arguments.size() >= 2 && arguments[0] == "hosted" && arguments[1] == "state";
}

int RunHostedStateCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err)
{
    CStateOptions options;
    std::string error;
    if (!Parse(arguments, options, error))
        return UsageError(err, error);
    // Parsing lets only "save" and "load" through, so anything that is not "save" is a load.
    return options.action == "save" ? Save(options, out, err) : Load(options, out, err);
}

} // namespace Tools
} // namespace Tavrel
