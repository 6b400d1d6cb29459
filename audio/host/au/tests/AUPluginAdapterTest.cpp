/*
 * Saves and restores the state of a unit on three levels: the adapter of a running unit, the
 * record that keeps state without a unit, and the property value that stores a plugin together
 * with its name and id. The same state passes through all of them, so the tests compare saved
 * text, key order and the unit's parameters after reading back. Streams come in two kinds: a full
 * one must hold the expected keys, while an incremental snapshot may lack them. A unit that is not
 * installed must still keep its state through reading, cloning and saving.
 */
#include "audio/host/au/tests/support/AUTestUnits.h"

#include "audio/host/au/AUPluginPropertyValue.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "serialization/IncrementalMemoryDataObject.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::AUHost;
using Serialization::CIncrementalMemDataObject;
using Serialization::CMemDataObject;
using Serialization::CXmlDataObject;
using Testing::AUProbe;
using Testing::AUTestUnit;
using Testing::CNamesStream;
using Testing::OpenTestUnit;
using Testing::SavedText;

namespace {

// Asks the unit directly, not the adapter, so a test sees what the unit really holds. It takes the
// parameter id, while SetParamValue takes the index: Level is id 11 here and index 1 there. If the
// call fails, the result is 0.
double ParamValue(CAUPluginAdapter& adapter, AudioUnitParameterID id)
{
    AudioUnitParameterValue value = 0.0f;
    AudioUnitGetParameter(adapter.GetUnit(), id, kAudioUnitScope_Global, 0, &value);
    return value;
}

// The id of a unit that the tests expect not to be installed, in the order type, subtype,
// manufacturer.
const AUComponentId kMissing = {TAVREL_AU_CODE('a', 'u', 'f', 'x'), TAVREL_AU_CODE('d', 'e', 'l', 'y'),
                                TAVREL_AU_CODE('X', 'm', 'p', 'l')};

// Returns the value even when reading failed, so a caller that cares about success must pass a
// result pointer.
std::unique_ptr<CAUPluginPropertyValue> ReadValue(const std::string& text, bool* result = nullptr)
{
    CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(xml.LoadFromString(text.c_str(), text.size()));
    std::unique_ptr<CAUPluginPropertyValue> value(new CAUPluginPropertyValue);
    const bool read = value->DeSerialize(xml);
    if (result != nullptr)
        *result = read;
    return value;
}

} // namespace

