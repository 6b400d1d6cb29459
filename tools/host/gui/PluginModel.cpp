// What tavrel-host shows of the plug-in's model, with the skin engine's
// model under the plug-in framework.

#include "tools/host/GUIModule.h"

#include "SkinEngine/model/SkinModelBackend.h"
#include "SkinEngine/reader/SkinModel.h"
#include "audio/plugin/PluginInternals.h"
#include "audio/plugin/SkinModelBackend.h"
#include "editor/PluginModelBuilder.h"
#include "foundation/containers/NamedAttributes.h"

#include <memory>
#include <set>

namespace Tavrel {
namespace Tools {

namespace {

// The plug-in objects ("dsp." and "midi." names) a model requires, in
// name order; the prefixes an id brings with it are left out.
class CRequiredPluginIds : public virtual AppEngine::ISkinModelExposure
{
public:
    // Searching backwards from position 0 can match only at the start, so "dsp.x" is kept and
    // "my.dsp.x" is not. A null id becomes empty text, which matches neither prefix. The set drops
    // duplicates and keeps the names in order.
    void AddId(const char* id) override
    {
        const std::string text = id != nullptr ? id : "";
        if (text.rfind("dsp.", 0) == 0 || text.rfind("midi.", 0) == 0)
            ids.insert(text);
    }
    // Answers only for ids that were kept; one without either prefix is reported as absent even if
    // it was added.
    bool Contains(const char* id) const override { return id != nullptr && ids.count(id) > 0; }
    // This object only receives ids, so it passes none on.
    void EnumerateIds(AppEngine::ISkinModelExposure&, const char*, const char*) const override {}

    std::set<std::string> ids;
};

// Two ids give "dsp.a, midi.b"; an empty set gives "none", so the result is never empty text.
std::string JoinIds(const std::set<std::string>& ids)
{
    std::string text;
    for (const std::string& id : ids)
        text += (text.empty() ? "" : ", ") + id;
    return text.empty() ? "none" : text;
}

// Without a model it returns false and leaves `text` alone, which differs from a model that
// requires nothing: that one gives true and "none".
bool DescribeRequiredIds(Audio::Plugin::CAudioPluginInternalsBase& core, std::string& text)
{
    AppEngine::ISkinModel* main = core.GetModel().GetModel();
    if (main == nullptr)
        return false;
    CRequiredPluginIds required;
    main->GetRequiredObjects().EnumerateIds(required, nullptr, nullptr);
    text = JoinIds(required.ids);
    return true;
}

void DescribeDefines(Audio::Plugin::CAudioPluginInternalsBase& core, std::string& text)
{
    Containers::CNamedAttributes defines;
    Audio::Plugin::DefinePluginConstants(core.GetConnections(), defines);
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(defines.CreateNamesIterator());
    // The names pass through a sorted set, so the output does not depend on the order in which the
    // container yields them.
    std::set<std::string> sorted;
    for (names->GoFirst(); !names->IsEnd(); names->GoNext())
        sorted.insert(names->GetValue());
    text.clear();
    for (const std::string& name : sorted)
        text += name + " " + defines.GetValue(name.c_str()) + "\n";
}

} // namespace

} // namespace Tools
} // namespace Tavrel

// Single entry point for the model queries, with C linkage so that its symbol name is plain. False
// means an unknown query, a null `core` or a plug-in without a model, and `text` is then
// unchanged.
extern "C" bool TavrelHostPluginModel(int query, Tavrel::Audio::Plugin::CAudioPluginInternalsBase* core,
                                      std::string& text)
{
    using namespace Tavrel;
    // Handled ahead of the null test because registering the backend needs no plug-in; the other
    // queries read from `core`.
    if (query == Tools::kModelUse)
    {
        Audio::Plugin::RegisterSkinModelBackend(&AppEngine::CSkinModelBackend::GetShared());
        return true;
    }
    if (core == nullptr)
        return false;
    if (query == Tools::kModelRequiredIds)
        return Tools::DescribeRequiredIds(*core, text);
    if (query == Tools::kModelDefines)
    {
        Tools::DescribeDefines(*core, text);
        return true;
    }
    return false;
}
