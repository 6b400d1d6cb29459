/*
 * Checks how a plug-in property value passes initialisation on to the plug-in it holds. The value
 * keeps an audio record, a plug-in, an input/output map and an optional configuration from
 * metadata. A change to the record or the map reaches the plug-in's processor as a new
 * initialisation, which the test plug-in records in its inits list. Clones share the plug-in by
 * reference count and the configuration as well. The tests install a plug-in, feed the value
 * records or maps, and read the recorded list to see whether an initialisation happened and with
 * what.
 */
#include <gtest/gtest.h>

#include "audio/host/AudioPluginPropertyValue.h"
#include "audio/host/tests/support/TestHostedPlugin.h"
#include "audio/plugin/CustomPropertyConnect.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "foundation/runtime/InterfaceObject.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio;
using namespace Tavrel::Audio::PluginHost;

namespace {

using Tavrel::Testing::CRecordingProcessor;
using Tavrel::Testing::CTestPlugin;
typedef Tavrel::Testing::CTestPluginValue CTestValue;

// Adds one input and halves the rate.
class CHalvingConfig : public DSP::IAudioInitConfig
{
public:
    // The constructor and destructor keep the caller's counter equal to the number of
    // configurations that exist, so a test can see when one is deleted. The counter must outlive
    // the configuration, because the destructor writes through the pointer.
    explicit CHalvingConfig(int* live) : m_live(live) { ++*m_live; }
    ~CHalvingConfig() override { --*m_live; }
    DSP::CAudioInitConfig AdaptAudioInitInfo(const DSP::IProcessInfo&, const DSP::CAudioInitConfig& init) const override
    {
        DSP::CAudioInitConfig adapted = init;
        adapted.sampleRate = init.sampleRate / 2.0;
        return adapted;
    }

private:
    int* m_live;
};

// Hands out a new CHalvingConfig only when offer is set and both the name and the interface id
// match. The asked counter rises on refused requests too, while live counts the configurations
// that still exist.
class CMetadata : public Runtime::INamedObjectsFactory
{
public:
    void* CreateObject(const char* name, const char* interfaceId) override
    {
        ++asked;
        if (!offer || std::strcmp(name, "AudioInitConfig") != 0 ||
            std::strcmp(interfaceId, Runtime::TTypeInfo<DSP::IAudioInitConfig>::TypeId()) != 0)
            return nullptr;
        // Convert to the interface before the pointer becomes void*: the receiver can only cast it
        // back to the interface it asked for by id.
        return static_cast<DSP::IAudioInitConfig*>(new CHalvingConfig(&live));
    }
    bool offer = true;
    int asked = 0;
    int live = 0;
};

// Channel counts of -1 mean that no number is set, while a bus count starts at 0, so Record(0.0,
// 0, -1, -1, 0, 0) equals the record of a new value.
DSP::CAudioInitConfig Record(double rate, int block, int inputs, int outputs, int inputBuses, int outputBuses)
{
    DSP::CAudioInitConfig init;
    init.sampleRate = rate;
    init.maxBlockSize = block;
    init.inputChannels = inputs;
    init.outputChannels = outputs;
    init.inputBuses = inputBuses;
    init.outputBuses = outputBuses;
    return init;
}

} // namespace

TEST(AudioPluginPropertyValueTest, ANewValueHoldsNoPluginAndTheRecordOfNothingYet)
{
    CTestValue value;
    const DSP::CAudioInitConfig& init = value.GetAudioInit();
    EXPECT_EQ(init.sampleRate, 0.0);
    EXPECT_EQ(init.maxBlockSize, 0);
    EXPECT_EQ(init.inputChannels, -1);
    EXPECT_EQ(init.outputChannels, -1);
    EXPECT_EQ(init.inputBuses, 0);
    EXPECT_EQ(init.outputBuses, 0);
    EXPECT_EQ(value.GetPluginItem(), nullptr);
    EXPECT_FALSE(value.GetIOMap().IsSet());
    EXPECT_EQ(value.GetAudioInitConfig(), nullptr);
    EXPECT_EQ(Runtime::QueryInterface<Plugin::IAudioPlugin>(&value), nullptr);
}

