// Curves, surfaces, strings and properties declared in a MODEL, and the
// lists that make objects persistent or exposed.

#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/model/tests/support/ModelRig.h"
#include "SkinEngine/reader/ModelState.h"
#include "datamodel/derived/ParamCurveOverTime.h"
#include "datamodel/derived/ParamFromFunction.h"
#include "datamodel/objects/CustomPropertyInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using Core::IMessageLog;
using DataModel::Objects::CCaptureSurfaceValueParam;
using DataModel::Objects::CCurveFromParamOverTime;

namespace {

// The Face type argument picks the interface that is looked up, so one id can be asked for as a
// constant or as a writable object. The tests take null to mean that no such object exists, which
// is why most of them assert the pointer before using it.
template <class Face>
Face* Find(const AppEngine::IConstSkinDynamicObjectsDictionary& dictionary, const char* id)
{
    return AppEngine::GetDictionaryObject<Face>(dictionary, id, false);
}

// Collects the names in whatever order the dictionary's iterator yields them. A caller that
// expects more than one name has to sort the result before comparing it.
std::vector<std::string> Names(const AppEngine::IConstSkinDynamicObjectsDictionary& dictionary)
{
    std::vector<std::string> names;
    // CreateNamesIterator hands over a new iterator, and the unique_ptr deletes it when the
    // function returns.
    std::unique_ptr<Runtime::IDynamicObjectsDictionary::CNamesIterator> iterator(dictionary.CreateNamesIterator());
    for (iterator->GoFirst(); !iterator->IsEnd(); iterator->GoNext())
        names.push_back(iterator->GetValue());
    return names;
}

} // namespace

// Neither element has a formula or points, so the default is the value at every position.
TEST(ValueElements, CurveIsItsYDefaultEverywhere)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<CURVE id='c' x_min='-1' x_max='1' y_max='2' y_default='0.5'/>"
                          "<SURFACE id='s' z_max='4' z_default='1.5'/>",
                          false))
        << rig.AllMessages();
    auto* curve = Find<AppEngine::CCurveFaces::Writable>(rig.model.GetObjectsDictionary(), "c");
    ASSERT_NE(nullptr, curve);
    // The x range of -1 to 1 only describes the axis. The points at -1e6 and 1e9 lie far outside
    // it and must still give 0.5, neither clamped nor extrapolated.
    for (double x : {-1e6, -1.0, 0.0, 0.37, 1e9})
        EXPECT_DOUBLE_EQ(0.5, curve->GetValue().Evaluate(x)) << x;
    EXPECT_DOUBLE_EQ(-1.0, curve->GetInfo().GetXInfo().GetMin());
    EXPECT_DOUBLE_EQ(2.0, curve->GetInfo().GetYInfo().GetMax());
    auto* surface = Find<AppEngine::CSurfaceFaces::Writable>(rig.model.GetObjectsDictionary(), "s");
    ASSERT_NE(nullptr, surface);
    EXPECT_DOUBLE_EQ(1.5, surface->GetValue().Evaluate(-3.0, 8.0));
}

TEST(ValueElements, FormulaCurveAndSurfaceTakeTheirVariables)
{
    CModelRig rig;
    // Elements without variable attributes use x, or x and y; the others name their own. The PARAM
    // k comes after the surface whose formula uses it, so the connection must not depend on the
    // order of declaration.
    ASSERT_TRUE(rig.Parse("<FORMULA_CURVE id='x' formula='sin(x)'/>"
                          "<FORMULA_CURVE id='t' formula='sin(t)' variable='t'/>"
                          "<FORMULA_SURFACE id='xy' formula='x - 2 * y'/>"
                          "<FORMULA_SURFACE id='uv' formula='u * v + k' x_variable='u' y_variable='v'/>"
                          "<PARAM id='k' max='10' default='3'/>",
                          false))
        << rig.AllMessages();
    const auto& objects = rig.model.GetObjectsDictionary();
    for (const char* id : {"x", "t"})
    {
        auto* curve = Find<AppEngine::CCurveFaces::Const>(objects, id);
        ASSERT_NE(nullptr, curve) << id;
        for (double v : {-2.0, 0.0, 0.5, 3.0})
            EXPECT_DOUBLE_EQ(std::sin(v), curve->GetValue().Evaluate(v)) << id << " at " << v;
    }
    auto* xy = Find<AppEngine::CSurfaceFaces::Const>(objects, "xy");
    auto* uv = Find<AppEngine::CSurfaceFaces::Const>(objects, "uv");
    ASSERT_NE(nullptr, xy);
    ASSERT_NE(nullptr, uv);
    // 1 - 2 * 3 = -5. Swapped arguments would give 3 - 2 * 1 = 1, so this also checks which
    // argument is x.
    EXPECT_DOUBLE_EQ(-5.0, xy->GetValue().Evaluate(1.0, 3.0));
    // 2 * 3 + 3 = 9, where the last 3 is the default of k.
    EXPECT_DOUBLE_EQ(9.0, uv->GetValue().Evaluate(2.0, 3.0)) << "k connected by id";
    // The surface must follow the live parameter, not a copy of its default: with k at 1 the same
    // point gives 2 * 3 + 1 = 7, without another parse.
    rig.Param("k")->SetValue(1.0);
    EXPECT_DOUBLE_EQ(7.0, uv->GetValue().Evaluate(2.0, 3.0));
}

