// The loaded state of skins and the sources of sub-skins as a skin finds
// them in its model.

#include "SkinEngine/bindings/SkinWidgetBindings.h"

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "foundation/utilities/MemMessageLog.h"
#include "graphics/ColorDrawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CSubSkinSourceWidget;
using AppEngine::CSkinModel;

namespace {

// A sub-skin whose loading is scripted: every load is recorded and succeeds
// unless the text is "broken".
class CScriptedSubSkin : public CSubSkinSourceWidget
{
public:
    // Each entry starts with path: or text:, so the tests see which kind of source was used as
    // well as its text.
    std::vector<std::string> loads;

    Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }

protected:
    bool LoadSource(ESourceKind kind, const char* source) override
    {
        // Recorded before the result is decided, so failed loads are in the list too. The source
        // must not be null, since a std::string is built from it.
        loads.push_back((kind == kSourcePath ? "path:" : "text:") + std::string(source));
        return std::string(source) != "broken";
    }

private:
    Graphics::CColorDrawer m_drawer{Graphics::CColor(), false};
};

AppEngine::CStringFaces::Writable* FindString(AppEngine::ISkinModel& model, const char* id)
{
    // Gives null for an id that is not there, which the tests use to check that nothing was
    // published.
    return AppEngine::GetDictionaryObject<AppEngine::CStringFaces::Writable>(model.GetObjectsDictionary(), id, false);
}

struct CSubSkinRig : public ::testing::Test
{
    // Declared before the model, and the destructor clears the model first, so the published
    // objects do not outlive the widget they follow.
    CScriptedSubSkin widget;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{nullptr, nullptr, &log};

    ~CSubSkinRig() override { model.Clear(); }
    void Publish()
    {
        // The null requirement publishes all three properties. The path is handed over as the
        // source, the inline text as null.
        ASSERT_TRUE(AppEngine::PublishSubSkinProperties(model, nullptr, "sub", widget, "panels/a.tuiml", nullptr));
    }
};

TEST_F(CSubSkinRig, DescriptionsAsTheSkinSeesThem)
{
    Publish();
    ASSERT_TRUE(AppEngine::PublishSkinLoaded(model, nullptr, widget));
    ExpectPublished(model, {"sub.loaded", false, "Loaded", 0, 1, 0, 0, {{0, "Not loaded"}, {1, "Loaded"}}});
    // The window's state has a fixed id, which the call does not take as an argument, and a name
    // of its own.
    ExpectPublished(model, {"window.loaded", false, "Window Loaded", 0, 1, 0, 0, {{0, "Not loaded"}}});
    for (const char* id : {"sub.src", "sub.innerTUIML"})
    {
        AppEngine::CStringFaces::Writable* text = FindString(model, id);
        ASSERT_NE(nullptr, text) << id;
        EXPECT_STREQ(id, text->GetInfo().GetName());
    }
    // The source given at publication becomes the default; the null inline text reads as empty.
    EXPECT_STREQ("panels/a.tuiml", FindString(model, "sub.src")->GetInfo().GetDefaultValue());
    EXPECT_STREQ("", FindString(model, "sub.innerTUIML")->GetInfo().GetDefaultValue());
}

TEST_F(CSubSkinRig, LoadedStateFollowsTheWidgetAndAFailedLoadReadsNotLoaded)
{
    Publish();
    AppEngine::CParamFaces::Const* loaded = FindParam(model, "sub.loaded");
    ASSERT_NE(nullptr, loaded);
    CNotifications changes(loaded->GetValueChangedEvent());
    // Nothing was loaded before and this load fails, so the state stays 0 and no one is notified.
    // The second path loads and turns it to 1, which is the single notification counted at the
    // end.
    FindString(model, "sub.src")->SetValue("broken");
    EXPECT_EQ(0.0, loaded->GetValue());
    EXPECT_EQ("Not loaded", ValueText(loaded->GetInfo(), loaded->GetValue()));
    FindString(model, "sub.src")->SetValue("panels/b.tuiml");
    EXPECT_EQ(1.0, loaded->GetValue());
    EXPECT_EQ(1, changes.count);
}

