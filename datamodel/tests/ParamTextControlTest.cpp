/*
 * Checks the text shown for a parameter and the text typed into its control. The viewer formats
 * value and description through a template and fires only when the resulting text differs; the
 * control adds the way back, parsing text, limiting it to the range and writing it to the
 * parameter. Tests shape the parameter first and subscribe the log last, which fixes the order of
 * the entries they compare. Several of them then exchange, detach or destroy the observer and
 * check that subscriptions and open gestures end with it.
 */
#include "datamodel/controls/ParamTextControl.h"
#include "datamodel/controls/ParamTextViewer.h"

#include <clocale>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {
namespace {

using Objects::CCaptureParam;
using Objects::EParamType;
using Objects::kParamTypeBoolean;
using Objects::kParamTypeInteger;
using Objects::kParamTypeReal;
using Objects::kParamTypeTrigger;
using Testing::CEventLog;
using Testing::Log;

// A provider of another class makes the reference cast throw std::bad_cast, so the check cannot
// pass by mistake.
bool HasListeners(const Core::IEventProvider& event)
{
    return dynamic_cast<const Core::CEventProvider&>(event).HasListeners();
}

// A parameter 0..10 named "Drive" with unit "dB" at 3.3. Its own converter
// shows two decimals ("%.2f"), which is what "{text_value}" gives.
void Shape(CCaptureParam& param, EParamType type = kParamTypeReal)
{
    param.GetInfo().SetType(type);
    param.GetInfo().SetName("Drive");
    param.GetInfo().SetUnit("dB");
    param.GetInfo().SetMax(10.0);
    param.SetValue(3.3);
}

TEST(ParamTextViewer, FormatsThroughItsTemplateWithAFormatChosenByType)
{
    struct SRow
    {
        EParamType type;
        // nullptr keeps the template the converter starts with.
        const char* textTemplate;
        const char* expected;
    };
    // "{value}" uses the format the viewer picks by type, one decimal for real and none for the
    // others, while "{text_value}" keeps the parameter's two decimals. That is why 3.3 appears as
    // both "3.30" and "3.3".
    const SRow rows[] = {
        {kParamTypeReal, nullptr, "3.30 dB"}, // the default "{text_value} {unit}"
        {kParamTypeReal, "{value} {unit}", "3.3 dB"},
        {kParamTypeReal, "{name}: {min}..{max}", "Drive: 0.0..10.0"},
        {kParamTypeInteger, "{value}/{max}", "3/10"},
        {kParamTypeBoolean, "{value} of {min}..{max}", "10 of 0..10"},
        {kParamTypeTrigger, "{value}", "10"},
    };
    for (const SRow& row : rows)
    {
        CCaptureParam param;
        Shape(param, row.type);
        // 3.3 is neither bound of 0..10, so a two-state parameter is put on its upper one.
        if (row.type == kParamTypeBoolean || row.type == kParamTypeTrigger)
            param.SetValue(10.0);
        if (row.type == kParamTypeInteger)
            param.SetValue(3.0);
        CParamTextViewer viewer(param);
        if (row.textTemplate != nullptr)
            viewer.GetConverter().SetTemplate(row.textTemplate);
        EXPECT_STREQ(viewer.GetValue(), row.expected) << row.type << " " << (row.textTemplate ? row.textTemplate : "");
        EXPECT_EQ(viewer.GetParam(), &param);
    }
}

class TextViewerFixture : public ::testing::Test
{
protected:
    // The parameter is complete before the viewer is built, so the first text is ready and no
    // entry for it reaches the log.
    TextViewerFixture()
    {
        Shape(param);
        viewer.reset(new CParamTextViewer(param));
        log.Watch(viewer->GetValueChangedEvent(), "text", [this] { return std::string(viewer->GetValue()); });
    }
    ~TextViewerFixture() override { log.DisconnectAll(); }

