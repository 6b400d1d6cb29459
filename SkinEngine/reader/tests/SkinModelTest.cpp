// The skin model: registration with filters and ownership, links and
// proxies across enabling, persistent objects, the script engine, teardown.

#include "SkinEngine/reader/SkinModel.h"

#include "SkinEngine/reader/ModelState.h"
#include "SkinEngine/reader/tests/support/ModelTestSupport.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedCustomProperty.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/capture/CapturedSurface.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/tests/support/IncrementalView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;

namespace {

// Writes its name to the given list when destroyed, which lets the ownership tests read the order
// of destruction; the list has to outlive the object.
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

// Counts the calls instead of setting a flag, so a second disconnect of the same object shows in
// the tests.
class CTestDisconnectableParam : public CCaptureParam, public virtual CParamFaces::Disconnectable
{
public:
    void Disconnect() override { ++disconnects; }
    int disconnects = 0;
};

// Does no script work: it writes its disconnect and its destruction to the shared list, while the
// other operations answer with fixed values and leave no trace. The list therefore shows the order
// of teardown.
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
        // Recorded before fail is looked at, so an attempt that yields null counts as "engine
        // created" too.
        m_calls->push_back("engine created");
        return fail ? nullptr : new CTestEngine(m_calls);
    }
    bool fail = false;

private:
    std::vector<std::string>* m_calls;
};

// One model and one log per test. Tests that register locals of their own body as borrowed objects
// call Clear at the end, since those locals are destroyed before the fixture's model.
class SkinModelTest : public ::testing::Test
{
protected:
    SkinModelTest() : model(nullptr, nullptr, &log) {}

    bool Has(const char* id) { return model.GetObjectsDictionary().GetObject(id) != nullptr; }

    // Members are destroyed in reverse, so the model goes first and can still reach the log, and
    // an engine it holds can still write to calls. Keep model last.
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
    // Registering in a disabled model asks nothing of the proxy; its value is first taken when the
    // model is enabled, as the single entry in order shows.
    ASSERT_TRUE(model.AddProxyParam("proxy", &proxy, nullptr, false));
    model.AddLink(&link, false);
    EXPECT_EQ(link.calls, std::vector<std::string>{"pause"});

    // Setting the state it already has raises no event; the same holds for the second
    // SetEnabled(true) below, where the count stays 1.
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

    // Disabling comes first, so a running link is paused and then disconnected. The late link has
    // no resume because it was running from the start.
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

    // A filter that lacks the id is not an error: the call returns true, the object is not filed,
    // and the model owns it all the same.
    EXPECT_TRUE(model.AddParam("refused", new CTrackedParam(&destroyed, "refused"), &required, true));
    EXPECT_FALSE(Has("refused"));
    EXPECT_TRUE(model.AddParam("kept", new CTrackedParam(&destroyed, "kept"), &required, true));
    // A taken, an empty and a null id do fail, yet ownership has passed by then: the caller must
    // not delete the object after a false result. Of the three, just the taken id leaves a
    // message.
    EXPECT_FALSE(model.AddParam("taken", new CTrackedParam(&destroyed, "taken"), nullptr, true));
    EXPECT_FALSE(model.AddParam("", new CTrackedParam(&destroyed, "empty id"), nullptr, true));
    EXPECT_FALSE(model.AddParam(nullptr, new CTrackedParam(&destroyed, "null id"), nullptr, true));
    EXPECT_EQ(Messages(log),
              std::vector<std::string>{"'taken' : this object identifier already exists, use another identifier."})
        << "a refused registration attempts no derived objects";
    EXPECT_TRUE(destroyed.empty());