// Each formula element reads its descriptions under its own prefixes (none
// for the parameter, x_ and y_ for the curve, x_ to z_ for the surface) and
// no other: the 9s stand where an element must not look.
TEST(ValueElements, FormulaElementsReadTheirDescriptionsUnderTheirPrefixes)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<FORMULA_PARAM id='p' formula='1' min='-2' max='5' x_min='9' x_max='9'/>"
                          "<FORMULA_CURVE id='c' formula='x' min='9' max='9' x_min='-1' x_max='1' y_min='-3'"
                          " y_max='2' z_max='9'/>"
                          "<FORMULA_SURFACE id='s' formula='x + y' min='9' max='9' x_min='0' x_max='3' y_min='1'"
                          " y_max='4' z_min='-5' z_max='6'/>",
                          false))
        << rig.AllMessages();
    const auto& objects = rig.model.GetObjectsDictionary();
    auto* param = Find<AppEngine::CParamFaces::Const>(objects, "p");
    auto* curve = Find<AppEngine::CCurveFaces::Const>(objects, "c");
    auto* surface = Find<AppEngine::CSurfaceFaces::Const>(objects, "s");
    ASSERT_NE(nullptr, param);
    ASSERT_NE(nullptr, curve);
    ASSERT_NE(nullptr, surface);
    const struct
    {
        const char* description;
        // A reference into an object of the rig's model, so the table can be used only while the
        // rig is alive.
        const DataModel::Objects::IConstParamInfo& info;
        double minimum;
        double maximum;
    } cases[] = {
        {"parameter", param->GetInfo(), -2.0, 5.0},
        {"curve x", curve->GetInfo().GetXInfo(), -1.0, 1.0},
        {"curve y", curve->GetInfo().GetYInfo(), -3.0, 2.0},
        {"surface x", surface->GetInfo().GetXInfo(), 0.0, 3.0},
        {"surface y", surface->GetInfo().GetYInfo(), 1.0, 4.0},
        {"surface z", surface->GetInfo().GetZInfo(), -5.0, 6.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        // Exact comparison works here because the limits are small whole numbers, which a double
        // holds without rounding.
        EXPECT_EQ(c.minimum, c.info.GetMin());
        EXPECT_EQ(c.maximum, c.info.GetMax());
    }
}

