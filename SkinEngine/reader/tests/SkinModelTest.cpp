// The skin model: registration with filters and ownership, links and
// proxies across enabling, persistent objects, the script engine, teardown.

#include "SkinEngine/reader/SkinModel.h"

#include "SkinEngine/reader/ModelState.h"
#include "SkinEngine/reader/tests/support/ModelTestSupport.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/tests/support/IncrementalView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;

namespace {

typedef TTracked<CCaptureParam> CTrackedParam;

// A parameter that is also a proxy; it records what the model asks of it.
class CTestProxyParam : public CCaptureParam, public virtual CParamFaces::Proxy
{
public:
    explicit CTestProxyParam(std::vector<std::string>* calls, std::string name)
        : m_calls(calls), m_name(std::move(name))
    {
    }
    void UpdateValue() override { m_calls->push_back(m_name + " update"); }
    void EnableUpdate(bool enable) override { m_calls->push_back(m_name + (enable ? " enable" : " disable")); }

private:
    std::vector<std::string>* m_calls;
    std::string m_name;
};

class CTestDisconnectableParam : public CCaptureParam, public virtual CParamFaces::Disconnectable
{
public:
    void Disconnect() override { ++disconnects; }
    int disconnects = 0;
};

class CTestEngine : public virtual IAppScriptEngine
{
public:
    explicit CTestEngine(std::vector<std::string>* calls) : m_calls(calls) {}
    ~CTestEngine() override { m_calls->push_back("engine destroyed"); }
    void Disconnect() override { m_calls->push_back("engine disconnected"); }
    bool PreCompileScriptModel(const IConstSkinDynamicObjectsDictionary&) override { return true; }
    bool BuildScriptModel(const IConstSkinDynamicObjectsDictionary&) override { return true; }
    bool LoadScriptFile(const char*, Core::IMessageLog*) override { return true; }
    bool LoadScriptText(const char*, const char*, Core::IMessageLog*) override { return true; }
    bool Require(const char*) override { return false; }
    Core::ICommand* CreateScriptCommand(const char*, const char*, const char*, int) override { return nullptr; }
    bool CompileScripts(Core::IMessageLog*) override { return true; }
    void SetMessageLog(Core::IMessageLog*) override {}

private:
    std::vector<std::string>* m_calls;
};

class CTestEngineFactory : public IAppScriptEngineFactory
{
public:
    explicit CTestEngineFactory(std::vector<std::string>* calls) : m_calls(calls) {}
    IAppScriptEngine* CreateScriptEngine() override
    {
        m_calls->push_back("engine created");
        return fail ? nullptr : new CTestEngine(m_calls);
    }
    bool fail = false;

private:
    std::vector<std::string>* m_calls;
};

class SkinModelTest : public ::testing::Test
{
protected:
    SkinModelTest() : model(nullptr, nullptr, &log) {}

    bool Has(const char* id) { return model.GetObjectsDictionary().GetObject(id) != nullptr; }

    std::vector<std::string> calls;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model;
};

} // namespace

