// The shared attributes of text drawers, viewers and controls, the images
// of widget states, the style and content of windows, and bindings by id,
// read as the element handlers read them.

#include "SkinEngine/ui/tests/support/ElementsRig.h"

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/WindowController.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/controls/ParamControl.h"
#include "graphics/ImageCatalog.h"
#include "graphics/TextDrawer.h"
#include "graphics/tests/support/TextSource.h"
#include "gui/GenericWindow.h"
#include "gui/opengl/Objects3D.h"
#include "gui/widgets/PushableWidgetState.h"
#include "gui/macos/ResourcesManager.h"
#include "gui/macos/Tooltip.h"

#include <climits>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// Gives the tests direct access to the handler's attribute readers, so a reader can be checked on
// attributes made by hand without parsing an element. Tests that need a real element parse one
// through the builder.
class SharedAttributesTest : public CElementsTest
{
};

TEST_F(SharedAttributesTest, TextAttributesReadExactWordsAndTheContextsStyle)
{
    struct SCase
    {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        int fitMode;
        std::uint8_t flags;
        int hAlign;
        int vAlign;
    };
    const std::uint8_t single = Graphics::CTextSettings::kSingleLine;
    const std::uint8_t wordBreak = Graphics::CTextSettings::kWordBreak;
    // A word that is not matched exactly counts as absent: "Ellipsis" gives fit mode 0, and
    // "middle" and "Top" give the default alignment 1. Likewise multiline "yes" leaves the text on
    // a single line, while "true" clears that flag, so with word_break only the word break flag
    // remains.
    const SCase cases[] = {
        {{}, 0, single, 1, 1},
        {{{"fit_text", "ellipsis"}, {"text_h_align", "left"}, {"text_v_align", "bottom"}}, 2, single, 0, 2},
        {{{"fit_text", "Ellipsis"}, {"text_h_align", "middle"}, {"text_v_align", "Top"}}, 0, single, 1, 1},
        {{{"fit_text", "truncate"}, {"multiline", "true"}, {"word_break", "true"}}, 1, wordBreak, 1, 1},
        {{{"fit_text", "abbreviate"}, {"multiline", "yes"}, {"text_h_align", "right"}}, 3, single, 2, 1},
    };
    // None of the rows has a colour or an angle of its own, so the values checked at the end of
    // the loop can only come from this pushed style. The pop after the loop balances it.
    Handler().PushTextStyle(MakeAttributes({{"text_color", "#102030"}, {"font_escapement", "90"}}), false);
    for (const SCase& c : cases)
    {
        const Graphics::Testing::CTextSource text("Gain");
        Graphics::CTextDrawer drawer(text);
        // A known starting value, so that a 0 in the table does not depend on how a new drawer
        // begins.
        drawer.SetFitMode(0);
        EXPECT_TRUE(Handler().ApplyTextAttributes(drawer, MakeAttributes(c.attributes)));
        EXPECT_EQ(c.fitMode, drawer.GetFitMode());
        const Graphics::CTextSettings& settings = drawer.GetTextSettings();
        EXPECT_EQ(c.flags, settings.flags);
        EXPECT_EQ(c.hAlign, settings.horizontalAlignment);
        EXPECT_EQ(c.vAlign, settings.verticalAlignment);
        EXPECT_EQ(90.0, settings.angle);
        EXPECT_EQ(Graphics::CColor(0x10, 0x20, 0x30), drawer.GetTextColor());
    }
    Handler().PopElementContext();
}

// A parameter control element, as the knobs and sliders read theirs.
class CControlFactory : public virtual ICustomWidgetFactory
{
public:
    explicit CControlFactory(ISkinModel& model) : m_model(model) {}
    Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
    // Builds the control on the model's placeholder parameter, reads its attributes under the
    // element's prefix, then asks for the connection. The real parameter named by param_id arrives
    // later, in the link pass. The prefix is null for an element without one.
    ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) override
    {
        // Each control has its own allocation, so references to it stay valid when the vector
        // grows with the next element.
        controls.push_back(std::make_unique<DataModel::Controls::CParamControl>(m_model.GetMissingParam()));
        DataModel::Controls::CParamControl& control = *controls.back();
        results.push_back(handler->SetupParamControl(control, attributes, attributes.GetValue("prefix")));
        handler->ConnectParam(control, attributes, "");
        return new CProbeWidget(&connects);
    }

    // Used without a check in CreateWidget, so it has to be set before the first element of this
    // kind is parsed.
    CSkinUIElementsHandler* handler = nullptr;
    std::vector<std::unique_ptr<DataModel::Controls::CParamControl>> controls;
    // Runs parallel to the controls: entry i is what SetupParamControl returned for control i.
    std::vector<bool> results;
    int connects = 0;

