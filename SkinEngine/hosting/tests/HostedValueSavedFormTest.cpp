// The saved form of a hosted plug-in's value, on its own and inside a skin
// model's state: whatever the value holds (a running plug-in, the kept state
// of a missing one, nothing kept, nothing at all), the text it writes reads
// back to a value that writes the same text again, so that a hosted slot
// survives any number of saves.

#include "SkinEngine/reader/ModelState.h"
#include "audio/host/au/AUPluginPropertyValue.h"
#include "audio/host/au/tests/support/AUTestUnits.h"
#include "audio/host/vst/VSTModule.h"
#include "audio/host/vst/VSTPluginPropertyValue.h"
#include "audio/host/vst/tests/support/TestPlugins.h"
#include "audio/host/vst3/VST3PluginPropertyValue.h"
#include "audio/host/vst3/tests/support/VST3TestPlugins.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using namespace Tavrel;
using Audio::AUHost::AUComponentId;
using Audio::AUHost::CAUPluginPropertyValue;
using Audio::PluginHost::CFormatPluginPropertyValue;
using Audio::VST3Host::CVST3PluginPropertyValue;
using Audio::VSTHost::CVSTPluginPropertyValue;
using DataModel::Objects::IDynamicPropertyValue;
using Serialization::CXmlDataObject;
using Testing::SavedText;

namespace {

// Owner of one heap-made value. The factories in the case table build through a raw pointer and
// hand over ownership by returning this.
typedef std::unique_ptr<IDynamicPropertyValue> CValue;

// The kept-state case writes only its subType into a running unit's text, and the nothing-kept
// case loads the whole identity. Both need a unit that is not installed: if one were found, the
// IsMissing and failed-load checks would not hold.
const AUComponentId kAbsentUnit = {TAVREL_AU_CODE('a', 'u', 'f', 'x'), TAVREL_AU_CODE('d', 'e', 'l', 'y'),
                                   TAVREL_AU_CODE('X', 'm', 'p', 'l')};

// A new, empty value of the class `typeId` names, made as a state reader
// makes it.
CValue NewValue(const char* typeId)
{
    // The factory is asked for the object by the interface's own type id, so the pointer it
    // returns is one to that interface and the unchecked static_cast fits. Both ids must change
    // together if the interface does. The callers assert that the result is not null before using
    // it.
    return CValue(static_cast<IDynamicPropertyValue*>(
        Runtime::CreateObject(typeId, Runtime::TTypeInfo<IDynamicPropertyValue>::TypeId())));
}

// The cast is to a reference, so a value that is not of a hosted format throws std::bad_cast and
// fails the test; there is no null result to check.
const CFormatPluginPropertyValue& Hosted(const IDynamicPropertyValue& value)
{
    return dynamic_cast<const CFormatPluginPropertyValue&>(value);
}

std::string Printed(CXmlDataObject& xml)
{
    // PrintToString hands out an array that the caller frees with delete[], so the text is copied
    // before it is released. A pointer left null gives an empty string.
    char* text = nullptr;
    xml.PrintToString(text);
    std::string copy(text != nullptr ? text : "");
    delete[] text;
    return copy;
}

// The test plug-ins inside the user's plug-in folders (saved data opens
// modules only there): links to the built bundles.
class HostedValueSavedFormTest : public ::testing::Test
{
protected:
    // Both links are called "Gain" because the loadable VST3 form in the second test has
    // path="Gain", without folder or extension, and has to find its module through the default
    // folder.
    void SetUp() override
    {
        m_vstGain = Link(Testing::TestPluginPath("VSTTestGain"), Audio::VSTHost::GetDefaultVSTFolder(), "Gain.vst");
        m_vst3Gain =
            Link(Testing::VST3PluginPath("VST3TestGain"), Audio::VST3Host::GetVST3DefaultFolder(), "Gain.vst3");
    }
    void TearDown() override
    {
        // With an error code, removing a link that was never made does not throw. Removing a
        // symbolic link takes away the link itself and leaves the built bundle in place.
        std::error_code ignored;
        std::filesystem::remove(m_vstGain, ignored);
        std::filesystem::remove(m_vst3Gain, ignored);
    }

    static std::string Link(const std::string& target, const std::string& folder, const std::string& name)
    {
        std::filesystem::create_directories(folder);
        const std::string link = folder + "/" + name;
        std::error_code ignored;
        // A link left by a run that ended before TearDown is removed first, since create_symlink
        // throws when the name is already taken. With no such link this does nothing.
        std::filesystem::remove(link, ignored);
        std::filesystem::create_symlink(target, link);
        return link;
    }

    // Paths of the links, not of the built bundles: the cases load through them and TearDown
    // deletes them.
    std::string m_vstGain;
    std::string m_vst3Gain;
};

} // namespace

