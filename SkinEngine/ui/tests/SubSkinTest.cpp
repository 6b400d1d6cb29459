// The sub-skin widget: which source it loads and when, a source set again
// in another spelling, a load while the outer model is disabled, and a
// sub-skin that leads back to the skin being loaded.

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/SkinUIFactory.h"
#include "SkinEngine/ui/SubSkinWidget.h"
#include "SkinEngine/ui/tests/support/ElementsRig.h"

#include <memory>
#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

class SubSkinTest : public CElementsTest
{
protected:
    void TearDown() override
    {
        sub.reset();
        CElementsTest::TearDown();
    }
    CGUISubSkinWidget& Make()
    {
        // The outer skin runs, as it does once it has loaded.
        Model().SetEnabled(true);
        std::unique_ptr<CSkinParser::CPublicState> imported(builder->parser.CreatePublicState(15));
        sub = std::make_unique<CGUISubSkinWidget>(*skin, nullptr, CSkinUIElementsHandler::CHandlerState(), *imported);
        return *sub;
    }
    std::string SubModelName() const { return sub->GetSkinUI()->GetSkinModel().GetName(); }

    CScratchFolder folder;
    std::unique_ptr<CGUISubSkinWidget> sub;
};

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
        CGUISubSkinWidget& widget = Make();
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
    CGUISubSkinWidget& widget = Make();
    widget.SetSrc(file.c_str());
    ASSERT_TRUE(widget.LoadIfNeeded());
    GUI::Testing::CCounted changes(widget.GetSrcChangedEvent());
    GUI::Testing::CCounted loads(widget.GetLoadedEvent());
    const std::string doubled = folder.GetPath() + "//inner.xml";
    widget.SetSrc(doubled.c_str());
    EXPECT_EQ(0, changes.Count());
    EXPECT_EQ(0, loads.Count());
    EXPECT_TRUE(widget.IsLoaded());
}

TEST_F(SubSkinTest, ALoadWhileTheOuterModelIsDisabledReportsLoadedOnEnable)
{
    CGUISubSkinWidget& widget = Make();
    widget.SetInnerTUIML("<SKIN/>");
    GUI::Testing::CCounted loads(widget.GetLoadedEvent());
    Model().SetEnabled(false);
    EXPECT_TRUE(widget.LoadIfNeeded()) << "the load itself succeeded";
    EXPECT_FALSE(widget.IsLoaded());
    EXPECT_EQ(0, loads.Count());
    Model().SetEnabled(true);
    EXPECT_TRUE(widget.IsLoaded());
    EXPECT_EQ(1, loads.Count());
    EXPECT_TRUE(widget.GetSkinUI()->GetSkinModel().IsEnabled());
}

TEST_F(SubSkinTest, AFailingFileFallsBackToTheElementsOwnFile)
{
    const std::string good = folder.Write("good.xml", "<SKIN id=\"good\"/>");
    const std::string bad = folder.Write("bad.xml", "<SKIN><ROW></SKIN>");
    Platform::Testing::CModalResponder responder;
    responder.PressButton(0);
    CGUISubSkinWidget& widget = Make();
    widget.SetDefaultSrc(good.c_str());
    widget.SetSrc(bad.c_str());
    EXPECT_TRUE(widget.LoadIfNeeded());
    EXPECT_EQ("good", SubModelName());
    EXPECT_EQ(bad, widget.GetSrc()) << "the fallback leaves the source";
    EXPECT_EQ(1u, responder.GetShown().size()) << "the failing file is reported";
}

TEST_F(SubSkinTest, ASubSkinLeadingBackToTheSkinBeingLoadedIsRefused)
{
    const std::string outer = folder.Write("outer.xml", "<SKIN><TUIML_WIDGET src=\"outer.xml\"/></SKIN>");
    CSkinParser parser(&log);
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
    for (const auto& message : log.GetMessages())
        named = named || (message.type == Core::IMessageLog::kError &&
                          std::string(message.text.GetString()).find("outer.xml") != std::string::npos);
    EXPECT_TRUE(named);
    host.data.Close();
}

} // namespace
