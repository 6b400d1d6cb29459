// Formula parameters and curves bound to model objects by id in the link
// phase: values pushed and announced, gestures merged, names resolved.

#include "SkinEngine/model/FormulaObjects.h"
#include "SkinEngine/model/tests/support/ModelRig.h"
#include "foundation/core/Command.h"

#include <gtest/gtest.h>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using Core::IMessageLog;

namespace {

// The tests parse formula elements, let the link phase bind the names in each formula to model
// objects, and then change the inputs and check the values and events of the result. Most of them
// use the rig's Parse, which links at once; one needs the moment before linking and builds its
// elements separately, and one drives a formula surface by hand without any rig. Counters are
// connected to events by reference and live on the stack, so each test disconnects them before
// they go out of scope.
struct CCounter : Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

// Builds the elements without their model end, so that a test can listen to
// an object before the link phase runs.
struct CUnlinkedRig : CModelRig
{
    // The caller has to run OnModelEnd itself to link the objects; until then every name in a
    // formula is unconnected.
    bool ParseElements(const std::string& body)
    {
        // No pre-parse gathers ids here, and an object that nothing requires would not be built.
        factory.GetRequiredIds().AddId("*");
        parser.Reset();
        factory.RegisterElementHandlers();
        return parser.ParseText(("<ITEMS>" + body + "</ITEMS>").c_str());
    }
};

// The formula is written before its input on purpose: "gain" does not exist yet when the formula
// is parsed, so it can only be bound in the link phase.
TEST(FormulaObjects, FormulaParamFollowsItsInputFromTheLinkPhaseOn)
{
    CUnlinkedRig rig;
    ASSERT_TRUE(rig.ParseElements("<FORMULA_PARAM id='twice' formula='gain * 2'/>"
                                  "<PARAM id='gain' max='10' default='0.25'/>"))
        << rig.AllMessages();
    AppEngine::CParamFaces::Const* twice = rig.ConstParam("twice");
    ASSERT_NE(nullptr, twice);
    EXPECT_EQ(nullptr, rig.Param("twice")) << "a formula is read-only";
    EXPECT_EQ(0.0, twice->GetValue()) << "an unconnected name reads 0";
    // Connected before linking, so that the change caused by the first push from the input is
    // counted too.
    CCounter changes;
    twice->GetValueChangedEvent().Connect(changes);

    ASSERT_TRUE(rig.factory.OnModelEnd()) << rig.AllMessages();
    // The default of "gain" is 0.25, and doubled that gives 0.5 without anyone setting a value.
    EXPECT_EQ(0.5, twice->GetValue());
    EXPECT_EQ(1, changes.count) << "connecting pushes the input's value once";

    rig.Param("gain")->SetValue(1.0);
    EXPECT_EQ(2.0, twice->GetValue());
    EXPECT_EQ(2, changes.count);
    // The parameter belongs to the rig and outlives the counter, so it must not keep a reference
    // to it.
    twice->GetValueChangedEvent().DisconnectAll(&changes);
}

// The formula announces a begin when the first input is captured and an end when the last is
// released. Here the number of held inputs goes 1, 2, 1, 0, and only the first and last steps
// raise an event.
TEST(FormulaObjects, OverlappingInputGesturesGiveOneGesture)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<FORMULA_PARAM id='sum' formula='a + b'/><PARAM id='a' max='1'/><PARAM id='b' max='1'/>",
                          false))
        << rig.AllMessages();
    AppEngine::CParamFaces::Const* sum = rig.ConstParam("sum");
    ASSERT_NE(nullptr, sum);
    CCounter begins;
    CCounter ends;
    sum->GetBeginCaptureEvent().Connect(begins);
    sum->GetEndCaptureEvent().Connect(ends);

    rig.Param("a")->BeginCapture();
    rig.Param("b")->BeginCapture();
    // Captured inputs are passed on as events only; the formula does not count as captured itself.
    EXPECT_FALSE(sum->IsCaptured());
    rig.Param("a")->EndCapture();
    EXPECT_EQ(1, begins.count);
    EXPECT_EQ(0, ends.count) << "b still holds its gesture";
    rig.Param("b")->EndCapture();
    EXPECT_EQ(1, begins.count);
    EXPECT_EQ(1, ends.count);
    sum->GetBeginCaptureEvent().DisconnectAll(&begins);
    sum->GetEndCaptureEvent().DisconnectAll(&ends);
}