TEST(ValueElements, ElementsWithoutIdOrWithABadFormulaFail)
{
    struct SCase
    {
        const char* element;
        const char* error;
    };
    // An empty id counts the same as an absent one, and an absent formula the same as one that
    // cannot be parsed. For the value parameters, the missing id of the element itself and the
    // missing id of a source give different messages.
    const SCase cases[] = {
        {"<CURVE/>", "Cannot create curve, id field is empty."},
        {"<SURFACE id=''/>", "Cannot create surface, id field is empty."},
        {"<FORMULA_SURFACE formula='x'/>", "Cannot create surface, id field is empty."},
        {"<FORMULA_SURFACE id='s' formula='x +* y'/>", "Cannot create surface, invalid formula."},
        {"<FORMULA_SURFACE id='s'/>", "Cannot create surface, invalid formula."},
        {"<FORMULA_CURVE id='k' formula='x +* 1'/>", "Cannot create curve, invalid formula."},
        {"<FORMULA_CURVE id='k' variable='t'/>", "Cannot create curve, invalid formula."},
        {"<CURVE_FROM_PARAM_OVER_TIME param_id='p'/>", "Cannot create curve, id field is empty."},
        {"<CURVE_VALUE_PARAM curve_id='c' x_param_id='p'/>", "Cannot create curve, id field is empty."},
        {"<CURVE_VALUE_PARAM id='v' x_param_id='p'/>", "Cannot create curve, an id field is missing."},
        {"<CURVE_VALUE_PARAM id='v' curve_id='c'/>", "Cannot create curve, an id field is missing."},
        {"<SURFACE_VALUE_PARAM x_param_id='p' y_param_id='p' surface_id='s'/>",
         "Cannot create surface, id field is empty."},
        {"<STRING default='a'/>", "Cannot create string, id field is empty."},
        {"<PROPERTY name='a'/>", "Cannot create property, id field is empty."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        CModelRig rig;
        // p, c and s are declared in front of each element so that the references in the table
        // have something to resolve to. The failure then comes from the one flaw the case is
        // about.
        EXPECT_FALSE(rig.Parse(std::string("<PARAM id='p'/><CURVE id='c'/><SURFACE id='s'/>") + c.element, false));
        // The complete list of errors is compared, so an additional message or a changed order
        // fails as well: first the element's own error, then the general one from the parse.
        EXPECT_EQ(std::vector<std::string>({c.error, "Fatal error: model parsing failed"}),
                  rig.Messages(IMessageLog::kError));
    }
    // The recorded surface has no message of its own.
    CModelRig rig;
    EXPECT_FALSE(rig.Parse("<SURFACE_FROM_CURVE_OVER_TIME curve_id='c'/>", false));
    EXPECT_EQ(std::vector<std::string>({"Fatal error: model parsing failed"}), rig.Messages(IMessageLog::kError));
}

TEST(ValueElements, CurveFromParamOverTimeDurationAndPausedState)
{
    struct SCase
    {
        const char* attributes;
        double duration;
        double paused;
        const char* text;
    };
    // Without duration_ms the history is 5000 ms long. Only the exact text 'true' pauses the
    // curve; 'TRUE' leaves it running, so the attribute is case sensitive.
    const SCase cases[] = {
        {"", 5000.0, 0.0, "running"},
        {"paused='true'", 5000.0, 1.0, "paused"},
        {"paused='TRUE' duration_ms='1500'", 1500.0, 0.0, "running"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(std::string("<PARAM id='level' max='2'/>"
                                          "<CURVE_FROM_PARAM_OVER_TIME id='h' param_id='level' name='History' ") +
                                  c.attributes + "/>",
                              false))
            << rig.AllMessages();
        // The dictionary is asked for the general curve interface; the cast reaches the duration,
        // the source parameter and the paused state, which belong to the recording class.
        auto* curve = dynamic_cast<CCurveFromParamOverTime*>(
            Find<AppEngine::CCurveFaces::Const>(rig.model.GetObjectsDictionary(), "h"));
        ASSERT_NE(nullptr, curve);
        // The history is kept in seconds, and the x axis spans it.
        EXPECT_NEAR(c.duration / 1000.0, curve->GetDuration(), 1e-6);
        // The axis runs back from now at 0, so its minimum is the negated duration: 1500 ms gives
        // -1.5.
        EXPECT_NEAR(-c.duration / 1000.0, curve->GetInfo().GetXInfo().GetMin(), 1e-6);
        EXPECT_STREQ("History", curve->GetInfo().GetName());
        EXPECT_EQ(static_cast<const void*>(rig.Param("level")), static_cast<const void*>(curve->GetParam()));
        // The curve publishes its paused state as a second parameter, whose id is the curve's id
        // followed by '.paused'.
        auto* paused = rig.Param("h.paused");
        ASSERT_NE(nullptr, paused);
        EXPECT_EQ(c.paused, paused->GetValue());
        // The declared state is the parameter's default as well as its starting value.
        EXPECT_EQ(c.paused, paused->GetInfo().GetDefault());
        EXPECT_EQ(c.text, ValueText(paused->GetInfo(), paused->GetValue()));
        // 1 - paused flips the state: 0 becomes 1 and 1 becomes 0. The curve must then report the
        // opposite of what was declared, which shows that writing the parameter reaches the
        // object.
        paused->SetValue(1.0 - c.paused);
        EXPECT_EQ(c.paused == 0.0, curve->IsPaused()) << "the published state is the object's";
    }
}

TEST(ValueElements, CurveFromParamOverTimeSamplesOnItsTimer)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<PARAM id='level' max='2' default='1.5'/>"
                          "<CURVE_FROM_PARAM_OVER_TIME id='h' param_id='level' refresh_time_ms='20'/>",
                          false))
        << rig.AllMessages();
    auto* curve = Find<AppEngine::CCurveFaces::Const>(rig.model.GetObjectsDictionary(), "h");
    ASSERT_NE(nullptr, curve);
    // This has to hold before the next line, since OnlyPeriod makes sense only with a single
    // timer.
    ASSERT_EQ(1u, rig.timers.TimerCount());
    EXPECT_EQ(20, rig.timers.OnlyPeriod());
    struct SCount : Core::ICommand
    {
        int count = 0;
        void Execute() override { ++count; }
    } ticks;
    curve->GetValueChangedEvent().Connect(ticks);
    rig.timers.TickAll();
    rig.timers.TickAll();
    // One change notification for each tick, even though the parameter keeps the value 1.5
    // throughout.
    EXPECT_EQ(2, ticks.count);
    // ticks is declared after the rig and so is destroyed before it. Disconnecting here keeps the
    // curve's event from holding a link to a dead command.
    curve->GetValueChangedEvent().DisconnectAll(&ticks);
    EXPECT_DOUBLE_EQ(1.5, curve->GetValue().Evaluate(0.0)) << "now is the parameter's value";
}