TEST_F(CSubSkinRig, WritingTheCurrentSourceReloadsNothingAndNotifiesNothing)
{
    Publish();
    AppEngine::CStringFaces::Writable* src = FindString(model, "sub.src");
    AppEngine::CStringFaces::Writable* inner = FindString(model, "sub.innerTUIML");
    CNotifications srcChanges(src->GetValueChangedEvent());
    CNotifications innerChanges(inner->GetValueChangedEvent());
    // This is the text the property was published with, but nothing has been loaded yet, so the
    // write loads and notifies once. Writing back the value just read then changes nothing: still
    // one load and one notification.
    src->SetValue("panels/a.tuiml");
    src->SetValue(src->GetValue());
    EXPECT_EQ(1u, widget.loads.size());
    EXPECT_EQ(1, srcChanges.count);

    // Inline text switches the source; the path keeps its text, silent.
    inner->SetValue("<LAYER_STACK/>");
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"path:panels/a.tuiml", "text:<LAYER_STACK/>"}), widget.loads);
    EXPECT_EQ(1, innerChanges.count);
    EXPECT_EQ(1, srcChanges.count);
    EXPECT_STREQ("panels/a.tuiml", src->GetValue());
}

TEST_F(CSubSkinRig, WindowLoadedReplacesAnEarlierObject)
{
    // Local to this test, so it goes before the fixture's destructor clears the model. The Clear
    // at the end of the test removes the published objects while it still exists.
    CScriptedSubSkin other;
    // With its description too: the earlier object's description goes with
    // it, so the later one files its own.
    model.GetRequiredObjects().AddId("window.loaded");
    model.GetRequiredObjects().AddId("window.loaded.info");
    ASSERT_TRUE(AppEngine::PublishSkinLoaded(model, &model.GetRequiredObjects(), other));
    ASSERT_TRUE(AppEngine::PublishSkinLoaded(model, &model.GetRequiredObjects(), widget));
    EXPECT_NE(nullptr, model.GetObjectsDictionary().GetObject("window.loaded.info"));
    // Only this widget loads. The 1 read next shows that the object follows the second widget,
    // since the first has loaded nothing and would give 0.
    widget.SetSrc("panels/a.tuiml");
    EXPECT_EQ(1.0, FindParam(model, "window.loaded")->GetValue());
    model.Clear();
}

TEST_F(CSubSkinRig, NothingWithoutAnIdOrARequirement)
{
    model.GetRequiredObjects().AddId("sub.src");
    // Three ways to leave something out: ids that are not in the list, no id although everything
    // is required, and a window.loaded that was not asked for. The calls return true all the same.
    EXPECT_TRUE(AppEngine::PublishSubSkinProperties(model, &model.GetRequiredObjects(), "sub", widget, "", ""));
    EXPECT_TRUE(AppEngine::PublishSubSkinProperties(model, nullptr, "", widget, "", ""));
    EXPECT_TRUE(AppEngine::PublishSkinLoaded(model, &model.GetRequiredObjects(), widget));
    EXPECT_NE(nullptr, FindString(model, "sub.src"));
    EXPECT_EQ(nullptr, FindString(model, "sub.innerTUIML"));
    EXPECT_EQ(nullptr, FindParam(model, "sub.loaded"));
    EXPECT_EQ(nullptr, FindParam(model, "window.loaded"));
}

TEST_F(CSubSkinRig, DisconnectedStringsReadTheirDefaultsAndReachNoWidget)
{
    Publish();
    model.DisconnectAll();
    AppEngine::CStringFaces::Writable* src = FindString(model, "sub.src");
    EXPECT_STREQ("panels/a.tuiml", src->GetValue());
    src->SetValue("panels/c.tuiml");
    // Holds for the publication as well as for the write above: neither has loaded anything.
    EXPECT_TRUE(widget.loads.empty());
    EXPECT_EQ(0.0, FindParam(model, "sub.loaded")->GetValue());
}

} // namespace
