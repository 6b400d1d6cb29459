// The parameter control elements and IMAGE: what each binds after the link
// pass and falls back to after close, the sizes and free sides they are
// placed with, the exact words they read, what they publish under their id,
// and, in whole skins, the frame a knob shows, the gesture of a drag, a
// button's looping driven from the model and a meter following a
// read-only parameter.

#include "SkinEngine/ui/tests/support/ElementsRig.h"

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/SkinWidget.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "gui/macos/ResourcesManager.h"
#include "gui/macos/tests/support/TestWidget.h"
#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/ImageParamMeters.h"
#include "gui/widgets/LinearParamSlider.h"
#include "gui/widgets/ParamButtons.h"
#include "gui/widgets/ParamMenuButtons.h"


#include <fstream>
#include <sstream>
#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using namespace Tavrel::DataModel::GUIWidgets;

namespace {

// A PNG of that size in one opaque colour.

std::string FixtureText(const std::string& name)
{
    std::ifstream in(std::string(TAVREL_UI_FIXTURES) + "/param_controls/" + name);
    std::ostringstream text;
    // Copies the whole file through its stream buffer. A file that cannot be opened gives no
    // bytes, so the caller gets an empty text and no error.
    text << in.rdbuf();
    return text.str();
}

// Rig for single elements: a test writes its pictures to the scratch folder, parses elements one
// after the other with the shared builder, and reads each widget or cell before the next parse
// makes another one the last.
class ParamControlElementsTest : public CElementsTest
{
protected:
    // Widgets first, then the base, then the shared resource manager, which is asked to let go of
    // its resources when no widget of this test uses them any more.
    void TearDown() override
    {
        // The widgets go with the skin, before the model's placeholders.
        skin->Close();
        CElementsTest::TearDown();
        GUI::CResourcesManager::GetInstance().ReleaseResources(true);
    }

    std::string Picture(const std::string& name) const { return folder.GetPath() + "/" + name; }
    // The element of the last closed widget scope.
    template <class Widget>
    Widget* Last()
    {
        // Null stands both for no widget and for a widget of another kind, so the callers' null
        // checks also test which class the element made.
        return dynamic_cast<Widget*>(Handler().GetLastClosedHost().lightWidget);
    }
    Layout::CGroupLayoutCell* TopCell()
    {
        const auto& cells = Handler().GetTopLevelCells();
        return cells.empty() ? nullptr : dynamic_cast<Layout::CGroupLayoutCell*>(cells.back());
    }
    bool Parse(const std::string& text) { return builder->Parse(text.c_str()); }
    // The cell of the last top-level element: its free sides, and its size
    // unless both sides are free (then none is applied).
    void ExpectPlaced(bool fitWidth, bool fitHeight, const Core::C2DSize& size)
    {
        // ASSERT leaves just this helper, not the test that called it, so a missing cell is
        // reported and the calling test goes on.
        Layout::CGroupLayoutCell* cell = TopCell();
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(fitWidth, cell->GetFitWidth());
        EXPECT_EQ(fitHeight, cell->GetFitHeight());
        // With width 30 alone the size is still compared, as 30 by 0: one fixed side is enough.
        if (!(fitWidth && fitHeight))
        {
            EXPECT_EQ(size, cell->GetExplicitSize());
        }
    }
    bool Published(const std::string& id) { return ModelTests::FindParam(Model(), id.c_str()) != nullptr; }