private:
    ISkinModel& m_model;
};

class ControlThroughASkinTest : public SharedAttributesTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the model and the handler used below come from
        // it.
        SharedAttributesTest::SetUp();
        factory = std::make_unique<CControlFactory>(Model());
        factory->handler = &Handler();
        Handler().RegisterCustomWidget("CONTROL", factory.get(), false);
        Handler().RegisterElementHandlers();
    }
    void TearDown() override
    {
        // The model lets go of what it publishes over the controls first;
        // the controls go before the model's placeholders they rest on.
        skin->Close();
        factory.reset();
        SharedAttributesTest::TearDown();
    }
    std::unique_ptr<CControlFactory> factory;
};

TEST_F(ControlThroughASkinTest, AControlPublishesItsValueAsARealFractionAndItsPositionsCount)
{
    // As the pre-parse pass would require them.
    for (const char* id : {"p", "k.value", "k.positions_count", "k.zoom", "k.reverse", "j.x_value"})
        Require(id);
    // The first control uses the plain attribute names. The second reads its own under "x_", so
    // x_fine_ratio is its fine ratio and its value is published as j.x_value.
    ASSERT_TRUE(builder->Parse("<COLUMN>"
                               "<MODEL><PARAM id=\"p\" max=\"10\" default=\"5\"/></MODEL>"
                               "<CONTROL id=\"k\" param_id=\"p\" positions_count=\"11\" zoom=\"2\" reverse=\"true\"/>"
                               "<CONTROL id=\"j\" prefix=\"x_\" x_fine_ratio=\"0\" param_id=\"p\"/>"
                               "</COLUMN>"));
    ASSERT_TRUE(Handler().OnSkinEnd());
    // The checks below index the controls directly, so both have to exist.
    ASSERT_EQ(2u, factory->controls.size());
    DataModel::Controls::CParamControl& knob = *factory->controls[0];
    EXPECT_TRUE(factory->results[0]);

    EXPECT_EQ(11, knob.GetPositionsCount());
    EXPECT_EQ(2.0, knob.GetZoom());
    EXPECT_TRUE(knob.IsReverse());
    EXPECT_EQ(10, knob.GetFineRatio()) << "the default fine ratio";
    // The descriptions are compared by address, which shows that the control has left the
    // placeholder for the parameter p.
    EXPECT_EQ(&knob.GetParam()->GetInfo(), &ModelTests::FindParam(Model(), "p")->GetInfo()) << "bound in the link pass";

    // The published range is 0 to 1 although p runs from 0 to 10, because it is the control's
    // position that is published. The expected value is read from the control, so zoom and reverse
    // need not be worked out here.
    ModelTests::ExpectPublished(Model(), {"k.value", true, "k.value", 0.0, 1.0, knob.GetPosition(),
                                          DataModel::Objects::kParamTypeReal, {}});
    CParamFaces::Const* positions = ModelTests::FindParam(Model(), "k.positions_count");
    ASSERT_NE(nullptr, positions);
    // The count given in the attribute becomes both the default and the current value.
    EXPECT_EQ(11.0, positions->GetInfo().GetDefault());
    EXPECT_EQ(INT_MAX, positions->GetInfo().GetMax()) << "the full range of counts";
    EXPECT_EQ(11.0, positions->GetValue());
    EXPECT_NE(nullptr, ModelTests::FindWritableParam(Model(), "k.zoom"));
    EXPECT_NE(nullptr, ModelTests::FindWritableParam(Model(), "k.reverse"));
    // The control could offer more than the skin asked for; what was not in the required list
    // stays unpublished.
    EXPECT_EQ(nullptr, ModelTests::FindParam(Model(), "k.offset")) << "not required";

    // Writing the value moves the control along its mapping.
    ModelTests::FindWritableParam(Model(), "k.value")->SetValue(1.0);
    // The fraction is the position itself, so 1.0 comes back unchanged even with reverse on and a
    // zoom of 2.
    EXPECT_EQ(1.0, knob.GetPosition());
    EXPECT_NE(nullptr, ModelTests::FindWritableParam(Model(), "j.x_value")) << "the prefix names the object";
    EXPECT_EQ(1, factory->controls[1]->GetFineRatio()) << "a ratio below 1 is 1";

    // A closed skin leaves the controls on the model's placeholder.
    skin->Close();
    // The control is still alive here because the factory owns it until TearDown. TearDown closes
    // the skin a second time, so closing has to be repeatable.
    EXPECT_EQ(&Model().GetMissingParam().GetInfo(), &knob.GetParam()->GetInfo());
}