TEST(ValueElements, ValueParamWithAMissingSourceIdStaysOnItsPlaceholders)
{
    struct SCase
    {
        const char* attributes;
        bool surface;
        bool x;
    };
    // The cases pin down the order in which the sources are read: surface, then x, then y,
    // stopping at the first missing id. With y missing, surface and x are connected. With x
    // missing, y stays unconnected although its id is given. With the surface missing, neither
    // parameter is connected.
    const SCase cases[] = {
        {"surface_id='s' x_param_id='px'", true, true},
        {"surface_id='s' y_param_id='py'", true, false},
        {"x_param_id='px' y_param_id='py'", false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CModelRig rig;
        // The parse fails, but the model stays usable afterwards, and the rest of the test
        // inspects the half-connected object in it.
        EXPECT_FALSE(rig.Parse(std::string("<PARAM id='px'/><PARAM id='py'/><SURFACE id='s'/>"
                                           "<SURFACE_VALUE_PARAM id='v' ") +
                                   c.attributes + "/>",
                               false));
        EXPECT_EQ(std::vector<std::string>(
                      {"Cannot create surface, an id field is missing.", "Fatal error: model parsing failed"}),
                  rig.Messages(IMessageLog::kError));
        auto* value = dynamic_cast<CCaptureSurfaceValueParam*>(rig.ConstParam("v"));
        ASSERT_NE(nullptr, value) << "registered before its sources were read";
        // The cast goes to the interface type that the getter returns before the pointer becomes
        // void. An object with several bases can have a different address for each of them, so a
        // direct conversion to void could make equal objects look different.
        const void* missingParam = static_cast<DataModel::Objects::CCaptureSurfaceValueParam::Param*>(
            &rig.model.GetMissingParam());
        const void* missingSurface = static_cast<DataModel::Objects::CCaptureSurfaceValueParam::Surface*>(
            &rig.model.GetMissingSurface());
        const void* surface = Find<AppEngine::CSurfaceFaces::Const>(rig.model.GetObjectsDictionary(), "s");
        const void* x = rig.ConstParam("px");
        EXPECT_EQ(c.surface ? surface : missingSurface, static_cast<const void*>(value->GetSurface()));
        EXPECT_EQ(c.x ? x : missingParam, static_cast<const void*>(value->GetXParam()));
        // y is the last source read, and each case stops before or at it, so it is on the
        // placeholder in all of them.
        EXPECT_EQ(missingParam, static_cast<const void*>(value->GetYParam()));
    }
}

TEST(ValueElements, ValueParamsReadTheirSourcesAtTheParametersValues)
{
    CModelRig rig;
    // The factor 10 on y makes swapped parameters visible: x = 2 and y = 3 give 2 + 10 * 3 = 32,
    // while the swapped order would give 3 + 10 * 2 = 23.
    ASSERT_TRUE(rig.Parse("<PARAM id='px' max='10' default='2'/><PARAM id='py' max='10' default='3'/>"
                          "<FORMULA_CURVE id='c' formula='x * x'/><FORMULA_SURFACE id='s' formula='x + 10 * y'/>"
                          "<CURVE_VALUE_PARAM id='cv' curve_id='c' x_param_id='px'/>"
                          "<SURFACE_VALUE_PARAM id='sv' surface_id='s' x_param_id='px' y_param_id='py'/>",
                          false))
        << rig.AllMessages();
    ASSERT_NE(nullptr, rig.ConstParam("cv"));
    ASSERT_NE(nullptr, rig.ConstParam("sv"));
    EXPECT_DOUBLE_EQ(4.0, rig.ConstParam("cv")->GetValue());
    EXPECT_DOUBLE_EQ(32.0, rig.ConstParam("sv")->GetValue());
    // Moving only px must change both values: 5 * 5 = 25 on the curve and 5 + 10 * 3 = 35 on the
    // surface.
    rig.Param("px")->SetValue(5.0);
    EXPECT_DOUBLE_EQ(25.0, rig.ConstParam("cv")->GetValue());
    EXPECT_DOUBLE_EQ(35.0, rig.ConstParam("sv")->GetValue());
}

TEST(ValueElements, StringStartsAtItsDefault)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<STRING id='s' default='abc' name='Label' comment='shown'/><STRING id='e'/>", false))
        << rig.AllMessages();
    auto* text = Find<AppEngine::CStringFaces::Writable>(rig.model.GetObjectsDictionary(), "s");
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("abc", text->GetValue());
    EXPECT_STREQ("Label", text->GetInfo().GetName());
    EXPECT_STREQ("shown", text->GetInfo().GetComment());
    // Setting the value must leave the description's default alone, which the check after the next
    // one confirms.
    text->SetValue("xyz");
    EXPECT_STREQ("xyz", text->GetValue());
    EXPECT_STREQ("abc", text->GetInfo().GetDefaultValue());
    auto* empty = Find<AppEngine::CStringFaces::Writable>(rig.model.GetObjectsDictionary(), "e");
    ASSERT_NE(nullptr, empty);
    // A STRING without a default starts as empty text, not as a null pointer.
    EXPECT_STREQ("", empty->GetValue());
}

