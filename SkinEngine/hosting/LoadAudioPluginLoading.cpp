#include "SkinEngine/hosting/LoadAudioPluginAction.h"

#include "SkinEngine/hosting/HostedSlot.h"
#include "audio/host/PluginFolders.h"
#include "audio/host/au/AUPluginPropertyValue.h"
#include "audio/host/vst/VSTModule.h"
#include "audio/host/vst/VSTPluginPropertyValue.h"
#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/VST3PluginPropertyValue.h"
#include "audio/plugin/CustomPropertyConnect.h"
#include "gui/DropDownDialog.h"
#include "gui/NativeFacade.h"
#include "gui/hosting/PluginEditorWindow.h"
#include "gui/macos/FileDialogs.h"
#include "serialization/Clipboard.h"
#include "serialization/ObjectClipboard.h"
#include "serialization/Serializers.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

// Loading, relocating, unloading, copying and pasting the slot's plug-in.
// Every operation builds a new value of its own and sets it as the slot's
// property value inside the property's gesture; the property keeps a copy,
// and the action's property handler starts the plug-in it holds. Dialogs
// and message boxes are modal and owned by the skin widget's window;
// without the skin widget no box is shown.

namespace Tavrel {
namespace Audio {
namespace PluginHost {

namespace {

// The clipboard entries of a copied slot: the value (typed, under the
// interface id of the hosted value), the custom name (its bytes with the
// terminating zero) and the slot's mapped parameter indexes.
const char* const kPluginValueType = Runtime::TTypeInfo<IAudioPluginPropertyValue>::TypeId();
constexpr const char* kCustomNameKind = "PluginName";
constexpr const char* kCustomNameType = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";
constexpr const char* kParamsMapKey = "PluginParamsMap";
constexpr const char* kParamsMapPrefix = "item";

typedef std::list<int> CParamIndexes;

// What the three formats' dialogs and messages differ in.
struct SFormat
{
    const char* description;
    const char* pattern;
    const char* shellTitle;
    const char* lastWords;
};
// Linux takes VST modules as shared objects as well as bundles.
const SFormat kVSTFormat{"VST Plug-In", "*.vst;*.so", "VST Plug-In Shell - Select", "VST plug-in."};
const SFormat kVST3Format{"VST3 Plug-In", "*.vst3", "VST3 Plug-In Shell - Select", "VST3 plug-in."};
const SFormat kAUFormat{"Audio Unit", "*.component", "AU Plug-In Shell - Select", "Audio Unit plug-in."};

// " (64-bit)": what the dialogs add to a plug-in's and a filter's name.
std::string WidthSuffix()
{
    return std::string(" (") + CLoadAudioPluginAction::kBuildWidth + ")";
}

std::string FilterDescription(const SFormat& format)
{
    return format.description + WidthSuffix();
}

// A dialog that chooses plug-in bundles as files.
void SetUpFileDialog(GUI::Dialogs::CFileOpenDialog& dialog, const SFormat& format, const std::string& title,
                     const std::string& folder)
{
    dialog.SetTitle(title.c_str());
    dialog.SetOpenBundles(false);
    dialog.SetFilterIndex(1);
    dialog.SetFolder(folder.c_str());
    dialog.AddFilter(FilterDescription(format).c_str(), format.pattern);
}

// The chosen file's path, empty when cancelled. The panels take no owner
// on this platform.
std::string ShowFileDialog(GUI::Dialogs::CFileOpenDialog& dialog)
{
    char* path = nullptr;
    if (!dialog.Show(nullptr, &path) || path == nullptr)
    {
        delete[] path;
        return std::string();
    }
    std::string chosen(path);
    delete[] path;
    return chosen;
}

std::string FileStem(const std::string& path)
{
    System::CFilePath file(path.c_str());
    char* stem = file.GetFileNameWithoutExtension();
    std::string result(stem != nullptr ? stem : "");
    delete[] stem;
    return result;
}

GUI::NativeWindowHandle OwnerOf(GUI::IWidget* widget)
{
    return widget != nullptr ? widget->GetNativeWindow() : nullptr;
}

std::int32_t TruncatedValue(const CLoadAudioPluginAction::CConstParam* param, std::int32_t absent)
{
    if (param == nullptr)
        return absent;
    const double value = std::trunc(param->GetValue());
    if (std::isnan(value))
        return absent;
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

} // namespace

// ---------------------------------------------------------------------------
// The initialisation record

DSP::CAudioInitConfig CLoadAudioPluginAction::GetAudioInitInfo() const
{
    DSP::CAudioInitConfig init;
    init.sampleRate = m_sampleRateParam != nullptr ? m_sampleRateParam->GetValue() : 0.0;
    init.maxBlockSize = TruncatedValue(m_maxBlockSizeParam, 0);
    init.inputChannels = TruncatedValue(m_connectedInputsParam, -1);
    init.outputChannels = TruncatedValue(m_connectedOutputsParam, -1);
    init.inputBuses = TruncatedValue(m_inputBussesParam, 0);
    init.outputBuses = TruncatedValue(m_outputBussesParam, 0);
    return init;
}

// ---------------------------------------------------------------------------
// Loading

namespace {

// The member of a module the user picks among several: its index, -1 when
// the choice was cancelled. Asked only with two members or more and a
// skin widget; otherwise 0.
int ChooseShellMember(const SFormat& format, const std::vector<std::string>& names, GUI::IWidget* widget)
{
    if (names.size() < 2 || widget == nullptr)
        return 0;
    GUI::Dialogs::CDropDownDialog dialog;
    dialog.SetTitle(format.shellTitle);
    dialog.SetPrompt("Please select the plug-in to insert:");
    for (const std::string& name : names)
        dialog.AddItem(name.c_str());
    int index = -1;
    if (!dialog.CreateNative(OwnerOf(widget)) || !dialog.ShowModal(index))
        return -1;
    return index >= 0 && index < static_cast<int>(names.size()) ? index : -1;
}

// The file the user picks for a format, the plug-ins it holds (each with
// its name) and the member chosen among them; false when the file dialog
// or the choice was cancelled.
template <class Entries>
bool ChoosePlugin(const SFormat& format, const std::string& folder, Entries (*list)(const char*),
                  GUI::IWidget* widget, std::string& path, Entries& entries, int& chosen)
{
    GUI::Dialogs::CFileOpenDialog dialog;
    SetUpFileDialog(dialog, format, "Open " + FilterDescription(format), folder);
    path = ShowFileDialog(dialog);
    if (path.empty())
        return false;
    entries = list(path.c_str());
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.name.GetString());
    chosen = ChooseShellMember(format, names, widget);
    return chosen >= 0;
}

} // namespace

// The folder a file dialog starts in: the one the user set, else the
// format's folder under the Library when it exists, else the first Linux
// plug-in folder that exists (so that the dialog lists the installed
// plug-ins), else the Library's folder all the same.
namespace {

std::string StartFolder(const std::string& chosen, const std::string& library,
                        const std::vector<std::string>& systemFolders)
{
    if (!chosen.empty())
        return chosen;
    struct stat info;
    if (!library.empty() && stat(library.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return library;
    for (const std::string& folder : systemFolders)
        if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return folder;
    return library;
}

} // namespace

void CLoadAudioPluginAction::LoadVSTPlugin()
{
    const char* preferred = m_vstPathString != nullptr ? m_vstPathString->GetValue() : nullptr;
    const std::string folder = StartFolder(preferred != nullptr ? preferred : "", VSTHost::GetDefaultVSTFolder(),
                                           GetLinuxVSTFolders());
    std::string path;
    VSTHost::CShellPluginInfos plugins;
    int chosen = 0;
    if (!ChoosePlugin(kVSTFormat, folder, &VSTHost::GetShellPlugins, m_skinWidget, path, plugins, chosen))
        return;
    // An ordinary module (or no choice asked) loads its plug-in by id 0.
    const std::int32_t id = plugins.size() >= 2 && m_skinWidget != nullptr ? plugins[chosen].id : 0;

    VSTHost::CVSTPluginPropertyValue value;
    PrepareNewValue(value);
    InstallLoadedValue(value, value.LoadPlugin(path.c_str(), id), kVSTFormat.lastWords);
}

void CLoadAudioPluginAction::LoadVST3Plugin()
{
    std::string path;
    VST3Host::CVST3ClassEntries classes;
    int chosen = 0;
    if (!ChoosePlugin(kVST3Format, StartFolder("", VST3Host::GetVST3DefaultFolder(), GetLinuxVST3Folders()),
                      &VST3Host::FindVST3AudioClasses, m_skinWidget, path, classes, chosen))
        return;
    const Steinberg::FUID id = classes.empty() ? Steinberg::FUID() : classes[chosen].classId;

    VST3Host::CVST3PluginPropertyValue value;
    PrepareNewValue(value);
    InstallLoadedValue(value, value.LoadPlugin(path.c_str(), id), kVST3Format.lastWords);
}

void CLoadAudioPluginAction::LoadAUPlugin()
{
    std::string path;
    AUHost::CAUComponentEntries components;
    int chosen = 0;
    if (!ChoosePlugin(kAUFormat, AUHost::GetAUDefaultFolder(), &AUHost::FindBundleComponents, m_skinWidget, path,
                      components, chosen))
        return;
    // A bundle that declares no unit is tried under its file's name, which
    // the error then shows.
    AUHost::AUComponentId id;
    std::string name = FileStem(path);
    if (!components.empty())
    {
        id = components[chosen].id;
        name = components[chosen].name.GetString();
    }

    AUHost::CAUPluginPropertyValue value;
    PrepareNewValue(value);
    InstallLoadedValue(value, value.LoadPlugin(id, name.c_str()), kAUFormat.lastWords);
}

void CLoadAudioPluginAction::PrepareNewValue(IAudioPluginPropertyValue& value) const
{
    if (m_pluginProperty == nullptr)
        return;
    const DSP::CAudioInitConfig init = GetAudioInitInfo();
    Plugin::ConnectCustomPropertyValue(&value, &m_pluginProperty->GetInfo(), m_preferences, &init);
}

void CLoadAudioPluginAction::InstallLoadedValue(const IAudioPluginPropertyValue& value, bool loaded,
                                                const char* lastWords)
{
    if (!loaded)
    {
        if (m_skinWidget != nullptr)
        {
            const std::string text = "Could not load \"" + std::string(value.GetPluginName().GetString())
                                     + "\"\n\nPlease check that this is a compatible " + kBuildWidth + " "
                                     + lastWords;
            GUI::ShowErrorMessage(OwnerOf(m_skinWidget), text.c_str(), "Error Loading the Plug-In");
        }
        return;
    }
    // A fresh load holds a plug-in of its own, so it equals no value that
    // is there already; the check only keeps a slot from being set to what
    // it holds.
    if (m_pluginProperty == nullptr || value.IsEqual(m_pluginProperty->GetValue()))
        return;
    MapParameter(-1);
    if (m_pluginCustomNameString != nullptr)
        m_pluginCustomNameString->SetValue("");
    SetInGesture(*m_pluginProperty, value);
    ShowEditorOfNewPlugin();
}

void CLoadAudioPluginAction::ShowEditorOfNewPlugin()
{
    if (m_editorWindow == nullptr || !m_editorWindow->HasSystemObject())
        ShowEditorOrReportError(true, true);
}

// ---------------------------------------------------------------------------
// Relocating

namespace {

// Gives the slot's missing plug-in of the value's format another file until
// the user picks one that holds it or cancels.
template <class Value>
void RelocateSlot(CLoadAudioPluginAction::CProperty* property, GUI::IWidget* widget, const SFormat& format,
                  const std::string& folder)
{
    if (property == nullptr)
        return;
    const Value* current =
        dynamic_cast<const Value*>(property->GetValue().GetObject(Runtime::TTypeInfo<Value>::TypeId()));
    if (current == nullptr)
        return;
    std::unique_ptr<Value> copy(dynamic_cast<Value*>(current->Clone()));
    if (copy == nullptr)
        return;
    const std::string name = copy->GetPluginName().GetString() + WidthSuffix();

    GUI::Dialogs::CFileOpenDialog dialog;
    SetUpFileDialog(dialog, format, "Locate " + name, folder);
    for (;;)
    {
        const std::string path = ShowFileDialog(dialog);
        if (path.empty())
            return;
        if (copy->Relocate(path.c_str()))
        {
            SetInGesture(*property, *copy);
            return;
        }
        if (widget != nullptr)
        {
            const std::string text =
                "Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.";
            GUI::ShowErrorMessage(OwnerOf(widget), text.c_str(), "Error Relocating the Plug-In");
        }
    }
}

} // namespace

void CLoadAudioPluginAction::RelocateVSTPlugin()
{
    const std::string folder =
        m_vstPathString != nullptr ? m_vstPathString->GetValue() : VSTHost::GetDefaultVSTFolder();
    RelocateSlot<VSTHost::CVSTPluginPropertyValue>(m_pluginProperty, m_skinWidget, kVSTFormat, folder);
}

void CLoadAudioPluginAction::RelocateVST3Plugin()
{
    RelocateSlot<VST3Host::CVST3PluginPropertyValue>(m_pluginProperty, m_skinWidget, kVST3Format,
                                                     VST3Host::GetVST3DefaultFolder());
}

// ---------------------------------------------------------------------------
// The editor, or why there is none

void CLoadAudioPluginAction::ShowEditorOrReportError(bool show, bool updateShowParameter)
{
    ShowEditor(show, updateShowParameter);
    if (GetRunningPlugin() != nullptr || m_skinWidget == nullptr)
        return;
    const IAudioPluginPropertyValue* value = GetPluginValue();
    if (value == nullptr)
        return;
    const std::string name = value->GetPluginName().GetString();
    std::string text;
    if (const auto* vst = dynamic_cast<const VSTHost::CVSTPluginPropertyValue*>(
            value->GetObject(Runtime::TTypeInfo<VSTHost::CVSTPluginPropertyValue>::TypeId())))
        text = std::string("Could not load the following plug-in:\n") + vst->GetPath().GetString()
               + "\n\nPlease check that your VST plug-in is properly installed and " + kBuildWidth
               + " compatible.\n\nYou may also want to verify your vst plug-ins directory in the preferences.";
    else
        text = "Could not load the following plug-in:\n" + name
               + "\n\nPlease check that your plug-in is properly installed and " + kBuildWidth + " compatible.\n";
    GUI::ShowInformationMessage(OwnerOf(m_skinWidget), text.c_str(), ("Error Loading " + name).c_str());
}

// ---------------------------------------------------------------------------
// The clipboard

namespace {

Core::CCharString CustomNameClipboardType()
{
    Core::CCharString type;
    System::MakePrivateClipboardType(kCustomNameType, kCustomNameKind, type);
    return type;
}

} // namespace

void CLoadAudioPluginAction::CopyPlugin()
{
    const IAudioPluginPropertyValue* value = GetPluginValue();
    if (value == nullptr)
        return;
    System::IClipboard* system = System::GetClipboard();
    Serialization::CObjectClipboard clipboard(system);
    clipboard.Clear();
    clipboard.CopyTypedObject(*value, kPluginValueType, nullptr);

    if (m_pluginCustomNameString != nullptr && m_pluginCustomNameString->GetValue() != nullptr)
    {
        const char* name = m_pluginCustomNameString->GetValue();
        system->SetData(name, static_cast<int>(std::strlen(name)) + 1, CustomNameClipboardType().GetString());
    }

    CParamIndexes mapped;
    if (m_paramMappingProperty != nullptr)
        if (const CParamsMappingTable* table = CParamsMappingTable::Of(m_paramMappingProperty->GetValue()))
            for (int i = 0; i < table->GetEntries().GetSize(); ++i)
                if (table->GetEntries()[i].pluginPropIndex == m_pluginNumber)
                    mapped.push_back(table->GetEntries()[i].paramIndex);
    if (!mapped.empty())
    {
        const Serialization::TStdContainerSerializer<CParamIndexes> map(mapped, kParamsMapPrefix);
        clipboard.CopyObject(map, nullptr, kParamsMapKey);
    }
}

void CLoadAudioPluginAction::CutPlugin()
{
    CopyPlugin();
    UnloadPlugin();
}

bool CLoadAudioPluginAction::IsPasteEnabled() const
{
    return Serialization::CObjectClipboard(System::GetClipboard()).CanPasteAs(kPluginValueType, nullptr);
}

bool CLoadAudioPluginAction::IsPasteWithMapEnabled() const
{
    return Serialization::CObjectClipboard(System::GetClipboard()).CanPaste(nullptr, kParamsMapKey);
}

void CLoadAudioPluginAction::PastePlugin()
{
    if (m_pluginProperty == nullptr)
        return;
    System::IClipboard* system = System::GetClipboard();
    Serialization::CObjectClipboard clipboard(system);
    std::unique_ptr<IAudioPluginPropertyValue> value(
        static_cast<IAudioPluginPropertyValue*>(clipboard.CreatePastedObject(kPluginValueType, nullptr)));
    if (value == nullptr)
        return;
    PrepareNewValue(*value);
    if (!clipboard.Paste(*value, kPluginValueType, nullptr))
        return;

    MapParameter(-1);
    if (m_pluginCustomNameString != nullptr)
    {
        // The bytes stored, up to the first zero if there is one: nothing
        // guarantees a terminating zero.
        std::unique_ptr<Core::IConstBuffer> data(system->GetData(CustomNameClipboardType().GetString()));
        std::string name;
        if (data != nullptr && data->GetSize() != 0 && data->GetData() != nullptr)
        {
            const char* bytes = static_cast<const char*>(data->GetData());
            name.assign(bytes, strnlen(bytes, data->GetSize()));
        }
        m_pluginCustomNameString->SetValue(name.c_str());
    }
    // Inside the property's gesture, as a load: one change for the
    // listeners and the undo history.
    SetInGesture(*m_pluginProperty, *value);
    ShowEditorOfNewPlugin();
}

void CLoadAudioPluginAction::PastePluginWithMap()
{
    PastePlugin();
    if (m_paramMappingProperty == nullptr)
        return;
    CParamIndexes indexes;
    Serialization::TStdContainerDeSerializer<int, CParamIndexes> reader(indexes, kParamsMapPrefix);
    if (!Serialization::CObjectClipboard(System::GetClipboard()).Paste(reader, nullptr, kParamsMapKey))
        return;

    CProperty& property = *m_paramMappingProperty;
    const CParamsMappingTable* current = CParamsMappingTable::Of(property.GetValue());
    property.BeginCapture();
    CParamsMappingTable copy = CopyOfTable(current);
    bool mapped = true;
    bool anyMapped = false;
    for (int index : indexes)
    {
        mapped = MapParameterInTable(copy, index);
        anyMapped = anyMapped || mapped;
        if (!mapped)
            break;
    }
    if (anyMapped)
        property.SetValue(copy);
    property.EndCapture();
    if (!mapped && m_skinWidget != nullptr)
        GUI::ShowErrorMessage(OwnerOf(m_skinWidget),
                              "Could not map all parameters: all controls are already assigned.",
                              "Incomplete Parameter Mapping");
}

void CLoadAudioPluginAction::UnloadPlugin()
{
    if (m_pluginProperty == nullptr)
        return;
    MapParameter(-1);
    if (m_pluginCustomNameString != nullptr)
        m_pluginCustomNameString->SetValue("");
    SetInGesture(*m_pluginProperty, DataModel::Objects::CEmptyDynamicPropertyValue());
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