TEST_F(SharedAttributesTest, WindowStyleFlagsComeFromExactWords)
{
    struct SCase
    {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        std::uint32_t flags;
    };
    // The flags a window gets with no attributes at all, 0x37 together.
    const std::uint32_t defaults = 0x01 | 0x02 | 0x04 | 0x10 | 0x20;
    // A flag that is on by default is cleared only by "false", and one that is off is set only by
    // "true", so "no" and "yes" change nothing. Turning off close and the title bar clears 0x21
    // and leaves 0x16; the last row clears 0x10 and adds 0x48, which gives 0x6F.
    const SCase cases[] = {
        {{}, defaults},
        {{{"enable_resize", "yes"}}, defaults},
        {{{"enable_resize", "true"}}, defaults | 0x80},
        {{{"enable_close", "no"}}, defaults},
        {{{"enable_close", "false"}, {"enable_titlebar", "false"}}, defaults & ~0x21u},
        {{{"borderless", "true"}, {"floating", "true"}, {"enable_sys_menu", "false"}}, (defaults & ~0x10u) | 0x48},
    };
    for (const SCase& c : cases)
    {
        GUI::CGenericWindow window;
        // Starts with bits set that no row expects, which shows that the reader replaces the flags
        // instead of adding to them.
        window.SetStyleFlags(0xFFFF);
        EXPECT_TRUE(Handler().ReadWindowFlags(window, MakeAttributes(c.attributes)));
        EXPECT_EQ(c.flags, window.GetStyleFlags()) << c.attributes.size();
    }
}

TEST_F(SharedAttributesTest, AWindowsContentNeitherHidesFadesNorMovesByTheWindowsAttributes)
{
    struct SCase
    {
        const char* id;
        const char* contentId;
    };
    // An id gets the suffix ".content", so that window and content can be told apart by name; a
    // window without an id must not produce one for its content.
    for (const SCase& c : {SCase{"w", "w.content"}, SCase{"", ""}, SCase{nullptr, nullptr}})
    {
        Containers::CNamedAttributes source = MakeAttributes({{"display", "false"},
                                                              {"visible", "false"},
                                                              {"opacity", "0.5"},
                                                              {"h_position", "10"},
                                                              {"v_position", "20"},
                                                              {"mouse_sensitive", "false"},
                                                              {"width", "300"}});
        if (c.id != nullptr)
            source.SetValue("id", c.id);
        Containers::CNamedAttributes content;
        CSkinUIElementsHandler::MakeWindowContentAttributes(content, source);
        if (c.contentId != nullptr)
            EXPECT_STREQ(c.contentId, content.GetValue("id"));
        else
            EXPECT_EQ(nullptr, content.GetValue("id"));
        // These act on the window as a whole. Left on the content they would apply a second time:
        // an opacity of 0.5 on both would show as 0.25, and the position would shift the content
        // inside its window.
        for (const char* removed : {"display", "visible", "opacity", "h_position", "v_position"})
            EXPECT_EQ(nullptr, content.GetValue(removed)) << removed;
        // This one is neither copied nor dropped but forced: the window says "false" and the
        // content still gets "true". The width shows that other attributes pass through unchanged.
        EXPECT_STREQ("true", content.GetValue("mouse_sensitive"));
        EXPECT_STREQ("300", content.GetValue("width"));
    }
}

TEST_F(SharedAttributesTest, AWindowStartsItsContentWithAnEmptyCellInItsOwnHost)
{
    ASSERT_TRUE(builder->Parse("<COLUMN/>"));
    Layout::IGroupLayoutCell* column = dynamic_cast<Layout::IGroupLayoutCell*>(Handler().GetTopLevelCells().at(0));
    Handler().PushLayoutCell(nullptr, MakeAttributes({}));
    Handler().PopElementContext();
    CSkinUIElementsHandler::CHandlerState state;
    // Restoring a state with this root makes the column the current cell, the situation of a
    // window met inside a layout.
    state.rootCell = column;
    Handler().RestoreHandlerState(state);

    state.rootHost.window = AddWindow();
    Handler().RestoreHandlerState(state);
    GUI::CGenericWindow* window = new GUI::CGenericWindow;
    EXPECT_TRUE(Handler().BeginWindow(window, MakeAttributes({})));
    // Were the column still current here, the window's content would be laid out as one of its
    // entries.
    EXPECT_EQ(nullptr, Handler().GetCurrentLayoutCell()) << "the content is no child of the cell around the window";
    EXPECT_EQ(window, Handler().GetCurrentHost().window);
    // The cast gives the address of the open list part of the controller, which is what has to be
    // compared with the current list.
    EXPECT_EQ(&Handler().GetCurrentOpenList(),
              static_cast<ISkinWidgetOpenList*>(Handler().GetLastWindowController()));
    EXPECT_EQ(1, Handler().GetLastWindowController()->GetOpenCommandCount()) << "the window's own creation";
    // The widget is ended before its controller is popped; after both, the cell that was current
    // before the window is current again.
    EXPECT_TRUE(Handler().OnWidgetEnd());
    Handler().PopWindowController();
    EXPECT_EQ(column, Handler().GetCurrentLayoutCell());
}