TEST_F(SkinModelTest, ANewModelIsDisabledAndPausesItsLinks)
{
    std::vector<std::string> order;
    CTestProxyParam proxy(&order, "proxy");
    CTestLink link;
    CEventCounter enabledChanges(model.GetEnabledChangedEvent());
    EXPECT_FALSE(model.IsEnabled());
    ASSERT_TRUE(model.AddProxyParam("proxy", &proxy, nullptr, false));
    model.AddLink(&link, false);
    EXPECT_EQ(link.calls, std::vector<std::string>{"pause"});

    model.SetEnabled(false);
    EXPECT_EQ(enabledChanges.count, 0);

    model.SetEnabled(true);
    EXPECT_TRUE(model.IsEnabled());
    EXPECT_EQ(order, std::vector<std::string>{"proxy update"});
    EXPECT_EQ(link.calls, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_EQ(enabledChanges.count, 1);
    model.SetEnabled(true);
    EXPECT_EQ(enabledChanges.count, 1);

    CTestLink late;
    model.AddLink(&late, false);
    EXPECT_TRUE(late.calls.empty()) << "an enabled model leaves a new link running";

    model.EnableProxiesUpdate(false);
    EXPECT_EQ(order.back(), "proxy disable");

    model.DisconnectAll();
    EXPECT_FALSE(model.IsEnabled());
    EXPECT_EQ(link.calls, (std::vector<std::string>{"pause", "resume", "pause", "disconnect"}));
    EXPECT_EQ(late.calls, (std::vector<std::string>{"pause", "disconnect"}));
    model.DisconnectAll();
    EXPECT_EQ(late.calls.size(), 2u) << "the lists were emptied";
    EXPECT_TRUE(Has("proxy")) << "disconnected objects can still be looked up";
    model.Clear();
}

TEST_F(SkinModelTest, OwnedObjectsGoInClearWhateverTheirRegistration)
{
    std::vector<std::string> destroyed;
    CSkinModelExposure required;
    required.AddId("kept");
    CCaptureParam squatter;
    ASSERT_TRUE(model.AddParam("taken", &squatter, nullptr, false));
    log.Clear();

    EXPECT_TRUE(model.AddParam("refused", new CTrackedParam(&destroyed, "refused"), &required, true));
    EXPECT_FALSE(Has("refused"));
    EXPECT_TRUE(model.AddParam("kept", new CTrackedParam(&destroyed, "kept"), &required, true));
    EXPECT_FALSE(model.AddParam("taken", new CTrackedParam(&destroyed, "taken"), nullptr, true));
    EXPECT_FALSE(model.AddParam("", new CTrackedParam(&destroyed, "empty id"), nullptr, true));
    EXPECT_FALSE(model.AddParam(nullptr, new CTrackedParam(&destroyed, "null id"), nullptr, true));
    EXPECT_EQ(Messages(log),
              std::vector<std::string>{"'taken' : this object identifier already exists, use another identifier."})
        << "a refused registration attempts no derived objects";
    EXPECT_TRUE(destroyed.empty());

    model.Clear();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"null id", "empty id", "taken", "kept", "refused"}));
    EXPECT_FALSE(Has("kept"));
    EXPECT_FALSE(Has("taken"));
}

TEST_F(SkinModelTest, DerivedObjectsGoBeforeTheirOwnedSource)
{
    // The derived adapters listen to their source's events: they must be
    // destroyed while the source lives (the address sanitizer watches).
    CCaptureParam* gain = new CCaptureParam();
    CCaptureString* title = new CCaptureString("abc");
    ASSERT_TRUE(model.AddParam("gain", gain, nullptr, true));
    ASSERT_TRUE(model.AddString("title", title, nullptr, true));
    gain->BeginCapture();
    model.Clear();
    EXPECT_FALSE(Has("gain.capturing"));

    std::vector<std::string> destroyed;
    for (const char* name : {"first", "second", "third"})
        model.AdoptObject(new CoreUtilities::TDestroyAdapter<CTrackedParam>(new CTrackedParam(&destroyed, name)));
    model.Clear();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"third", "second", "first"}));
}

TEST_F(SkinModelTest, EventsRegisterWhateverTheFilter)
{
    CSkinModelExposure required;
    required.AddId("other");
    Core::CEventProvider* owned = new Core::CEventProvider();
    Core::CEventProvider borrowed;
    EXPECT_TRUE(model.AddEventProvider("tick", owned, &required, true));
    EXPECT_EQ(GetDictionaryObject<Core::IEventProvider>(model.GetObjectsDictionary(), "tick", false), owned);
    EXPECT_FALSE(model.AddEventProvider("tick", &borrowed, nullptr, false));
    model.Clear();
}

TEST_F(SkinModelTest, DisconnectablesAreDisconnectedOnlyWhenFiled)
{
    CSkinModelExposure required;
    required.AddId("filed");
    CTestDisconnectableParam filed;
    CTestDisconnectableParam refused;
    CTestCollection rows;
    ASSERT_TRUE(model.AddDisconnectableParam("filed", &filed, &required, false));
    ASSERT_TRUE(model.AddDisconnectableParam("refused", &refused, &required, false));
    ASSERT_TRUE(model.AddCollection("rows", &rows, nullptr, false));
    CTestDisconnectableParam removed;
    model.AddDisconnectable(&removed, false);
    model.AddDisconnectable(&removed, false);
    model.RemoveDisconnectable(&removed);
    model.DisconnectAll();
    EXPECT_EQ(filed.disconnects, 1);
    EXPECT_EQ(refused.disconnects, 0);
    EXPECT_EQ(removed.disconnects, 0);
    EXPECT_EQ(rows.disconnects, 1);
    model.Clear();
}