TEST(ValueElements, PropertyIsCreatedOnlyWhenRequired)
{
    struct SCase
    {
        const char* element;
        bool created;
    };
    // In a pre-parse a plain PROPERTY is skipped. Being persistent or exposed makes it required,
    // and so does a list that names it, even when the list follows the element.
    const SCase cases[] = {
        {"<PROPERTY id='p' name='State'/>", false},
        {"<PROPERTY id='p' persistent='true'/>", true},
        {"<PROPERTY id='p' exposed='true'/>", true},
        {"<PROPERTY id='p'/><PERSISTENT_OBJECTS object_ids='p'/>", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(c.element, true)) << rig.AllMessages();
        auto* property = Find<AppEngine::CCustomPropertyFaces::Writable>(rig.model.GetObjectsDictionary(), "p");
        EXPECT_EQ(c.created, property != nullptr);
    }
    CModelRig rig;
    // The same plain element in a full parse, with preParse false, is created without any mark or
    // list.
    ASSERT_TRUE(rig.Parse("<PROPERTY id='p' name='State' comment='saved'/>", false));
    auto* property = Find<AppEngine::CCustomPropertyFaces::Writable>(rig.model.GetObjectsDictionary(), "p");
    ASSERT_NE(nullptr, property);
    EXPECT_STREQ("State", property->GetInfo().GetName());
    EXPECT_STREQ("saved", property->GetInfo().GetComment());
}