TEST_F(SharedAttributesTest, StateImagesFillTheirSlotsAndKeepTheOthers)
{
    CScratchFolder folder;
    const std::string normal = folder.GetPath() + "/button.png";
    // The last argument sets the transparency, which serves as a mark: only the hover picture is
    // transparent, so the catalog's answer tells which file a slot was filled from.
    WritePicture(normal, 6, 6, false);
    WritePicture(folder.GetPath() + "/button_hover.png", 6, 6, true);
    WritePicture(folder.GetPath() + "/pushed.png", 6, 6, false);
    Graphics::CImageCatalog catalog(5);
    // The hover picture is not named in the attributes. It is found by its suffix, next to the
    // normal image, while the pushed one is given by its own attribute.
    EXPECT_TRUE(Handler().LoadStateImages(
        catalog, MakeAttributes({{"image", normal.c_str()}, {"image_pushed", (folder.GetPath() + "/pushed.png").c_str()}})));
    struct SSlot
    {
        int index;
        // A slot that should hold the same image: 1 for the states that fall back to the normal
        // one, and the slot itself for those with a picture of their own.
        int image;
        bool transparent;
    };
    // 0 disabled, 1 normal, 2 focused, 3 mouse over, 4 pushed.
    // A state without a file of its own falls back, as the reader's lookup
    // of a suffixed name does, to the normal image.
    for (const SSlot& slot : {SSlot{0, 1, false}, SSlot{1, 1, false}, SSlot{2, 1, false}, SSlot{3, 3, true},
                              SSlot{4, 4, false}})
    {
        ASSERT_NE(nullptr, catalog.GetImage(slot.index)) << slot.index;
        EXPECT_TRUE(catalog.IsSameImage(slot.index, slot.image)) << slot.index;
        EXPECT_EQ(slot.transparent, catalog.IsTransparent(slot.index)) << slot.index;
    }
    // A slot always matches itself, so the loop alone does not show that slots 3 and 4 differ from
    // the normal image. These two checks do.
    EXPECT_FALSE(catalog.IsSameImage(3, 1));
    EXPECT_FALSE(catalog.IsSameImage(4, 1));
    // The manager is a shared instance, so pictures loaded from the scratch folder would otherwise
    // outlast this test.
    GUI::CResourcesManager::GetInstance().ReleaseResources(true);
}

} // namespace