TEST(AUPluginAdapterTest, FactoryPresetsAreFoundAndSelectedByTheirNumbers)
{
    std::unique_ptr<CAUPluginAdapter> params = OpenTestUnit(AUTestUnit("parm"));
    Containers::IVector<Audio::Plugin::IPreset>& programs = *params->GetPrograms();
    ASSERT_EQ(programs.GetCount(), 3);
    const char* names[] = {"Soft", "Medium", "Hard"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(programs.GetItem(i).GetName(), names[i]);
    AUProbe().ClearLog();
    // The item at position 1 carries the preset number 20, and the log shows that the unit is
    // given the number and not the position.
    EXPECT_TRUE(programs.GetItem(1).Load());
    EXPECT_EQ(Testing::LogStartingWith(AUProbe(), {"preset"}), (std::vector<std::string>{"preset 20"}));
    EXPECT_EQ(ParamValue(*params, 11), -6.0);
    // A unit without presets still returns a list, an empty one. The temporary adapter lives until
    // the end of this statement, so the list is valid while it is counted.
    EXPECT_EQ(OpenTestUnit(AUTestUnit("gain"))->GetPrograms()->GetCount(), 0);
    EXPECT_FALSE(CAUPreset().Load());
    EXPECT_STREQ(CAUPreset().GetName(), "");
}

// Writes the state of one unit to a record and applies it to others, first as it is, then without
// ids and then with a damaged chunk.
TEST(AUPluginAdapterTest, TheClassInfoStateRoundTripsThroughTheChunk)
{
    std::unique_ptr<CAUPluginAdapter> first = OpenTestUnit(AUTestUnit("parm"));
    first->GetProcessor().SetParamValue(1, -30.0); // Level
    first->GetProcessor().SetBypass(true);
    CMemDataObject record;
    ASSERT_TRUE(first->Serialize(record));
    void* bytes = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(record.ReadNewData("chunk", bytes, count));
    // ReadNewData passes ownership of the bytes to the caller; only their count is of interest
    // here.
    delete[] static_cast<char*>(bytes);
    EXPECT_GT(count, 8u);

    std::unique_ptr<CAUPluginAdapter> second = OpenTestUnit(AUTestUnit("parm"));
    // A new unit starts at 0, so the -30 found later can only have come from the record.
    ASSERT_EQ(ParamValue(*second, 11), 0.0);
    AUProbe().ClearLog();
    EXPECT_TRUE(second->DeSerialize(record));
    EXPECT_EQ(Testing::LogStartingWith(AUProbe(), {"class info"}), (std::vector<std::string>{"class info set"}));
    EXPECT_EQ(ParamValue(*second, 11), -30.0);
    EXPECT_TRUE(second->GetProcessor().IsBypassed());

    // A record without the ids is applied; a full stream still fails.
    CMemDataObject anonymous(record);
    for (const char* key : {"auId.type", "auId.subType", "auId.manufacturer"})
        anonymous.RemoveValue(key);
    // The first unit moves on to 6 after the record was made. The third unit still gets -30,
    // because the record does not follow the running unit.
    first->GetProcessor().SetParamValue(1, 6.0);
    std::unique_ptr<CAUPluginAdapter> third = OpenTestUnit(AUTestUnit("parm"));
    // False reports the missing ids, yet the chunk has been applied. A caller must not take this
    // result to mean that the unit is unchanged.
    EXPECT_FALSE(third->DeSerialize(anonymous));
    EXPECT_EQ(ParamValue(*third, 11), -30.0);

    // A chunk that is no property list is ignored.
    CMemDataObject damaged(record);
    damaged.WriteData("chunk", "nonsense", 8);
    std::unique_ptr<CAUPluginAdapter> fourth = OpenTestUnit(AUTestUnit("parm"));
    AUProbe().ClearLog();
    // Reading succeeds although the chunk is unusable, and the empty log shows that the unit was
    // never given it.
    EXPECT_TRUE(fourth->DeSerialize(damaged));
    EXPECT_TRUE(Testing::LogStartingWith(AUProbe(), {"class info"}).empty());
}

TEST(AUPluginAdapterTest, ARecordOfAnotherUnitIsRefused)
{
    std::unique_ptr<CAUPluginAdapter> gain = OpenTestUnit(AUTestUnit("gain"));
    CNamesStream names;
    EXPECT_TRUE(gain->Serialize(names));
    // The list has five keys and no "chunk", which this unit does not write.
    EXPECT_EQ(names.names, (std::vector<std::string>{"version", "bypassed", "auId.type", "auId.subType",
                                                     "auId.manufacturer"}));
    CMemDataObject record;
    gain->Serialize(record);
    // A chunk is added so that the record has all six keys. The refusal can then only be due to
    // the ids, and the unit must not receive the foreign state.
    record.WriteData("chunk", "x", 1);
    std::unique_ptr<CAUPluginAdapter> params = OpenTestUnit(AUTestUnit("parm"));
    AUProbe().ClearLog();
    EXPECT_FALSE(params->DeSerialize(record));
    EXPECT_TRUE(Testing::LogStartingWith(AUProbe(), {"class info"}).empty());
}

TEST(AUPluginAdapterTest, TheKeptRecordHoldsTheSixKeysAsTheyWereRead)
{
    std::unique_ptr<CAUPluginAdapter> params = OpenTestUnit(AUTestUnit("parm"));
    CMemDataObject record;
    params->Serialize(record);
    CAUStateData kept;
    EXPECT_TRUE(kept.DeSerialize(record));
    // The record saves the same text as the adapter it was read from, without needing a unit.
    EXPECT_EQ(SavedText(kept), SavedText(*params));

    CMemDataObject partial(record);
    partial.RemoveValue("chunk");
    EXPECT_FALSE(kept.DeSerialize(partial));
    // The chunk from the earlier full read must not survive, or old state would be mixed with the
    // new record.
    EXPECT_FALSE(kept.GetData().HasValue("chunk"));
    CIncrementalMemDataObject snapshot(nullptr, true, nullptr);
    // The snapshot is empty, and for an incremental stream that is no failure; "version" is still
    // present afterwards.
    EXPECT_TRUE(kept.DeSerialize(snapshot));
    EXPECT_TRUE(kept.GetData().HasValue("version"));
}

// ---------------------------------------------------------------------------
// The property value

TEST(AUPluginPropertyValueTest, TheStateKeyNamesTypeManufacturerAndSubtype)
{
    CAUPluginPropertyValue value;
    // Loading fails, but the id and the name are kept so that they can be shown and saved later.
    EXPECT_FALSE(value.LoadPlugin(kMissing, "Delay"));
    EXPECT_TRUE(value.IsMissing());
    EXPECT_STREQ(value.GetPluginName().GetString(), "Delay");
    // A unit that never ran kept no state and saves none.
    CNamesStream unsaved;
    EXPECT_TRUE(value.Serialize(unsaved));
    EXPECT_EQ(unsaved.names, (std::vector<std::string>{"ioMap", "type", "pluginName", "pluginID.type",
                                                       "pluginID.subType", "pluginID.manufacturer", "savedState"}));

    // A kept state is saved under the key.
    const std::string codes = "1635083896_1483567212_1684368505";
    // The key of the state element joins the codes as type, manufacturer, subtype, whereas the
    // attributes are written with the subtype before the manufacturer. Here the parts are
    // 1635083896 ('aufx'), 1483567212 ('Xmpl') and 1684368505 ('dely').
    std::unique_ptr<CAUPluginPropertyValue> kept = ReadValue(
        "<Plugin type=\"au\" pluginName=\"Delay\" pluginID.type=\"1635083896\" pluginID.subType=\"1684368505\" "
        "pluginID.manufacturer=\"1483567212\" savedState=\"1\"><plugin" + codes +
        " version=\"1\" bypassed=\"0\" auId.type=\"1635083896\" auId.subType=\"1684368505\" "
        "auId.manufacturer=\"1483567212\" chunk=\"AAAA\"/></Plugin>");
    EXPECT_TRUE(kept->IsMissing());
    CNamesStream names;
    EXPECT_TRUE(kept->Serialize(names));
    // With a kept state, the element named after the codes follows "savedState" as an eighth name.
    EXPECT_EQ(names.names, (std::vector<std::string>{"ioMap", "type", "pluginName", "pluginID.type",
                                                     "pluginID.subType", "pluginID.manufacturer", "savedState",
                                                     "plugin" + codes}));

    CAUPluginPropertyValue empty;
    EXPECT_FALSE(empty.LoadPlugin(AUComponentId(), "None"));
    EXPECT_TRUE(empty.IsMissing());
}

TEST(AUPluginPropertyValueTest, ALoadedUnitSavesAndRestoresItsState)
{
    CAUPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(AUTestUnit("parm"), "Params"));
    CAUPluginAdapter* adapter = dynamic_cast<CAUPluginAdapter*>(value.GetPlugin());
    ASSERT_NE(adapter, nullptr);
    adapter->GetProcessor().SetParamValue(1, -42.0);
    bool saved = false;
    // The text is taken after the parameter was changed, so it carries -42 and not the default.
    const std::string text = SavedText(value, &saved);
    EXPECT_TRUE(saved);

    bool read = false;
    std::unique_ptr<CAUPluginPropertyValue> copy = ReadValue(text, &read);
    EXPECT_TRUE(read);
    CAUPluginAdapter* restored = dynamic_cast<CAUPluginAdapter*>(copy->GetPlugin());
    ASSERT_NE(restored, nullptr);
    // Reading must open a unit of its own; otherwise the value check below would merely see the
    // first one again.
    EXPECT_NE(restored, adapter);
    EXPECT_EQ(ParamValue(*restored, 11), -42.0);
    EXPECT_STREQ(copy->GetPluginName().GetString(), "Params");
    // Saving the restored value gives identical text, so nothing is lost or added in a round trip.
    EXPECT_EQ(SavedText(*copy), text);

    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
    // A clone equals its source, but the value read from text does not, although both save the
    // same text. Equality is therefore not a comparison of saved state.
    EXPECT_TRUE(clone->IsEqual(value));
    EXPECT_FALSE(copy->IsEqual(value)); // another running unit
}

