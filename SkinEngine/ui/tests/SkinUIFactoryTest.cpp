// Loading a whole skin document: the two passes and their report, what the
// root element hands the hosting widget, the ids the pre-parse pass finds
// (sub-skins among them), and sub-skins that lead back to a skin being
// loaded.

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/SkinUIFactory.h"
#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "graphics/ImageDrawers.h"
#include "gui/macos/tests/support/TestWidget.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// A native widget that hosts a skin and keeps what the root element gives
// it.
class CHostWidget : public GUI::Testing::CLoggingWidget, public virtual ISkinWidget
{
public:
    // The two null arguments leave only the log connected, so what the skin reports goes into the
    // same list the tests search.
    explicit CHostWidget(Core::IMessageLog* log) : skin(nullptr, nullptr, log) {}
    // The skin is closed here, while the other fields still exist. Closing calls back into this
    // widget, for instance to clear the right-click action, and skin is declared first, so its own
    // destructor would run only after the fields below it are gone.
    ~CHostWidget() override { skin.Close(); }

    bool IsLoaded() const override { return false; }
    Core::IEventProvider& GetLoadedEvent() override { return loadedEvent; }
    double GetWindowOpacity() const override { return opacity; }
    void SetWindowOpacity(double value) override { opacity = value; }
    GUI::IWidget* GetWidget() override { return this; }
    // A null name is kept as "(null)", so a test can tell it from an empty one.
    void SetName(const char* text) override { name = text != nullptr ? text : "(null)"; }
    void SetShowInfo(bool value) override { showInfo = value; }
    void SetShowWarnings(bool value) override { showWarnings = value; }
    void SetEngineVersion(const char* text) override { engineVersion = text; }
    const ISkinUI* GetSkinUI() const override { return &skin; }
    ISkinUI* GetSkinUI() override { return &skin; }
    void SetRefreshPriority(int value) override { priority = value; }
    void SetRightClickAction(DataModel::Objects::IConstAction* action) override { rightClick = action; }
    DataModel::Objects::IConstAction* GetRightClickAction() const override { return rightClick; }
    // Takes ownership: the graphics is deleted with the widget or when the next one arrives, and a
    // null just drops the old one.
    void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) override { background.reset(graphics); }

    CGUISkinData skin;
    std::unique_ptr<Graphics::I2DGraphics> background;
    Core::CEventProvider loadedEvent;
    double opacity = 1.0;
    std::string name;
    std::string engineVersion;
    bool showInfo = false;
    bool showWarnings = true;
    // The refresh_priority cases expect 0, 1 or 2, so a remaining -1 shows that a load left the
    // priority alone.
    int priority = -1;
    DataModel::Objects::IConstAction* rightClick = nullptr;
};

class SkinUIFactoryTest : public GUI::Testing::CWindowTest
{
protected:
    // Builds from the outside in: a native window, the host widget inside it, then the parser and
    // the factory, which are handed plain pointers to the log, the parser and the widget. A failed
    // ASSERT here makes the test framework skip the test body, while TearDown still runs on the
    // members that are still null.
    void SetUp() override
    {
        GUI::Testing::CWindowTest::SetUp();
        ownWindow = std::make_unique<GUI::Testing::CTestWindow>();
        window = ownWindow.get();
        ASSERT_TRUE(window->CreateNative(nullptr));
        widget = std::make_unique<CHostWidget>(&log);
        ASSERT_TRUE(widget->CreateInWindow(*window));
        // Tests rely on this size: a side that a skin does not give starts from the widget's, so
        // the 150 in their expected sizes comes from here.
        widget->SetSize(Core::C2DSize(200, 150));
        parser = std::make_unique<CSkinParser>(&log);
        factory = std::make_unique<CSkinUIFactory>(&log, parser.get(), widget.get(), nullptr, nullptr);
    }
    // Undoes SetUp from the user down to the used: the factory holds plain pointers to the parser
    // and the widget, so it goes before both. The base class comes last, once nothing made here is
    // left.
    void TearDown() override
    {
        factory.reset();
        parser.reset();
        // The window forgets its content before the content goes.
        ownWindow.reset();
        widget.reset();
        GUI::Testing::CWindowTest::TearDown();
    }