    model.Clear();
    // Clear destroys in the reverse of the order in which objects were handed over, so an object
    // can rely on those given earlier. The squatter is borrowed and not among them.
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
    // Leaves a capture open, so Clear takes gain and its derived entries down in the middle of it.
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
    // The filter names another id, and unlike a parameter the event is filed nonetheless. The
    // duplicate check still applies: the second "tick" is refused even though it comes without a
    // filter.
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
    // Filtered out means not on the disconnect list either, although the call returns true; as a
    // borrowed object it gets no Disconnect at all.
    ASSERT_TRUE(model.AddDisconnectableParam("refused", &refused, &required, false));
    // A collection joins the disconnect list through its ordinary registration, without a separate
    // operation for it.
    ASSERT_TRUE(model.AddCollection("rows", &rows, nullptr, false));
    CTestDisconnectableParam removed;
    model.AddDisconnectable(&removed, false);
    // Added twice and removed once, the object must be gone from the list entirely, so its count
    // stays 0 after DisconnectAll.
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
    // Both calls fail on the taken id; the ownership flag decides whether Disconnect is called: 1
    // for the owned object, 0 for the borrowed one.
    EXPECT_FALSE(model.AddDisconnectableParam("taken", owned, nullptr, true));
    EXPECT_FALSE(model.AddDisconnectableParam("taken", &borrowed, nullptr, false));
    CTestDisconnectableParam* unnamed = new CTestDisconnectableParam();
    EXPECT_FALSE(model.AddDisconnectableParam("", unnamed, nullptr, true));
    // Reading the owned objects is valid here because a refused object lives until Clear; after
    // that both pointers dangle.
    EXPECT_EQ(owned->disconnects, 1);
    EXPECT_EQ(unnamed->disconnects, 1);
    EXPECT_EQ(borrowed.disconnects, 0);
    model.DisconnectAll();
    EXPECT_EQ(owned->disconnects, 1);
    EXPECT_EQ(borrowed.disconnects, 0);
    model.Clear();
}

namespace {

// A value object that can stand behind every face of its kind: it is also
// disconnectable, a proxy and timed, so what the model does with it shows
// what the face it was registered under asks for, and nothing else.
template <class Base, class Face>
class TFaceProbe : public Base,
                   public virtual Face,
                   public virtual Core::IDisconnect,
                   public virtual DataModel::IProxyValueUpdate,
                   public virtual Core::IRefreshTime
{
public:
    // One override answers the call whether it comes through Face or through Core::IDisconnect.
    // The count tells no call and two calls from the expected one.
    void Disconnect() override { ++disconnects; }
    void UpdateValue() override { ++updates; }
    void EnableUpdate(bool) override {}
    void SetRefreshTime(int) override {}
    // The value is irrelevant: Register compares the address of the interface and does not read
    // the period.
    int GetRefreshTime() const override { return 0; }

    int disconnects = 0;
    int updates = 0;
};

// The list that a registration joins, and with it the calls the probe should see: kProxies one
// update on enabling, kDisconnectables one disconnect on DisconnectAll and one on a refused owned
// object, kNothing neither.
enum class EJoins
{
    kNothing,
    kDisconnectables,
    kProxies
};

// Plain copies of what was observed, returned by value, because the model and both probes are gone
// when Register returns.
struct SRegistrationSeen
{
    bool filed = false;
    bool writableFace = false;
    bool refreshTime = false;
    int updatesOnEnable = 0;
    int disconnectsOnDisconnectAll = 0;
    int disconnectsOfARefusedOwnedOne = 0;
};

// Registers a probe under `add`, then a second, owned one under the taken
// id, and watches the model enable, disconnect and clear.
template <class Faces, class Base, class Face, class Argument>
SRegistrationSeen Register(bool (ISkinModel::*add)(const char*, Argument*, ISkinModel::Filter, bool))
{
    typedef TFaceProbe<Base, Face> CProbe;
    // A fresh model per call keeps the rows of the table independent. It gets a null log; the
    // refusal below is seen through the return value.
    CSkinModel model(nullptr, nullptr, nullptr);
    CProbe probe;
    SRegistrationSeen seen;
    seen.filed = (model.*add)("value", &probe, nullptr, false);
    const ISkinDynamicObjectsDictionary& objects = model.GetObjectsDictionary();
    // The probe's base can be written to in each case, so a null here comes from the way it was
    // filed and not from what the object can do.
    seen.writableFace = GetDictionaryObject<typename Faces::Writable>(objects, "value", false) != nullptr;
    // Compares addresses: the dictionary has to give back the probe itself. Without a timer face
    // the lookup does not find it and the result is false, although the probe implements the
    // interface.
    seen.refreshTime = GetDictionaryObject<Core::IRefreshTime>(objects, "value", false) ==
                       static_cast<Core::IRefreshTime*>(&probe);
    CProbe* refused = new CProbe();
    EXPECT_FALSE((model.*add)("value", refused, nullptr, true));
    // Taken before DisconnectAll, so the count covers the refusal alone, and before Clear, which
    // destroys this object.
    seen.disconnectsOfARefusedOwnedOne = refused->disconnects;
    model.SetEnabled(true);
    seen.updatesOnEnable = probe.updates;
    model.DisconnectAll();
    seen.disconnectsOnDisconnectAll = probe.disconnects;
    // The probe is declared after the model and is destroyed first, so the model has to let go of
    // it here.
    model.Clear();
    return seen;
}

} // namespace