TEST(AUPluginPropertyValueTest, AMissingUnitKeepsItsNameAndStateAndWritesThemBackUnchanged)
{
    CAUPluginPropertyValue loaded;
    ASSERT_TRUE(loaded.LoadPlugin(AUTestUnit("parm"), "Params"));
    std::string text = SavedText(loaded);
    // The same saved form, naming a unit that is not installed.
    const std::string from = "1885434477"; // 'parm'
    // Ids are stored as decimal numbers, so the replacement is 1684368505, the number of 'dely'.
    const std::string to = std::to_string(kMissing.subType);
    // The subtype occurs in the plugin id, in the name of the state element and in the ids inside
    // the state. All of them must change together, or the state would not be found or would belong
    // to another unit. The search resumes behind each replacement.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    bool read = true;
    std::unique_ptr<CAUPluginPropertyValue> missing = ReadValue(text, &read);
    // A unit that is not installed is no read error: the value reads successfully and only marks
    // itself as missing.
    EXPECT_TRUE(read);
    EXPECT_TRUE(missing->IsMissing());
    EXPECT_STREQ(missing->GetPluginName().GetString(), "Params");
    EXPECT_EQ(SavedText(*missing), text);
    // Copies keep the state too.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(missing->Clone());
    EXPECT_EQ(SavedText(*clone), text);
}