    CScratchFolder folder;
};

// The default 0.5 is what the frame checks start from: frame 32 of a strip of 64, frame 2 of one
// of 5.
const char kGainModel[] = "<MODEL><PARAM id=\"gain\" max=\"1\" default=\"0.5\"/></MODEL>";

// The parameter a widget of one of these kinds shows, through its control
// or its viewer; none for other widgets.
template <class Widget>
bool ShownThrough(GUI::ILightWidget* widget, const DataModel::IConstCaptureParam*& param)
{
    // The result says whether the widget is of this kind, not whether a parameter was found. On a
    // mismatch param is left as it was, so a chain of tries can share one variable.
    auto* typed = dynamic_cast<Widget*>(widget);
    if (typed != nullptr)
        param = typed->GetParamControl().GetParam();
    return typed != nullptr;
}

// Meters are read through a viewer in place of a control, so they need a twin of the function
// above; its result and its handling of param are the same.
template <class Meter>
bool ShownByMeter(GUI::ILightWidget* widget, const DataModel::IConstCaptureParam*& param)
{
    auto* typed = dynamic_cast<Meter*>(widget);
    if (typed != nullptr)
        param = typed->GetViewer().GetParam();
    return typed != nullptr;
}

// Tries the control kinds in turn, then the two meters. The fold over || stops at the first kind
// that fits, and its overall result is dropped, since param itself stays null when none does.
template <class... Controls>
const DataModel::IConstCaptureParam* ShownParam(GUI::ILightWidget* widget)
{
    const DataModel::IConstCaptureParam* param = nullptr;
    (ShownThrough<Controls>(widget, param) || ...) || ShownByMeter<CGUIImageParamMeter>(widget, param) ||
        ShownByMeter<CGUIImageParamLinearMeter>(widget, param);
    return param;
}

// Fixes the list of control kinds. The call below gives explicit template arguments, so it picks
// the template and does not call itself. A new control class has to be added here, or the tests
// get null for it.
const DataModel::IConstCaptureParam* ShownParam(GUI::ILightWidget* widget)
{
    return ShownParam<CGUIImageParamKnob, CGUIImageParamButton, CGUIInvisibleParamButton, CGUIImageParamToggleSwitch,
                      CGUIInvisibleParamToggleSwitch, CSkinLinearParamSlider, CGUIImageParamDropDownList,
                      CGUIInvisibleParamDropDownList>(widget);
}

// Keeps all ten widgets and checks the same pointers at three moments: after parsing, after the
// link pass and after the disconnect. Infos are compared by address, so it has to be the very same
// parameter and not an equal one.
TEST_F(ParamControlElementsTest, EachControlFollowsThePlaceholderUntilTheLinkAndAgainAfterClose)
{
    WriteStrip(Picture("strip.png"), 8, 8, 64);
    Require("gain");
    ASSERT_TRUE(Parse(kGainModel));
    const std::string image = " param_id=\"gain\" image=\"" + Picture("strip.png") + "\"/>";
    const std::string elements[] = {
        "<IMAGE_PARAM_KNOB images_count=\"64\"" + image,
        "<IMAGE_PARAM_BUTTON" + image,
        "<INVISIBLE_PARAM_BUTTON" + image,
        "<IMAGE_PARAM_TOGGLE_SWITCH" + image,
        "<INVISIBLE_PARAM_TOGGLE_SWITCH" + image,
        "<IMAGE_PARAM_SLIDER" + image,
        "<IMAGE_PARAM_MENU_BUTTON" + image,
        "<INVISIBLE_PARAM_MENU_BUTTON" + image,
        "<IMAGE_PARAM_METER" + image,
        "<IMAGE_PARAM_LINEAR_METER" + image,
    };
    const auto* placeholder = &Model().GetMissingParam().GetInfo();
    std::vector<GUI::ILightWidget*> widgets;
    for (const std::string& element : elements)
    {
        SCOPED_TRACE(element);
        ASSERT_TRUE(Parse(element));
        // Raw pointers to widgets that live in the skin; they stay usable through Disconnect,
        // which drops the bindings but not the widgets.
        widgets.push_back(Handler().GetLastClosedHost().lightWidget);
        ASSERT_NE(nullptr, ShownParam(widgets.back())) << "the widget the element names";
        EXPECT_EQ(placeholder, &ShownParam(widgets.back())->GetInfo()) << "before the link pass";
    }

    // Runs the link pass over everything parsed so far; until then a param_id does not change
    // which parameter a widget shows.
    ASSERT_TRUE(Handler().OnSkinEnd());
    CParamFaces::Const* gain = ModelTests::FindParam(Model(), "gain");
    ASSERT_NE(nullptr, gain);
    for (std::size_t i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(&gain->GetInfo(), &ShownParam(widgets[i])->GetInfo()) << elements[i] << ": bound in the link pass";
    auto* knob = dynamic_cast<CGUIImageParamKnob*>(widgets.front());
    ASSERT_NE(nullptr, knob);
    EXPECT_EQ(32, knob->GetKnobGraphics().GetFrameIndex()) << "0.5 of 64 frames";
    EXPECT_EQ(Core::C2DSize(8, 8), knob->GetGraphics()->GetSize()) << "one frame";

    skin->Disconnect();
    for (std::size_t i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(placeholder, &ShownParam(widgets[i])->GetInfo()) << elements[i] << ": the placeholder after close";
}

// A picture of 12 by 7 fixes both sides by itself. Tiling or stretching frees them, and a given
// side fixes that side alone: repeat with width 40 gives 40 by 7 with the height still free.
TEST_F(ParamControlElementsTest, AnImageTakesItsPicturesSizeUnlessTiledOrGivenASide)
{
    WritePicture(Picture("tile.png"), 12, 7, false);
    struct SCase
    {
        const char* attributes;
        bool fitWidth;
        bool fitHeight;
        Core::C2DSize size; // checked unless both sides are free
        int drawMode;
    };
    // With both flags set, stretch wins over repeat. The word TRUE is not true, and a width of -1
    // counts as not given, so both rows end like the first.
    const SCase cases[] = {
        {"", false, false, Core::C2DSize(12, 7), Graphics::CImageGraphics::kPlain},
        {" repeat=\"true\"", true, true, Core::C2DSize(), Graphics::CImageGraphics::kTiled},
        {" repeat=\"true\" width=\"40\"", false, true, Core::C2DSize(40, 7), Graphics::CImageGraphics::kTiled},
        {" repeat=\"true\" height=\"3\"", true, false, Core::C2DSize(12, 3), Graphics::CImageGraphics::kTiled},
        {" repeat=\"TRUE\"", false, false, Core::C2DSize(12, 7), Graphics::CImageGraphics::kPlain},
        {" stretch=\"true\" repeat=\"true\"", true, true, Core::C2DSize(), Graphics::CImageGraphics::kStretched},
        {" stretch=\"true\" width=\"30\" height=\"5\"", false, false, Core::C2DSize(30, 5),
         Graphics::CImageGraphics::kStretched},
        {" width=\"-1\"", false, false, Core::C2DSize(12, 7), Graphics::CImageGraphics::kPlain},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(Parse("<IMAGE image=\"" + Picture("tile.png") + "\"" + c.attributes + "/>"));
        auto* image = Last<GUI::LightWidgets::CBitmapLightWidget>();
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(c.drawMode, image->image.GetDrawMode());
        EXPECT_EQ(Core::C2DSize(12, 7), image->image.GetImageSize());
        EXPECT_FALSE(image->IsMouseSensitive()) << "a picture lets the mouse through unless told";
        ExpectPlaced(c.fitWidth, c.fitHeight, c.size);
    }
}

// One attribute text goes to six elements, and each is asked for the settings it reads. The first
// row gives the defaults, the second changes all of them, and the last two end on the defaults
// again, since none of their words selects another value.
TEST_F(ParamControlElementsTest, FlagsAndWordsCompareExactlyAndOtherTextsKeepTheDefault)
{
    WriteStrip(Picture("strip.png"), 6, 6, 4);
    struct SCase
    {
        const char* attributes;
        bool loop;
        GUI::EModifierKey reset;
        bool horizontal;
    };
    const SCase cases[] = {
        {"", true, GUI::kModifierAlt, false},
        {" loop=\"false\" reset_modifier_key=\"ctrl\" orientation=\"horizontal\" image_orientation=\"horizontal\"",
         false, GUI::kModifierControl, true},
        {" loop=\"FALSE\" reset_modifier_key=\"Ctrl\" orientation=\"Horizontal\" image_orientation=\"Horizontal\"",
         true, GUI::kModifierAlt, false},
        {" loop=\"0\" reset_modifier_key=\"control\" orientation=\"vertical\" image_orientation=\"h\"", true,
         GUI::kModifierAlt, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        const std::string rest = std::string(" image=\"") + Picture("strip.png") + "\"" + c.attributes + "/>";
        ASSERT_TRUE(Parse("<IMAGE_PARAM_BUTTON" + rest));
        auto* button = Last<CGUIImageParamButton>();
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(c.loop, button->IsLoop());
        EXPECT_EQ(c.reset, button->GetUserControl().GetResetModifierKey());
        EXPECT_EQ(!c.horizontal, button->GetWidgetGraphics().IsVertical()) << "image_orientation";

        ASSERT_TRUE(Parse("<INVISIBLE_PARAM_BUTTON" + rest));
        ASSERT_NE(nullptr, Last<CGUIInvisibleParamButton>());
        EXPECT_EQ(c.loop, Last<CGUIInvisibleParamButton>()->IsLoop());

        ASSERT_TRUE(Parse("<IMAGE_PARAM_KNOB" + rest));
        auto* knob = Last<CGUIImageParamKnob>();
        ASSERT_NE(nullptr, knob);
        EXPECT_EQ(c.reset, knob->GetMouseControl().GetResetModifierKey());
        EXPECT_EQ(c.horizontal, knob->GetMouseControl().IsHorizontal()) << "orientation";
        EXPECT_EQ(!c.horizontal, knob->GetKnobGraphics().IsVertical()) << "image_orientation";

        ASSERT_TRUE(Parse("<IMAGE_PARAM_SLIDER" + rest));
        auto* slider = Last<CSkinLinearParamSlider>();
        ASSERT_NE(nullptr, slider);
        EXPECT_EQ(c.reset, slider->GetMouseControl().GetResetModifierKey());
        EXPECT_EQ(c.horizontal, slider->GetMouseControl().IsHorizontal());
        EXPECT_EQ(c.horizontal, slider->GetSliderGraphics().GetBar().IsHorizontal());

        ASSERT_TRUE(Parse("<IMAGE_PARAM_METER" + rest));
        ASSERT_NE(nullptr, Last<CGUIImageParamMeter>());
        EXPECT_EQ(!c.horizontal, Last<CGUIImageParamMeter>()->GetMeterGraphics().IsVertical());

        ASSERT_TRUE(Parse("<IMAGE_PARAM_LINEAR_METER" + rest));
        ASSERT_NE(nullptr, Last<CGUIImageParamLinearMeter>());
        EXPECT_EQ(c.horizontal, Last<CGUIImageParamLinearMeter>()->GetMeterGraphics().GetBar().IsHorizontal());
    }
}

// A state is published only if the id is not empty and the name was required before the parse. Of
// the four cases just the last one meets both, and the checks after the loop rely on its being
// last.
TEST_F(ParamControlElementsTest, AParamButtonPublishesPushedAndLoopOnlyUnderARequiredId)
{
    for (const char* element : {"IMAGE_PARAM_BUTTON", "INVISIBLE_PARAM_BUTTON"})
    {
        SCOPED_TRACE(element);
        const std::string name = element;
        struct SCase
        {
            const char* id;
            bool required;
        };
        for (const SCase& c : {SCase{nullptr, true}, SCase{"", true}, SCase{"free", false}, SCase{"wrap", true}})
        {
            // The element's name goes in front, so the second element gets ids of its own in the
            // same model: IMAGE_PARAM_BUTTONwrap and INVISIBLE_PARAM_BUTTONwrap. Without an id, or
            // with an empty one, the text stays empty.
            const std::string id = c.id != nullptr && *c.id != 0 ? name + c.id : "";
            SCOPED_TRACE(c.id != nullptr ? c.id : "(no id)");
            if (c.required)
            {
                // For the first two cases this requires the bare names .pushed and .loop, and even
                // so nothing may appear under them.
                Require((id + ".pushed").c_str());
                Require((id + ".loop").c_str());
            }
            const std::string idAttribute = c.id != nullptr ? " id=\"" + id + "\"" : "";
            EXPECT_TRUE(Parse("<" + name + idAttribute + " loop=\"false\"/>")) << "nothing published is no failure";
            const bool expected = c.id != nullptr && *c.id != 0 && c.required;
            EXPECT_EQ(expected, Published(id + ".pushed"));
            EXPECT_EQ(expected, Published(id + ".loop"));
        }
        const std::string loop = name + "wrap.loop";
        // The element said loop false, so the published value starts at 0 and not at the looping
        // default.
        ModelTests::ExpectPublished(Model(), {loop.c_str(), true, "Loop", 0.0, 1.0, 0.0,
                                              DataModel::Objects::kParamTypeBoolean, {{0.0, "false"}, {1.0, "true"}}});
        GUI::ILightWidget* widget = Handler().GetLastClosedHost().lightWidget;
        // Reads the flag from the widget, whichever of the two button classes it is; the second
        // cast throws if it is neither.
        auto isLoop = [widget]() {
            if (auto* image = dynamic_cast<CGUIImageParamButton*>(widget))
                return image->IsLoop();
            return dynamic_cast<CGUIInvisibleParamButton&>(*widget).IsLoop();
        };
        CParamFaces::Writable* published = ModelTests::FindWritableParam(Model(), loop.c_str());
        ASSERT_NE(nullptr, published);
        published->SetValue(1.0);
        EXPECT_TRUE(isLoop()) << "the flag itself, not a copy";
        published->SetValue(0.0);
        EXPECT_FALSE(isLoop());
    }
}

// Six controls publish a pushed state and a position. The two meters in the second loop publish a
// value that can be found but not written, and they let the mouse through.
TEST_F(ParamControlElementsTest, TheOtherPushableControlsPublishTheirPushedStateUnderAnyRequiredId)
{
    const char* elements[] = {"IMAGE_PARAM_TOGGLE_SWITCH", "INVISIBLE_PARAM_TOGGLE_SWITCH", "IMAGE_PARAM_SLIDER",
                              "IMAGE_PARAM_KNOB", "IMAGE_PARAM_MENU_BUTTON", "INVISIBLE_PARAM_MENU_BUTTON"};
    for (const char* element : elements)
    {
        SCOPED_TRACE(element);
        const std::string id = std::string("c") + element;
        Require((id + ".pushed").c_str());
        Require((id + ".value").c_str());
        EXPECT_TRUE(Parse(std::string("<") + element + " id=\"" + id + "\"/>"));
        EXPECT_TRUE(Published(id + ".pushed"));
        EXPECT_TRUE(Published(id + ".value")) << "the control's position";
        EXPECT_FALSE(Published(id + ".loop")) << "only buttons loop";
        EXPECT_TRUE(Handler().GetLastClosedHost().lightWidget->IsMouseSensitive());
    }
    for (const char* element : {"IMAGE_PARAM_METER", "IMAGE_PARAM_LINEAR_METER"})
    {
        SCOPED_TRACE(element);
        const std::string id = std::string("m") + element;
        Require((id + ".value").c_str());
        EXPECT_TRUE(Parse(std::string("<") + element + " id=\"" + id + "\"/>"));
        EXPECT_TRUE(Published(id + ".value"));
        EXPECT_EQ(nullptr, ModelTests::FindWritableParam(Model(), (id + ".value").c_str())) << "read-only";
        EXPECT_FALSE(Handler().GetLastClosedHost().lightWidget->IsMouseSensitive());
    }
}

// These controls take no size from a picture, so a side that is not given stays free. A width of x
// is no number and counts as missing: that row ends with a free width and height 12.
TEST_F(ParamControlElementsTest, AnInvisibleControlTakesTheGivenSidesAndLeavesTheOthersFree)
{
    struct SCase
    {
        const char* attributes;
        bool fitWidth;
        bool fitHeight;
        Core::C2DSize size;
    };
    const SCase cases[] = {
        {"", true, true, Core::C2DSize()},
        {" width=\"30\"", false, true, Core::C2DSize(30, 0)},
        {" height=\"12\"", true, false, Core::C2DSize(0, 12)},
        {" width=\"30\" height=\"12\"", false, false, Core::C2DSize(30, 12)},
        {" width=\"x\" height=\"12\"", true, false, Core::C2DSize(0, 12)},
    };
    for (const char* element : {"INVISIBLE_PARAM_BUTTON", "INVISIBLE_PARAM_TOGGLE_SWITCH", "INVISIBLE_PARAM_MENU_BUTTON"})
    {
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(element) + c.attributes);
            ASSERT_TRUE(Parse(std::string("<") + element + c.attributes + "/>"));
            ExpectPlaced(c.fitWidth, c.fitHeight, c.size);
        }
    }
}

TEST_F(ParamControlElementsTest, ASliderHoldsItsThumbAtBothEndsAndAGivenSideReplacesOnlyThatSide)
{
    // A vertical track of 10 x 100 and a thumb of 20 x 10: the thumb's centre
    // (9, 4) sticks out 4 pixels above the course and 5 below it.
    WriteColouredPicture(Picture("track.png"), 10, 100, 0, 0, 200);
    WriteColouredPicture(Picture("thumb.png"), 20, 10, 200, 200, 200);
    const std::string images =
        " image=\"" + Picture("track.png") + "\" thumb_image=\"" + Picture("thumb.png") + "\"";
    struct SCase
    {
        const char* attributes;
        Core::C2DSize size;
    };
    // The thumb's overhang makes the length 4 + 100 + 5 = 109, and its own 20 pixels are wider
    // than the track's 10. Margins of 6 are larger than 4 and 5, so the thumb stays inside the
    // track and the length is 100. A given side replaces one number: height 60 leaves the width at
    // 20.
    const SCase cases[] = {
        {"", Core::C2DSize(20, 109)},
        {" width=\"50\"", Core::C2DSize(50, 109)},
        {" height=\"60\"", Core::C2DSize(20, 60)},
        {" width=\"-1\" height=\"-1\"", Core::C2DSize(20, 109)},
        {" margin_before=\"6\" margin_after=\"6\"", Core::C2DSize(20, 100)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(Parse("<IMAGE_PARAM_SLIDER" + images + c.attributes + "/>"));
        auto* slider = Last<CSkinLinearParamSlider>();
        ASSERT_NE(nullptr, slider);
        EXPECT_EQ(c.size, slider->GetGraphics()->GetSize());
        ExpectPlaced(false, false, c.size);
    }

    // The count reaches the mapping whatever it is: on the placeholder, a
    // real parameter, none leaves the slider continuous.
    struct SCount
    {
        const char* attributes;
        int count;
    };
    // Without the attribute, or with text that is no number, the count is -1; 7 is passed on as it
    // is.
    for (const SCount& c : {SCount{"", -1}, SCount{" positions_count=\"7\"", 7}, SCount{" positions_count=\"x\"", -1}})
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(Parse("<IMAGE_PARAM_SLIDER" + images + c.attributes + "/>"));
        EXPECT_EQ(c.count, Last<CSkinLinearParamSlider>()->GetParamControl().GetPositionsCount());
    }

    // "pixel_range" -1 is no attribute at all.
    ASSERT_TRUE(Parse("<IMAGE_PARAM_SLIDER" + images + "/>"));
    // The unset range is measured, not written down as a number, and kept as a value, because the
    // next parse makes another slider the last one.
    const double unset = Last<CSkinLinearParamSlider>()->GetMouseControl().GetPixelRange();
    ASSERT_TRUE(Parse("<IMAGE_PARAM_SLIDER" + images + " pixel_range=\"-1\"/>"));
    EXPECT_EQ(unset, Last<CSkinLinearParamSlider>()->GetMouseControl().GetPixelRange());
    EXPECT_EQ(unset, Last<CSkinLinearParamSlider>()->GetKeyboardControl().GetPixelRange());
    ASSERT_TRUE(Parse("<IMAGE_PARAM_SLIDER" + images + " pixel_range=\"250\"/>"));
    EXPECT_EQ(250.0, Last<CSkinLinearParamSlider>()->GetMouseControl().GetPixelRange());
    EXPECT_EQ(250.0, Last<CSkinLinearParamSlider>()->GetKeyboardControl().GetPixelRange());
}

// The meter already has its size after parsing, but its frame depends on the link pass, which
// binds it to gain. Of frames 0 to 4, 0.5 shows 2, 1.0 the last one, 4, and 0.1 still 0.
TEST_F(ParamControlElementsTest, AFilmStripMeterShowsTheFrameOfItsParametersValue)
{
    WriteStrip(Picture("meter.png"), 6, 4, 5);
    Require("gain");
    ASSERT_TRUE(Parse(kGainModel));
    ASSERT_TRUE(Parse("<IMAGE_PARAM_METER param_id=\"gain\" images_count=\"5\" image=\"" + Picture("meter.png") +
                      "\"/>"));
    auto* meter = Last<CGUIImageParamMeter>();
    ASSERT_NE(nullptr, meter);
    EXPECT_EQ(Core::C2DSize(6, 4), meter->GetGraphics()->GetSize()) << "one frame";
    ASSERT_TRUE(Handler().OnSkinEnd());
    EXPECT_EQ(2, meter->GetMeterGraphics().GetFrameIndex());
    ModelTests::FindWritableParam(Model(), "gain")->SetValue(1.0);
    EXPECT_EQ(4, meter->GetMeterGraphics().GetFrameIndex());
    ModelTests::FindWritableParam(Model(), "gain")->SetValue(0.1);
    EXPECT_EQ(0, meter->GetMeterGraphics().GetFrameIndex());
}

// A short format is completed, .1 to %.1f, while 5d is refused. The refusal costs one warning, and
// the element is parsed and has its menu action all the same.
TEST_F(ParamControlElementsTest, AMenuButtonsRefusedValueFormatIsAWarningAndNoFailure)
{
    struct SCase
    {
        const char* format;
        // Null where the format is refused: the text kept instead is not checked.
        const char* kept;
        int warnings;
    };
    for (const char* element : {"IMAGE_PARAM_MENU_BUTTON", "INVISIBLE_PARAM_MENU_BUTTON"})
    {
        for (const SCase& c : {SCase{".1", "%.1f", 0}, SCase{"5d", nullptr, 1}})
        {
            SCOPED_TRACE(std::string(element) + " " + c.format);
            log.Clear();
            ASSERT_TRUE(Parse(std::string("<") + element + " value_format=\"" + c.format + "\"/>"));
            GUI::ILightWidget* widget = Handler().GetLastClosedHost().lightWidget;
            CDropDownListButtonAction* action = nullptr;
            if (auto* image = dynamic_cast<CGUIImageParamDropDownList*>(widget))
                action = &image->GetMenuAction();
            else if (auto* invisible = dynamic_cast<CGUIInvisibleParamDropDownList*>(widget))
                action = &invisible->GetMenuAction();
            ASSERT_NE(nullptr, action);
            int warnings = 0;
            for (const auto& message : log.GetMessages())
            {
                const std::string text = message.text.GetString();
                warnings += message.type == Core::IMessageLog::kWarning &&
                            text.find("Invalid value format") != std::string::npos;
            }
            EXPECT_EQ(c.warnings, warnings);
            if (c.kept != nullptr)
            {
                EXPECT_STREQ(c.kept, action->GetItemTextViewer().GetConverter().GetFormat());
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Whole skins: the fixture skins copied beside their pictures, loaded in a
// skin widget of a window, driven by the platform's events, read by pixels.

class ParamControlSkinsTest : public GUI::Testing::CWidgetTest
{
protected:
    // The widget goes first, while the window it was opened in and the pictures it shows still
    // exist; the base takes down its own part last.
    void TearDown() override
    {
        widget.reset();
        GUI::CResourcesManager::GetInstance().ReleaseResources(true);
        GUI::Testing::CWidgetTest::TearDown();
    }
    // Pictures must be written to the folder before this is called, since the skin is loaded from
    // a copy placed beside them. On failure the report's messages become test failures and false
    // is returned; on success the window has been displayed once, so pixels can be read right
    // away.
    bool Open(const std::string& fixture)
    {
        widget = std::make_unique<CGUISkinWidget>();
        widget->SetShowLoadingReport(false);
        widget->SetReportTarget(&report);
        widget->SetSize(Core::C2DSize(200, 100));
        const std::string path = folder.Write(fixture, FixtureText(fixture));
        if (!widget->Open(Content(), path.c_str(), true))
        {
            for (const auto& message : report.GetMessages())
                ADD_FAILURE() << message.text.GetString();
            return false;
        }
        Display();
        return true;
    }
    ISkinModel& Model() { return widget->GetSkinUI()->GetSkinModel(); }
    CParamFaces::Writable& Param(const char* id)
    {
        CParamFaces::Writable* param = ModelTests::FindWritableParam(Model(), id);
        EXPECT_NE(nullptr, param) << id;
        return *param;
    }
    // The red component there: the frame a strip shows.
    unsigned Red(int x, int y) { return Pixel(x, y).r; }

    CScratchFolder folder;
    // Declared before the widget that is given its address, so it is also destroyed after it.
    CoreUtilities::CMemMessageLog report;
    std::unique_ptr<CGUISkinWidget> widget;
};

// Follows one drag from pixels to the model and back to pixels. Frame n of the strip is drawn with
// red n, so the colour at a point names the frame.
TEST_F(ParamControlSkinsTest, AKnobShowsTheFrameOfItsValueAndADragIsOneGestureOfTheSkin)
{
    WriteStrip(folder.GetPath() + "/knob.png", 20, 20, 64);
    ASSERT_TRUE(Open("knob.xml"));
    EXPECT_EQ(Opaque(32, 0, 0), Pixel(10, 10)) << "frame 32 of 64 at 0.5";

    CParamFaces::Writable& gain = Param("gain");
    ISkinUI& skin = *widget->GetSkinUI();
    DataModel::Testing::CEventLog events;
    events.Watch(skin.GetBeginCaptureEvent(), "skin begin");
    events.Watch(gain.GetBeginCaptureEvent(), "begin");
    // The value entry also notes whether the skin is captured at that very moment, which shows
    // that the change falls inside the skin's gesture.
    events.Watch(gain.GetValueChangedEvent(), "value", [&gain, &skin] {
        return std::to_string(gain.GetValue()) + (skin.IsCaptured() ? " in the skin's gesture" : "");
    });
    events.Watch(gain.GetEndCaptureEvent(), "end");
    events.Watch(skin.GetEndCaptureEvent(), "skin end");
    // 30 pixels up: half of the default 60-pixel range.
    Input().Drag(10, 10, 10, -20);
    // The control ends its own gesture first, then the parameter's: the
    // skin, following the control, has ended by the parameter's end.
    const std::vector<std::string> expected = {"skin begin", "begin", "value:1.000000 in the skin's gesture",
                                               "skin end", "end"};
    // The whole list is compared, so a second value or gesture would fail too. 30 of 60 pixels add
    // 0.5 to the 0.5 at the start, which gives the 1.000000.
    EXPECT_EQ(expected, events.Entries());
    Display();
    EXPECT_EQ(Opaque(63, 0, 0), Pixel(10, 10));
}

// Clicks twice from the last of three positions, once with looping and once without. Writing wrap
// in the model between the clicks switches the looping off, with no reload of the skin.
TEST_F(ParamControlSkinsTest, AButtonsLoopFlagDrivenFromTheModelChangesTheNextClick)
{
    WriteStrip(folder.GetPath() + "/button.png", 20, 20, 3);
    ASSERT_TRUE(Open("button.xml"));
    CParamFaces::Writable& mode = Param("mode");
    EXPECT_EQ(2.0, mode.GetValue());
    EXPECT_EQ(Opaque(2, 0, 0), Pixel(10, 10)) << "the last frame";
    Input().Click(10, 10);
    EXPECT_EQ(0.0, mode.GetValue()) << "looping: the last position goes on to the first";

    // The first click moved on to 0, so the position is put back to the last one, where the flag
    // makes a difference.
    mode.SetValue(2.0);
    Param("wrap").SetValue(0.0);
    Input().Click(10, 10);
    EXPECT_EQ(2.0, mode.GetValue()) << "no longer looping, at once";
    Display();
    EXPECT_EQ(Opaque(2, 0, 0), Pixel(10, 10));
}

// The test writes level, and the parameter called shown, which has no writable face, follows it.
// The bar fills from below: at 0.25 the lit part starts at row 75, so row 95 is lit and row 60 is
// not; at 0.5 it starts at row 50 and takes in row 60.
TEST_F(ParamControlSkinsTest, ALinearMeterFollowsItsReadOnlyParameter)
{
    WriteColouredPicture(folder.GetPath() + "/bar.png", 10, 100, 0, 0, 200);
    WriteColouredPicture(folder.GetPath() + "/lit.png", 10, 100, 0, 200, 0);
    ASSERT_TRUE(Open("linear_meter.xml"));
    ASSERT_EQ(nullptr, ModelTests::FindWritableParam(Model(), "shown")) << "the meter's parameter is read-only";
    const Platform::Testing::CPixel unlit = Opaque(0, 0, 200);
    const Platform::Testing::CPixel lit = Opaque(0, 200, 0);
    struct SCase
    {
        double level;
        // Rows from the top of the bar, lit from the bottom up.
        Platform::Testing::CPixel row10;
        Platform::Testing::CPixel row60;
        Platform::Testing::CPixel row95;
    };
    const SCase cases[] = {
        {0.0, unlit, unlit, unlit},
        {0.25, unlit, unlit, lit},
        {0.5, unlit, lit, lit},
        {1.0, lit, lit, lit},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.level);
        Param("level").SetValue(c.level);
        // Pixels come from the last drawing, so each new level needs one.
        Display();
        EXPECT_EQ(c.row10, Pixel(5, 10));
        EXPECT_EQ(c.row60, Pixel(5, 60));
        EXPECT_EQ(c.row95, Pixel(5, 95));
    }
}

} // namespace