// A refused object the model owns stays until Clear but is never filed:
// it is disconnected at once, while whatever it listens to still lives, and
// not again at Clear. A borrowed one stays its owner's business.
TEST_F(SkinModelTest, RefusedOwnedDisconnectablesLetGoAtOnce)
{
    CCaptureParam taken;
    ASSERT_TRUE(model.AddParam("taken", &taken, nullptr, false));
    CTestDisconnectableParam* owned = new CTestDisconnectableParam();
    CTestDisconnectableParam borrowed;
    EXPECT_FALSE(model.AddDisconnectableParam("taken", owned, nullptr, true));
    EXPECT_FALSE(model.AddDisconnectableParam("taken", &borrowed, nullptr, false));
    CTestDisconnectableParam* unnamed = new CTestDisconnectableParam();
    EXPECT_FALSE(model.AddDisconnectableParam("", unnamed, nullptr, true));
    EXPECT_EQ(owned->disconnects, 1);
    EXPECT_EQ(unnamed->disconnects, 1);
    EXPECT_EQ(borrowed.disconnects, 0);
    model.DisconnectAll();
    EXPECT_EQ(owned->disconnects, 1);
    EXPECT_EQ(borrowed.disconnects, 0);
    model.Clear();
}

TEST_F(SkinModelTest, PersistentObjectsAnnounceTheirChanges)
{
    CCaptureParam gain;
    gain.GetInfo().SetMax(10.0);
    CCaptureParam drive;
    drive.GetInfo().SetMax(10.0);
    CTestCollection rows;
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    ASSERT_TRUE(model.AddParam("drive", &drive, nullptr, false));
    ASSERT_TRUE(model.AddCollection("rows", &rows, nullptr, false));
    ASSERT_TRUE(model.AddPersistentObject("gain", nullptr, false));
    ASSERT_TRUE(model.AddPersistentObject("drive", nullptr, true));
    ASSERT_TRUE(model.AddPersistentObject("rows", nullptr, true));
    EXPECT_FALSE(model.AddPersistentObject("gain", nullptr, true)) << "already persistent";
    EXPECT_FALSE(model.AddPersistentObject("absent", nullptr, true));
    EXPECT_TRUE(model.AddExposedObject("gain", nullptr));
    EXPECT_FALSE(model.AddExposedObject("absent", nullptr));

    CEventCounter state(model.GetStateChangedEvent());
    CEventCounter values(model.GetValueChangedEvent());
    gain.SetValue(1.0);
    EXPECT_EQ(state.count, 1);
    EXPECT_EQ(values.count, 0);
    drive.SetValue(1.0);
    rows.SetCount(4);
    EXPECT_EQ(state.count, 3);
    EXPECT_EQ(values.count, 2);

    model.RemoveObject("gain");
    EXPECT_FALSE(Has("gain"));
    EXPECT_EQ(model.GetPersistentObjectsDictionary().GetObject("gain"), nullptr);
    EXPECT_EQ(model.GetExposedObjectsDictionary().GetObject("gain"), nullptr);
    // Its derived objects go with it, those of others stay, and the id can
    // be registered again with all of them.
    for (const char* derived : {"gain.info", "gain.min", "gain.min.value_changed", "gain.name"})
        EXPECT_FALSE(Has(derived)) << derived;
    EXPECT_TRUE(Has("drive.min"));
    gain.SetValue(2.0);
    EXPECT_EQ(state.count, 3);
    EXPECT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    for (const char* derived : {"gain.info", "gain.min", "gain.min.value_changed", "gain.name"})
        EXPECT_TRUE(Has(derived)) << derived;

    model.DisconnectAll();
    drive.SetValue(2.0);
    rows.SetCount(1);
    EXPECT_EQ(state.count, 3);
    EXPECT_EQ(values.count, 2);
    model.Clear();
}