TEST(AUPluginPropertyValueTest, MissingKeysFailAFullReadOnly)
{
    CAUPluginPropertyValue loaded;
    ASSERT_TRUE(loaded.LoadPlugin(AUTestUnit("gain"), "Gain"));
    CMemDataObject saved;
    ASSERT_TRUE(loaded.Serialize(saved));
    for (const char* key : {"type", "pluginName", "pluginID.subType", "savedState"})
    {
        // Each pass starts from a new copy of the complete record, so exactly one key is absent at
        // a time.
        CMemDataObject partial(saved);
        partial.RemoveValue(key);
        CAUPluginPropertyValue value;
        EXPECT_FALSE(value.DeSerialize(partial)) << key;
    }
    // An undo snapshot without "pluginName" clears the stored name.
    CIncrementalMemDataObject snapshot(nullptr, true, nullptr);
    // This snapshot has none of the keys either, but an incremental read accepts that and leaves
    // the unit loaded.
    EXPECT_TRUE(loaded.DeSerialize(snapshot));
    EXPECT_STREQ(loaded.GetStoredName().GetString(), "");
    EXPECT_STREQ(loaded.GetPluginName().GetString(), "Gain"); // the unit's own name
}

TEST(AUPluginPropertyValueTest, TheObjectsFactoryMakesTheValueFromItsClassId)
{
    const char* id = Runtime::TTypeInfo<CAUPluginPropertyValue>::TypeId();
    for (const char* interfaceId : {Runtime::TTypeInfo<DataModel::Objects::IDynamicPropertyValue>::TypeId(),
                                    Runtime::TTypeInfo<Audio::PluginHost::IAudioPluginPropertyValue>::TypeId()})
    {
        // The result points to the requested interface, which may lie at a different address from
        // the object itself. It has to be cast back to that same interface before it is deleted.
        void* made = Runtime::CreateObject(id, interfaceId);
        ASSERT_NE(made, nullptr) << interfaceId;
        // Converted to std::string so that the ids are compared by their characters and not by
        // their addresses.
        if (std::string(interfaceId) == Runtime::TTypeInfo<DataModel::Objects::IDynamicPropertyValue>::TypeId())
            delete static_cast<DataModel::Objects::IDynamicPropertyValue*>(made);
        else
            delete static_cast<Audio::PluginHost::IAudioPluginPropertyValue*>(made);
    }
}
