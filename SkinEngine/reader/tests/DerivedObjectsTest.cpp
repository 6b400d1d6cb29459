// The objects a registration derives from its source: descriptions,
// properties, edit-gesture state and value-changed events, by id.

#include "SkinEngine/reader/SkinModel.h"

#include "SkinEngine/reader/SkinObjectsGroup.h"
#include "SkinEngine/reader/tests/support/ModelTestSupport.h"
#include "datamodel/capture/CapturedCustomProperty.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/controls/Action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <cfloat>
#include <set>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;

namespace {

// A filter of exactly the ids given, without their prefixes.
class CExactIds : public ISkinModelExposure
{
public:
    // Taken by value and moved, so a caller can pass a braced list such as {"drive.max"} without a
    // second copy of the set.
    explicit CExactIds(std::set<std::string> ids) : m_ids(std::move(ids)) {}
    void AddId(const char* id) override { m_ids.insert(id); }
    // Null is answered before the lookup, because building a std::string key from a null pointer
    // is undefined behaviour.
    bool Contains(const char* id) const override { return id != nullptr && m_ids.count(id) != 0; }
    // Adds nothing to the other exposure, so a caller that enumerates this filter gets no ids from
    // it; only Contains tells what it holds.
    void EnumerateIds(ISkinModelExposure&, const char*, const char*) const override {}

private:
    std::set<std::string> m_ids;
};

// One parameter, one model and a recorder of the ids added to the model's dictionary. The model
// lives as long as the fixture, longer than the locals of a test body, so a test that registers
// its own local sources clears the model before it returns.
class DerivedObjectsTest : public ::testing::Test
{
protected:
    DerivedObjectsTest() : model(nullptr, nullptr, &log), recorder(model.GetObjectsDictionary())
    {
        // Minimum, default and maximum are three different numbers, so a derived object wired to
        // the wrong one shows up as a wrong value.
        gain.GetInfo().SetName("Gain");
        gain.GetInfo().SetUnit("dB");
        gain.GetInfo().SetMin(-12.0);
        gain.GetInfo().SetMax(12.0);
        gain.GetInfo().SetDefault(0.0);
    }

    // Gives null when the id does not offer T. The tests rely on this to tell read-only objects
    // from writable ones: the id exists, but asking for the writable interface yields null.
    template <class T>
    T* Get(const char* id)
    {
        return GetDictionaryObject<T>(model.GetObjectsDictionary(), id, false);
    }
    bool Has(const char* id) { return model.GetObjectsDictionary().GetObject(id) != nullptr; }
    // Dereferences without a check, so the id must already be registered and hold a number; Text
    // below asks the same for strings.
    double Value(const char* id) { return Get<DataModel::IConstCaptureParam>(id)->GetValue(); }
    std::string Text(const char* id) { return Get<DataModel::IConstCaptureString>(id)->GetValue(); }

    // The declaration order matters. The model's constructor takes the log's address and the
    // recorder is built from the model's dictionary, so each must follow what it uses. Destruction
    // runs backwards: the recorder goes first, then the model, and only then the gain it refers
    // to.
    CoreUtilities::CMemMessageLog log;
    CCaptureParam gain;
    CSkinModel model;
    CEntryRecorder recorder;
};

} // namespace

// The order is part of the contract: the source comes first, each derived value is directly
// followed by its own value_changed event, and the source's event closes the list.
TEST_F(DerivedObjectsTest, AWritableParameterBringsItsFifteenIdsInOrder)
{
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    EXPECT_EQ(recorder.added,
              (std::vector<std::string>{"gain", "gain.info", "gain.default", "gain.default.value_changed", "gain.min",
                                        "gain.min.value_changed", "gain.max", "gain.max.value_changed", "gain.unit",
                                        "gain.unit.value_changed", "gain.name", "gain.name.value_changed",
                                        "gain.capturing", "gain.capturing.value_changed", "gain.value_changed"}));
    // The description and the event are compared by address: the dictionary hands out the source's
    // own objects, not copies of them.
    EXPECT_EQ(Get<DataModel::Objects::IConstParamInfo>("gain.info"), &gain.GetInfo());
    EXPECT_EQ(Get<Core::IEventProvider>("gain.value_changed"), &gain.GetValueChangedEvent());
    EXPECT_EQ(Get<DataModel::ICaptureParam>("gain"), static_cast<DataModel::ICaptureParam*>(&gain));
    for (const char* writable : {"gain.default", "gain.min", "gain.max"})
        EXPECT_NE(Get<DataModel::ICaptureParam>(writable), nullptr) << writable;
    for (const char* writable : {"gain.unit", "gain.name"})
        EXPECT_NE(Get<DataModel::ICaptureString>(writable), nullptr) << writable;
    // The gesture state is read-only even for a writable parameter; it can only be changed through
    // the source's BeginCapture and EndCapture.
    EXPECT_EQ(Get<DataModel::ICaptureParam>("gain.capturing"), nullptr);
    EXPECT_EQ(log.GetCount(), 0);
}