TEST(AudioPluginPropertyValueTest, AChangedRecordInitialisesTheHeldPluginOnce)
{
    CTestValue value;
    CTestPlugin* plugin = new CTestPlugin(nullptr, nullptr, 2, 2);
    // The value takes over the plug-in's first reference, so the test keeps a bare pointer and
    // never deletes it.
    value.InstallPlugin(plugin);
    EXPECT_TRUE(plugin->processor.inits.empty()) << "no rate yet";
    value.Init(Record(0.0, 0, -1, -1, 0, 0));
    EXPECT_TRUE(plugin->processor.inits.empty()) << "the same record";
    const struct
    {
        const char* name;
        DSP::CAudioInitConfig record;
        int inits;
    } steps[] = {
        {"a rate", Record(48000.0, 0, -1, -1, 0, 0), 1},
        {"the same again", Record(48000.0, 0, -1, -1, 0, 0), 1},
        {"one bus more", Record(48000.0, 0, -1, -1, 0, 1), 2},
        {"a block size", Record(48000.0, 256, -1, -1, 0, 1), 3},
    };
    // The steps build on each other, since each record is compared with the one before it. The
    // rate change gives 1 initialisation, repeating it leaves 1, the output bus count going from 0
    // to 1 gives 2, and the block size going from 0 to 256 gives 3. Reordering the rows would
    // change the expected counts.
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        value.Init(step.record);
        EXPECT_EQ(static_cast<int>(plugin->processor.inits.size()), step.inits);
    }
    const CRecordingProcessor::CInit& last = plugin->processor.inits.back();
    EXPECT_EQ(last.rate, 48000.0);
    // Only a newly installed plug-in starts from its defaults; a later change of the record must
    // not reset its settings.
    EXPECT_FALSE(last.settings.applyDefaults);
    EXPECT_EQ(last.settings.maxBlockSize, 256);
    EXPECT_EQ(last.settings.variationPointsCount, 2);

    // Installing with a rate starts the plug-in from its defaults.
    CTestPlugin* second = new CTestPlugin(nullptr, nullptr, 2, 2);
    // The value still holds the 48000 record, so this plug-in is initialised during installation,
    // without another call to Init.
    value.InstallPlugin(second);
    ASSERT_EQ(second->processor.inits.size(), 1u);
    EXPECT_TRUE(second->processor.inits[0].settings.applyDefaults);
}

// A map count of 0 or more replaces the record's count, and -1 leaves the record's count in force.
// The result is then lowered to the plug-in's channels: with 2 plug-in inputs, a map asking for 3
// gives 2. A count of 0 is explicit, so the last case turns a record of 2 inputs and 2 outputs
// into none.
TEST(AudioPluginPropertyValueTest, TheMapsExplicitCountsReplaceTheRecordsWithinThePluginsChannels)
{
    const struct
    {
        int pluginInputs;
        int mapInputs;
        int mapOutputs;
        int recordInputs;
        int inputs;
        int outputs;
    } cases[] = {
        {4, 3, -1, 2, 3, 2},  // the map's inputs, the record's outputs
        {2, 3, -1, 2, 2, 2},  // lowered to what the plug-in has
        {4, -1, 1, -1, -1, 1}, // all inputs stay all
        {4, 0, 0, 2, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mapInputs);
        CTestValue value;
        CTestPlugin* plugin = new CTestPlugin(nullptr, nullptr, c.pluginInputs, 2);
        value.InstallPlugin(plugin);
        value.Init(Record(44100.0, 512, c.recordInputs, 2, 0, 0));
        DSP::CProcessorIOMap map;
        map.SetInputsCount(c.mapInputs);
        map.SetOutputsCount(c.mapOutputs);
        // Setting the map initialises the plug-in again, so the last entry shows the combined
        // counts and not those of the earlier Init.
        value.SetIOMap(map);
        const CRecordingProcessor::CInit& last = plugin->processor.inits.back();
        EXPECT_EQ(last.settings.inputsCount, c.inputs);
        EXPECT_EQ(last.settings.outputsCount, c.outputs);
        const std::size_t count = plugin->processor.inits.size();
        value.SetIOMap(map);
        EXPECT_EQ(plugin->processor.inits.size(), count) << "an equal map changes nothing";
    }
}

TEST(AudioPluginPropertyValueTest, TheValueAnswersItsInterfacesAndTheMapOnlyOnceItIsExplicit)
{
    CTestValue value;
    const Runtime::IDynamicObject* self = &value;
    for (const char* id : {Runtime::TTypeInfo<CAudioPluginPropertyValue>::TypeId(),
                           Runtime::TTypeInfo<IAudioPluginPropertyValue>::TypeId(),
                           Runtime::TTypeInfo<DSP::IAudioInit>::TypeId(),
                           Runtime::TTypeInfo<Plugin::IPreferencesConnect>::TypeId(),
                           Runtime::TTypeInfo<Plugin::IMetadataConnect>::TypeId()})
        EXPECT_EQ(static_cast<const CTestValue&>(value).GetObject(id), self) << id;
    EXPECT_EQ(value.GetObject(nullptr), nullptr);
    EXPECT_EQ(value.GetObject("{00000000-0000-0000-0000-000000000000}"), nullptr);
    // With neither count set the map is not explicit, so the value does not answer for it. Setting
    // the output count alone is enough to change that.
    EXPECT_EQ(value.GetObject(Runtime::TTypeInfo<DSP::CProcessorIOMap>::TypeId()), nullptr);

    DSP::CProcessorIOMap map;
    map.SetOutputsCount(2);
    value.SetIOMap(map);
    const DSP::CProcessorIOMap* answered = Runtime::QueryInterface<DSP::CProcessorIOMap>(&value);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->GetOutputsCount(), 2);

    CTestPlugin* plugin = new CTestPlugin(nullptr, nullptr, 2, 2);
    value.InstallPlugin(plugin);
    // The value also answers for interfaces of the plug-in it holds, here with the plug-in's own
    // pointer.
    EXPECT_EQ(Runtime::QueryInterface<Plugin::IAudioPlugin>(&value), plugin);

    // The plug-in core finds the value's initialisation through it.
    const DataModel::Objects::CCustomPropertyInfo description("slot");
    const DSP::CAudioInitConfig init = Record(96000.0, 128, 2, 2, 1, 1);
    // The plug-in was installed without a rate, so its first initialisation comes from this
    // connection, which hands the record to the value.
    Plugin::ConnectCustomPropertyValue(&value, &description, nullptr, &init);
    EXPECT_EQ(value.GetAudioInit().sampleRate, 96000.0);
    ASSERT_FALSE(plugin->processor.inits.empty());
    EXPECT_EQ(plugin->processor.inits.back().rate, 96000.0);
}

