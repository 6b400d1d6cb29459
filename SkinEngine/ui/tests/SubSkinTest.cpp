// The sub-skin widget: which source it loads and when, a source set again
// in another spelling, a load while the outer model is disabled, a
// sub-skin that leads back to the skin being loaded, and the right clicks
// on its own area.

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/EmptyGraphics.h"
#include "SkinEngine/ui/SkinUIFactory.h"
#include "SkinEngine/ui/SubSkinPersistentData.h"
#include "SkinEngine/ui/SubSkinWidget.h"
#include "serialization/MemoryDataObject.h"
#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "datamodel/controls/Action.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

#include <memory>
#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// Drives a CGUISubSkinLightWidget through setting, loading, restoring and clicking, mostly against
// a skin and parser that the base fixture supplies. A typical test calls Make, sets a source on
// the returned reference, calls LoadIfNeeded and then looks at the loaded state, the events or the
// id of the inner model. The widget lives in sub, so each call of Make replaces the one before and
// invalidates the references to it. Because the widget was built with a reference to *skin,
// TearDown drops it before the base fixture takes down its own parts.
class SubSkinTest : public CElementsTest
{
protected:
    void TearDown() override
    {
        sub.reset();
        CElementsTest::TearDown();
    }
    CGUISubSkinLightWidget& Make()
    {
        // The outer skin runs, as it does once it has loaded.
        Model().SetEnabled(true);
        // The imported state belongs to this function and is freed on return, after the widget's
        // constructor has been given it.
        std::unique_ptr<CSkinParser::CPublicState> imported(builder->parser.CreatePublicState(15));
        sub = std::make_unique<CGUISubSkinLightWidget>(*skin, nullptr, CSkinUIElementsHandler::CHandlerState(), *imported);
        return *sub;
    }
    // Valid only once a skin has been loaded into sub. The tests put a different id in each SKIN,
    // so this name tells which source was really used.
    std::string SubModelName() const { return sub->GetSkinUI()->GetSkinModel().GetName(); }

    CScratchFolder folder;
    std::unique_ptr<CGUISubSkinLightWidget> sub;
};