TEST_F(HostedValueSavedFormTest, EveryHostedValueWritesTheTextItWasReadFrom)
{
    // Asserted up front because the running and kept-state VST3 cases both load by this class id;
    // with an invalid one they would fail for a reason that has nothing to do with saving.
    const Steinberg::FUID gainClass = Testing::VST3ClassOf("VST3TestGain");
    ASSERT_TRUE(gainClass.isValid());
    const Steinberg::FUID absentClass("0123456789ABCDEF");

    struct Case
    {
        const char* label;
        // Called inside the loop, under the case's trace, so a failed expectation in a factory is
        // reported with its label and a value lives only for its own pass.
        std::function<CValue()> make;
    };
    const Case cases[] = {
        {"VST, empty", [] { return CValue(new CVSTPluginPropertyValue); }},
        {"VST, running",
         [&] {
             CVSTPluginPropertyValue* value = new CVSTPluginPropertyValue;
             // The factories use EXPECT because gtest's ASSERT macros return without a value,
             // which a function returning CValue does not allow.
             EXPECT_TRUE(value->LoadPlugin(m_vstGain.c_str(), 0));
             return CValue(value);
         }},
        {"VST, missing with its state kept",
         [&] {
             CVSTPluginPropertyValue* value = new CVSTPluginPropertyValue;
             EXPECT_TRUE(value->LoadPlugin(m_vstGain.c_str(), 0));
             // The second load names the same plug-in id under a path that does not exist. It
             // fails, but the state of the plug-in that was running must stay with the value,
             // which the next line checks.
             EXPECT_FALSE(value->LoadPlugin("/nowhere/Gain.vst", value->GetId()));
             EXPECT_NE(value->GetSavedState(), nullptr);
             return CValue(value);
         }},
        {"VST, missing with nothing kept",
         [] {
             CVSTPluginPropertyValue* value = new CVSTPluginPropertyValue;
             // This value never held a running plug-in, so there is no state it could have kept.
             // It has only the path and the id it was asked for.
             EXPECT_FALSE(value->LoadPlugin("/nowhere/Echo.vst", 1094861636));
             return CValue(value);
         }},
        {"VST3, empty", [] { return CValue(new CVST3PluginPropertyValue); }},
        {"VST3, running",
         [&] {
             CVST3PluginPropertyValue* value = new CVST3PluginPropertyValue;
             EXPECT_TRUE(value->LoadPlugin(m_vst3Gain.c_str(), gainClass));
             return CValue(value);
         }},
        {"VST3, missing with its state kept",
         [&] {
             CVST3PluginPropertyValue* value = new CVST3PluginPropertyValue;
             EXPECT_TRUE(value->LoadPlugin(m_vst3Gain.c_str(), gainClass));
             EXPECT_FALSE(value->LoadPlugin("/nowhere/Gain.vst3", gainClass));
             EXPECT_NE(value->GetSavedState(), nullptr);
             return CValue(value);
         }},
        {"VST3, missing with nothing kept",
         [&] {
             CVST3PluginPropertyValue* value = new CVST3PluginPropertyValue;
             EXPECT_FALSE(value->LoadPlugin("/nowhere/Echo.vst3", absentClass));
             return CValue(value);
         }},
        {"AU, empty", [] { return CValue(new CAUPluginPropertyValue); }},
        {"AU, running",
         [] {
             CAUPluginPropertyValue* value = new CAUPluginPropertyValue;
             // An Audio Unit is named by its component identity and a name, not by a path, so
             // these cases need no link in a plug-in folder.
             EXPECT_TRUE(value->LoadPlugin(Testing::AUTestUnit("parm"), "Params"));
             return CValue(value);
         }},
        {"AU, missing with its state kept",
         [] {
             // A running unit's saved form, read where its unit is not
             // installed.
             CAUPluginPropertyValue running;
             EXPECT_TRUE(running.LoadPlugin(Testing::AUTestUnit("parm"), "Params"));
             std::string text = SavedText(running);
             const std::string from = std::to_string(Testing::AUTestUnit("parm").subType);
             const std::string to = std::to_string(kAbsentUnit.subType);
             // The subtype's number can occur more than once: in the forms of the next test it is
             // both the pluginID.subType attribute and the last part of the state element's name.
             // Identity and element name have to change together for the state to be found. The
             // search goes on behind the inserted text, so it cannot match its own replacement.
             for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                 text.replace(at, from.size(), to);
             CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
             EXPECT_TRUE(xml.LoadFromString(text.c_str(), text.size()));
             CAUPluginPropertyValue* value = new CAUPluginPropertyValue;
             // Reading succeeds although the unit cannot be loaded: a missing plug-in is a valid
             // outcome of a read, not an error.
             EXPECT_TRUE(value->DeSerialize(xml));
             EXPECT_TRUE(value->IsMissing());
             return CValue(value);
         }},
        {"AU, missing with nothing kept",
         [] {
             CAUPluginPropertyValue* value = new CAUPluginPropertyValue;
             EXPECT_FALSE(value->LoadPlugin(kAbsentUnit, "Delay"));
             return CValue(value);
         }},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const CValue value = c.make();
        ASSERT_NE(value, nullptr);

        // The value on its own.
        const std::string written = SavedText(*value);
        CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
        ASSERT_TRUE(xml.LoadFromString(written.c_str(), written.size()));
        // Made from the type id alone, so nothing but the text can carry identity or state over
        // from the first value.
        const CValue read = NewValue(value->GetTypeId());
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->DeSerialize(xml)) << written;
        EXPECT_EQ(SavedText(*read), written);
        // The same kind of value: running, missing or empty.
        const CFormatPluginPropertyValue& before = Hosted(*value);
        const CFormatPluginPropertyValue& after = Hosted(*read);
        // Equal texts do not tell a running plug-in from a missing one with its state kept, so the
        // two conditions are compared as well.
        EXPECT_EQ(after.GetPlugin() != nullptr, before.GetPlugin() != nullptr);
        EXPECT_EQ(after.IsMissing(), before.IsMissing());

        // Inside a model state, saved twice.
        AppEngine::CModelState state;
        // A clone goes in, so `value` stays with its own pointer, and the texts compared below
        // have passed through Clone too.
        state.GetProperties().emplace_back("slot", value->Clone());
        CXmlDataObject first("State", Serialization::kXmlModeAttributes);
        EXPECT_TRUE(state.Serialize(first));
        const std::string firstText = Printed(first);
        AppEngine::CModelState again;
        // Read from the `first` object itself; its printed text serves only for the comparison and
        // the failure messages.
        EXPECT_TRUE(again.DeSerialize(first)) << firstText;
        // A slot whose plug-in is missing or empty must still come back as a property and not be
        // dropped from the state.
        ASSERT_EQ(again.GetProperties().size(), 1u) << firstText;
        CXmlDataObject second("State", Serialization::kXmlModeAttributes);
        EXPECT_TRUE(again.Serialize(second));
        EXPECT_EQ(Printed(second), firstText);
    }
}

