/*
 * Checks what ConnectCustomPropertyValue hands to a property value: metadata, preferences, sample
 * rate and audio set-up, in that order. The function asks the value through GetObject which
 * interfaces it answers for, and a recording value notes each call so that a test can compare the
 * whole sequence. Preferences come from a short-lived factory, made by a hook that
 * SetPreferencesProxyFactoryMaker installs. That hook and the two factory counters outlive a
 * single test, so a test that uses them has to set them first and clear the hook at the end.
 */
#include "audio/plugin/CustomPropertyConnect.h"

#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/DynamicPropertyValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::DSP::CAudioInitConfig;
using Tavrel::Audio::DSP::IAudioInit;
using Tavrel::Audio::DSP::ISampleRate;
using Tavrel::DataModel::Objects::CCustomPropertyInfo;
using Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue;
using Tavrel::DataModel::Objects::IDynamicPropertyValue;
using Tavrel::Runtime::IDynamicObject;
using Tavrel::Runtime::INamedObjectsFactory;
using Tavrel::Runtime::TTypeInfo;

namespace {

// A value that takes whatever it is offered and records it; which of the
// four interfaces it answers for is chosen per test.
class CRecordingValue : public CEmptyDynamicPropertyValue,
                        public IMetadataConnect,
                        public IPreferencesConnect,
                        public ISampleRate,
                        public IAudioInit
{
public:
    // The answers are interface type ids. The class implements all four interfaces, so an id left
    // out here is the one thing that makes an interface look absent.
    explicit CRecordingValue(std::vector<std::string> answers) : m_answers(std::move(answers)) {}

    IDynamicObject* GetObject(const char* name) override
    {
        // The null check comes before the comparison, because comparing a std::string with a null
        // pointer is undefined. With an empty list of answers nothing is found.
        for (const std::string& answer : m_answers)
            if (name != nullptr && answer == name)
                return this;
        return nullptr;
    }

    void ConnectMetadata(INamedObjectsFactory& factory) override
    {
        calls.push_back("metadata");
        metadata = &factory;
    }
    void ConnectPreferences(INamedObjectsFactory& preferences) override
    {
        calls.push_back("preferences");
        // The factory is used at once and its address is not kept, since it is deleted when the
        // connect call is over. Only the object it returned is remembered.
        preferencesObject = preferences.CreateObject("volume", "id");
    }
    void DisconnectMetadata() override { calls.push_back("metadata off"); }
    void DisconnectPreferences() override { calls.push_back("preferences off"); }
    void SetSampleRate(double rate) override
    {
        calls.push_back("rate");
        sampleRate = rate;
    }
    double GetSampleRate() const override { return sampleRate; }
    void Init(const CAudioInitConfig& config) override
    {
        calls.push_back("init");
        // The content and the address are kept apart: the content shows that the values arrived,
        // the address whether the caller's own struct was passed. The address is for comparison
        // only.
        init = config;
        initAddress = &config;
    }

    std::vector<std::string> calls;
    INamedObjectsFactory* metadata = nullptr;
    void* preferencesObject = nullptr;
    // Differs from the 48000 of Init48k, so a value that answers for ISampleRate is due for a rate
    // change unless a test sets another start rate.
    double sampleRate = 44100.0;
    CAudioInitConfig init;
    const CAudioInitConfig* initAddress = nullptr;

private:
    std::vector<std::string> m_answers;
};

// A post-create callback that is also the description's metadata.
class CMetadataCallback : public Tavrel::DataModel::Objects::CCustomPropertyPostCreateCallBack,
                          public INamedObjectsFactory
{
public:
    void Execute(IDynamicPropertyValue*) override {}
    void Connect(const Tavrel::DataModel::Objects::IConstCustomPropertyInfo&) override {}
    // Hands out a new object that the caller owns. The test therefore asks the description for its
    // callback and does not compare with the local one.
    Tavrel::DataModel::Objects::CCustomPropertyPostCreateCallBack* Duplicate() const override { return new CMetadataCallback(); }
    void* CreateObject(const char*, const char*) override { return nullptr; }
};

const std::vector<std::string> kAll = {TTypeInfo<IMetadataConnect>::TypeId(), TTypeInfo<IPreferencesConnect>::TypeId(),
                                       TTypeInfo<ISampleRate>::TypeId(), TTypeInfo<IAudioInit>::TypeId()};

int g_factoriesMade = 0;
int g_factoriesDeleted = 0;

class CPreferencesFactory : public INamedObjectsFactory
{
public:
    // Counting in the destructor makes the deletion visible to the test, which has no pointer to
    // the factory.
    ~CPreferencesFactory() override { ++g_factoriesDeleted; }
    void* CreateObject(const char* name, const char*) override
    {
        return std::string(name) == "volume" ? static_cast<void*>(&object) : nullptr;
    }
    // Static, so its address is still valid for the comparison after the factory has been deleted.
    static int object;
};
int CPreferencesFactory::object = 0;

INamedObjectsFactory* MakePreferencesFactory(const Tavrel::AppEngine::ISkinModel&)
{
    ++g_factoriesMade;
    // Ownership passes to the caller of the hook; the test expects one deletion for one creation.
    return new CPreferencesFactory();
}

CAudioInitConfig Init48k()
{
    CAudioInitConfig init;
    init.sampleRate = 48000.0;
    init.maxBlockSize = 512;
    init.inputChannels = 4;
    init.outputChannels = 2;
    init.inputBuses = 2;
    init.outputBuses = 1;
    return init;
}

// Stands for the preferences model; only its address is passed on.
const Tavrel::AppEngine::ISkinModel* FakeModel()
{
    // Static storage keeps the address valid after return. An int lies behind the pointer, so
    // nothing may call through it or read it as a model.
    static int model = 0;
    return reinterpret_cast<const Tavrel::AppEngine::ISkinModel*>(&model);
}

} // namespace

