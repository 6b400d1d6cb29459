/*
 * Builds a plug-in's model file into a skin model and offers the core's facts to that file as text
 * constants. BuildPluginModel wraps the connections and the two commands in a CPluginModelSteps
 * and hands it to BuildModelFile, which calls back Define for the constants and Publish for the
 * core's objects. Both steps only forward, to DefinePluginConstants here and to
 * PublishPluginObjects. A global registration object installs BuildPluginModel as the skin model's
 * builder when the library loads.
 */
#include "editor/PluginModelBuilder.h"

#include "SkinEngine/model/ModelPublishing.h"
#include "SkinEngine/model/SkinModelBackend.h"
#include "audio/plugin/FilePaths.h"
#include "editor/PluginPublication.h"
#include "foundation/core/CharString.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

using AppEngine::IModelFileBuildSteps;
using AppEngine::ISkinModel;
using AppEngine::ISkinModelExposure;


void SetCount(Containers::INamedAttributes& defines, const char* name, int count)
{
    Core::CCharString text;
    text.Format("%d", count);
    defines.SetValue(name, text.GetString());
}

// A vector the core does not report counts as 0, so its define is still written as "0" and a model
// file can test it without first asking whether it exists.
template <class Vector>
int CountOf(const Vector* vector)
{
    return vector != nullptr ? vector->GetCount() : 0;
}

// The plug-in's steps around the passes of its model file.
class CPluginModelSteps : public virtual IModelFileBuildSteps
{
public:
    CPluginModelSteps(const IPluginGUIConnections& connections, Core::ICommand* onInputChanged,
                      Core::ICommand* onNonTriggerInputChanged)
        : m_connections(connections), m_onInputChanged(onInputChanged),
          m_onNonTriggerInputChanged(onNonTriggerInputChanged)
    {
    }

    void Define(Containers::INamedAttributes& defines) override { DefinePluginConstants(m_connections, defines); }

    // The model has no editor: no CC-setting hooks, and the sources announce
    // their changes.
    void Publish(ISkinModel& model, ISkinModelExposure& required) override
    {
        // Passing the address of required, which cannot be null, limits publication to the ids the
        // file refers to; a null list would publish every name.
        PublishPluginObjects(m_connections, model, &required, m_onInputChanged, m_onNonTriggerInputChanged, nullptr,
                             nullptr, false);
    }

private:
    // Held by reference and not owned: the connections must stay alive for as long as the steps
    // are in use, which here is one BuildModelFile call.
    const IPluginGUIConnections& m_connections;
    Core::ICommand* m_onInputChanged;
    Core::ICommand* m_onNonTriggerInputChanged;
};

} // namespace

void DefinePluginConstants(const IPluginGUIConnections& connections, Containers::INamedAttributes& defines)
{
    // Without process info both channel counts stay unset instead of becoming "0", so a value
    // already in the table survives.
    if (const Audio::DSP::IProcessInfo* info = connections.GetProcessInfo())
    {
        SetCount(defines, "PLUGIN_AUDIO_INPUTS_COUNT", info->GetInputs().GetCount());
        SetCount(defines, "PLUGIN_AUDIO_OUTPUTS_COUNT", info->GetOutputs().GetCount());
    }
    if (const Audio::DSP::IConstFilterProductInfo* product = connections.GetProductInfo())
    {
        defines.SetValue("PLUGIN_NAME", product->GetName());
        defines.SetValue("PLUGIN_VERSION", product->GetVersion());
        defines.SetValue("PLUGIN_COPYRIGHT", product->GetCopyright());
        defines.SetValue("PLUGIN_MANUFACTURER", product->GetVendor());
    }
    // The data folder of the core's own paths: each plug-in module computes
    // it for itself, and a copy of this code serves every module loaded.
    const Audio::Plugin::IAudioPluginDataPath* paths = connections.GetDataPath();
    if (paths != nullptr)
    {
        defines.SetValue("PLUGIN_DATA_PATH", paths->GetDataFolderPath());
    }
    else
    {
        // GetPluginDataPath hands over an array that this function must release with delete[]. If
        // it leaves the pointer null, the define becomes an empty text, so PLUGIN_DATA_PATH is set
        // on either branch.
        char* data = nullptr;
        Audio::Plugin::GetPluginDataPath(&data);
        defines.SetValue("PLUGIN_DATA_PATH", data != nullptr ? data : "");
        delete[] data;
    }
    // There is no fallback for this folder: when the core has no paths, the define is left as the
    // table had it.
    if (paths != nullptr)
        defines.SetValue("PLUGIN_USER_DOCUMENTS_PATH", paths->GetUserDocumentsPath());
    SetCount(defines, "PLUGIN_INPUT_PARAMS_COUNT", CountOf(connections.GetInputParams()));
    SetCount(defines, "PLUGIN_INPUT_CURVES_COUNT", CountOf(connections.GetInputCurves()));
    SetCount(defines, "PLUGIN_INPUT_SURFACES_COUNT", CountOf(connections.GetInputSurfaces()));
    SetCount(defines, "PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetInputCustomProperties()));
    SetCount(defines, "PLUGIN_OUTPUT_PARAMS_COUNT", CountOf(connections.GetOutputParams()));
    SetCount(defines, "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", CountOf(connections.GetPrivateOutputParams()));
    SetCount(defines, "PLUGIN_OUTPUT_CURVES_COUNT", CountOf(connections.GetOutputCurves()));
    SetCount(defines, "PLUGIN_OUTPUT_SURFACES_COUNT", CountOf(connections.GetOutputSurfaces()));
    SetCount(defines, "PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetOutputCustomProperties()));
}

bool BuildPluginModel(const char* path, ISkinModel& model, const IPluginGUIConnections* connections,
                      Core::IMessageLog* log, Core::ICommand* onInputChanged, Core::ICommand* onNonTriggerInputChanged,
                      ISkinModel* firstImportedModel, ISkinModel* secondImportedModel)
{
    // Without connections there is nothing to define or publish, so the build runs with null steps
    // and the two commands go unused.
    if (connections == nullptr)
        return AppEngine::BuildModelFile(path, model, log, nullptr, firstImportedModel, secondImportedModel);
    // The steps live on the stack and end with this call, so they serve this one build only.
    CPluginModelSteps steps(*connections, onInputChanged, onNonTriggerInputChanged);
    return AppEngine::BuildModelFile(path, model, log, &steps, firstImportedModel, secondImportedModel);
}

namespace {

// Loading this library makes its builder the skin model's; unloading takes
// it back, unless another one took its place meanwhile.
struct CBuilderRegistration
{
    CBuilderRegistration() { AppEngine::RegisterPluginModelBuilder(&BuildPluginModel); }
    ~CBuilderRegistration()
    {
        // The check keeps this destructor from clearing a builder that someone else registered
        // after this one.
        if (AppEngine::GetPluginModelBuilder() == &BuildPluginModel)
            AppEngine::RegisterPluginModelBuilder(nullptr);
    }
} g_builderRegistration;

} // namespace

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