    // The information lines, in order.
    std::vector<std::string> InfoLines() const
    {
        std::vector<std::string> lines;
        for (const auto& message : log.GetMessages())
            if (message.type == Core::IMessageLog::kInfo)
                lines.push_back(message.text.GetString());
        return lines;
    }
    // Counts errors whose whole text equals the argument, so a test can also notice the same error
    // being logged twice.
    int Errors(const std::string& text) const
    {
        int count = 0;
        for (const auto& message : log.GetMessages())
            count += message.type == Core::IMessageLog::kError && message.text.GetString() == text ? 1 : 0;
        return count;
    }
    // For messages whose exact wording includes a path that changes from run to run: a matching
    // part in one error is enough.
    bool ErrorMentions(const std::string& part) const
    {
        for (const auto& message : log.GetMessages())
            if (message.type == Core::IMessageLog::kError &&
                std::string(message.text.GetString()).find(part) != std::string::npos)
                return true;
        return false;
    }
    // Asks the current factory on each call, so the answer follows a test that replaces the
    // factory. The ids belong to that factory's handler.
    ISkinModelExposure& Required() { return factory->GetHandler().GetModelFactory().GetRequiredIds(); }
    // The model lives in the widget's skin, not in the factory, so it is the hosted skin that a
    // load has filled.
    ISkinModel& Model() { return widget->skin.GetSkinModel(); }

    // Declared before the widget, the parser and the factory and so destroyed after them, since
    // all three are given its address.
    CoreUtilities::CMemMessageLog log;
    std::unique_ptr<GUI::Testing::CTestWindow> ownWindow;
    // Borrowed from ownWindow, and valid only until TearDown resets that.
    GUI::Testing::CTestWindow* window = nullptr;
    std::unique_ptr<CHostWidget> widget;
    std::unique_ptr<CSkinParser> parser;
    std::unique_ptr<CSkinUIFactory> factory;
};

TEST_F(SkinUIFactoryTest, AFileLoadReportsItsPhasesInOrder)
{
    CScratchFolder folder;
    const std::string path = folder.Write("skin.xml", "<SKIN name=\"plain\"><ROW/></SKIN>");
    ASSERT_TRUE(factory->LoadSkinFile(path.c_str(), nullptr));
    std::vector<std::string> phases;
    // Keeps just the four phase lines, so other information logged between them does not disturb
    // the comparison, while a missing, repeated or swapped phase does.
    for (const std::string& line : InfoLines())
        if (line == "Pre-Parsing the model..." || line == "Parsing the skin..." || line == "Building widgets..." ||
            line == "Executing Post Open Commands")
            phases.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"Pre-Parsing the model...", "Parsing the skin...", "Building widgets...",
                                        "Executing Post Open Commands"}),
              phases);
    EXPECT_FALSE(factory->IsPreParsed()) << "the next load pre-parses again";
    EXPECT_EQ("plain", widget->name);
    // The document gives no version, so this value does not come from the markup.
    EXPECT_EQ("2.3", widget->engineVersion);
    EXPECT_EQ(0, log.GetCount(Core::IMessageLog::kError));
}

// A MODEL element inside a skin groups model elements; the skin's end
// builds the model once, so a script model builds and a link inside the
// MODEL finds an object declared after it.
TEST_F(SkinUIFactoryTest, AModelElementInsideASkinIsBuiltOnceAtTheSkinsEnd)
{
    CScratchFolder folder;
    const std::string path =
        folder.Write("skin.xml", "<SKIN><MODEL><PARAM id=\"count\" max=\"100\" exposed=\"true\"/>"
                                 "<ACTION type=\"Script\" id=\"bump\" script=\"count = count + 1;\"/>"
                                 "<PARAM_LINK from=\"count\" to=\"later\"/></MODEL>"
                                 "<PARAM id=\"later\" max=\"100\"/><ROW/></SKIN>");
    ASSERT_TRUE(factory->LoadSkinFile(path.c_str(), nullptr));
    EXPECT_EQ(0, log.GetCount(Core::IMessageLog::kError));
    const std::vector<std::string> lines = InfoLines();
    // One line of each kind is the point: a build at the end of MODEL followed by another at the
    // end of SKIN would log each of them twice.
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), std::string("Building Script Model...")));
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), std::string("Pre-Linking objects (managing dynamic collections)...")));
}

