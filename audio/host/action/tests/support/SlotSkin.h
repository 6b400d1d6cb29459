#pragma once

// The slot skin (tests/skins/slot.xml) with the test plug-ins: the standard
// folders live in a scratch root whose plug-in folders hold links to the
// test plug-ins, so that a hosted value read back from a saved form (a
// paste, an undo) finds its module. Dialogs, boxes and menus are answered
// by the responders; the skin's queue drains on the virtual clock. Header
// only.

#include "audio/host/action/tests/support/SlotRig.h"
#include "audio/host/tests/support/HostingTestSupport.h"
#include "audio/host/tests/support/ScratchUserRoot.h"
#include "audio/host/vst/VSTPluginPropertyValue.h"
#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/VST3PluginPropertyValue.h"
#include "audio/plugin/CustomPropertyConnect.h"
#include "gui/macos/tests/support/PanelResponder.h"
#include "platform/testing/Events.h"
#include "serialization/Clipboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {
namespace Testing {

// Mapping table entries as {plug-in number, parameter index}.
using CEntries = std::vector<std::pair<int, int>>;
const std::pair<int, int> kEmpty{-1, -1};

class CSlotSkinTest : public CSlotTest
{
protected:
    void SetUp() override
    {
        CSlotTest::SetUp();
        System::GetClipboard()->Clear();
        LinkPluginFolder(VSTFolder(), TAVREL_VST_TEST_PLUGINS);
        LinkPluginFolder(VST3Folder(), TAVREL_VST3_TEST_PLUGINS);
        ASSERT_TRUE(OpenSlot());
        ASSERT_TRUE(Errors().empty());
        action = &Action();
    }
    void TearDown() override
    {
        // The slot releases its plug-in while the skin closes.
        CSlotTest::TearDown();
        action = nullptr;
        System::GetClipboard()->Clear();
    }

    std::string VSTFolder() const { return user.GetLibrary() + "/Audio/Plug-ins/VST"; }
    std::string VST3Folder() const { return user.GetLibrary() + "/Audio/Plug-Ins/VST3"; }
    // A test plug-in's bundle, reached through the user's plug-in folder.
    std::string VSTBundle(const std::string& name) const { return VSTFolder() + "/" + name + ".vst"; }
    std::string VST3Bundle(const std::string& name) const { return VST3Folder() + "/" + name + ".vst3"; }
    static std::string VSTCode(const std::string& name)
    {
        return std::string(TAVREL_VST_TEST_PLUGINS) + "/" + name + ".vst/Contents/Linux/" + name + ".so";
    }

    DataModel::ICaptureCustomProperty& Slot() { return Property("dsp.input_property0"); }
    DataModel::ICaptureCustomProperty& Mapping() { return Property("slot_mapping"); }
    // The slot's value as a hosted value, null for an empty slot.
    const IAudioPluginPropertyValue* SlotValue()
    {
        return Runtime::QueryInterface<IAudioPluginPropertyValue>(
            static_cast<const Runtime::IDynamicObject*>(&Slot().GetValue()));
    }
    Plugin::IAudioPlugin* SlotPlugin()
    {
        const IAudioPluginPropertyValue* value = SlotValue();
        return value != nullptr && value->GetPluginItem() != nullptr ? value->GetPluginItem()->GetValue() : nullptr;
    }
    Plugin::IAudioProcessor::IParams& HostedParams()
    {
        Plugin::IAudioPlugin* plugin = SlotPlugin();
        EXPECT_NE(nullptr, plugin);
        return plugin->GetAudioProcessor().GetParams();
    }

    // A VST or VST3 value loaded as the slot's operations load one, set
    // into the slot inside the property's gesture.
    void PutVST(const std::string& name, std::int32_t id = 0)
    {
        VSTHost::CVSTPluginPropertyValue value;
        Put(value, value.LoadPlugin(VSTBundle(name).c_str(), id));
    }
    void PutVST3(const std::string& name)
    {
        VST3Host::CVST3PluginPropertyValue value;
        const VST3Host::CVST3ClassEntries classes = VST3Host::FindVST3AudioClasses(VST3Bundle(name).c_str());
        ASSERT_FALSE(classes.empty()) << name;
        Put(value, value.LoadPlugin(VST3Bundle(name).c_str(), classes.front().classId));
    }

    // The mapping table's entries as {plug-in, parameter} pairs; none
    // without a table.
    CEntries Entries()
    {
        CEntries entries;
        if (const CParamsMappingTable* table = CParamsMappingTable::Of(Mapping().GetValue()))
            for (int i = 0; i < table->GetEntries().GetSize(); ++i)
                entries.emplace_back(table->GetEntries()[i].pluginPropIndex, table->GetEntries()[i].paramIndex);
        return entries;
    }
    void SetEntries(const CEntries& entries)
    {
        CParamsMappingTable table(static_cast<int>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i)
            table.GetEntries()[static_cast<int>(i)] =
                CParamsMappingTable::PluginParamIndex(entries[i].first, entries[i].second);
        SetSlot(table, "slot_mapping");
    }

    // What the message boxes showed, as {title, text}.
    std::vector<std::pair<std::string, std::string>> Boxes() const
    {
        std::vector<std::pair<std::string, std::string>> boxes;
        for (const auto& shown : modal.GetShown())
            if (shown.isAlert)
                boxes.emplace_back(shown.messageText, shown.informativeText);
        return boxes;
    }

    // Runs what is queued for the skin's thread.
    static void Drain() { Platform::Testing::Advance(120); }

    Tavrel::Testing::CScratchUserRoot user;
    CLoadAudioPluginAction* action = nullptr;
    Platform::Testing::CModalResponder modal;
    Platform::Testing::CMenuResponder menus;
    GUI::Testing::CScriptedPanelResponder panels;

private:
    // The folder holds a link to each bundle of the test plug-ins.
    static void LinkPluginFolder(const std::string& folder, const std::string& bundles)
    {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        ASSERT_FALSE(error) << folder;
        for (const auto& entry : std::filesystem::directory_iterator(bundles))
            std::filesystem::create_symlink(entry.path(), folder + "/" + entry.path().filename().string(), error);
    }

    void Put(IAudioPluginPropertyValue& value, bool loaded)
    {
        ASSERT_TRUE(loaded);
        DSP::CAudioInitConfig init = action->GetAudioInitInfo();
        Plugin::ConnectCustomPropertyValue(&value, &Slot().GetInfo(), nullptr, &init);
        SetSlot(value);
    }
};

} // namespace Testing
} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