TEST(ValueElements, PersistentAndExposedLists)
{
    struct SCase
    {
        const char* body;
        std::vector<std::string> persistent;
        std::vector<std::string> exposed;
    };
    // dsp and dsp.input0 are both declared as objects, so the prefix that a dotted id brings along
    // has something to refer to.
    const char* objects = "<PARAM id='a'/><PARAM id='b'/><PARAM id='dsp'/><PARAM id='dsp.input0'/>";
    // Each list reads one attribute and ignores the other: PERSISTENT_PARAMS takes param_ids, the
    // two object lists take object_ids. An empty param_ids does not fall back to object_ids. Ids
    // are separated by semicolons.
    const SCase cases[] = {
        {"<PERSISTENT_PARAMS param_ids='a' object_ids='b'/>", {"a"}, {}},
        {"<PERSISTENT_PARAMS param_ids='' object_ids='b'/>", {}, {}},
        {"<PERSISTENT_OBJECTS object_ids='b;a'/>", {"a", "b"}, {}},
        // Every prefix of a listed id is declared too.
        {"<PERSISTENT_OBJECTS object_ids='dsp.input0'/>", {"dsp", "dsp.input0"}, {}},
        {"<EXPOSED_OBJECTS object_ids='dsp.input0;b' param_ids='a'/>", {}, {"b", "dsp", "dsp.input0"}},
        {"<PERSISTENT_PARAMS/><EXPOSED_OBJECTS/>", {}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.body);
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(std::string(objects) + c.body, false)) << rig.AllMessages();
        std::vector<std::string> persistent = Names(rig.model.GetPersistentObjectsDictionary());
        std::vector<std::string> exposed = Names(rig.model.GetExposedObjectsDictionary());
        // The expected lists are written in sorted order, so 'b;a' is compared as a, b whatever
        // order the dictionary uses.
        std::sort(persistent.begin(), persistent.end());
        std::sort(exposed.begin(), exposed.end());
        EXPECT_EQ(c.persistent, persistent);
        EXPECT_EQ(c.exposed, exposed);
        // Lists with an empty or absent id attribute are accepted silently; they are not errors.
        EXPECT_TRUE(rig.Messages(IMessageLog::kError).empty());
    }
}

TEST(ValueElements, IdDeclaredPersistentTwiceIsStoredOnce)
{
    CModelRig rig;
    // The id is declared persistent four times: by its own attribute, twice within one list and
    // once more in another kind of list.
    ASSERT_TRUE(rig.Parse("<PARAM id='a' persistent='true' default='0.5' max='1'/>"
                          "<PERSISTENT_OBJECTS object_ids='a;a'/><PERSISTENT_PARAMS param_ids='a'/>",
                          false))
        << rig.AllMessages();
    EXPECT_EQ(std::vector<std::string>({"a"}), Names(rig.model.GetPersistentObjectsDictionary()));
    AppEngine::CModelState state;
    rig.model.GetState(state);
    // A second entry in the dictionary would store the parameter's value twice in the state, so
    // the saved state is checked as well as the names.
    ASSERT_EQ(1u, state.GetParams().size());
    EXPECT_DOUBLE_EQ(0.5, state.GetParams().front().GetValue());
}

TEST(ValueElements, PreParseRequiresWhatTheListsName)
{
    CModelRig rig;
    // The id x in the last list belongs to no element, and the parse must succeed all the same.
    // The string 'free' is named by no list and serves as the counterexample.
    ASSERT_TRUE(rig.Parse("<PARAM id='a'/><PARAM id='b'/><STRING id='s'/><STRING id='free'/>"
                          "<PERSISTENT_PARAMS param_ids='a'/><EXPOSED_OBJECTS object_ids='s'/>"
                          "<PERSISTENT_OBJECTS param_ids='x' object_ids='b'/>",
                          true))
        << rig.AllMessages();
    EXPECT_NE(nullptr, rig.Param("a"));
    EXPECT_NE(nullptr, rig.Param("b")) << "both lists are required in the pre-parse";
    EXPECT_NE(nullptr, Find<AppEngine::CStringFaces::Const>(rig.model.GetObjectsDictionary(), "s"));
    EXPECT_EQ(nullptr, Find<AppEngine::CStringFaces::Const>(rig.model.GetObjectsDictionary(), "free"));
    // Being required and being persistent are separate results of the pre-parse: b was created
    // because a list names it, yet only a is expected among the persistent objects.
    EXPECT_EQ(std::vector<std::string>({"a"}), Names(rig.model.GetPersistentObjectsDictionary()));
}