TEST_F(DerivedObjectsTest, OnlyRequiredIdsAreBuilt)
{
    // Requiring "gain.min" also lets "gain" through, as this kind of filter accepts the prefix of
    // a required id. The bound's event "gain.min.value_changed" is not required and is not built.
    CSkinModelExposure required;
    required.AddId("gain.min");
    ASSERT_TRUE(model.AddParam("gain", &gain, &required, false));
    EXPECT_EQ(recorder.added, (std::vector<std::string>{"gain", "gain.min"}));

    // The source's own id may be refused while a derived id is required.
    CCaptureParam drive;
    // Here the prefix "drive" is refused, so the source stays out of the dictionary while its
    // maximum is still built. A registration therefore has to ask the filter about each derived
    // id, even after the source's own id was turned down.
    CExactIds onlyDerived({"drive.max"});
    recorder.added.clear();
    ASSERT_TRUE(model.AddParam("drive", &drive, &onlyDerived, false));
    EXPECT_EQ(recorder.added, std::vector<std::string>{"drive.max"});
    model.Clear(); // before the sources go
}

// A derived bound keeps no value of its own: writing it goes to the source's description, and
// reading it comes back from there.
TEST_F(DerivedObjectsTest, WritingADerivedBoundChangesTheSourceDescription)
{
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    // Held by pointer, so the counters keep their addresses while the vector grows.
    std::vector<std::unique_ptr<CEventCounter>> counters;
    for (const char* id : {"gain.default", "gain.min", "gain.max", "gain.unit", "gain.name"})
        counters.emplace_back(new CEventCounter(*Get<Core::IEventProvider>((std::string(id) + ".value_changed").c_str())));
    // Reads all five counts at once, in the order of the ids above: default, minimum, maximum,
    // unit, name.
    auto counts = [&] {
        std::vector<int> result;
        for (const auto& counter : counters)
            result.push_back(counter->count);
        return result;
    };

    Get<DataModel::ICaptureParam>("gain.min")->SetValue(-6.0);
    EXPECT_EQ(gain.GetInfo().GetMin(), -6.0);
    EXPECT_EQ(Value("gain.min"), -6.0);
    // Only the minimum was written, yet all five events fired once. The events report a change of
    // the description as a whole, not of the single property they are named after.
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 1}));

    Get<DataModel::ICaptureParam>("gain.min")->SetValue(-6.0);
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 1})) << "the same minimum changes nothing";

    // Far beyond the source's range: the derived bound is not limited to it.
    Get<DataModel::ICaptureParam>("gain.max")->SetValue(1000.0);
    EXPECT_EQ(gain.GetInfo().GetMax(), 1000.0);
    // The source ran from -12 to 12 when it was registered, but the bound accepts any finite
    // double; limiting it to the source's range would make it impossible to widen that range
    // through the bound.
    const DataModel::Objects::IConstParamInfo& maxInfo = Get<DataModel::ICaptureParam>("gain.max")->GetInfo();
    EXPECT_EQ(maxInfo.GetMin(), -DBL_MAX);
    EXPECT_EQ(maxInfo.GetMax(), DBL_MAX);
    // Still 12, the maximum at registration, although the value is now 1000. The name is composed
    // likewise: "Gain" and "Max".
    EXPECT_EQ(maxInfo.GetDefault(), 12.0);
    EXPECT_STREQ(maxInfo.GetName(), "Gain Max");

    Get<DataModel::ICaptureString>("gain.unit")->SetValue("%");
    EXPECT_STREQ(gain.GetInfo().GetUnit(), "%");
    Get<DataModel::ICaptureString>("gain.name")->SetValue("Level");
    EXPECT_STREQ(gain.GetInfo().GetName(), "Level");
    // The value follows the source to "Level", while the description read next keeps the name that
    // was composed from "Gain" at registration.
    EXPECT_EQ(Text("gain.name"), "Level");
    EXPECT_STREQ(Get<DataModel::ICaptureString>("gain.name")->GetInfo().GetName(), "Gain Name")
        << "a derived description is a snapshot";
}