// Setting a source must not load it by itself; LoadIfNeeded does. Each case gets a new widget, so
// a source left from the previous case cannot decide the result.
TEST_F(SubSkinTest, NothingLoadsBeforeTheOuterSkinOpensAndThenTheSourceInUseDoes)
{
    const std::string file = folder.Write("inner.xml", "<SKIN id=\"from_file\"/>");
    struct SCase
    {
        const char* name;
        bool file;
        bool text;
        const char* model;
    };
    const SCase cases[] = {
        {"a file", true, false, "from_file"},
        {"a text", false, true, "from_text"},
        {"a file set after a text", true, true, "from_file"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGUISubSkinLightWidget& widget = Make();
        // The text is set before the file, and this order is what the third case depends on: with
        // both flags true, SetSrc comes last and the model must be named from_file, not from_text.
        if (c.text)
            widget.SetInnerTUIML("<SKIN id=\"from_text\"/>");
        if (c.file)
            widget.SetSrc(file.c_str());
        EXPECT_FALSE(widget.IsLoaded()) << "held until the outer skin opens";
        EXPECT_TRUE(widget.LoadIfNeeded());
        EXPECT_TRUE(widget.IsLoaded());
        EXPECT_EQ(c.model, SubModelName());
    }
}

TEST_F(SubSkinTest, TheSamePathWrittenDifferentlyChangesNothing)
{
    const std::string file = folder.Write("inner.xml", "<SKIN/>");
    CGUISubSkinLightWidget& widget = Make();
    widget.SetSrc(file.c_str());
    ASSERT_TRUE(widget.LoadIfNeeded());
    // The counters are attached after the first load, so they start at zero and count only what
    // the second SetSrc causes.
    GUI::Testing::CCounted changes(widget.GetSrcChangedEvent());
    GUI::Testing::CCounted loads(widget.GetLoadedEvent());
    // The folder path plus //inner.xml names the same file as the first path but differs as a
    // string, so comparing the raw characters would wrongly see a new source.
    const std::string doubled = folder.GetPath() + "//inner.xml";
    widget.SetSrc(doubled.c_str());
    EXPECT_EQ(0, changes.Count());
    EXPECT_EQ(0, loads.Count());
    EXPECT_TRUE(widget.IsLoaded());
}

TEST_F(SubSkinTest, ALoadWhileTheOuterModelIsDisabledReportsLoadedOnEnable)
{
    CGUISubSkinLightWidget& widget = Make();
    widget.SetInnerTUIML("<SKIN/>");
    GUI::Testing::CCounted loads(widget.GetLoadedEvent());
    // Make left the outer model enabled, so it has to be disabled before the load. LoadIfNeeded
    // then returns true while IsLoaded stays false: success of the load and the loaded state are
    // separate things.
    Model().SetEnabled(false);
    EXPECT_TRUE(widget.LoadIfNeeded()) << "the load itself succeeded";
    EXPECT_FALSE(widget.IsLoaded());
    EXPECT_EQ(0, loads.Count());
    Model().SetEnabled(true);
    EXPECT_TRUE(widget.IsLoaded());
    // Exactly one event: the load held back by the disabled model is reported when the model is
    // enabled, and not a second time.
    EXPECT_EQ(1, loads.Count());
    EXPECT_TRUE(widget.GetSkinUI()->GetSkinModel().IsEnabled());
}

// ROW is never closed in bad.xml, so that file cannot be parsed. LoadIfNeeded still returns true
// because the default source good.xml loads in its place, while GetSrc goes on returning the path
// of bad.xml.
TEST_F(SubSkinTest, AFailingFileFallsBackToTheElementsOwnFile)
{
    const std::string good = folder.Write("good.xml", "<SKIN id=\"good\"/>");
    const std::string bad = folder.Write("bad.xml", "<SKIN><ROW></SKIN>");
    Platform::Testing::CModalResponder responder;
    // The failing file brings up a modal message; the answer is prepared beforehand so that the
    // load does not wait for a user.
    responder.PressButton(0);
    CGUISubSkinLightWidget& widget = Make();
    widget.SetDefaultSrc(good.c_str());
    widget.SetSrc(bad.c_str());
    EXPECT_TRUE(widget.LoadIfNeeded());
    EXPECT_EQ("good", SubModelName());
    EXPECT_EQ(bad, widget.GetSrc()) << "the fallback leaves the source";
    EXPECT_EQ(1u, responder.GetShown().size()) << "the failing file is reported";
}

// The root element of the sub-skin names it and chooses the lines its
// loading report lists besides the errors.
TEST_F(SubSkinTest, ItsRootElementDecidesWhatItsReportListsAndNamesIt)
{
    // Starts with the bracket that ends the SKIN start tag, because the attributes of each case
    // are inserted before it. The second case, for example, yields a SKIN tag ending in
    // show_warnings="false" and then this content. The content is the same in all cases, so only
    // the attributes can change the report.
    const char* content = "><ROW font_size_mode=\"character\" font_size=\"+2\"/><PARAM_TEXT param_id=\"nothere\"/></SKIN>";
    struct SCase
    {
        const char* name;
        const char* attributes;
        bool warnings;
        bool information;
    };
    const SCase cases[] = {
        {"the defaults", "", true, false},
        {"no warnings", " show_warnings=\"false\"", false, false},
        {"information too", " show_info=\"true\"", true, true},
        {"information without warnings", " show_info=\"true\" show_warnings=\"false\"", false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Platform::Testing::CModalResponder responder;
        responder.PressButton(0);
        CGUISubSkinLightWidget& widget = Make();
        widget.SetInnerTUIML((std::string("<SKIN name=\"Panel\" author=\"Ann\" comment=\"A panel\" "
                                          "language_version=\"1.2\"") +
                              c.attributes + content)
                                 .c_str());
        widget.LoadIfNeeded();
        // An assertion that stops the test, since the next line reads the first shown message by
        // index.
        ASSERT_EQ(1u, responder.GetShown().size());
        const std::string text = responder.GetShown()[0].informativeText;
        // Errors are expected in all four cases; the two flags only govern the warning and info
        // lines.
        EXPECT_NE(std::string::npos, text.find("- error: ")) << text;
        EXPECT_EQ(c.warnings, text.find("- warning: ") != std::string::npos) << text;
        EXPECT_EQ(c.information, text.find("- info: ") != std::string::npos) << text;
        EXPECT_EQ(c.warnings, widget.GetShowWarnings());
        EXPECT_EQ(c.information, widget.GetShowInfo());
        EXPECT_STREQ("Panel", widget.GetName());
        EXPECT_STREQ("Ann", widget.GetAuthor());
        EXPECT_STREQ("A panel", widget.GetComment());
        EXPECT_STREQ("1.2", widget.GetLanguageVersion());
        // The markup gives no engine version, so the test asks only that the widget reports some
        // text.
        EXPECT_STRNE("", widget.GetEngineVersion());
    }
}

TEST_F(SubSkinTest, ThePersistentValueRoundTripsByItsClassId)
{
    CSubSkinPersistentData saved;
    saved.sourceType = 1;
    saved.src = "<SKIN id=\"kept\"/>";
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(saved.Serialize(stream));
    // The object is created from its class id alone, as a reader of stored data would do it. The
    // static_cast checks nothing at run time, so the interface id passed to CreateObject must be
    // that of the type in the cast.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> made(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
            "{C01F507E-1AD7-494C-819F-CD269B04257B}",
            Runtime::TTypeInfo<DataModel::Objects::IDynamicPropertyValue>::TypeId())));
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("{C01F507E-1AD7-494C-819F-CD269B04257B}", made->GetTypeId());
    ASSERT_TRUE(made->DeSerialize(stream));
    auto* read = dynamic_cast<CSubSkinPersistentData*>(made->GetObject("{C01F507E-1AD7-494C-819F-CD269B04257B}"));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1, read->sourceType);
    EXPECT_STREQ(saved.src.GetString(), read->src.GetString());
    Serialization::CMemDataObject again;
    ASSERT_TRUE(read->Serialize(again));
    char* type = nullptr;
    ASSERT_TRUE(again.ReadString("srcType", type));
    // The numeric kind 1 is stored as the word string under srcType. Changing that word or key
    // would make values already stored unreadable.
    EXPECT_STREQ("string", type);
    // ReadString hands over an array that the caller has to free.
    delete[] type;

    // An unknown kind keeps the kind; a value without its parts fails.
    Serialization::CMemDataObject odd;
    odd.WriteString("srcType", "socket");
    CSubSkinPersistentData kept;
    EXPECT_FALSE(kept.DeSerialize(odd));
    EXPECT_EQ(0, kept.sourceType);
}