    CCaptureParam param;
    // Destroyed before the parameter it listens to, since it is declared after it.
    std::unique_ptr<CParamTextViewer> viewer;
    CEventLog log;
};

TEST_F(TextViewerFixture, ChangesThatFormatTheSameFireNothing)
{
    // 3.301 and 3.298 both round to "3.30", so the parameter changes twice and the text does not.
    param.SetValue(3.301);
    param.SetValue(3.298);
    EXPECT_TRUE(log.Entries().empty());
    param.SetValue(4.0);
    EXPECT_EQ(log.Entries(), (Log{"text:4.00 dB"}));
}

TEST_F(TextViewerFixture, DescriptionAndConverterChangesReformat)
{
    param.GetInfo().SetUnit("Hz");
    EXPECT_STREQ(viewer->GetValue(), "3.30 Hz");
    viewer->GetConverter().SetTemplate("{name} {min}..{max}");
    param.GetInfo().SetName("Tone");
    param.GetInfo().SetMax(20.0);
    // Replaces the format chosen by type: the same 0 and 20 go from one decimal to two. Each of
    // the five changes in this test gives exactly one entry.
    viewer->GetConverter().SetFormat("%.2f");
    EXPECT_EQ(log.Entries(), (Log{"text:3.30 Hz", "text:Drive 0.0..10.0", "text:Tone 0.0..10.0",
                                  "text:Tone 0.0..20.0", "text:Tone 0.00..20.00"}));
}

TEST_F(TextViewerFixture, RelaysTheGestureOfWhoeverEditsTheParameter)
{
    // The state is read while the event fires: "begin:1" and "end:0" show that it is updated
    // before listeners are told.
    log.Watch(viewer->GetBeginCaptureEvent(), "begin", [this] { return std::to_string(viewer->IsCaptured()); });
    log.Watch(viewer->GetEndCaptureEvent(), "end", [this] { return std::to_string(viewer->IsCaptured()); });
    EXPECT_FALSE(viewer->IsCaptured());
    param.BeginCapture();
    EXPECT_TRUE(viewer->IsCaptured());
    param.EndCapture();
    EXPECT_FALSE(viewer->IsCaptured());
    EXPECT_EQ(log.Entries(), (Log{"begin:1", "end:0"}));
}

TEST_F(TextViewerFixture, ConnectAndTearDownMoveEverySubscription)
{
    CCaptureParam other;
    other.GetInfo().SetUnit("ms");
    other.GetInfo().SetMax(100.0);
    other.SetValue(50.0);
    viewer->Connect(other);
    EXPECT_STREQ(viewer->GetValue(), "50.00 ms");
    EXPECT_FALSE(HasListeners(param.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(param.GetBeginCaptureEvent()));
    EXPECT_FALSE(HasListeners(param.GetEndCaptureEvent()));
    log.Clear();
    param.SetValue(9.0);
    param.GetInfo().SetUnit("V");
    param.BeginCapture();
    EXPECT_FALSE(viewer->IsCaptured());
    param.EndCapture();
    EXPECT_TRUE(log.Entries().empty());

    log.DisconnectAll();
    // Must happen before the local parameter goes out of scope at the end of the test, as the
    // viewer is connected to it.
    viewer.reset();
    EXPECT_FALSE(HasListeners(other.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(other.GetBeginCaptureEvent()));
    EXPECT_FALSE(HasListeners(other.GetEndCaptureEvent()));
    // Nothing dangling is reached (the sanitizer build checks it).
    other.SetValue(1.0);
    other.GetInfo().SetUnit("s");
}

TEST(ParamTextViewer, DetachedViewerOutlivesItsParameter)
{
    auto param = std::make_unique<CCaptureParam>();
    Shape(*param);
    CParamTextViewer viewer(*param);
    // Cuts the link while the parameter still exists; the text formatted last is kept and is all
    // that can be shown afterwards.
    viewer.Connect(nullptr);
    EXPECT_EQ(viewer.GetParam(), nullptr);
    EXPECT_FALSE(viewer.IsCaptured());
    param.reset();
    EXPECT_STREQ(viewer.GetValue(), "3.30 dB");
    // A new template asks for reformatting with no parameter left to read. No result is checked;
    // the call just has to get through.
    viewer.GetConverter().SetTemplate("{value}");
}

// --- text control -----------------------------------------------------------

class TextControlFixture : public ::testing::Test
{
protected:
    TextControlFixture()
    {
        Shape(param);
        // The control subscribes to the parameter before the log does, so on a value change the
        // new text is logged ahead of the value itself.
        control.reset(new CParamTextControl(param));
        log.Watch(control->GetValueChangedEvent(), "text", [this] { return std::string(control->GetValue()); });
        log.Watch(param.GetValueChangedEvent(), "value", [this] { return std::to_string(param.GetValue()); });
        log.Watch(param.GetBeginCaptureEvent(), "param begin");
        log.Watch(param.GetEndCaptureEvent(), "param end");
    }
    ~TextControlFixture() override { log.DisconnectAll(); }

    CCaptureParam param;
    std::unique_ptr<CParamTextControl> control;
    CEventLog log;
};

TEST_F(TextControlFixture, TypedTextIsParsedClampedAndApplied)
{
    struct SRow
    {
        const char* text;
        double value;
        const char* shown;
    };
    // The rows build on each other: the ones that do not parse expect the 2.25 left by the fourth
    // row, so their order matters. That row also shows that leading blanks and a trailing unit are
    // ignored.
    const SRow rows[] = {
        {"7.5", 7.5, "7.50 dB"},
        {"20", 10.0, "10.00 dB"},    // above the range: the maximum
        {"-5", 0.0, "0.00 dB"},      // below: the minimum
        {"  2.25 dB", 2.25, "2.25 dB"},
        {"abc", 2.25, "2.25 dB"},    // does not parse: unchanged
        {"", 2.25, "2.25 dB"},
        {"nan", 2.25, "2.25 dB"},
        {"1e1", 10.0, "10.00 dB"},
    };
    for (const SRow& row : rows)
    {
        control->SetValue(row.text);
        EXPECT_DOUBLE_EQ(param.GetValue(), row.value) << row.text;
        EXPECT_STREQ(control->GetValue(), row.shown) << row.text;
    }
}

TEST_F(TextControlFixture, UnparsableTextIsShownOnceThenReplacedByTheValue)
{
    control->SetValue("abc");
    // The rejected text is announced as typed, then the control goes back to the unchanged value.
    // No "value" entry appears because the parameter is never written.
    EXPECT_EQ(log.Entries(), (Log{"text:abc", "text:3.30 dB"}));
    log.Clear();
    // A parsed value reformats through the value-changed event (the control
    // hears it before this log does); the text-changed event then fires once
    // more for the set itself.
    control->SetValue("5");
    EXPECT_EQ(log.Entries(), (Log{"text:5.00 dB", "value:5.000000", "text:5.00 dB"}));
}

TEST_F(TextControlFixture, SetValueIsNotAGestureOfItsOwn)
{
    // The log watches the parameter's begin and end events too, so their absence shows that
    // setting text opens no gesture.
    control->SetValue("4");
    EXPECT_EQ(log.Entries(), (Log{"text:4.00 dB", "value:4.000000", "text:4.00 dB"}));
    log.Clear();
    control->BeginCapture();
    EXPECT_TRUE(control->IsCaptured());
    control->SetValue("6");
    control->EndCapture();
    EXPECT_FALSE(control->IsCaptured());
    // An explicit gesture encloses the same three entries; begin and end come from the caller's
    // two calls alone.
    EXPECT_EQ(log.Entries(), (Log{"param begin", "text:6.00 dB", "value:6.000000", "text:6.00 dB", "param end"}));
    EXPECT_EQ(control->GetControlledParam(), &param);
}

TEST_F(TextControlFixture, NumbersReadTheSameUnderAnotherLocale)
{
    // Copied into a string at once, because the next setlocale call may overwrite the text the
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed call leaves the locale as it was, so skipping here needs no restoring.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    control->SetValue("2.5");
    const double parsed = param.GetValue();
    const std::string shown = control->GetValue();
    control->SetValue("4,5"); // the comma ends the number
    const double comma = param.GetValue();
    // The locale belongs to the whole process. The results are stored first and compared after
    // this line, so that later tests do not inherit the German setting.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_DOUBLE_EQ(parsed, 2.5);
    EXPECT_EQ(shown, "2.50 dB");
    EXPECT_DOUBLE_EQ(comma, 4.0);
}

TEST_F(TextControlFixture, IntegerParameterTextUsesWholeNumbers)
{
    CCaptureParam steps;
    Shape(steps, kParamTypeInteger);
    steps.SetValue(4.0);
    CParamTextControl integer(steps);
    integer.GetConverter().SetTemplate("{value} of {max}");
    EXPECT_STREQ(integer.GetValue(), "4 of 10");
    // Above the range, so it is limited to 10 and shown without decimals.
    integer.SetValue("12");
    EXPECT_DOUBLE_EQ(steps.GetValue(), 10.0);
    EXPECT_STREQ(integer.GetValue(), "10 of 10");
}

TEST_F(TextControlFixture, TearDownInTheMiddleOfItsGestureEndsIt)
{
    control->BeginCapture();
    control->SetValue("8");
    log.DisconnectAll();
    // A second log that watches the parameter alone, so it can stay connected while the control is
    // destroyed.
    CEventLog ends;
    ends.Watch(param.GetEndCaptureEvent(), "param end");
    control.reset();
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(ends.Entries(), (Log{"param end"}));
    // Ending the gesture keeps what was typed during it; nothing is rolled back.
    EXPECT_DOUBLE_EQ(param.GetValue(), 8.0);
    // The end event is left out of these checks because the second log is still listening to it.
    EXPECT_FALSE(HasListeners(param.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(param.GetBeginCaptureEvent()));
}

TEST_F(TextControlFixture, TearDownLeavesAGestureOfSomebodyElseAlone)
{
    param.BeginCapture();
    // The control must remember that this call started nothing. If it ended the gesture on
    // destruction, it would cut off the one that did.
    control->BeginCapture(); // already captured: not this control's gesture
    log.DisconnectAll();
    control.reset();
    EXPECT_TRUE(param.IsCaptured());
    param.EndCapture();
}

TEST_F(TextControlFixture, ConnectToAnotherParameterEndsTheGestureOnTheFirst)
{
    CCaptureParam other;
    other.GetInfo().SetMax(1.0);
    control->BeginCapture();
    // The gesture is closed on the old parameter and not carried over to the new one, so neither
    // stays captured.
    control->Connect(other);
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_FALSE(other.IsCaptured());
    EXPECT_EQ(control->GetControlledParam(), &other);
    control->SetValue("0.5");
    EXPECT_DOUBLE_EQ(other.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(param.GetValue(), 3.3);
    // The new parameter has no unit, and the template's blank between text and unit remains at the
    // end.
    EXPECT_STREQ(control->GetValue(), "0.50 ");

    // From here on the calls have no target and must do nothing. Detaching also releases the local
    // parameter before it goes out of scope.
    control->Connect(nullptr);
    EXPECT_EQ(control->GetControlledParam(), nullptr);
    control->SetValue("1");
    control->BeginCapture();
    control->EndCapture();
    EXPECT_DOUBLE_EQ(other.GetValue(), 0.5);
}

} // namespace
} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