TEST(FormulaObjects, NamesResolveByKind)
{
    struct SCase
    {
        const char* body;
        std::vector<std::string> errors;
        const char* id;
        double x;
        double value;
    };
    // With a = 4 and the failed curve lookup leaving a(x) as x, the first case at x = 3 gives 4 +
    // 3 = 7. With both names resolved, shape(2) + 1 gives 6 + 1 = 7.
    const SCase cases[] = {
        // One name used as a number and as a function: two lookups, and the
        // curve one fails; a(x) stays the identity.
        {"<PARAM id='a' max='10' default='4'/><FORMULA_CURVE id='c' formula='a + a(x)'/>",
         {"a: Unknown read only curve identifier (wrong object type)."}, "c", 3.0, 7.0},
        // A name used three times is looked up once.
        {"<FORMULA_PARAM id='f' formula='m * m + m'/>", {"m: Unknown identifier (object does not exist)."}, "f", 0,
         0.0},
        // pi is the constant, never an object.
        {"<FORMULA_PARAM id='f' formula='pi * 2'/>", {}, "f", 0, 2 * 3.141592653589793},
        // A curve input: the formula keeps a copy of the input's function.
        {"<FORMULA_CURVE id='shape' formula='x * 3'/><FORMULA_CURVE id='c' formula='shape(x) + 1'/>", {}, "c", 2.0,
         7.0},
        {"<FORMULA_CURVE id='c' variable='t' formula='t * 2'/>", {}, "c", 5.0, 10.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.body);
        CModelRig rig;
        // A name that cannot be resolved fails the build, but the formula object stays and can
        // still be evaluated below.
        EXPECT_EQ(c.errors.empty(), rig.Parse(c.body, false)) << rig.AllMessages();
        std::vector<std::string> errors = rig.Messages(IMessageLog::kError);
        if (!c.errors.empty())
        {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ("Fatal error: model parsing failed", errors.back());
            errors.pop_back();
        }
        EXPECT_EQ(c.errors, errors);
        // The curve lookup also sorts the cases: a null means that the id is a parameter, which is
        // read without x.
        auto* curve = AppEngine::GetDictionaryObject<AppEngine::CCurveFaces::Const>(rig.model.GetObjectsDictionary(),
                                                                                    c.id, false);
        if (curve != nullptr)
        {
            EXPECT_DOUBLE_EQ(c.value, curve->GetValue().Evaluate(c.x));
        }
        else
        {
            ASSERT_NE(nullptr, rig.ConstParam(c.id));
            EXPECT_DOUBLE_EQ(c.value, rig.ConstParam(c.id)->GetValue());
        }
    }
}

// Disconnects in the middle of a gesture, the hardest moment: the begin has been passed on, and
// the input's later value and end must not be.
TEST(FormulaObjects, DisconnectDropsInputsAndKeepsTheLastValues)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<FORMULA_PARAM id='f' formula='g + 1'/><PARAM id='g' max='10' default='2'/>", false));
    AppEngine::CParamFaces::Const* f = rig.ConstParam("f");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(3.0, f->GetValue());
    CCounter ends;
    f->GetEndCaptureEvent().Connect(ends);
    rig.Param("g")->BeginCapture();
    // The read-only face has no Disconnect, so the object is cast across to the interface that
    // does.
    dynamic_cast<Core::IDisconnect&>(*f).Disconnect();
    rig.Param("g")->SetValue(5.0);
    rig.Param("g")->EndCapture();
    // Following the input would have given 5 + 1 = 6.
    EXPECT_EQ(3.0, f->GetValue());
    EXPECT_EQ(0, ends.count) << "no end of gesture after a disconnect";
    f->GetEndCaptureEvent().DisconnectAll(&ends);
}

TEST(FormulaObjects, CyclicFormulasSettle)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<FORMULA_PARAM id='a' formula='b + 1'/><FORMULA_PARAM id='b' formula='a + 1'/>", false))
        << rig.AllMessages();
    // Linking a pushes b (0) into a; linking b pushes a and notifies, which
    // runs into a's listener once and stops.
    const double a = rig.ConstParam("a")->GetValue();
    const double b = rig.ConstParam("b")->GetValue();
    // The two equations cannot both hold, so a cycle has no exact solution. The test asks only
    // that the updates stop with one of the formulas true for the current values.
    EXPECT_TRUE(a == b + 1 || b == a + 1) << a << " " << b;
}

TEST(FormulaObjects, FormulaSurfaceEvaluatesItsInputsAtEveryRead)
{
    using namespace DataModel::Objects;
    DataModel::Objects::CFormulaSurface surface(
        Math::BuildParametrizedBinaryFunctionFromFormula("g(x, y) + k * x", "x", "y"));
    // Taken once and read throughout the test, so every later change has to show through this same
    // reference.
    const Math::IBinaryFunction& value = surface.GetValue();
    // The average of 2 and 4 is 3, and the unconnected k adds 0 * 2.
    EXPECT_EQ(3.0, value.Evaluate(2.0, 4.0)) << "g is the average and k is 0 until connected";
    CCounter changes;
    surface.GetValueChangedEvent().Connect(changes);

    CCaptureParam k;
    // Raised before the value is set, so that 3 lies within the range.
    k.GetInfo().SetMax(10.0);
    k.SetValue(3.0);
    CCaptureSurface g;
    // The constant function is a temporary that is gone after this statement, so the surface has
    // to keep a copy.
    g.SetValue(Math::CConstantBinaryFunction(5.0));
    surface.ConnectParamInput("k", k);
    // g is still the average here: 3 + 3 * 2 = 9. Once g is connected as well, the result is 5 + 6
    // = 11.
    EXPECT_EQ(9.0, value.Evaluate(2.0, 4.0));
    surface.ConnectSurfaceInput("g", g);
    EXPECT_EQ(11.0, value.Evaluate(2.0, 4.0));
    // One change for each connection, as connecting an input already alters the value.
    EXPECT_EQ(2, changes.count);

    g.SetValue(Math::CConstantBinaryFunction(1.0));
    EXPECT_EQ(7.0, value.Evaluate(2.0, 4.0)) << "the formula keeps a copy of the input's new function";
    EXPECT_EQ(3, changes.count);

    surface.Disconnect();
    k.SetValue(1.0);
    // If k still had an effect, the result would be 1 + 1 * 2 = 3.
    EXPECT_EQ(7.0, value.Evaluate(2.0, 4.0)) << "a disconnected input has no effect";
    EXPECT_EQ(3, changes.count);
    surface.GetValueChangedEvent().DisconnectAll(&changes);
}

} // namespace