// Registering the same object as constant hides its writable interface, though the class itself
// has one. With no writing possible, a minimum or maximum is described by a range of one single
// value, while the default keeps the source's range.
TEST_F(DerivedObjectsTest, ReadOnlyBoundsAreTheirOwnRange)
{
    ASSERT_TRUE(model.AddConstParam("gain", &gain, nullptr, false));
    EXPECT_EQ(Get<DataModel::ICaptureParam>("gain"), nullptr);
    const struct
    {
        const char* id;
        double value;
        double min;
        double max;
        double defaultValue;
        const char* name;
    } cases[] = {
        {"gain.min", -12.0, -12.0, -12.0, -12.0, "Gain Min"},
        {"gain.max", 12.0, 12.0, 12.0, 12.0, "Gain Max"},
        {"gain.default", 0.0, -12.0, 12.0, 0.0, "Gain Default"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Get<DataModel::ICaptureParam>(c.id), nullptr);
        DataModel::IConstCaptureParam* bound = Get<DataModel::IConstCaptureParam>(c.id);
        // Must stop the test on failure, because the lines after it dereference the pointer.
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->GetValue(), c.value);
        EXPECT_EQ(bound->GetInfo().GetMin(), c.min);
        EXPECT_EQ(bound->GetInfo().GetMax(), c.max);
        EXPECT_EQ(bound->GetInfo().GetDefault(), c.defaultValue);
        EXPECT_STREQ(bound->GetInfo().GetName(), c.name);
    }
    // Read-only bounds still follow the description.
    gain.GetInfo().SetMin(-24.0);
    EXPECT_EQ(Value("gain.min"), -24.0);
    EXPECT_EQ(Text("gain.unit"), "dB");
}

// The state is 0 at rest and 1 between BeginCapture and EndCapture, and each of the two steps
// raises the event once, which gives the count of 2.
TEST_F(DerivedObjectsTest, CapturingFollowsTheGesture)
{
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    CEventCounter changes(*Get<Core::IEventProvider>("gain.capturing.value_changed"));
    EXPECT_EQ(Value("gain.capturing"), 0.0);
    gain.BeginCapture();
    EXPECT_EQ(Value("gain.capturing"), 1.0);
    gain.EndCapture();
    EXPECT_EQ(Value("gain.capturing"), 0.0);
    EXPECT_EQ(changes.count, 2);
    const DataModel::Objects::IConstParamInfo& info = Get<DataModel::IConstCaptureParam>("gain.capturing")->GetInfo();
    // Composed from the id "gain", not from the display name "Gain" that the bounds use.
    EXPECT_STREQ(info.GetName(), "gain Capturing");
    EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeBoolean);
    EXPECT_EQ(info.GetMax(), 1.0);
}

// A failed registration is not rolled back. It returns false for the one clash, but the ids that
// were free are added and stay, so a caller must not take false to mean that nothing was
// registered.
TEST_F(DerivedObjectsTest, ATakenDerivedIdFailsTheRegistrationButNotTheOthers)
{
    CCaptureParam squatter;
    // The squatter brings derived ids too, among them "gain.max.value_changed". The single message
    // expected below shows that a refused bound does not also report its event.
    ASSERT_TRUE(model.AddParam("gain.max", &squatter, nullptr, false));
    log.Clear();
    recorder.added.clear();
    EXPECT_FALSE(model.AddParam("gain", &gain, nullptr, false));
    EXPECT_EQ(Messages(log),
              std::vector<std::string>{"'gain.max' : this object identifier already exists, use another identifier."});
    for (const char* id : {"gain", "gain.info", "gain.default", "gain.min", "gain.unit", "gain.name", "gain.capturing",
                           "gain.value_changed"})
        EXPECT_TRUE(Has(id)) << id;
    EXPECT_EQ(std::count(recorder.added.begin(), recorder.added.end(), "gain.max"), 0);
    // The first owner of an id keeps it; the later registration does not replace the entry.
    EXPECT_EQ(Get<DataModel::IConstCaptureParam>("gain.max"), static_cast<DataModel::IConstCaptureParam*>(&squatter));
    // The squatter is a local and dies before the fixture's model, so its entries have to go now.
    model.Clear();
}