// A file and a text take different ways to the same failure: the file stops after its pre-parse,
// while the text goes on to the parsing phase and fails there. Both log the fatal error exactly
// once.
TEST_F(SkinUIFactoryTest, ARootOtherThanSkinFailsTheLoad)
{
    CScratchFolder folder;
    const std::string path = folder.Write("model.xml", "<MODEL><ROW/></MODEL>");
    EXPECT_FALSE(factory->LoadSkinFile(path.c_str(), nullptr));
    EXPECT_EQ(1, Errors("Fatal error: skin loading failed"));
    const std::vector<std::string> fileLines = InfoLines();
    EXPECT_EQ(0, std::count(fileLines.begin(), fileLines.end(), "Parsing the skin..."))
        << "a failed pre-parse stops a file's load";

    // Without this the fatal error of the file load would still be in the log and the count below
    // would be 2.
    log.Clear();
    EXPECT_FALSE(factory->LoadSkinString("<MODEL/>", nullptr));
    EXPECT_EQ(1, Errors("Fatal error: skin loading failed")) << "a text is built anyway, and fails";
    const std::vector<std::string> lines = InfoLines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Parsing the string..."));
}

TEST_F(SkinUIFactoryTest, TheRootElementsValuesReachTheWidget)
{
    struct SCase
    {
        const char* attributes;
        double opacity;
        int priority;
        bool showInfo;
        bool showWarnings;
    };
    // Percentages are divided by 100 and the result is held between 0 and 1: "50%" gives 0.5,
    // "150%" gives 1.0 and "-3" gives 0.0. Words are compared with their case: "normal" is 1 and
    // "high" is 2, but "High" falls to 0. "True" does not switch a flag on, and "no" does not
    // switch the warnings off.
    const SCase cases[] = {
        {"window.opacity=\"50%\"", 0.5, -1, false, true},
        {"window.opacity=\"150%\"", 1.0, -1, false, true},
        {"window.opacity=\"-3\"", 0.0, -1, false, true},
        {"window.opacity=\"0.25\" refresh_priority=\"high\"", 0.25, 2, false, true},
        {"window.opacity=\"\" refresh_priority=\"High\" show_info=\"true\"", 1.0, 0, true, true},
        {"refresh_priority=\"normal\" show_info=\"True\" show_warnings=\"no\"", 1.0, 1, false, true},
        {"show_warnings=\"false\"", 1.0, -1, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // Only these two are put back, because a skin without the attribute leaves them alone. The
        // flags are left on purpose to the load: the fifth case turns showInfo on, and the sixth
        // must turn it off again.
        widget->opacity = 1.0;
        widget->priority = -1;
        const std::string text = std::string("<SKIN ") + c.attributes + "/>";
        ASSERT_TRUE(factory->LoadSkinString(text.c_str(), nullptr));
        EXPECT_DOUBLE_EQ(c.opacity, widget->opacity);
        EXPECT_EQ(c.priority, widget->priority);
        EXPECT_EQ(c.showInfo, widget->showInfo);
        EXPECT_EQ(c.showWarnings, widget->showWarnings);
        // One factory serves all the cases, so each skin is closed first and the handler reset
        // after it before the next text is loaded.
        widget->skin.Close();
        factory->ResetHandler();
    }
}

TEST_F(SkinUIFactoryTest, AGivenSideIsFixedAndASideNotGivenFitsTheContent)
{
    ASSERT_TRUE(factory->LoadSkinString("<SKIN width=\"300\"/>", nullptr));
    // The skin's root asks for 300 x 150, the height of the widget as it
    // was; without a background image the height then follows the content
    // (with one it stays 150: ABackgroundImageSizesTheSkinUnlessItRepeats).
    auto* root = dynamic_cast<Layout::CGroupLayoutCell*>(factory->GetHandler().CaptureHandlerState().rootCell);
    ASSERT_NE(nullptr, root);
    // Exactly one entry is required before front() is read, and it is the cell of the skin itself
    // inside the handler's root cell.
    ASSERT_EQ(1u, root->GetEntries().size());
    auto* top = dynamic_cast<Layout::CGroupLayoutCell*>(root->GetEntries().front().cell);
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(Core::C2DSize(300, 150), top->GetExplicitSize());
    widget->skin.Close();
    factory->ResetHandler();

    struct SCase
    {
        const char* text;
        Core::C2DSize size;
    };
    // A given side is kept whatever the content measures, and the other shrinks or grows to it.
    // With width 300 the height is 0 for no content and 40 for the 10 x 40 widget; with height 70
    // the width becomes that widget's 10.
    const SCase cases[] = {
        {"<SKIN width=\"300\"/>", Core::C2DSize(300, 0)},
        {"<SKIN width=\"300\"><WIDGET width=\"10\" height=\"40\"/></SKIN>", Core::C2DSize(300, 40)},
        {"<SKIN width=\"300\" height=\"120\"/>", Core::C2DSize(300, 120)},
        {"<SKIN height=\"70\"><WIDGET width=\"10\" height=\"40\"/></SKIN>", Core::C2DSize(10, 70)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The load before has resized the widget, for example to 300 x 0 after the first case, so
        // each case starts again from the same size.
        widget->SetSize(Core::C2DSize(200, 150));
        ASSERT_TRUE(factory->LoadSkinString(c.text, nullptr));
        EXPECT_EQ(c.size, widget->GetSize());
        widget->skin.Close();
        factory->ResetHandler();
    }
}

TEST_F(SkinUIFactoryTest, ABackgroundImageSizesTheSkinUnlessItRepeats)
{
    CScratchFolder folder;
    WritePicture(folder.GetPath() + "/bg.png", 64, 32, false);
    struct SCase
    {
        const char* attributes;
        int drawMode;
        Core::C2DSize size;
    };
    // The widget is 200 x 150 before each load; the empty content is 0 x 0.
    const SCase cases[] = {
        {"", Graphics::CImageGraphics::kPlain, Core::C2DSize(64, 32)},
        {"stretch=\"true\"", Graphics::CImageGraphics::kStretched, Core::C2DSize(64, 32)},
        {"repeat=\"true\"", Graphics::CImageGraphics::kTiled, Core::C2DSize(0, 0)},
        {"repeat=\"true\" stretch=\"true\"", Graphics::CImageGraphics::kStretched, Core::C2DSize(0, 0)},
        {"repeat=\"True\"", Graphics::CImageGraphics::kPlain, Core::C2DSize(64, 32)},
        // A side given replaces the image's, the other is the widget's.
        {"width=\"300\"", Graphics::CImageGraphics::kPlain, Core::C2DSize(300, 150)},
        {"repeat=\"true\" height=\"90\"", Graphics::CImageGraphics::kTiled, Core::C2DSize(0, 90)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        widget->SetSize(Core::C2DSize(200, 150));
        // The picture is named relative to the skin file, which is why these cases load a file
        // from the folder that holds it instead of a text.
        const std::string path = folder.Write(
            "skin.xml", std::string("<SKIN light_mode=\"false\" background_image=\"bg.png\" ") + c.attributes + "/>");
        ASSERT_TRUE(factory->LoadSkinFile(path.c_str(), nullptr));
        // The cast gives null both for a missing background and for one of another class, and the
        // assertion below stops the test in either case.
        auto* look = dynamic_cast<Graphics::CImageGraphics*>(widget->background.get());
        ASSERT_NE(nullptr, look);
        EXPECT_EQ(c.drawMode, look->GetDrawMode());
        // The image keeps its own 64 x 32 in every case; only the widget's size follows the
        // attributes.
        EXPECT_EQ(Core::C2DSize(64, 32), look->GetImageSize());
        EXPECT_EQ(c.size, widget->GetSize());
        widget->skin.Close();
        factory->ResetHandler();
    }
}

TEST_F(SkinUIFactoryTest, AnEmptyRightClickActionIsThePlaceholder)
{
    ASSERT_TRUE(factory->LoadSkinString("<SKIN right_click_action=\"\"/>", nullptr));
    EXPECT_EQ(&Model().GetMissingAction(), widget->rightClick);
    widget->skin.Close();
    // The action belongs to the model, so a pointer kept after closing could outlive what it
    // points to.
    EXPECT_EQ(nullptr, widget->rightClick) << "a closed skin leaves no action set";
}

// The host publishes only what a skin requires: the right-click action's id
// is required like any other bound id.
TEST_F(SkinUIFactoryTest, TheRightClickActionIsRequiredAtPreParse)
{
    ASSERT_TRUE(factory->PreParseSkinString("<SKIN right_click_action=\"Show_menu\"/>"));
    EXPECT_TRUE(Required().Contains("Show_menu"));
    ASSERT_TRUE(factory->PreParseSkinString("<SKIN right_click_action=\"\"/>"));
    // The empty id gets its placeholder at load time, so there is nothing for the host to supply
    // and it must not be listed.
    EXPECT_FALSE(Required().Contains(""));
}

TEST_F(SkinUIFactoryTest, WindowObjectsArePublishedWhenRequired)
{
    // Both are parameters: named where any object may be.
    const char* text = "<SKIN window.opacity=\"40%\">"
                       "<EXPOSED_OBJECTS object_ids=\"window.opacity;window.loaded\"/></SKIN>";
    // The pre-parse collects the ids and the load of the same text then publishes them. Checking
    // the list in between shows that window.opacity was required before the model held it.
    ASSERT_TRUE(factory->PreParseSkinString(text));
    EXPECT_TRUE(Required().Contains("window.opacity"));
    ASSERT_TRUE(factory->LoadSkinString(text, nullptr));
    EXPECT_NE(nullptr, Model().GetObjectsDictionary().GetObject("window.opacity"));
    EXPECT_NE(nullptr, Model().GetObjectsDictionary().GetObject("window.loaded"));
}

TEST_F(SkinUIFactoryTest, APreParseJustBeforeALoadIsTheLoadsOwnAndOnlyOnce)
{
    CScratchFolder folder;
    const std::string path = folder.Write("skin.xml", "<SKIN/>");
    // Counts over the whole log, which this test does not clear, so the totals add up: 1 after the
    // separate pre-parse and the first load together, 2 after the second load.
    const auto preParses = [this] {
        const std::vector<std::string> lines = InfoLines();
        return std::count(lines.begin(), lines.end(), "Pre-Parsing the model...");
    };
    ASSERT_TRUE(factory->PreParseSkinFile(path.c_str()));
    ASSERT_TRUE(factory->LoadSkinFile(path.c_str(), nullptr));
    EXPECT_EQ(1, preParses());
    widget->skin.Close();
    // The skin is closed and the handler reset so that the second load starts anew and cannot lean
    // on the earlier pre-parse.
    factory->ResetHandler();
    ASSERT_TRUE(factory->LoadSkinFile(path.c_str(), nullptr));
    EXPECT_EQ(2, preParses()) << "a second load pre-parses again";
}

// --- The pre-parse table -----------------------------------------------------

TEST_F(SkinUIFactoryTest, ThePreParseFindsTheIdsEachElementNames)
{
    struct SCase
    {
        const char* element;
        std::vector<const char*> required;
        std::vector<const char*> notRequired;
    };
    // A dotted or indexed id also requires the objects it is reached through: "a.b[2]" brings
    // "a.b" and "a". An attribute counts only on an element that reads it, so z_param_id is found
    // on XY_PARAM_PAD but not on XY_ZOOM_SELECT_PAD. An element inside a ROW is found like one
    // directly below the skin.
    const SCase cases[] = {
        {"<TEXT string_id=\"a.b[2]\"/>", {"a.b[2]", "a.b", "a"}, {}},
        {"<TOOLTIP string_id=\"tip\"/>", {"tip"}, {}},
        {"<IMAGE_PARAM_KNOB param_id=\"dsp.gain\"/>", {"dsp.gain", "dsp"}, {}},
        {"<XY_ZOOM_SELECT_PAD x_param_id=\"x\" z_param_id=\"z\"/>", {"x"}, {"z"}},
        {"<XY_PARAM_PAD x_param_id=\"x\" y_param_id=\"y\" z_param_id=\"z\"/>", {"x", "y", "z"}, {}},
        {"<GRID x_param_info_id=\"gx\" param_info_id=\"g\"/>", {"gx"}, {"g"}},
        {"<XY_CURVES_GRAPH x_curve_id=\"cx\" y_curve_id=\"cy\"/>", {"cx", "cy"}, {}},
        {"<MENU_ITEM action_id=\"act\" checked_param_id=\"chk\"/>", {"act", "chk"}, {}},
        {"<FILE_SELECT_MENU file_path_string_id=\"fp\" file_name_string_id=\"fn\"/>", {"fp", "fn"}, {}},
        {"<CANVAS requires=\"r1;r2.s\"/>", {"r1", "r2.s", "r2"}, {}},
        {"<VIEW_3D id=\"view\" persistent_viewpoint=\"true\"/>",
         {"view.transform.tx", "view.transform.rz", "view.transform", "view"},
         {}},
        {"<VIEW_3D id=\"view\" persistent_viewpoint=\"True\"/>", {}, {"view.transform.tx", "view"}},
        {"<ROW><PARAM_TEXT param_id=\"inner\"/></ROW>", {"inner"}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        // A new factory starts with an empty list. With a shared one the ids of earlier cases
        // would remain, and "view", required by one case, would fail the next, which expects it to
        // be absent.
        factory = std::make_unique<CSkinUIFactory>(&log, parser.get(), widget.get(), nullptr, nullptr);
        widget->skin.Close();
        const std::string text = std::string("<SKIN>") + c.element + "</SKIN>";
        ASSERT_TRUE(factory->PreParseSkinString(text.c_str()));
        for (const char* id : c.required)
            EXPECT_TRUE(Required().Contains(id)) << id;
        for (const char* id : c.notRequired)
            EXPECT_FALSE(Required().Contains(id)) << id;
    }
}

TEST_F(SkinUIFactoryTest, ASubSkinsRequirementsReachTheOuterSkinWithoutItsModelName)
{
    // The inner skin is XML inside an attribute, so its angle brackets are escaped and its own
    // attributes use single quotes. The outer skin is called main, so the inner "main.gain" means
    // the outer skin's own "gain", whereas "other.x" has a different first part and passes up
    // unchanged.
    const char* text = "<SKIN id=\"main\"><TUIML_WIDGET innerTUIML=\"&lt;SKIN&gt;"
                       "&lt;TEXT string_id='main.gain'/&gt;&lt;TEXT string_id='other.x'/&gt;&lt;/SKIN&gt;\"/>"
                       "</SKIN>";
    ASSERT_TRUE(factory->PreParseSkinString(text));
    EXPECT_TRUE(Required().Contains("gain"));
    EXPECT_TRUE(Required().Contains("other.x"));
    EXPECT_FALSE(Required().Contains("main.gain"));
}

TEST_F(SkinUIFactoryTest, ASubSkinsFileWinsOverItsText)
{
    CScratchFolder folder;
    folder.Write("inner.xml", "<SKIN><TEXT string_id=\"from_file\"/></SKIN>");
    // The same file is used twice side by side, by a widget and by a window. That is no cycle,
    // since neither use lies inside the other, so the pre-parse must accept it.
    const std::string outer = folder.Write(
        "outer.xml", "<SKIN><TUIML_WIDGET src=\"inner.xml\" innerTUIML=\"&lt;SKIN&gt;&lt;TEXT "
                     "string_id='from_text'/&gt;&lt;/SKIN&gt;\"/>"
                     "<TUIML_WINDOW id=\"w\" src=\"inner.xml\" visible=\"false\"/></SKIN>");
    ASSERT_TRUE(factory->PreParseSkinFile(outer.c_str()));
    EXPECT_TRUE(Required().Contains("from_file"));
    EXPECT_FALSE(Required().Contains("from_text"));
}

TEST_F(SkinUIFactoryTest, ASubSkinLeadingBackToALoadingSkinIsRefused)
{
    struct SCase
    {
        const char* name;
        int chain; // files before the one that leads back (0: itself)
        bool cycle;
    };
    // With chain 0, s0.xml loads itself; with chain 1, s0.xml loads s1.xml, which loads s0.xml
    // again. The third case never repeats a file and ends in plain.xml, so only the nesting limit
    // can refuse it.
    const SCase cases[] = {
        {"itself", 0, true},
        {"through another", 1, true},
        {"a chain deeper than allowed", CSkinUIFactory::kMaxNesting + 2, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Errors of the case before also name .xml files and would satisfy the check on the
        // message.
        log.Clear();
        CScratchFolder folder;
        // Each file loads the next; the last one loads the first (a cycle)
        // or a plain skin.
        for (int i = 0; i <= c.chain; ++i)
        {
            const std::string next =
                i < c.chain ? "s" + std::to_string(i + 1) + ".xml" : (c.cycle ? "s0.xml" : "plain.xml");
            folder.Write("s" + std::to_string(i) + ".xml", "<SKIN><TUIML_WIDGET src=\"" + next + "\"/></SKIN>");
        }
        folder.Write("plain.xml", "<SKIN/>");
        const std::string first = folder.GetPath() + "/s0.xml";
        EXPECT_FALSE(factory->LoadSkinFile(first.c_str(), nullptr));
        // A cycle is reported at the file that comes round again, which is s0.xml in both cycles.
        // For the deep chain the check accepts any file name with that ending.
        EXPECT_TRUE(c.cycle ? ErrorMentions("s0.xml") : ErrorMentions(".xml")) << "the message names the file";
        widget->skin.Close();
        factory->ResetHandler();
    }
    // A refused load leaves the thread free to load the file again.
    CScratchFolder folder;
    const std::string plain = folder.Write("plain.xml", "<SKIN/>");
    EXPECT_TRUE(factory->LoadSkinFile(plain.c_str(), nullptr));
}

TEST_F(SkinUIFactoryTest, SkinTextsNestedTooDeeplyAreRefused)
{
    // Works on one character at a time and never looks at its own output, so the ampersand of a
    // new "&lt;" is not escaped again within the same call.
    const auto escaped = [](const std::string& text) {
        std::string out;
        for (char c : text)
            out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string(1, c);
        return out;
    };
    struct SCase
    {
        int levels;
        bool success;
    };
    // The two depths lie on either side of the limit without touching it: two levels below must
    // pass and one above must fail.
    const SCase cases[] = {{CSkinUIFactory::kMaxNesting - 2, true}, {CSkinUIFactory::kMaxNesting + 1, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.levels);
        log.Clear();
        std::string text = "<SKIN/>";
        // Each round wraps the text in one more skin, escaping all that is there, so a "<" becomes
        // "&lt;" and then "&amp;lt;". Reading an attribute removes one layer, which leaves every
        // inner skin valid XML at its own level.
        for (int i = 0; i < c.levels; ++i)
            text = "<SKIN><TUIML_WIDGET innerTUIML=\"" + escaped(text) + "\"/></SKIN>";
        factory = std::make_unique<CSkinUIFactory>(&log, parser.get(), widget.get(), nullptr, nullptr);
        EXPECT_EQ(c.success, factory->PreParseSkinString(text.c_str()));
        // Checked in both directions: the refused text must give this reason, and the accepted one
        // must not log it.
        EXPECT_EQ(!c.success, ErrorMentions("nested too deeply"));
    }
}

} // namespace
