/*
 * Runs the tavrel-host commands that look at the plug-in rather than process audio, and writes
 * their results as text tables or lines. RunPluginCommand checks the arguments first, then opens
 * one CPlugin, prints the settings messages to err and hands over to the Run function of the
 * command, whose return value is the exit code. Results go to out, errors and notes to err. The
 * prefs command alone changes settings, in the opened plug-in's own settings object, and writes
 * them to the file only with --save. The folder options are a separate step for the caller:
 * extract, check, then apply, all before RunPluginCommand, so that the plug-in opens with the
 * moved folders.
 */
#include "tools/host/PluginCommands.h"

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/FilePaths.h"
#include "audio/plugin/MIDICCSetting.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/PluginModule.h"
#include "audio/plugin/Presets.h"
#include "audio/plugin/ValueConversions.h"
#include "datamodel/objects/DescriptionCollections.h"
#include "datamodel/objects/ResponseCurves.h"
#include "foundation/system/ReplacingFile.h"
#include "foundation/system/SystemFolders.h"
#include "serialization/XMLReadDataObject.h"
#include "tools/host/CommandLine.h"
#include "tools/host/GUIModule.h"
#include "tools/host/PluginHost.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <sys/stat.h>

namespace Tavrel {
namespace Tools {

namespace {

using Audio::Plugin::CAudioPluginDefaultSettings;
using Audio::Plugin::CAudioPluginDllFilePaths;
using Audio::Plugin::CInputMIDICCSettings;
using Audio::Plugin::CMIDICCSettings;
using Audio::Plugin::IAudioPluginDataPath;
using Audio::Plugin::IMIDICCSetting;
using Audio::Plugin::IMIDICCSettings;
typedef Containers::IConstVector<DataModel::Objects::IConstParamInfo> IConstParamInfos;
using DataModel::Objects::IConstParamInfo;

const char* const kProgram = "tavrel-host";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The caller's range has to lie within int, since the parsed long long is narrowed without another
// check; the ranges used here go from -1 to 127 at the widest. The value is written only on
// success, so a failed parse leaves the caller's default in place.
bool ParseWhole(const std::string& text, long long low, long long high, int& value)
{
    long long parsed = 0;
    if (!ParseWholeNumber(text, low, high, parsed))
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseRate(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars does not accept a leading plus sign, so one is stepped over here to let
    // "+60" read as 60. A lone "+" then leaves nothing to read and is refused below by the begin
    // == end test.
    if (begin != end && *begin == '+')
        ++begin;
    double parsed = 0.0;
    const std::from_chars_result result = std::from_chars(begin, end, parsed);
    // The whole text has to be used up: "60Hz" stops at the H, so result.ptr differs from end and
    // the rate is refused. "1e2" reads as 100. The range test comes last, when parsed is known to
    // hold a number.
    if (begin == end || result.ec != std::errc() || result.ptr != end ||
        !Audio::Plugin::IsValidOutputRefreshRate(parsed))
        return false;
    value = parsed;
    return true;
}

std::string Padded(const std::string& text, std::size_t width)
{
    // The size test also guards the subtraction, which is unsigned and would wrap to a huge count
    // for a text longer than the width.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Rows of cells as columns two blanks apart, trailing blanks dropped.
std::string FormatTable(const std::vector<std::vector<std::string>>& rows, const std::string& indent)
{
    // Two passes: the first finds the widest cell of each column, the second pads to it. Rows may
    // differ in length. With the rows {"a", "bbb"} and {"cc"} the widths are 2 and 3, which gives
    // "a", three blanks and "bbb" on the first line, and "cc" on the second.
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
    {
        if (widths.size() < row.size())
            widths.resize(row.size(), 0);
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    std::string text;
    for (const auto& row : rows)
    {
        std::string line = indent;
        for (std::size_t i = 0; i < row.size(); ++i)
            line += (i > 0 ? "  " : "") + Padded(row[i], widths[i]);
        // The last cell of a row is padded like the others, and an empty one leaves its separator
        // behind, so blanks are stripped from the end. A row with nothing but empty cells loses
        // its indent too and becomes an empty line.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

// The plug-in as a host sees it (PluginHost.h), with the views these
// commands read.
struct CPlugin
{
    // The accessors below reach through this instance on every call and keep nothing themselves,
    // so they are for use after OpenPlugin has succeeded, and the references they give are not to
    // outlive this object.
    CPluginInstance instance;

    Audio::Plugin::CAudioPluginInternalsBase& Core() const { return instance.GetCore(); }
    const IConstParamInfos& Inputs() const { return Core().GetInputParamInfos(); }
    const IConstParamInfos& Outputs() const { return Core().GetOutputParamInfos(); }
    CAudioPluginDefaultSettings& Settings() { return instance.GetConfig().GetDefaultSettings(); }
    const IAudioPluginDataPath& Paths() const { return instance.GetConfig().GetFilePaths(); }
};

bool OpenPlugin(const std::function<Audio::DSP::IFilter*()>& factory, const Audio::Plugin::IPackageInfo* package,
                CPlugin& plugin, std::string& error)
{
    return plugin.instance.Open(factory, package, error);
}

// Core input parameter of that name ("Bypass" or an effect parameter), or -1.
int FindInput(const CPlugin& plugin, const std::string& name) { return FindPluginParameter(plugin.Core(), name); }

// A null name becomes an empty text, because building a std::string from a null pointer is
// undefined.
std::string NameOf(const IConstParamInfo& info) { return info.GetName() != nullptr ? info.GetName() : ""; }

// Only 0 has a word here. A negative channel, which for program changes means off, has to be
// handled by the caller before this, as RunPrefs does.
std::string ChannelText(int channel) { return channel == 0 ? "any" : std::to_string(channel); }

// A curve number without a name is shown as a question mark and the number, such as "?9", so that
// an unexpected value in the settings is still visible in the table.
std::string CurveText(int curve)
{
    const char* name = DataModel::Objects::GetResponseCurveName(static_cast<DataModel::Objects::EParamValueCurve>(curve));
    return name != nullptr ? name : "?" + std::to_string(curve);
}

std::string TypeText(int type)
{
    const char* name = Audio::Plugin::GetMIDICCTypeName(type);
    return name != nullptr ? name : "?" + std::to_string(type);
}

// Settings and parameter infos are matched by position: setting i belongs to parameter i. The
// settings decide the number of rows, and a setting past the end of the infos is still listed,
// with an empty name.
std::string FormatSettings(const IMIDICCSettings& settings, const IConstParamInfos& infos)
{
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"Index", "Name", "MIDI", "Channel", "Number", "Type", "Curve", "Min", "Max", "Automation"});
    for (int i = 0; i < settings.GetCount(); ++i)
    {
        const IMIDICCSetting& setting = settings.GetItem(i);
        rows.push_back({std::to_string(i), i < infos.GetCount() ? NameOf(infos.GetItem(i)) : "",
                        setting.IsMIDIEnabled() ? "on" : "off", ChannelText(setting.GetChannel()),
                        std::to_string(setting.GetNumber()), TypeText(setting.GetType()), CurveText(setting.GetCurve()),
                        FormatNumber(setting.GetMin()), FormatNumber(setting.GetMax()),
                        setting.IsAutomationEnabled() ? "on" : "off"});
    }
    return FormatTable(rows, "  ");
}

// ---------------------------------------------------------------------------

int RunPaths(CPlugin& plugin, std::FILE* out)
{
    const IAudioPluginDataPath& paths = plugin.Paths();
    std::vector<std::vector<std::string>> rows = {
        {"Data folder:", plugin.Settings().GetDataPath()},
        {"Model file:", paths.GetModelFilePath()},
        {"Shared model file:", paths.GetSharedModelFilePath()},
        {"Global model file:", paths.GetGlobalModelFilePath()},
        {"Manual:", paths.GetManualFilePath()},
        {"About box:", paths.GetAboutFilePath()},
        {"Default skin:", paths.GetDefaultSkinFilePath()},
        {"Factory presets:", paths.GetFactoryPresetsPath()},
        {"Factory skins:", paths.GetFactorySkinsPath()},
        {"Legal information:", paths.GetLegalInformationPath()},
        {"Global settings file:", paths.GetGlobalSettingsFilePath()},
        {"Global data:", paths.GetGlobalDataPath()},
        {"User documents:", paths.GetUserDocumentsPath()},
        {"User presets:", paths.GetUserPresetsPath()},
        {"User skins:", paths.GetUserSkinsPath()},
    };
    // What the plug-in would use but does not find is marked.
    for (std::vector<std::string>& row : rows)
    {
        struct stat info;
        // The call to stat follows links, and a failure for whatever reason counts as missing, so
        // a dangling link or a folder that may not be searched is marked as well. An empty path
        // gets "(none)" without a call; "/a/b" that is not there becomes "/a/b  (missing)".
        if (row[1].empty() || ::stat(row[1].c_str(), &info) != 0)
            row[1] += row[1].empty() ? "(none)" : "  (missing)";
    }
    std::fputs(FormatTable(rows, "").c_str(), out);
    // The output is buffered, so a full disk or a closed pipe may show only when it is flushed.
    // Flushing here lets that reach the exit code instead of being lost at program end.
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
}

// What the prefs options ask for, gathered before the plug-in is opened. The channel and the rate
// carry a flag each because -1 is itself a valid channel setting (off), so no value of the channel
// could stand for "not given".
struct CPrefsChanges
{
    bool hasChannel = false;
    int channel = -1;
    bool hasRate = false;
    double rate = 0.0;
    struct CCC
    {
        std::string name;
        int channel = 0;
        int number = 0;
    };
    std::vector<CCC> controllers;
    bool save = false;
};

// Reads the options after the command name, hence the start at 1. A repeated channel or rate
// option replaces the earlier value, while each --cc adds an entry. On failure the changes may be
// partly filled; RunPluginCommand then reports the error and drops them.
bool ParsePrefs(const std::vector<std::string>& arguments, CPrefsChanges& changes, std::string& error)
{
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == "--save")
        {
            changes.save = true;
            continue;
        }
        if (argument != "--program-change-channel" && argument != "--refresh-rate" && argument != "--cc")
        {
            // A lone "-" has no option name after it and is reported as an unexpected argument,
            // not as an unknown option.
            error = (argument.size() > 1 && argument[0] == '-' ? "unknown option " : "unexpected argument ") +
                    Quoted(argument);
            return false;
        }
        if (i + 1 >= arguments.size())
        {
            error = argument + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like, which "-1" needs. In
        // "--refresh-rate --save" the text "--save" is therefore taken as the rate and refused as
        // such.
        const std::string& value = arguments[++i];
        if (argument == "--program-change-channel")
        {
            if (!ParseWhole(value, -1, 16, changes.channel))
            {
                error = "--program-change-channel takes -1 (off), 0 (any) or a channel from 1 to 16, not " +
                        Quoted(value);
                return false;
            }
            changes.hasChannel = true;
        }
        else if (argument == "--refresh-rate")
        {
            if (!ParseRate(value, changes.rate))
            {
                error = "--refresh-rate takes a rate from 1 to 1000 Hz, not " + Quoted(value);
                return false;
            }
            changes.hasRate = true;
        }
        else
        {
            // The name ends at the first equals sign and the number starts after the last colon,
            // so a name may contain colons but no equals sign. "A:B=1:74" has them at 3 and 5,
            // which gives the name "A:B", channel 1 and number 74.
            const std::string::size_type equals = value.find('=');
            const std::string::size_type colon = value.rfind(':');
            CPrefsChanges::CCC controller;
            // The position tests have to come before the two parses, since substr is given
            // positions worked out from them. "A:B=5" fails at colon < equals, as its only colon
            // lies inside the name, and "=1:7" fails for its empty name.
            if (equals == std::string::npos || colon == std::string::npos || colon < equals || equals == 0 ||
                !ParseWhole(value.substr(equals + 1, colon - equals - 1), 0, 16, controller.channel) ||
                !ParseWhole(value.substr(colon + 1), 0, 127, controller.number))
            {
                error = "--cc takes NAME=CHANNEL:NUMBER (channel 0 for any, 1 to 16; number 0 to 127), not " +
                        Quoted(value);
                return false;
            }
            controller.name = value.substr(0, equals);
            changes.controllers.push_back(controller);
        }
    }
    return true;
}

// Applies the changes to the settings in memory, prints the resulting settings and saves them if
// asked. An unknown parameter name ends the command before anything is printed or saved, so one
// wrong --cc keeps all the other changes out of the file as well.
int RunPrefs(CPlugin& plugin, const CPrefsChanges& changes, std::FILE* out, std::FILE* err, int messagesSeen)
{
    CAudioPluginDefaultSettings& settings = plugin.Settings();
    if (changes.hasChannel)
        settings.SetProgramChangeChannel(changes.channel);
    if (changes.hasRate)
        settings.SetOutputRefreshRate(changes.rate);

    // The controller settings are read as a whole set, edited in this local one and handed back as
    // a whole. The same set is printed further down, so the table shows the changes with or
    // without --save.
    CInputMIDICCSettings inputs(settings.GetInputCount());
    settings.GetInputCCSettings(inputs);
    for (const CPrefsChanges::CCC& controller : changes.controllers)
    {
        const int index = FindInput(plugin, controller.name);
        if (index < 0)
        {
            std::fprintf(err, "%s: unknown parameter %s (\"tavrel-host params\" lists them)\n", kProgram,
                         Quoted(controller.name).c_str());
            return kExitFailure;
        }
        // Only the channel, the number and the MIDI switch are touched; type, curve, range and
        // automation keep what the settings held. If two --cc options name the same parameter, the
        // later one wins.
        IMIDICCSetting& setting = inputs.GetItem(index);
        setting.SetChannel(controller.channel);
        setting.SetNumber(controller.number);
        setting.SetMIDIEnabled(true);
    }
    // Without a --cc option the set is left as it was read, and there is nothing to hand back.
    if (!changes.controllers.empty())
        settings.SetInputCCSettings(inputs);

    CMIDICCSettings outputs(settings.GetOutputCount());
    settings.GetOutputCCSettings(outputs);
    // GetSkinFile hands over an array that this function has to release with delete[]. The text is
    // copied into skinFile first, and a null result reads as an empty name; delete[] on null does
    // nothing.
    char* skin = nullptr;
    settings.GetSkinFile(&skin);
    const std::string skinFile = skin != nullptr ? skin : "";
    delete[] skin;
    // A negative channel means that program changes are off, 0 that any channel is taken. The
    // first is sorted out here because ChannelText knows only the second.
    const int channel = settings.GetProgramChangeChannel();
    std::vector<std::vector<std::string>> rows = {
        {"Settings file:", plugin.Paths().GetGlobalSettingsFilePath()},
        {"Skin file:", skinFile},
        {"Output refresh rate:", FormatNumber(settings.GetOutputRefreshRate()) + " Hz"},
        {"Program change channel:", channel < 0 ? "off" : ChannelText(channel)},
    };
    std::string text = FormatTable(rows, "");
    text += "Input CC settings:\n" + FormatSettings(inputs, plugin.Inputs());
    text += "Output CC settings:\n";
    text += outputs.GetCount() > 0 ? FormatSettings(outputs, plugin.Outputs()) : "  none\n";
    // The settings are printed before the save, so they are shown even when the file cannot be
    // written.
    std::fputs(text.c_str(), out);

    if (changes.save)
    {
        // The result is kept until the messages are out, so that what the save has to say comes
        // before the error line. messagesSeen is what the print after opening returned, which lets
        // this print go on from there.
        const bool saved = settings.SaveSettingsFile();
        // What the save did with a file the load could not read.
        PrintSettingsMessages(settings, err, messagesSeen);
        if (!saved)
        {
            std::fprintf(err, "%s: cannot write %s\n", kProgram,
                         Quoted(plugin.Paths().GetGlobalSettingsFilePath()).c_str());
            return kExitFailure;
        }
        std::fprintf(out, "Saved %s\n", plugin.Paths().GetGlobalSettingsFilePath());
    }
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
}

std::string CountText(int count) { return std::to_string(count); }

std::string YesNo(bool value) { return value ? "yes" : "no"; }

// For the product texts, where a null pointer is shown as an empty cell.
std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

int RunInfo(CPlugin& plugin, std::FILE* out, std::FILE* err)
{
    Audio::Plugin::CAudioPluginInternalsBase& core = plugin.Core();
    const Audio::DSP::IConstFilterProductInfo& product = core.GetProductInfo();
    const Audio::DSP::IFilter& filter = *core.GetFilter();
    Audio::Plugin::CAudioPluginModel& model = core.GetModel();
    // The loaded models are joined in the order global, shared, main, with a comma only when
    // something is already there. With the global and the main model loaded, the row below reads
    // "yes (global, main)"; with none it reads "no".
    std::string models;
    if (model.GetGlobalModel() != nullptr)
        models += "global";
    if (model.GetSharedModel() != nullptr)
        models += std::string(models.empty() ? "" : ", ") + "shared";
    if (model.GetModel() != nullptr)
        models += std::string(models.empty() ? "" : ", ") + "main";
    // The latency a host asks for once processing is set up: stereo at
    // 44,100 Hz, with the current settings.
    std::string latency = "unknown";
    {
        // If the filter offers no layout for 2 channels, the latency stays "unknown" and the
        // command goes on: the reason is put in a text of its own that is not shown, since this is
        // not an error of the command.
        CChannelLayout layout;
        std::string ignored;
        if (SelectChannelLayout(filter, 2, false, layout, ignored))
        {
            Audio::Plugin::CAudioPluginFromCore::CAudioProcessor& processor = plugin.instance.GetProcessor();
            // Latency and tail are read between Init and Deactivate, because they belong to a
            // processor set up for this rate, layout and block size. Deactivate ends that setup
            // before the rest of the report is put together.
            processor.Init(44100.0, MakeInitSettings(layout, kDefaultBlockSize));
            latency = std::to_string(processor.GetLatency()) + " samples (stereo at 44100 Hz, tail " +
                      std::to_string(processor.GetTailSize()) + " samples)";
            processor.Deactivate();
        }
    }
    std::vector<std::vector<std::string>> rows = {
        {"Product:", TextOf(product.GetName())},
        {"Vendor:", TextOf(product.GetVendor())},
        {"Version:", TextOf(product.GetVersion())},
        {"Category:", CountText(product.GetCategory())},
        {"Input parameters:", CountText(core.GetInputParamInfos().GetCount())},
        {"Output parameters:", CountText(core.GetOutputParamInfos().GetCount())},
        {"Private outputs:", CountText(filter.GetPrivateOutputParamInfos().GetCount())},
        {"Output curves:", CountText(filter.GetOutputCurveInfos().GetCount())},
        {"Input objects:", CountText(filter.GetInputStringInfos().GetCount()) + " strings, " +
                               CountText(filter.GetInputCurveInfos().GetCount()) + " curves, " +
                               CountText(filter.GetInputSurfaceInfos().GetCount()) + " surfaces, " +
                               CountText(filter.GetInputCustomPropertyInfos().GetCount()) + " custom properties"},
        {"Latency:", latency},
        {"Locked mode:", YesNo(core.IsLockedMode())},
        {"Model loaded:", models.empty() ? "no" : "yes (" + models + ")"},
    };
    // The model's loading is over (the core waited for it), and nothing else
    // changes its ids afterwards.
    if (model.GetModel() != nullptr)
    {
        // Only the main model gets this row; a global or shared model alone does not. Nothing has
        // been written to out at this point, so a failure here leaves an error on err and no half
        // report.
        std::string required;
        std::string error;
        if (!DescribePluginModel(kModelRequiredIds, core, required, error))
        {
            std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
            return kExitFailure;
        }
        rows.push_back({"Model requires:", required});
    }
    std::string text = FormatTable(rows, "");
    // The report is held in a local object so that the pointer from GetString stays valid while
    // the text is appended. An empty report adds no heading.
    const Core::CCharString report = model.GetLoadReport();
    if (report.GetLength() > 0)
        text += std::string("Model files refused:\n") + report.GetString();
    std::fputs(text.c_str(), out);
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
}

// The defines a model file or a skin of the plug-in sees, one "NAME VALUE"
// line each, in name order.
int RunDefines(CPlugin& plugin, std::FILE* out, std::FILE* err)
{
    std::string text;
    std::string error;
    if (!DescribePluginModel(kModelDefines, plugin.Core(), text, error))
    {
        std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
        return kExitFailure;
    }
    std::fputs(text.c_str(), out);
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
}

int RunParams(CPlugin& plugin, std::FILE* out)
{
    std::fputs(FormatParameterList(plugin.Inputs()).c_str(), out);
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
}

// Shows what a controller value would give the parameter under its present setting. The result
// alone goes to out; the remark about MIDI goes to err, so a script that reads out gets just the
// one line.
int RunMap(CPlugin& plugin, const std::string& name, int controllerValue, std::FILE* out, std::FILE* err)
{
    const int index = FindInput(plugin, name);
    if (index < 0)
    {
        std::fprintf(err, "%s: unknown parameter %s (\"tavrel-host params\" lists them)\n", kProgram,
                     Quoted(name).c_str());
        return kExitFailure;
    }
    CAudioPluginDefaultSettings& settings = plugin.Settings();
    CInputMIDICCSettings inputs(settings.GetInputCount());
    settings.GetInputCCSettings(inputs);
    const IMIDICCSetting& setting = inputs.GetItem(index);
    const IConstParamInfo& info = plugin.Inputs().GetItem(index);
    // Dividing by 127.0 maps the controller's 0 to 127 onto 0.0 to 1.0 with both ends exact: 0
    // gives 0, 64 gives about 0.504 and 127 gives 1. An integer divisor would give 0 for
    // everything below 127.
    const double value = Audio::Plugin::ControlToParamValue(info, setting, controllerValue / 127.0);
    std::fprintf(out, "%s (%s)\n", FormatNumber(value).c_str(), FormatParameterValue(info, value).c_str());
    // A parameter that does not follow MIDI still gets its value printed, and the exit code stays
    // that of a success.
    if (!setting.IsMIDIEnabled())
        std::fprintf(err, "%s: note: %s does not follow MIDI (prefs --cc maps it); this is what its setting gives\n",
                     kProgram, Quoted(NameOf(info)).c_str());
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
}

// ---------------------------------------------------------------------------
// The program list

// The folder of every entry of the numbering, as a path of folder names
// from the tree's root; items are positions in a flat list, `offset` turns
// them into indices.
void CollectFolders(const Containers::IFolder<int>& folder, const std::string& parent, int offset,
                    std::vector<std::string>& folders)
{
    // A root with an empty name leaves the path empty, so its subfolders start without a slash.
    // Otherwise a folder "Bass" below a root "Factory" becomes "Factory/Bass".
    const std::string here = parent.empty() ? folder.GetName() : parent + "/" + folder.GetName();
    const Containers::IVector<Containers::IFolder<int>>& subFolders = folder.GetSubFolders();
    for (int i = 0; i < subFolders.GetCount(); ++i)
        CollectFolders(subFolders.GetItem(i), here, offset, folders);
    const Containers::IVector<int>& items = folder.GetItems();
    for (int i = 0; i < items.GetCount(); ++i)
    {
        // With 10 programs, item 3 of the user tree becomes index 13. Positions outside the list
        // are skipped, and an entry found in no folder keeps its empty text. Subfolders are
        // visited before the folder's own items, so an entry listed in both ends up with the outer
        // folder.
        const int index = items.GetItem(i) + offset;
        if (index >= 0 && index < static_cast<int>(folders.size()))
            folders[index] = here;
    }
}

// Whether the preset file reads as a state, as a load reads it.
bool IsReadablePreset(const char* path, Core::CCharString& refusal)
{
    Serialization::CXmlReadDataObject document;
    document.LoadFromFile(path);
    return Audio::Plugin::IsStateDocument(document, &refusal);
}

int RunPrograms(CPlugin& plugin, std::FILE* out, std::FILE* err)
{
    Audio::Plugin::CAudioPluginInternalsBase& core = plugin.Core();
    // The program list may be null, which counts as no programs. The pointer is used further down
    // only for an index below programsCount, and so never when it is null.
    Containers::IVector<Audio::Plugin::IPreset>* programs = core.GetPrograms();
    Containers::IVector<Audio::Plugin::IPreset>& files = core.GetPresetFiles();
    const int programsCount = programs != nullptr ? programs->GetCount() : 0;
    const int total = programsCount + files.GetCount();
    // One slot for each entry of the joint numbering: the programs first, then the preset files.
    // The factory tree therefore needs no offset, while the user tree is shifted by the number of
    // programs.
    std::vector<std::string> folders(static_cast<std::size_t>(total));
    CollectFolders(core.GetFactoryPresets(), "", 0, folders);
    CollectFolders(core.GetUserPresets(), "", programsCount, folders);
    const Core::Array<int> starts = core.GetBankStarts();

    // Bank and program as MIDI bank select and program change address the
    // entry: bank 0 is the program list, bank k starts at bank start k - 1.
    std::vector<std::vector<std::string>> rows = {{"Index", "Bank", "Program", "Name", "Folder"}};
    for (int index = 0; index < total; ++index)
    {
        int bank = 0;
        int program = index;
        if (index >= programsCount)
        {
            // Counts the bank starts at or below the index, which relies on their being in
            // ascending order. With 10 programs and starts 10 and 20, index 13 passes one start
            // and is bank 1, program 3; index 20 passes both and is bank 2, program 0. An entry
            // before the first start stays in bank 0 under its own index.
            while (bank < starts.GetSize() && starts[bank] <= index)
                ++bank;
            program = bank > 0 ? index - starts[bank - 1] : index;
        }
        const Audio::Plugin::IPreset& preset =
            index < programsCount ? programs->GetItem(index) : files.GetItem(index - programsCount);
        // A preset file that does not read as a state is listed, since it
        // keeps its number, but marked: a program change skips it.
        std::string name = preset.GetName();
        // Only presets that are files can be read again for the check. For other kinds the cast
        // gives null and they are listed without a mark.
        const Audio::Plugin::CXMLPresetFile* file = dynamic_cast<const Audio::Plugin::CXMLPresetFile*>(&preset);
        Core::CCharString refusal;
        if (file != nullptr && !IsReadablePreset(file->GetPath(), refusal))
        {
            name += " (unreadable)";
            // The reason goes to err and the listing carries on; unreadable presets do not change
            // the exit code.
            std::fprintf(err, "%s: note: the preset %s %s; a program change skips it\n", kProgram,
                         Quoted(file->GetPath()).c_str(), refusal.GetString());
        }
        rows.push_back({std::to_string(index), std::to_string(bank), std::to_string(program), name,
                        folders[static_cast<std::size_t>(index)]});
    }
    std::string text = FormatTable(rows, "");
    text += "Bank starts:";
    for (int k = 0; k < starts.GetSize(); ++k)
        text += " " + std::to_string(starts[k]);
    text += starts.GetSize() == 0 ? " none\n" : "\n";
    std::fputs(text.c_str(), out);
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
}

} // namespace

// The remaining arguments keep their order and replace the caller's only at the end, so after a
// failure the arguments are untouched, though the options may already hold one folder. Only the
// exact option names match: "--data-dir=DIR" stays among the arguments for the command to judge.
bool ExtractFolderOptions(std::vector<std::string>& arguments, CFolderOptions& options, std::string& error)
{
    options = CFolderOptions();
    bool hasUserRoot = false;
    bool hasDataDir = false;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument != "--user-root" && argument != "--data-dir")
        {
            rest.push_back(argument);
            continue;
        }
        // A reference to the flag of the option at hand, so that the test and the later assignment
        // serve both options with the same code.
        bool& seen = argument == "--user-root" ? hasUserRoot : hasDataDir;
        if (seen)
        {
            error = argument + " given twice";
            return false;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
        {
            error = argument + " needs a folder";
            return false;
        }
        // The value's index is stepped past here so that the loop does not look at it again.
        // argument is bound to the option's own element and still names the option after i has
        // moved.
        seen = true;
        (argument == "--user-root" ? options.userRoot : options.dataDir) = arguments[++i];
    }
    arguments.swap(rest);
    return true;
}

bool CheckFolderOptions(const CFolderOptions& options, std::string& error)
{
    struct stat info;
    if (!options.dataDir.empty())
    {
        // The data folder is held to more than the user root: it has to exist already, so a plain
        // "no such file" is an error here, while the root below may be absent.
        if (::stat(options.dataDir.c_str(), &info) != 0)
        {
            error = "--data-dir " + Quoted(options.dataDir) + ": " + System::SystemErrorText(errno);
            return false;
        }
        if (!S_ISDIR(info.st_mode))
        {
            error = "--data-dir " + Quoted(options.dataDir) + " is not a folder";
            return false;
        }
    }
    if (!options.userRoot.empty())
    {
        // A root that does not exist yet is made as the plug-in needs it;
        // one in the way of that is refused.
        if (::stat(options.userRoot.c_str(), &info) == 0)
        {
            if (!S_ISDIR(info.st_mode))
            {
                error = "--user-root " + Quoted(options.userRoot) + " is not a folder";
                return false;
            }
        }
        else if (errno != ENOENT)
        {
            // Reached for failures other than a path that does not exist, such as ENOTDIR for a
            // path below a regular file or EACCES for one that may not be searched.
            error = "--user-root " + Quoted(options.userRoot) + ": " + System::SystemErrorText(errno);
            return false;
        }
    }
    return true;
}

// Sets the folders without looking at them, so CheckFolderOptions belongs before it. The settings
// hold for the whole process and have to be made before RunPluginCommand, which knows nothing of
// these options.
void ApplyFolderOptions(const CFolderOptions& options)
{
    if (!options.userRoot.empty())
        System::SetStandardFoldersRoot(options.userRoot.c_str());
    if (!options.dataDir.empty())
        Audio::Plugin::SetPluginDataPathOverride(options.dataDir.c_str());
}

// These names have to agree with the usage table below and with both the argument checks and the
// dispatch in RunPluginCommand. A command added there but not here would get its usage errors
// reported without its name.
bool IsPluginCommand(const std::string& command)
{
    return command == "params" || command == "info" || command == "paths" || command == "prefs" || command == "map" ||
           command == "programs" || command == "defines";
}

namespace {

// The texts are joined as they stand, so synopsis and description bring their own indent and end
// with a newline.
struct CPluginCommandUsage
{
    const char* command;
    const char* synopsis;
    const char* description;
};

// The order of the entries is the order in which the general usage lists the commands.
const CPluginCommandUsage kPluginCommandUsages[] = {
    {"info", "  tavrel-host info\n",
     "info      prints what the plug-in core makes of the effect: product, category, the counts\n"
     "          of parameters, private outputs, curves and input objects, latency, locked mode,\n"
     "          models and the plug-in objects the main model requires\n"},
    {"paths", "  tavrel-host paths\n",
     "paths     prints the folders and files the plug-in uses (creating its user folders, as it does);\n"
     "          an entry that does not exist is marked \"(missing)\"\n"},
    {"prefs", "  tavrel-host prefs [--program-change-channel N] [--refresh-rate HZ] [--cc NAME=CH:NUM ...] [--save]\n",
     "prefs     shows the global settings; with options changes them, with --save writes them\n"
     "  --program-change-channel N  -1 ignores program changes, 0 takes any channel, 1 to 16 one\n"
     "  --refresh-rate HZ           rate at which meters and curves are published, 1 to 1000\n"
     "  --cc NAME=CH:NUM            parameter NAME follows controller NUM (0 to 127) on channel CH\n"
     "                              (0 any, 1 to 16); repeat for more parameters\n"},
    {"map", "  tavrel-host map NAME CC-VALUE\n",
     "map       prints the value of parameter NAME that controller value CC-VALUE (0 to 127) gives\n"
     "          with the saved settings\n"},
    {"programs", "  tavrel-host programs\n",
     "programs  lists the factory programs, then the user presets, each with the MIDI bank and\n"
     "          program that select it, and the first index of every user bank (bank starts); a\n"
     "          preset that cannot be read is marked \"(unreadable)\" and a program change skips it\n"},
    {"defines", "  tavrel-host defines\n",
     "defines   prints the plug-in defines that its model and skins see ($NAME$), one \"NAME VALUE\"\n"
     "          line each\n"},
};

std::string GetFolderOptionsUsage()
{
    return "Every command also takes:\n"
           "  --user-root DIR   the user's folders become DIR/Library, DIR/Documents and DIR/Shared\n"
           "                    (without it they follow $HOME and the XDG base folders)\n"
           "  --data-dir DIR    the plug-in's data folder becomes DIR (an existing folder)\n";
}

} // namespace

// Gives the synopsis, the description and the folder options of one command, and an empty text for
// a name that is not in the table.
std::string GetPluginCommandUsage(const std::string& command)
{
    for (const CPluginCommandUsage& usage : kPluginCommandUsages)
        if (command == usage.command)
            return std::string(usage.synopsis) + usage.description + GetFolderOptionsUsage();
    return std::string();
}

// One pass fills two texts, so that the synopses of all commands come first, then the folder
// options, and the descriptions last after an empty line.
std::string GetPluginCommandsUsage()
{
    std::string synopses = "The plug-in, its files and settings:\n";
    std::string descriptions;
    for (const CPluginCommandUsage& usage : kPluginCommandUsages)
    {
        synopses += usage.synopsis;
        descriptions += usage.description;
    }
    return synopses + GetFolderOptionsUsage() + "\n" + descriptions;
}

// The arguments are checked completely before the plug-in is opened, so a usage error never builds
// a core or touches its files. From there on a failure is a plain error on err with kExitFailure
// and no usage text.
int RunPluginCommand(const std::vector<std::string>& arguments,
                     const std::function<Audio::DSP::IFilter*()>& factory,
                     const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err)
{
    // With no arguments the command is empty and ends up in the unknown command branch below.
    const std::string command = arguments.empty() ? "" : arguments[0];
    std::string error;
    CPrefsChanges changes;
    std::string mapName;
    int controllerValue = 0;
    bool parsed = true;
    if (command == "paths" || command == "params" || command == "info" || command == "programs" ||
        command == "defines")
    {
        if (arguments.size() > 1)
        {
            error = Quoted(command) + " takes no arguments, not " + Quoted(arguments[1]);
            parsed = false;
        }
    }
    else if (command == "prefs")
    {
        parsed = ParsePrefs(arguments, changes, error);
    }
    else if (command == "map")
    {
        // The count includes the command itself: "map", the name and the value. Whether the name
        // exists can be told only once the plug-in is open, so RunMap checks that.
        if (arguments.size() != 3)
        {
            error = "\"map\" needs a parameter name and a controller value";
            parsed = false;
        }
        else if (!ParseWhole(arguments[2], 0, 127, controllerValue))
        {
            error = "a controller value is a whole number from 0 to 127, not " + Quoted(arguments[2]);
            parsed = false;
        }
        else
        {
            mapName = arguments[1];
        }
    }
    else
    {
        error = "unknown command " + Quoted(command);
        parsed = false;
    }
    // A known command is passed on by name with the error, an unknown one as an empty text, since
    // it has no usage of its own.
    if (!parsed)
        return ReportUsageError(err, error, IsPluginCommand(command) ? command : "");

    // What info and defines show of the plug-in's model needs the skin
    // engine's model under the plug-in, before the plug-in opens.
    if ((command == "info" || command == "defines") && !UsePluginModel(error))
    {
        std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
        return kExitFailure;
    }
    // Lives until this function returns, so the Run functions can work with references into it.
    CPlugin plugin;
    if (!OpenPlugin(factory, package, plugin, error))
    {
        std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
        return kExitFailure;
    }
    // Printed for every command, before its own output. The returned count matters only to prefs,
    // whose save may add messages.
    const int messagesSeen = PrintSettingsMessages(plugin.Settings(), err);
    if (command == "params")
        return RunParams(plugin, out);
    if (command == "info")
        return RunInfo(plugin, out, err);
    if (command == "paths")
        return RunPaths(plugin, out);
    if (command == "prefs")
        return RunPrefs(plugin, changes, out, err, messagesSeen);
    if (command == "programs")
        return RunPrograms(plugin, out, err);
    if (command == "defines")
        return RunDefines(plugin, out, err);
    // Only map is left here: the argument checks above have already turned away names that no
    // branch handles. A new command needs its own test before this line, or it would run as map
    // with an empty name.
    return RunMap(plugin, mapName, controllerValue, out, err);
}

} // namespace Tools
} // namespace Tavrel
