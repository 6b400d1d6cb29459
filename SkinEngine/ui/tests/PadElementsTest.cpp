// The pads: the warning of a pad that names no parameter, the axes bound
// in the link pass and left on the placeholder, the z axis of a pad
// without a z parameter, the published pixel ranges, the joystick's axes,
// thumbs and margins, the reset modifier words, the sizes, and a drag over
// a whole skin's scratch pad, the pointer over its XY pad.

#include "SkinEngine/ui/tests/support/BoundElements.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "gui/widgets/ImageParamJoystick.h"
#include "gui/widgets/ParamScratchPad.h"
#include "gui/widgets/XYParamPad.h"
#include "gui/widgets/XYZoomSelector.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using namespace Tavrel::DataModel::GUIWidgets;

namespace {

// Builds single pad elements from short XML texts and checks the finished widgets against the
// model, then drives two whole skins with pointer input. In the element tests the widget of the
// last closed host is cast to its pad class, and its controls, drawer or layout cell are read
// back. Bindings are compared by parameter info: an axis holds that of a model parameter, or that
// of the placeholder when it is not bound.
const char kModel[] = "<MODEL><PARAM id=\"px\"/><PARAM id=\"py\"/><PARAM id=\"pz\"/></MODEL>";

class PadElementsTest : public CBoundElementsTest
{
protected:
    // Puts the three-parameter model under the pad, so an element can name px, py and pz. The axes
    // are already bound when it returns, and callers check the result for null.
    template <class Pad>
    Pad* Build(const std::string& pad)
    {
        return CBoundElementsTest::Build<Pad>(kModel, pad, {"px", "py", "pz"});
    }
    // Reads the info of the parameter the control holds at that moment, so the same call gives
    // another answer after a disconnect. Declaring it here hides the base overloads of that name,
    // which is why the using declaration follows.
    static const DataModel::Objects::IConstParamInfo* InfoOf(const DataModel::Controls::CParamControl& control)
    {
        return CBoundElementsTest::InfoOf(control.GetParam());
    }
    using CBoundElementsTest::InfoOf;
    // Counts warnings of whatever text, so an expected 0 or 1 also rules out an extra one.
    int Warnings() const { return static_cast<int>(log.GetCount(Core::IMessageLog::kWarning)); }
};

TEST_F(PadElementsTest, APadWithoutParametersWarnsAfterItsNameAndIsStillPlaced)
{
    struct SCase
    {
        const char* element;
        // Null means the element must parse without a warning.
        const char* warning;
    };
    const SCase cases[] = {
        {"<XYZ_PARAM_SCRATCH_PAD/>", "XYZ_PARAM_SCRATCH_PAD, not connected to any parameter (x, y or z)"},
        {"<XYZ_IMAGE_PARAM_JOYSTICK/>", "XYZ_IMAGE_PARAM_JOYSTICK, not connected to any parameter (x, y or z)"},
        {"<XY_PARAM_PAD/>", "XY_PARAM_PAD, not connected to any parameter (x or y)"},
        {"<XY_ZOOM_SELECT_PAD/>", nullptr},
        // One named parameter is enough, even an empty name.
        {"<XYZ_PARAM_SCRATCH_PAD z_param_id=\"pz\"/>", nullptr},
        {"<XYZ_IMAGE_PARAM_JOYSTICK y_param_id=\"\"/>", nullptr},
        {"<XY_PARAM_PAD y_param_id=\"py\"/>", nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        // The log keeps its messages from one element to the next; without this the total checked
        // below would include the earlier pads' warnings.
        log.Clear();
        ASSERT_TRUE(builder->Parse(c.element)) << "a warning does not fail the element";
        EXPECT_NE(nullptr, Handler().GetLastClosedHost().lightWidget) << "placed";
        if (c.warning != nullptr)
        {
            EXPECT_EQ(1, CountMessages(Core::IMessageLog::kWarning, c.warning));
        }
        // The text was matched once above; the total shows that it came alone and that the silent
        // cases logged nothing.
        EXPECT_EQ(c.warning != nullptr ? 1 : 0, Warnings());
        EXPECT_EQ(nullptr, Handler().GetCurrentLayoutCell()) << "the end popped what the start pushed";
    }
}

TEST_F(PadElementsTest, AScratchPadBindsTheAxesItNamesAndSwitchesZOffWithoutAZParameter)
{
    CParamScratchPad* pad = Build<CParamScratchPad>("<XYZ_PARAM_SCRATCH_PAD x_param_id=\"px\" y_param_id=\"py\"/>");
    ASSERT_NE(nullptr, pad);
    EXPECT_EQ(ModelInfo("px"), InfoOf(pad->GetXControl()));
    EXPECT_EQ(ModelInfo("py"), InfoOf(pad->GetYControl()));
    EXPECT_EQ(Placeholder(), InfoOf(pad->GetZControl())) << "an axis not named stays on the placeholder";
    EXPECT_FALSE(pad->GetMouseControl().IsFineEditEnabled());
    EXPECT_FALSE(pad->GetKeyboardControl().IsFineEditEnabled());
    EXPECT_EQ(0, Warnings());

    // A closed skin leaves every axis on the placeholder.
    skin->Disconnect();
    // The widget outlives the disconnect: the same pointer is read again, and px has given way to
    // the placeholder.
    EXPECT_EQ(Placeholder(), InfoOf(pad->GetXControl()));
    EXPECT_EQ(Placeholder(), InfoOf(pad->GetYControl()));
}

// The counterpart of the test before: z alone is named, and that is enough for fine edit to stay
// on, though x and y have no parameter.
TEST_F(PadElementsTest, AScratchPadWithAZParameterKeepsItsFineEdit)
{
    CParamScratchPad* pad = Build<CParamScratchPad>("<XYZ_PARAM_SCRATCH_PAD z_param_id=\"pz\"/>");
    ASSERT_NE(nullptr, pad);
    EXPECT_EQ(ModelInfo("pz"), InfoOf(pad->GetZControl()));
    EXPECT_TRUE(pad->GetMouseControl().IsFineEditEnabled());
    EXPECT_TRUE(pad->GetKeyboardControl().IsFineEditEnabled());
}

TEST_F(PadElementsTest, APublishedPixelRangeStartsAtTheRangeTheElementSet)
{
    struct SCase
    {
        // Null leaves the attribute out; other texts are written into it. The word wide is no
        // number and falls back to 40, but 0 is a real range and is kept.
        const char* range;
        double published;
    };
    // 40 pixels is the pad's own range; -1 is the same as no attribute.
    const SCase cases[] = {{nullptr, 40.0}, {"-1", 40.0}, {"25", 25.0}, {"0", 0.0}, {"wide", 40.0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.range != nullptr ? c.range : "(none)");
        // Every case uses the id s again, so the previous skin is closed and a new builder added
        // before the ids are required.
        skin->Close();
        CBuilder& rig = AddBuilder();
        // The ids have to be required before the parse. The z range is not in this list, and the
        // lookup below finds no parameter for it.
        for (const char* id : {"s.x_pixel_range", "s.y_pixel_range"})
            rig.handler->GetModelFactory().GetRequiredIds().AddId(id);
        std::string element = "<XYZ_PARAM_SCRATCH_PAD id=\"s\"";
        if (c.range != nullptr)
            element += std::string(" x_pixel_range=\"") + c.range + "\"";
        element += " y_pixel_range=\"60\"/>";
        ASSERT_TRUE(rig.Parse(element.c_str()));
        auto* pad = dynamic_cast<CParamScratchPad*>(rig.handler->GetLastClosedHost().lightWidget);
        ASSERT_NE(nullptr, pad);
        ModelTests::ExpectPublished(Model(), {"s.x_pixel_range", true, "s.x_pixel_range", 0.0, 2147483647.0,
                                              c.published, DataModel::Objects::kParamTypeInteger, {}});
        EXPECT_EQ(nullptr, ModelTests::FindParam(Model(), "s.z_pixel_range")) << "not required";
        // Written through the model, the range reaches the pad.
        CParamFaces::Writable* y = ModelTests::FindWritableParam(Model(), "s.y_pixel_range");
        ASSERT_NE(nullptr, y);
        EXPECT_EQ(60.0, y->GetValue());
        // 60 came from the attribute; 75 is written to the published parameter and read from the
        // pad itself, so a mere copy would fail.
        y->SetValue(75.0);
        EXPECT_EQ(75, pad->GetYPixelRange());
    }
}

// Covers three states of an axis: x has a parameter and no attribute, y has a parameter but is
// switched off, z has no parameter and asks to be enabled.
TEST_F(PadElementsTest, AJoystickAxisWithoutParameterIsDisabledAndItsEnabledAttributeUnread)
{
    // The id for z is required like the others, so its absence later comes from the missing
    // parameter and not from a missing request.
    for (const char* id : {"j.x_enabled", "j.y_enabled", "j.z_enabled", "j.pushed"})
        Require(id);
    CGUIImageParamJoystick* joystick = Build<CGUIImageParamJoystick>(
        "<XYZ_IMAGE_PARAM_JOYSTICK id=\"j\" x_param_id=\"px\" y_param_id=\"py\" y_enabled=\"false\""
        " z_enabled=\"true\"/>");
    ASSERT_NE(nullptr, joystick);
    EXPECT_EQ(ModelInfo("px"), InfoOf(joystick->GetXControl()));
    EXPECT_TRUE(joystick->GetXControl().IsEnabled());
    EXPECT_FALSE(joystick->GetYControl().IsEnabled()) << "y_enabled=false";
    EXPECT_FALSE(joystick->GetZControl().IsEnabled()) << "no z parameter";
    EXPECT_NE(nullptr, ModelTests::FindParam(Model(), "j.x_enabled"));
    EXPECT_NE(nullptr, ModelTests::FindParam(Model(), "j.y_enabled"));
    EXPECT_EQ(nullptr, ModelTests::FindParam(Model(), "j.z_enabled")) << "an axis without parameter publishes none";
    EXPECT_NE(nullptr, ModelTests::FindParam(Model(), "j.pushed"));
    EXPECT_FALSE(joystick->GetMouseControl().IsFineEditEnabled());
    EXPECT_FALSE(joystick->GetKeyboardControl().IsFineEditEnabled());
}

TEST_F(PadElementsTest, AJoystickTakesItsThumbsAndKeepsTheMarginsItIsNotGiven)
{
    CScratchFolder folder;
    // The element names thumb.png alone; the pushed picture lies beside it with the same size of
    // 12 by 8.
    WritePicture(folder.GetPath() + "/thumb.png", 12, 8, false);
    WritePicture(folder.GetPath() + "/thumb_pushed.png", 12, 8, true);
    struct SCase
    {
        const char* margins;
        int hMargin;
        int vMargin;
    };
    // The drawer's own margins are 0.
    const SCase cases[] = {{"", 0, 0}, {" h_margin=\"5\"", 5, 0}, {" h_margin=\"3\" v_margin=\"7\"", 3, 7}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.margins);
        const std::string element = "<XYZ_IMAGE_PARAM_JOYSTICK x_param_id=\"px\" thumb_image=\"" + folder.GetPath() +
                                    "/thumb.png\" width=\"40\" height=\"30\"" + c.margins + "/>";
        ASSERT_TRUE(builder->Parse(element.c_str()));
        auto* joystick = dynamic_cast<CGUIImageParamJoystick*>(Handler().GetLastClosedHost().lightWidget);
        ASSERT_NE(nullptr, joystick);
        EXPECT_EQ(Core::C2DSize(12, 8), joystick->GetDrawer().GetThumbSize());
        EXPECT_EQ(c.hMargin, joystick->GetHorizontalMargin());
        EXPECT_EQ(c.vMargin, joystick->GetVerticalMargin());
        EXPECT_EQ(Core::C2DSize(40, 30), joystick->GetDrawer().GetSize());
    }
}

TEST_F(PadElementsTest, TheResetModifierIsControlOnlyForTheExactWordCtrl)
{
    struct SPad
    {
        const char* element;
        // Each pad is cast to its own class to reach the mouse control. A cast to a reference
        // throws std::bad_cast when the element made another widget, so a wrong kind fails the
        // test.
        std::function<GUI::EModifierKey(GUI::ILightWidget*)> modifier;
    };
    const SPad pads[] = {
        {"XYZ_PARAM_SCRATCH_PAD",
         [](GUI::ILightWidget* w) { return dynamic_cast<CParamScratchPad&>(*w).GetMouseControl().GetResetModifier(); }},
        {"XYZ_IMAGE_PARAM_JOYSTICK",
         [](GUI::ILightWidget* w) {
             return dynamic_cast<CGUIImageParamJoystick&>(*w).GetMouseControl().GetResetModifier();
         }},
        {"XY_ZOOM_SELECT_PAD",
         [](GUI::ILightWidget* w) {
             return dynamic_cast<CGUIXYZoomSelector&>(*w).GetMouseControl().GetResetModifier();
         }},
    };
    struct SWord
    {
        const char* attribute;
        GUI::EModifierKey modifier;
    };
    const SWord words[] = {{"", GUI::kModifierAlt},
                           {" reset_modifier_key=\"ctrl\"", GUI::kModifierControl},
                           {" reset_modifier_key=\"Ctrl\"", GUI::kModifierAlt},
                           {" reset_modifier_key=\"alt\"", GUI::kModifierAlt}};
    for (const SPad& pad : pads)
    {
        for (const SWord& word : words)
        {
            const std::string element = std::string("<") + pad.element + " x_param_id=\"px\"" + word.attribute + "/>";
            SCOPED_TRACE(element);
            ASSERT_TRUE(builder->Parse(element.c_str()));
            GUI::ILightWidget* widget = Handler().GetLastClosedHost().lightWidget;
            ASSERT_NE(nullptr, widget);
            EXPECT_EQ(word.modifier, pad.modifier(widget));
        }
    }
}

// Names three of the six parameters, with px on the x zoom and pz on the y offset, so a swapped
// pair would show. The other three must stay on the placeholder.
TEST_F(PadElementsTest, AZoomSelectorBindsItsSixParametersAndDrawsInItsColour)
{
    CGUIXYZoomSelector* pad = Build<CGUIXYZoomSelector>(
        "<XY_ZOOM_SELECT_PAD y_param_id=\"py\" x_zoom_param_id=\"px\" y_offset_param_id=\"pz\" color=\"#102030\"/>");
    ASSERT_NE(nullptr, pad);
    EXPECT_EQ(Placeholder(), InfoOf(pad->GetXControl()));
    EXPECT_EQ(ModelInfo("py"), InfoOf(pad->GetYControl()));
    EXPECT_EQ(ModelInfo("px"), InfoOf(pad->GetXZoomControl()));
    EXPECT_EQ(Placeholder(), InfoOf(pad->GetYZoomControl()));
    EXPECT_EQ(Placeholder(), InfoOf(pad->GetXOffsetControl()));
    EXPECT_EQ(ModelInfo("pz"), InfoOf(pad->GetYOffsetControl()));
    EXPECT_EQ(Graphics::CColor(0x10, 0x20, 0x30), pad->GetDrawer().GetColor());

    ASSERT_TRUE(builder->Parse("<XY_ZOOM_SELECT_PAD color=\"blue\"/>"));
    auto* plain = dynamic_cast<CGUIXYZoomSelector*>(Handler().GetLastClosedHost().lightWidget);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(Graphics::CColor(255, 255, 255), plain->GetDrawer().GetColor()) << "an unreadable colour is white";
}

// A missing side counts as 0 in the graphics' size and makes the cell fit it: width 30 alone gives
// 30 by 0, fixed in width and free in height.
TEST_F(PadElementsTest, APadTakesItsGivenSizeAndLeavesTheMissingSideFree)
{
    struct SCase
    {
        const char* size;
        Core::C2DSize graphics;
        bool fitWidth;
        bool fitHeight;
    };
    const SCase cases[] = {
        {"", Core::C2DSize(0, 0), true, true},
        {" width=\"30\"", Core::C2DSize(30, 0), false, true},
        {" width=\"30\" height=\"20\"", Core::C2DSize(30, 20), false, false},
    };
    for (const char* element : {"XYZ_PARAM_SCRATCH_PAD", "XY_PARAM_PAD", "XY_ZOOM_SELECT_PAD"})
    {
        for (const SCase& c : cases)
        {
            const std::string text = std::string("<ROW><") + element + c.size + "/></ROW>";
            SCOPED_TRACE(text);
            ASSERT_TRUE(builder->Parse(text.c_str()));
            GUI::ILightWidget* pad = Handler().GetLastClosedHost().lightWidget;
            ASSERT_NE(nullptr, pad);
            EXPECT_EQ(c.graphics, pad->GetGraphics()->GetSize());
            Layout::CGroupLayoutCell* cell = PlacedCell();
            ASSERT_NE(nullptr, cell);
            EXPECT_EQ(c.fitWidth, cell->GetFitWidth());
            EXPECT_EQ(c.fitHeight, cell->GetFitHeight());
        }
    }
}

// A whole skin: a drag over its scratch pad is one skin gesture around the
// pad's gestures on x and y.
class PadSkinTest : public CFixtureSkinTest
{
};

// The values start at 0.5. The drag goes from (50, 50) to (80, 30), so x gains 30/100 and ends at
// 0.8; y grows upwards, so 20 pixels up give 0.7.
TEST_F(PadSkinTest, ADragOverTheScratchPadMovesXAndYWithinOneSkinGesture)
{
    ASSERT_TRUE(Open("pads/scratch_pad.xml", Core::C2DSize(100, 100)));
    CParamFaces::Writable& x = Param("px");
    CParamFaces::Writable& y = Param("py");
    CParamFaces::Writable& z = Param("pz");
    CGestureLog gestures;
    gestures.WatchCapture("skin", Skin());
    gestures.WatchCapture("x", x);
    gestures.WatchCapture("z", z);
    gestures.WatchValue("x", x.GetValueChangedEvent());
    gestures.WatchValue("z", z.GetValueChangedEvent());

    // 100 pixels span each whole range: 30 to the right, 20 up.
    Input().Drag(50, 50, 80, 30);
    EXPECT_NEAR(0.8, x.GetValue(), 1e-9);
    EXPECT_NEAR(0.7, y.GetValue(), 1e-9);
    EXPECT_EQ(0.5, z.GetValue()) << "a drag leaves z";
    // A reference to the log's own list: after Clear and the wheel below, the same name shows the
    // new entries.
    const std::vector<std::string>& entries = gestures.GetEntries();
    ASSERT_FALSE(entries.empty());
    const auto count = [&entries](const char* entry) { return std::count(entries.begin(), entries.end(), entry); };
    EXPECT_EQ(1, count("skin begin"));
    EXPECT_EQ(1, count("skin end"));
    EXPECT_EQ(1, count("x begin"));
    EXPECT_EQ(1, count("x end"));
    EXPECT_EQ(0, count("z begin"));
    const auto begin = std::find(entries.begin(), entries.end(), "skin begin");
    const auto end = std::find(entries.begin(), entries.end(), "skin end");
    const auto value = std::find(entries.begin(), entries.end(), "x value");
    // Iterators into one list compare by position, so the value has to be found before its place
    // between begin and end means anything.
    ASSERT_NE(entries.end(), value);
    EXPECT_LT(begin, value);
    EXPECT_LT(value, end);
    // Nothing may follow the skin's end, so the gesture of x must have closed before it.
    EXPECT_EQ("skin end", entries.back());

    // The wheel turns z, in a gesture of its own.
    gestures.Clear();
    Input().Wheel(50, 50, 1.0);
    EXPECT_NE(0.5, z.GetValue());
    EXPECT_EQ(1, std::count(entries.begin(), entries.end(), "z begin"));
    EXPECT_EQ(1, std::count(entries.begin(), entries.end(), "skin begin"));
}

// The pointer is moved, not dragged, and the parameters follow. 100 pixels have 99 steps between
// the first and the last, so column 25 is 25/99; row 74 lies 99 - 74 = 25 steps above the bottom
// row and gives the same value.
TEST_F(PadSkinTest, TheXYPadFollowsThePointerWithoutAnEditGesture)
{
    ASSERT_TRUE(Open("pads/xy_pad.xml", Core::C2DSize(100, 100)));
    CParamFaces::Writable& x = Param("px");
    CParamFaces::Writable& y = Param("py");
    GUI::Testing::CCounted gestures(Skin().GetBeginCaptureEvent());
    // The left column is x 0, the bottom row y 0.
    Input().MoveTo(25, 74);
    EXPECT_NEAR(25.0 / 99.0, x.GetValue(), 1e-9);
    EXPECT_NEAR(25.0 / 99.0, y.GetValue(), 1e-9);
    // One pixel short of the right edge and of the top: column 98 is 98/99 and row 1 is (99 -
    // 1)/99.
    Input().MoveTo(98, 1);
    EXPECT_NEAR(98.0 / 99.0, x.GetValue(), 1e-9);
    EXPECT_NEAR(98.0 / 99.0, y.GetValue(), 1e-9);
    EXPECT_EQ(0, gestures.Count());
}

} // namespace