// The registration family as a table: the entry each operation files (with
// or without the writable face, with the refresh period of a timer proxy)
// and the list it joins, so the disconnectables are disconnected with the
// model (and at once when refused and owned) and the proxies take their
// sources' values when it is enabled.
TEST(SkinModelRegistrationTest, EachValueRegistrationFilesItsEntryAndJoinsItsList)
{
    using DataModel::Objects::CCaptureCurve;
    using DataModel::Objects::CCaptureCustomProperty;
    using DataModel::Objects::CCaptureSurface;
    typedef CParamFaces P;
    typedef CCurveFaces C;
    typedef CStringFaces S;
    typedef CSurfaceFaces F;
    typedef CCustomPropertyFaces X;
    const EJoins none = EJoins::kNothing;
    const EJoins disconnectables = EJoins::kDisconnectables;
    const EJoins proxies = EJoins::kProxies;
    // Two rows traced: AddParamTimerProxy files a writable entry with a refresh time and joins the
    // proxies, so it expects true, true, one update on enabling and no disconnects.
    // AddDisconnectableConstParam expects false, false, no update, one disconnect by DisconnectAll
    // and one on refusal.
    const struct
    {
        const char* operation;
        std::function<SRegistrationSeen()> run;
        bool writable;
        bool timed;
        EJoins joins;
    } cases[] = {
        {"AddParam", [] { return Register<P, CCaptureParam, P::Writable>(&ISkinModel::AddParam); }, true, false, none},
        {"AddDisconnectableParam", [] { return Register<P, CCaptureParam, P::Disconnectable>(&ISkinModel::AddDisconnectableParam); }, true, false, disconnectables},
        {"AddProxyParam", [] { return Register<P, CCaptureParam, P::Proxy>(&ISkinModel::AddProxyParam); }, true, false, proxies},
        {"AddParamTimerProxy", [] { return Register<P, CCaptureParam, P::TimerProxy>(&ISkinModel::AddParamTimerProxy); }, true, true, proxies},
        {"AddConstParam", [] { return Register<P, CCaptureParam, P::Const>(&ISkinModel::AddConstParam); }, false, false, none},
        {"AddDisconnectableConstParam", [] { return Register<P, CCaptureParam, P::DisconnectableConst>(&ISkinModel::AddDisconnectableConstParam); }, false, false, disconnectables},
        {"AddProxyConstParam", [] { return Register<P, CCaptureParam, P::ProxyConst>(&ISkinModel::AddProxyConstParam); }, false, false, proxies},
        {"AddConstParamTimerProxy", [] { return Register<P, CCaptureParam, P::TimerProxyConst>(&ISkinModel::AddConstParamTimerProxy); }, false, true, proxies},

        {"AddCurve", [] { return Register<C, CCaptureCurve, C::Writable>(&ISkinModel::AddCurve); }, true, false, none},
        {"AddProxyCurve", [] { return Register<C, CCaptureCurve, C::Proxy>(&ISkinModel::AddProxyCurve); }, true, false, proxies},
        {"AddCurveTimerProxy", [] { return Register<C, CCaptureCurve, C::TimerProxy>(&ISkinModel::AddCurveTimerProxy); }, true, true, proxies},
        {"AddConstCurve", [] { return Register<C, CCaptureCurve, C::Const>(&ISkinModel::AddConstCurve); }, false, false, none},
        {"AddDisconnectableConstCurve", [] { return Register<C, CCaptureCurve, C::DisconnectableConst>(&ISkinModel::AddDisconnectableConstCurve); }, false, false, disconnectables},
        {"AddProxyConstCurve", [] { return Register<C, CCaptureCurve, C::ProxyConst>(&ISkinModel::AddProxyConstCurve); }, false, false, proxies},
        {"AddConstCurveTimerProxy", [] { return Register<C, CCaptureCurve, C::TimerProxyConst>(&ISkinModel::AddConstCurveTimerProxy); }, false, true, proxies},

        {"AddString", [] { return Register<S, CCaptureString, S::Writable>(&ISkinModel::AddString); }, true, false, none},
        {"AddDisconnectableString", [] { return Register<S, CCaptureString, S::Disconnectable>(&ISkinModel::AddDisconnectableString); }, true, false, disconnectables},
        {"AddProxyString", [] { return Register<S, CCaptureString, S::Proxy>(&ISkinModel::AddProxyString); }, true, false, proxies},
        {"AddStringTimerProxy", [] { return Register<S, CCaptureString, S::TimerProxy>(&ISkinModel::AddStringTimerProxy); }, true, true, proxies},
        {"AddConstString", [] { return Register<S, CCaptureString, S::Const>(&ISkinModel::AddConstString); }, false, false, none},
        {"AddDisconnectableConstString", [] { return Register<S, CCaptureString, S::DisconnectableConst>(&ISkinModel::AddDisconnectableConstString); }, false, false, disconnectables},
        {"AddProxyConstString", [] { return Register<S, CCaptureString, S::ProxyConst>(&ISkinModel::AddProxyConstString); }, false, false, proxies},
        {"AddConstStringTimerProxy", [] { return Register<S, CCaptureString, S::TimerProxyConst>(&ISkinModel::AddConstStringTimerProxy); }, false, true, proxies},

        {"AddSurface", [] { return Register<F, CCaptureSurface, F::Writable>(&ISkinModel::AddSurface); }, true, false, none},
        {"AddProxySurface", [] { return Register<F, CCaptureSurface, F::Proxy>(&ISkinModel::AddProxySurface); }, true, false, proxies},
        {"AddSurfaceTimerProxy", [] { return Register<F, CCaptureSurface, F::TimerProxy>(&ISkinModel::AddSurfaceTimerProxy); }, true, true, proxies},
        {"AddConstSurface", [] { return Register<F, CCaptureSurface, F::Const>(&ISkinModel::AddConstSurface); }, false, false, none},
        {"AddDisconnectableConstSurface", [] { return Register<F, CCaptureSurface, F::DisconnectableConst>(&ISkinModel::AddDisconnectableConstSurface); }, false, false, disconnectables},
        {"AddProxyConstSurface", [] { return Register<F, CCaptureSurface, F::ProxyConst>(&ISkinModel::AddProxyConstSurface); }, false, false, proxies},
        {"AddConstSurfaceTimerProxy", [] { return Register<F, CCaptureSurface, F::TimerProxyConst>(&ISkinModel::AddConstSurfaceTimerProxy); }, false, true, proxies},

        {"AddCustomProperty", [] { return Register<X, CCaptureCustomProperty, X::Writable>(&ISkinModel::AddCustomProperty); }, true, false, none},
        {"AddProxyCustomProperty", [] { return Register<X, CCaptureCustomProperty, X::Proxy>(&ISkinModel::AddProxyCustomProperty); }, true, false, proxies},
        {"AddCustomPropertyTimerProxy", [] { return Register<X, CCaptureCustomProperty, X::TimerProxy>(&ISkinModel::AddCustomPropertyTimerProxy); }, true, true, proxies},
        {"AddConstCustomProperty", [] { return Register<X, CCaptureCustomProperty, X::Const>(&ISkinModel::AddConstCustomProperty); }, false, false, none},
        {"AddProxyConstCustomProperty", [] { return Register<X, CCaptureCustomProperty, X::ProxyConst>(&ISkinModel::AddProxyConstCustomProperty); }, false, false, proxies},
        {"AddConstCustomPropertyTimerProxy", [] { return Register<X, CCaptureCustomProperty, X::TimerProxyConst>(&ISkinModel::AddConstCustomPropertyTimerProxy); }, false, true, proxies},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.operation);
        const SRegistrationSeen seen = c.run();
        const bool disconnectable = c.joins == EJoins::kDisconnectables;
        EXPECT_TRUE(seen.filed);
        EXPECT_EQ(seen.writableFace, c.writable);
        EXPECT_EQ(seen.refreshTime, c.timed);
        // In this table the two lists exclude each other: a disconnectable entry gets no update on
        // enabling, and a proxy gets no disconnect from the model even though the probe could take
        // one.
        EXPECT_EQ(seen.updatesOnEnable, c.joins == EJoins::kProxies ? 1 : 0);
        EXPECT_EQ(seen.disconnectsOnDisconnectAll, disconnectable ? 1 : 0);
        EXPECT_EQ(seen.disconnectsOfARefusedOwnedOne, disconnectable ? 1 : 0);
    }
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
    // The last argument decides what a change announces: with false just the state event, with
    // true the value event as well. Persistence goes by id, so the object must be registered
    // first.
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
    // gain was added with false, which gives 1 state and 0 value events; drive and rows were added
    // with true and bring the totals to 3 and 2.
    EXPECT_EQ(state.count, 1);
    EXPECT_EQ(values.count, 0);
    drive.SetValue(1.0);
    rows.SetCount(4);
    EXPECT_EQ(state.count, 3);
    EXPECT_EQ(values.count, 2);

    // Takes the id out of the registered, persistent and exposed dictionaries together and ends
    // the listening, so the later gain.SetValue leaves the state count at 3. The parameter itself
    // is borrowed and lives on.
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
    // After DisconnectAll the objects can still change, but the model no longer announces it: the
    // counts stay at 3 and 2.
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
    // A failed creation is not remembered, so the next call asks the factory again. That makes two
    // "engine created" entries, one for the failure and one for the engine; the later getters add
    // none because the engine is kept.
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
    // PeekScriptEngine reports without creating: it is null here though the factory is still set,
    // and GetScriptEngine then makes a new engine.
    EXPECT_EQ(model.PeekScriptEngine(), nullptr);
    EXPECT_NE(model.GetScriptEngine(), nullptr);
    EXPECT_EQ(model.SetScriptEngineFactory(nullptr), &factory);
    EXPECT_NE(model.PeekScriptEngine(), nullptr) << "an engine already made stays";
    model.Clear();
}