// One row per kind of source, with the exact ids it brings. The sources are locals used by the
// lambdas through references and by the model until it is cleared at the end.
TEST_F(DerivedObjectsTest, EachKindDerivesItsOwnObjects)
{
    CCaptureString title("abc");
    title.GetInfo().SetName("Title");
    DataModel::Objects::CCaptureCurve eq;
    DataModel::Objects::CCaptureSurface field;
    DataModel::Objects::CCaptureCustomProperty custom;
    DataModel::Objects::CAction save;
    save.GetInfo().SetName("Save");
    CObjectsGroup group;
    CTestCollection rows;
    Core::CEventProvider tick;

    const struct
    {
        const char* name;
        std::function<bool()> add;
        std::vector<std::string> ids;
    } cases[] = {
        {"string", [&] { return model.AddString("title", &title, nullptr, false); },
         {"title", "title.length", "title.length.value_changed", "title.capturing", "title.capturing.value_changed",
          "title.value_changed"}},
        {"curve", [&] { return model.AddCurve("eq", &eq, nullptr, false); },
         {"eq", "eq.x_info", "eq.y_info", "eq.value_changed"}},
        {"surface", [&] { return model.AddSurface("field", &field, nullptr, false); },
         {"field", "field.x_info", "field.y_info", "field.z_info", "field.value_changed"}},
        {"custom property", [&] { return model.AddCustomProperty("custom", &custom, nullptr, false); },
         {"custom", "custom.value_changed"}},
        {"action", [&] { return model.AddAction("save", &save, nullptr, false); },
         {"save", "save.running", "save.running.value_changed", "save.name", "save.name.value_changed"}},
        {"group", [&] { return model.AddObjectsGroup("preset", &group, nullptr, false); },
         {"preset", "preset.value_changed"}},
        {"collection", [&] { return model.AddCollection("rows", &rows, nullptr, false); }, {"rows"}},
        {"event", [&] { return model.AddEventProvider("tick", &tick, nullptr, false); }, {"tick"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row is compared with its own additions only, so what the rows before it recorded is
        // dropped first.
        recorder.added.clear();
        EXPECT_TRUE(c.add());
        EXPECT_EQ(recorder.added, c.ids);
    }

    EXPECT_EQ(Value("title.length"), 3.0);
    {
        CEventCounter lengthChanges(*Get<Core::IEventProvider>("title.length.value_changed"));
        // From "abc" to "four" the length goes from 3 to 4, and its event fires once.
        title.SetValue("four");
        EXPECT_EQ(Value("title.length"), 4.0);
        EXPECT_EQ(lengthChanges.count, 1);
    }
    EXPECT_STREQ(Get<DataModel::IConstCaptureParam>("title.length")->GetInfo().GetName(), "Title Length");
    title.BeginCapture();
    EXPECT_EQ(Value("title.capturing"), 1.0);
    title.EndCapture();

    // The axis descriptions are the source's own objects, as the plain parameter's description is.
    EXPECT_EQ(Get<DataModel::Objects::IConstParamInfo>("eq.x_info"), &eq.GetInfo().GetXInfo());
    EXPECT_EQ(Get<DataModel::Objects::IConstParamInfo>("field.z_info"), &field.GetInfo().GetZInfo());

    // Neither 0 nor 1, so a command that never ran cannot pass for one that read a state.
    double runningInside = -1.0;
    // Reads the running state from inside the command, the only moment at which it is 1; by the
    // time Execute returns it is 0 again.
    CFunctionCommand probe([&] { runningInside = Value("save.running"); });
    save.SetCommand(&probe, false);
    save.Execute();
    EXPECT_EQ(runningInside, 1.0);
    EXPECT_EQ(Value("save.running"), 0.0);
    EXPECT_EQ(Text("save.name"), "Save");
    // The probe is declared after the action and destroyed before it, so the action has to let go
    // of it here.
    save.SetCommand(nullptr, false);
    model.Clear();
}