TEST(AudioPluginPropertyValueTest, ClonesShareThePluginAndTheLastReleaseDeletesIt)
{
    bool deleted = false;
    std::unique_ptr<CTestValue> original(new CTestValue());
    original->InstallPlugin(new CTestPlugin(nullptr, &deleted, 2, 2));
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(original->Clone());
    CTestValue* copy = dynamic_cast<CTestValue*>(clone.get());
    EXPECT_EQ(copy->GetPluginItem(), original->GetPluginItem());
    EXPECT_EQ(original->GetPluginItem()->GetRefCount(), 2);
    EXPECT_TRUE(copy->IsEqual(*original));

    // Someone else keeps a reference as well.
    IPluginItem* item = copy->GetPluginItem();
    // This third reference keeps item valid after both values are gone. The count goes from 3 to 2
    // with the original, to 1 with the clone, and to 0 at the final Release, which deletes the
    // plug-in and sets the flag.
    item->Retain();
    original.reset();
    EXPECT_FALSE(deleted);
    EXPECT_NE(copy->GetPlugin(), nullptr);
    clone.reset();
    EXPECT_FALSE(deleted);
    item->Release();
    EXPECT_TRUE(deleted);
}

TEST(AudioPluginPropertyValueTest, ValuesAreEqualOnlyWithTheSamePluginAndMap)
{
    CTestValue value;
    value.InstallPlugin(new CTestPlugin(nullptr, nullptr, 2, 2));
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
    EXPECT_TRUE(value.IsEqual(*clone));

    // Plug-ins are compared by identity: the same channel counts in another instance do not make
    // the values equal.
    CTestValue reloaded;
    reloaded.InstallPlugin(new CTestPlugin(nullptr, nullptr, 2, 2));
    EXPECT_FALSE(value.IsEqual(reloaded)) << "a freshly loaded plug-in never equals the current value";

    DSP::CProcessorIOMap map;
    map.SetInputsCount(1);
    // The map belongs to each value although the plug-in is shared, so changing the clone's map
    // leaves the two unequal.
    dynamic_cast<CTestValue*>(clone.get())->SetIOMap(map);
    EXPECT_FALSE(value.IsEqual(*clone));

    DataModel::Objects::CEmptyDynamicPropertyValue empty;
    EXPECT_FALSE(value.IsEqual(empty));
    EXPECT_TRUE(CTestValue().IsEqual(CTestValue()));
}

TEST(AudioPluginPropertyValueTest, TheMetadatasConfigurationAdaptsTheRecordAndAReconnectionReplacesIt)
{
    // Declared before the value so that it is destroyed after it; a configuration still held at
    // that point would write to its live counter.
    CMetadata metadata;
    CTestValue value;
    value.ConnectMetadata(metadata);
    value.ConnectMetadata(metadata);
    EXPECT_EQ(metadata.asked, 2);
    EXPECT_EQ(metadata.live, 1) << "one configuration, the second";
    ASSERT_NE(value.GetAudioInitConfig(), nullptr);

    CTestPlugin* plugin = new CTestPlugin(nullptr, nullptr, 2, 2);
    value.InstallPlugin(plugin);
    EXPECT_TRUE(plugin->processor.inits.empty()) << "connecting initialises nothing";
    value.Init(Record(48000.0, 64, -1, -1, 0, 0));
    ASSERT_EQ(plugin->processor.inits.size(), 1u);
    // The configuration is applied on the way to the plug-in: 48000 / 2.0 gives 24000, while the
    // value goes on storing 48000.
    EXPECT_EQ(plugin->processor.inits[0].rate, 24000.0);
    EXPECT_EQ(value.GetAudioInit().sampleRate, 48000.0) << "the stored record stays the core's";

    {
        // The inner scope ends the clone before the metadata is disconnected. While it lived it
        // would hold on to the shared configuration, and live could not drop to 0.
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
        EXPECT_EQ(metadata.live, 1) << "the clone shares it";
    }
    value.DisconnectMetadata();
    EXPECT_EQ(metadata.live, 0);
    EXPECT_EQ(value.GetAudioInitConfig(), nullptr);

    metadata.offer = false;
    value.ConnectMetadata(metadata);
    EXPECT_EQ(value.GetAudioInitConfig(), nullptr);
}