TEST_F(SkinModelTest, TheScriptEngineIsMadeOnFirstUseAndGoesWithClear)
{
    CTestEngineFactory factory(&calls);
    EXPECT_EQ(model.GetScriptEngine(), nullptr) << "no factory";
    EXPECT_EQ(model.SetScriptEngineFactory(&factory), nullptr);

    factory.fail = true;
    EXPECT_EQ(model.GetScriptEngine(), nullptr);
    factory.fail = false;
    IAppScriptEngine* engine = model.GetScriptEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(model.GetScriptEngine(), engine);
    EXPECT_EQ(model.PeekScriptEngine(), engine);
    EXPECT_EQ(calls, (std::vector<std::string>{"engine created", "engine created"}));

    model.Clear();
    EXPECT_EQ(calls, (std::vector<std::string>{"engine created", "engine created", "engine disconnected",
                                               "engine destroyed"}));
    EXPECT_EQ(model.PeekScriptEngine(), nullptr);
    EXPECT_NE(model.GetScriptEngine(), nullptr);
    EXPECT_EQ(model.SetScriptEngineFactory(nullptr), &factory);
    EXPECT_NE(model.PeekScriptEngine(), nullptr) << "an engine already made stays";
    model.Clear();
}

TEST_F(SkinModelTest, TheMissingObjectsDescribeThemselves)
{
    const DataModel::Objects::IConstParamInfo& info = model.GetMissingParam().GetInfo();
    EXPECT_STREQ(info.GetName(), "?");
    EXPECT_STREQ(info.GetUnit(), "?");
    EXPECT_STREQ(info.GetComment(), "Parameter not found");
    EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeReal);
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_EQ(info.GetMax(), 0.0);
    EXPECT_EQ(info.GetDefault(), 0.0);
    EXPECT_EQ(model.GetMissingParam().GetValue(), 0.0);

    const struct
    {
        const char* kind;
        const DataModel::IConstObjectInfo& info;
        const char* comment;
    } cases[] = {
        {"curve", model.GetMissingCurve().GetInfo(), "Curve not found"},
        {"surface", model.GetMissingSurface().GetInfo(), "Surface not found"},
        {"string", model.GetMissingString().GetInfo(), "String not found"},
        {"action", model.GetMissingAction().GetInfo(), "Action not found"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.info.GetName(), "?") << c.kind;
        EXPECT_STREQ(c.info.GetComment(), c.comment) << c.kind;
    }
    EXPECT_STREQ(model.GetMissingString().GetValue(), "?");
    EXPECT_STREQ(model.GetMissingCurve().GetInfo().GetXInfo().GetUnit(), "?");
    EXPECT_STREQ(model.GetMissingSurface().GetInfo().GetZInfo().GetName(), "?");
}

TEST_F(SkinModelTest, AStreamWithoutStateResetsOnlyWhenFull)
{
    CCaptureParam gain;
    gain.GetInfo().SetMax(10.0);
    gain.GetInfo().SetDefault(5.0);
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    ASSERT_TRUE(model.AddPersistentObject("gain", nullptr, true));
    model.SetEnabled(true);
    CTestLink link;
    model.AddLink(&link, false);

    Serialization::CMemDataObject saved;
    gain.SetValue(7.0);
    ASSERT_TRUE(model.Serialize(saved));
    gain.SetValue(1.0);
    EXPECT_TRUE(model.DeSerialize(saved));
    EXPECT_EQ(gain.GetValue(), 7.0);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"pause", "resume"})) << "links rest while the state is set";
    EXPECT_TRUE(model.IsEnabled());

    Serialization::CMemDataObject empty;
    gain.SetValue(2.0);
    EXPECT_FALSE(model.DeSerialize(Serialization::Testing::CIncrementalView(empty)));
    EXPECT_EQ(gain.GetValue(), 2.0);
    EXPECT_FALSE(model.DeSerialize(empty));
    EXPECT_EQ(gain.GetValue(), 5.0);
    model.Clear();
}