TEST_F(SkinModelTest, TheMissingObjectsDescribeThemselves)
{
    // The missing parameter is a real object with complete information, so a caller can read name,
    // range and value without a null check. Minimum, maximum, default and value are all 0, an
    // empty range.
    const DataModel::Objects::IConstParamInfo& info = model.GetMissingParam().GetInfo();
    EXPECT_STREQ(info.GetName(), "?");
    EXPECT_STREQ(info.GetUnit(), "?");
    EXPECT_STREQ(info.GetComment(), "Parameter not found");
    EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeReal);
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_EQ(info.GetMax(), 0.0);
    EXPECT_EQ(info.GetDefault(), 0.0);
    EXPECT_EQ(model.GetMissingParam().GetValue(), 0.0);

    // These four are checked through the general object information; the parameter above is apart
    // because it also has a type and a range. info is a reference and not a copy, so the model has
    // to outlive the table.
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
    // The default of 5 differs from the values set below, 7, 1 and 2, so a reset can be told from
    // a restored or untouched value.
    gain.GetInfo().SetDefault(5.0);
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    ASSERT_TRUE(model.AddPersistentObject("gain", nullptr, true));
    // Enabled before the link is added, so the link starts without a pause and the pair recorded
    // later comes from DeSerialize alone.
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
    // No state in an incremental stream means nothing has changed: the result is false and gain
    // stays at 2.
    EXPECT_FALSE(model.DeSerialize(Serialization::Testing::CIncrementalView(empty)));
    EXPECT_EQ(gain.GetValue(), 2.0);
    // Read as a full stream, the same empty data also gives false but resets gain from 2 to its
    // default of 5. A false result therefore does not mean that the model was left alone.
    EXPECT_FALSE(model.DeSerialize(empty));
    EXPECT_EQ(gain.GetValue(), 5.0);
    model.Clear();
}