namespace {

TEST(StyleWords, EachReaderKnowsItsExactWordsAndDefaultsOtherwise)
{
    typedef CSkinUIElementsHandler H;
    struct SCase
    {
        const char* value;
        int pen;
        int graph;
        bool curve;
        int draw;
        int reset;
    };
    // Each row gives one word to all the readers at once, which shows that a reader ignores the
    // words of the others. "dash" sets only the pen, to 1. "curve" is no graph style number and
    // leaves 0, but turns on the separate curve test. The draw style defaults to 2, not 0, and
    // "Dash" with a capital changes nothing.
    const SCase cases[] = {
        {nullptr, 0, 0, false, 2, 0},     {"dash", 1, 0, false, 2, 0},     {"dot", 2, 0, false, 2, 0},
        {"dash_dot", 3, 0, false, 2, 0},  {"dash_dot_dot", 4, 0, false, 2, 0}, {"bargraph", 0, 1, false, 2, 0},
        {"filled", 0, 2, false, 2, 0},    {"curve", 0, 0, true, 2, 0},     {"points", 0, 0, false, 0, 0},
        {"wireframe", 0, 0, false, 1, 0}, {"ctrl", 0, 0, false, 2, 2},     {"Dash", 0, 0, false, 2, 0},
    };
    for (const SCase& c : cases)
    {
        Containers::CNamedAttributes attributes;
        if (c.value != nullptr)
        {
            for (const char* name : {"pen_style", "graph_style", "x_draw_style", "reset_modifier_key"})
                attributes.SetValue(name, c.value);
        }
        const char* trace = c.value != nullptr ? c.value : "(absent)";
        EXPECT_EQ(c.pen, H::ReadPenStyle(attributes, "pen_style")) << trace;
        EXPECT_EQ(c.graph, H::ReadGraphStyle(attributes, "graph_style")) << trace;
        EXPECT_EQ(c.curve, H::IsCurveGraphStyle(attributes, "graph_style")) << trace;
        // This reader takes a prefix and completes the name to x_draw_style, whereas the pen and
        // graph readers take the whole attribute name.
        EXPECT_EQ(c.draw, H::ReadDrawStyle(attributes, "x_")) << trace;
        EXPECT_EQ(c.reset, H::ReadResetModifierKey(attributes)) << trace;
    }
}

TEST_F(SharedAttributesTest, A3DObjectTakesItsPlaceAndPublishesBothPropertiesWhenRequired)
{
    // Both properties are asked for before the attributes are read, since that is when they are
    // published.
    Require("o.opacity");
    Require("o.visible");
    GUI::OpenGL::C3DCompositeObject object;
    EXPECT_TRUE(Handler().Read3DObjectAttributes(
        object, MakeAttributes({{"id", "o"}, {"opacity", "0.25"}, {"visible", "False"}, {"y_position", "-2.5"}})));
    EXPECT_FLOAT_EQ(0.25f, object.GetOpacity());
    // Hiding needs the exact word, so "False" with a capital leaves the object visible.
    EXPECT_TRUE(object.IsVisible()) << "only false hides";
    // A coordinate without an attribute stays at 0.
    EXPECT_FLOAT_EQ(0.0f, object.GetPosition().x);
    EXPECT_FLOAT_EQ(-2.5f, object.GetPosition().y);
    EXPECT_NE(nullptr, ModelTests::FindWritableParam(Model(), "o.opacity"));
    EXPECT_NE(nullptr, ModelTests::FindWritableParam(Model(), "o.visible"));
    // The published opacity and visibility rest on the local object, so the skin is closed while
    // the object still exists.
    skin->Close();
}

TEST_F(SharedAttributesTest, ThePushedStateIsPublishedReadOnly)
{
    Require("b.pushed");
    std::unique_ptr<GUI::ILightWidget> widget(NewLightWidget(Core::C2DSize(4, 4)));
    // The cast is to a reference, so a widget of another type would throw here rather than pass a
    // null pointer on.
    DataModel::GUIWidgets::CPushableWidgetState state(dynamic_cast<GUI::CLightWidget&>(*widget));
    EXPECT_TRUE(Handler().PublishPushedState(state, MakeAttributes({{"id", "b"}})));
    // Without an id there is no name to publish under, and that counts as success, not as an
    // error.
    EXPECT_TRUE(Handler().PublishPushedState(state, MakeAttributes({})));
    EXPECT_NE(nullptr, ModelTests::FindParam(Model(), "b.pushed"));
    // The same object is found for reading but not for writing, so a skin can follow the pushed
    // state but not set it.
    EXPECT_EQ(nullptr, ModelTests::FindWritableParam(Model(), "b.pushed"));
    // Closed before the state and its widget go out of scope, because the published parameter
    // reads from them.
    skin->Close();
}

} // namespace

namespace {

TEST_F(SharedAttributesTest, ATooltipsFontStartsFromTheDefaultDescription)
{
    // A face and size that differ from what is expected below, so a tooltip that wrongly took over
    // the enclosing style would be noticed.
    Handler().PushTextStyle(MakeAttributes({{"font_face", "Serif"}, {"font_size", "30"}}), false);
    Graphics::Testing::CTextSource text("Tip");
    GUI::Widgets::CTooltipBase tooltip(&text);
    // The signed size is relative to the default description: "+4" gives the default size plus 4,
    // whereas starting from the enclosing 30 would give 34. The word "bold" becomes the weight
    // 700.
    EXPECT_TRUE(Handler().ReadTooltipAttributes(tooltip, MakeAttributes({{"font_size", "+4"}, {"font_weight", "bold"}})));
    ASSERT_NE(nullptr, tooltip.GetFont());
    const Graphics::IFontDescription& font = tooltip.GetFont()->GetDescription();
    const Graphics::IFontDescription& standard = Graphics::GetDefaultFontDescription();
    EXPECT_STREQ(standard.GetFamilyName(), font.GetFamilyName()) << "not the enclosing element's face";
    EXPECT_EQ(standard.GetSize() + 4, font.GetSize());
    EXPECT_EQ(700, font.GetWeight());
    Handler().PopElementContext();
}

} // namespace