TEST(CustomPropertyConnectTest, AValueGetsEverythingItAsksFor)
{
    SetPreferencesProxyFactoryMaker(&MakePreferencesFactory);
    CMetadataCallback callback;
    CCustomPropertyInfo description("Hosted", nullptr, &callback);
    CRecordingValue value(kAll);
    const CAudioInitConfig init = Init48k();
    // The counters run on across tests, so they are set to zero right before the call that is
    // measured.
    g_factoriesMade = g_factoriesDeleted = 0;
    ConnectCustomPropertyValue(&value, &description, FakeModel(), &init);

    EXPECT_EQ(value.calls, (std::vector<std::string>{"metadata", "preferences", "rate", "init"}));
    // A cast across two bases: the callback object also implements INamedObjectsFactory, and that
    // is the side the value must receive.
    EXPECT_EQ(value.metadata, dynamic_cast<INamedObjectsFactory*>(description.GetPostCreateCallback()));
    EXPECT_EQ(value.preferencesObject, &CPreferencesFactory::object);
    EXPECT_EQ(g_factoriesMade, 1);
    EXPECT_EQ(g_factoriesDeleted, 1) << "the proxy factory lives for the call only";
    EXPECT_EQ(value.sampleRate, 48000.0);
    EXPECT_EQ(value.init.maxBlockSize, 512);
    EXPECT_EQ(value.init.inputChannels, 4);
    EXPECT_EQ(value.init.outputBuses, 1);
    EXPECT_NE(value.initAddress, &init) << "the value gets a copy";
    SetPreferencesProxyFactoryMaker(nullptr);
}

TEST(CustomPropertyConnectTest, StepsAreSkippedForWhatIsMissing)
{
    struct CCase
    {
        const char* what;
        std::vector<std::string> answers;
        bool withPreferences;
        bool withInit;
        // Written straight into the value before connecting. At 48000 the rates already agree and
        // no call is due. With NaN a plain inequality test would be true and would set the rate,
        // yet the case expects no call.
        double startRate;
        std::vector<std::string> calls;
    } const cases[] = {
        {"implements nothing", {}, true, true, 44100.0, {}},
        {"no preferences, no init given", kAll, false, false, 44100.0, {}},
        {"same rate", {TTypeInfo<ISampleRate>::TypeId()}, false, true, 48000.0, {}},
        {"rate not a number", {TTypeInfo<ISampleRate>::TypeId()}, false, true, std::nan(""), {}},
        {"init only", {TTypeInfo<IAudioInit>::TypeId()}, true, true, 44100.0, {"init"}},
    };
    SetPreferencesProxyFactoryMaker(&MakePreferencesFactory);
    CCustomPropertyInfo description("Hosted"); // no metadata
    const CAudioInitConfig init = Init48k();
    for (const CCase& c : cases)
    {
        CRecordingValue value(c.answers);
        value.sampleRate = c.startRate;
        ConnectCustomPropertyValue(&value, &description, c.withPreferences ? FakeModel() : nullptr,
                                   c.withInit ? &init : nullptr);
        EXPECT_EQ(value.calls, c.calls) << c.what;
    }
    // Without a skin engine to make proxies the preferences step is skipped.
    SetPreferencesProxyFactoryMaker(nullptr);
    CRecordingValue value(kAll);
    ConnectCustomPropertyValue(&value, &description, FakeModel(), nullptr);
    EXPECT_TRUE(value.calls.empty());
    // A null value must be accepted quietly; returning without a crash is the whole check.
    ConnectCustomPropertyValue(nullptr, &description, nullptr, &init);
}
