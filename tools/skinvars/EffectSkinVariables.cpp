#include "tools/skinvars/SkinVariables.h"

#include "audio/plugin/PluginModule.h"
#include "audio/plugin/ProductHooks.h"
#include "foundation/system/FilePath.h"
#include "foundation/system/SystemFolders.h"
#include "tools/host/PluginHost.h"

#include <cstdlib>

namespace Tavrel {
namespace Tools {
namespace {

// The user's folders and the data folder under a fresh scratch folder while
// it lives.
class CScratchFolders
{
public:
    CScratchFolders()
    {
        char pattern[] = "/tmp/tavrel-skinvars-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        m_root = pattern;
        System::SetStandardFoldersRoot((m_root + "/user").c_str());
        Audio::Plugin::SetPluginDataPathOverride((m_root + "/data").c_str());
    }
    ~CScratchFolders()
    {
        if (m_root.empty())
            return;
        System::SetStandardFoldersRoot(nullptr);
        Audio::Plugin::SetPluginDataPathOverride(nullptr);
        System::CFilePath::DeleteTree(m_root.c_str());
    }
    CScratchFolders(const CScratchFolders&) = delete;
    CScratchFolders& operator=(const CScratchFolders&) = delete;

    bool IsReady() const { return !m_root.empty(); }

private:
    std::string m_root;
};

// The names the effect's core gives to more than one object, and what each
// occurrence is, in the core's order: the four chain meters (input, after
// the make-up gain, after the distortion core, output), the compressor's
// and the limiter's attenuation, the two banks' combined responses and the
// responses of each bank's eight filters.
CRepeatedNames MakeRepeatedNames()
{
    CRepeatedNames names;
    const char* const meters[] = {"In ", "Makeup ", "Core ", "Out "};
    for (const char* output : {"Peak(1)", "Peak Hold(1)", "Peak(2)", "Peak Hold(2)"})
        for (const char* meter : meters)
            names[output].push_back(std::string(meter) + output);
    names["Attenuation"] = {"C Attenuation", "Limiter Attenuation"};
    names["Input EQ"] = {"Pre Input EQ", "Post Input EQ"};
    for (const char* bank : {"Pre ", "Post "})
        for (const char* filter : {"LC", "LS", "P1", "P2", "P3", "HS", "HC", "Comb"})
            names[std::string(bank) + "Frequency Response (Gain dB)"].push_back(std::string(bank) + filter +
                                                                                " Response");
    return names;
}

} // namespace

bool ComposeEffectSkinVariables(std::string& text, std::string& error)
{
    CScratchFolders folders;
    if (!folders.IsReady())
    {
        error = "cannot make a scratch folder";
        return false;
    }
    CPluginInstance instance;
    if (!instance.Open(&CreatePluginFilter, nullptr, error))
        return false;
    return ComposeSkinVariables(instance.GetCore().GetConnections(), MakeRepeatedNames(), text, error);
}

} // namespace Tools
} // namespace Tavrel