// Makes a sub-skin widget while the reader reads a document of the folder,
// as the element does.
class CMakeSubSkin : public virtual CSkinParser::IStartHandler
{
public:
    // All three arguments are kept as references and must outlive the handler. The widget goes
    // into the caller's pointer, so it remains after parsing has ended.
    CMakeSubSkin(CSkinParser& parser, ISkinUI& outer, std::unique_ptr<CGUISubSkinLightWidget>& made)
        : m_parser(parser), m_outer(outer), m_made(made)
    {
    }
    bool Execute(const Containers::IConstNamedAttributes&) override
    {
        // Taken while the parser is inside ParseFile, unlike in Make, where the test has no
        // document open.
        std::unique_ptr<CSkinParser::CPublicState> imported(m_parser.CreatePublicState(15));
        m_made = std::make_unique<CGUISubSkinLightWidget>(m_outer, nullptr, CSkinUIElementsHandler::CHandlerState(),
                                                     *imported);
        return true;
    }

private:
    CSkinParser& m_parser;
    ISkinUI& m_outer;
    std::unique_ptr<CGUISubSkinLightWidget>& m_made;
};

TEST_F(SubSkinTest, ARestoredFileOutsideTheOuterSkinsFolderGivesTheElementsOwnFile)
{
    Model().SetEnabled(true);
    const std::string own = folder.Write("skin/own.xml", "<SKIN id=\"own\"/>");
    folder.Write("skin/other.xml", "<SKIN id=\"other\"/>");
    const std::string outside = folder.Write("elsewhere.xml", "<SKIN id=\"elsewhere\"/>");
    const std::string outer = folder.Write("skin/outer.xml", "<MAKE/>");
    // Registered before ParseFile, which calls Execute on reaching MAKE; sub is therefore filled
    // when the parse returns.
    builder->parser.AddElementStartHandler("MAKE", new CMakeSubSkin(builder->parser, *skin, sub));
    ASSERT_TRUE(builder->parser.ParseFile(outer.c_str()));
    ASSERT_NE(nullptr, sub);
    sub->SetDefaultSrc(own.c_str());
    sub->SetSrc(own.c_str());
    ASSERT_TRUE(sub->LoadIfNeeded());

    struct SCase
    {
        const char* name;
        std::string src;
        const char* model;
    };
    // The outer skin lies in the skin subfolder, which is the boundary. The path with .. begins
    // with that folder yet resolves to elsewhere.xml one level up, so comparing prefixes is not
    // enough. The relative other.xml is resolved against the outer skin's folder. One widget runs
    // through all cases in order: the second must bring it back from other to own.
    const SCase cases[] = {
        {"inside", folder.GetPath() + "/skin/other.xml", "other"},
        {"outside", outside, "own"},
        {"outside through ..", folder.GetPath() + "/skin/../elsewhere.xml", "own"},
        {"relative, inside", "other.xml", "other"},
        {"a system file", "/etc/passwd", "own"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSubSkinPersistentData saved;
        saved.src = c.src.c_str();
        sub->RestorePersistentData(saved);
        EXPECT_EQ(c.model, SubModelName());
    }
}

TEST_F(SubSkinTest, ASubSkinLeadingBackToTheSkinBeingLoadedIsRefused)
{
    // The file names itself as the source of its inner widget, so following the reference without
    // a check would never end.
    const std::string outer = folder.Write("outer.xml", "<SKIN><TUIML_WIDGET src=\"outer.xml\"/></SKIN>");
    CSkinParser parser(&log);
    // A minimal host for the factory: it owns the skin data that is loaded into and always reports
    // itself as not loaded.
    struct CHost : ISkinWidget
    {
        explicit CHost(Core::IMessageLog* log) : data(nullptr, nullptr, log) {}
        bool IsLoaded() const override { return false; }
        Core::IEventProvider& GetLoadedEvent() override { return event; }
        double GetWindowOpacity() const override { return 1.0; }
        void SetWindowOpacity(double) override {}
        const ISkinUI* GetSkinUI() const override { return &data; }
        ISkinUI* GetSkinUI() override { return &data; }
        CGUISkinData data;
        Core::CEventProvider event;
    } host(&log);
    {
        CSkinUIFactory factory(&log, &parser, &host, nullptr, nullptr);
        EXPECT_FALSE(factory.LoadSkinFile(outer.c_str(), nullptr));
    }
    bool named = false;
    // One error that mentions outer.xml is enough; other messages in the log do not matter.
    for (const auto& message : log.GetMessages())
        named = named || (message.type == Core::IMessageLog::kError &&
                          std::string(message.text.GetString()).find("outer.xml") != std::string::npos);
    EXPECT_TRUE(named);
    host.data.Close();
}

// The widget always has a look: an empty one until a background comes, a
// background takes the size of the look it replaces, and an unload brings
// the empty look back. Whoever asks for the look's events gets them.
TEST_F(SubSkinTest, ItsLookIsEmptyUntilABackgroundTakesThePlaceAndSizeOfTheLookBefore)
{
    CGUISubSkinLightWidget& widget = Make();
    Graphics::I2DGraphics* look = widget.GetGraphics();
    ASSERT_NE(nullptr, look);
    GUI::Testing::CCounted resized(widget.GetRecursiveGraphics()->GetSizeChangedEventProvider());
    EXPECT_EQ(Core::C2DSize(0, 0), look->GetSize());
    EXPECT_TRUE(look->IsTransparent());

    widget.SetBackgroundGraphics(new Graphics::C2DEmptyGraphics(Core::C2DSize(0, 0), false, true));
    EXPECT_EQ(look, widget.GetGraphics()) << "the same look, another background inside";
    EXPECT_FALSE(look->IsTransparent());
    look->SetSize(Core::C2DSize(30, 20));
    // At least one event, not an exact number, so several notifications for one resize are
    // accepted.
    EXPECT_LE(1, resized.Count());
    // The new background is made with 5 by 5, but the look must keep the 30 by 20 set before.
    widget.SetBackgroundGraphics(new Graphics::C2DEmptyGraphics(Core::C2DSize(5, 5), false, true));
    EXPECT_EQ(Core::C2DSize(30, 20), look->GetSize());

    // An empty source unloads and loads nothing.
    widget.SetInnerTUIML("");
    ASSERT_TRUE(widget.LoadIfNeeded());
    EXPECT_EQ(look, widget.GetGraphics());
    EXPECT_TRUE(look->IsTransparent());
    EXPECT_EQ(Core::C2DSize(0, 0), look->GetSize());
}

// A right click on the sub-skin's own area runs the action its SKIN names,
// and so does a Control-click; a plain click runs nothing.
TEST_F(SubSkinTest, ARightClickOrAControlClickOnTheSubSkinRunsItsAction)
{
    struct CCount : Core::ICommand
    {
        void Execute() override { ++runs; }
        int runs = 0;
    };
    // The raw pointer is kept for reading runs after the command has been passed to the action, so
    // the action has to stay alive until the last check.
    auto* count = new CCount;
    DataModel::Objects::CAction action(count, true);
    CGUISubSkinLightWidget& widget = Make();
    widget.SetRightClickAction(&action);
    EXPECT_EQ(widget.GetRightClickAction(), &action);
    using DataModel::GUIWidgets::Testing::CMouse;
    GUI::IMouseTarget& mouse = *widget.GetMouseTarget();
    mouse.OnLeftClick(CMouse(2, 2));
    EXPECT_EQ(count->runs, 0);
    mouse.OnRightClick(CMouse(2, 2));
    EXPECT_EQ(count->runs, 1);
    mouse.OnLeftClick(CMouse(2, 2, DataModel::GUIWidgets::Testing::kControl));
    EXPECT_EQ(count->runs, 2);
    // Clearing the action must stop further runs, so the count stays at 2. It also matters for
    // lifetime: action is local to this test, while the widget lives on until TearDown.
    widget.SetRightClickAction(nullptr);
    mouse.OnRightClick(CMouse(2, 2));
    EXPECT_EQ(count->runs, 2);
}

} // namespace