// A form an older version wrote for a plug-in whose state was never kept:
// "savedState" set with an empty state object. It reads as no state, also
// once the plug-in can be loaded, and the slot is kept.
TEST_F(HostedValueSavedFormTest, AnEmptyStateObjectReadsAsNoState)
{
    // The class id goes into the forms twice, as the pluginID attribute and as the name of the
    // state element, "plugin" followed by the id.
    const std::string gainClass = Testing::VST3ClassOf("VST3TestGain").toString();
    struct Case
    {
        const char* label;
        const char* typeId;
        std::string text;
        // Whether a plug-in is expected to run after the read.
        bool loads;
    };
    // The two VST3 forms differ only in their path: "Gone" matches no module, while "Gain" is the
    // link made in SetUp. The same empty state element is thus read once without a plug-in and
    // once with one.
    const Case cases[] = {
        {"VST3, missing", Runtime::TTypeInfo<CVST3PluginPropertyValue>::TypeId(),
         "<Plugin type=\"vst3\" path=\"Gone\" pluginID=\"" + gainClass + "\" savedState=\"1\" pluginName=\"Gain\">"
         "<plugin" + gainClass + "/></Plugin>",
         false},
        {"VST3, loadable", Runtime::TTypeInfo<CVST3PluginPropertyValue>::TypeId(),
         "<Plugin type=\"vst3\" path=\"Gain\" pluginID=\"" + gainClass + "\" savedState=\"1\" pluginName=\"Gain\">"
         "<plugin" + gainClass + "/></Plugin>",
         true},
        {"VST, empty", Runtime::TTypeInfo<CVSTPluginPropertyValue>::TypeId(),
         "<Plugin type=\"vst\" path=\"\" pluginID=\"0\" savedState=\"1\" pluginName=\"\"><plugin0/></Plugin>", false},
        {"AU, missing", Runtime::TTypeInfo<CAUPluginPropertyValue>::TypeId(),
         "<Plugin type=\"au\" pluginName=\"Delay\" pluginID.type=\"1635083896\" pluginID.subType=\"1684368505\" "
         "pluginID.manufacturer=\"1483567212\" savedState=\"1\"><plugin1635083896_1483567212_1684368505/></Plugin>",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
        ASSERT_TRUE(xml.LoadFromString(c.text.c_str(), c.text.size()));
        const CValue value = NewValue(c.typeId);
        ASSERT_NE(value, nullptr);
        // The read must succeed in the cases that load nothing as well; failing here would lose
        // the slot.
        EXPECT_TRUE(value->DeSerialize(xml));
        EXPECT_EQ(Hosted(*value).GetPlugin() != nullptr, c.loads);
        const std::string written = SavedText(*value);
        // Only the cases without a plug-in have to write the flag as 0. A running plug-in has a
        // state of its own to save, so its flag is left unchecked.
        if (!c.loads)
            EXPECT_NE(written.find("savedState=\"0\""), std::string::npos) << written;
    }
}
