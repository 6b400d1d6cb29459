// The bridge between application widgets and light widgets, against a fake
// custom widget, a fake UI host and the real model factory: element sizes,
// what a widget without parts does, forwarding of input with its fallbacks,
// redraw requests and the model access of both passes.

#include "SkinEngine/model/CustomWidgetBridge.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/model/tests/support/ModelRig.h"
#include "graphics/Bitmap.h"
#include "graphics/DrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CCustomWidgetParser;
using AppEngine::CCustomWidgetWrapper;
using Core::C2DRectangle;
using Core::C2DSize;

namespace {

// The fakes write each call that reaches them as a line of text into one shared journal, so a test
// can compare both which side was called and in what order. A parser asks the fake factory for a
// widget, wraps it and offers it to the fake host, which keeps the wrapper and the queued link
// command until the test runs that command. Other tests skip the parser and drive the wrapper or
// the keyboard handler directly. The journal is held by reference and written to even by a
// widget's destructor, so it has to be declared before whatever owns the widgets.
typedef std::vector<std::string> CJournal;

// A key with fixed answers. The focus tests pass it too, where only a plain event is needed.
class CFakeKey : public virtual GUI::IKeyEvent
{
public:
    // There is no native event to return a reference to, so a bridge that asked for one would end
    // the test run here.
    GUI::INativeEvent& GetNativeEvent() const override { std::abort(); }
    EKeyCode GetKeyCode() const override { return kKeySpace; }
    signed char GetCharacter() const override { return ' '; }
    bool IsModifierDown(GUI::EModifierKey) const override { return false; }
    int GetRepeatCount() const override { return 0; }
};

// Records what reaches it; `handles` says what it answers.
class CRecordingKeyboard : public virtual GUI::IKeyboardTarget
{
public:
    explicit CRecordingKeyboard(CJournal& journal) : m_journal(journal) {}
    void OnKeyDown(const GUI::IKeyEvent&) override { m_journal.push_back("default key down"); }
    void OnKeyUp(const GUI::IKeyEvent&) override { m_journal.push_back("default key up"); }
    void OnKeyNotification(const GUI::IKeyEvent&) override { m_journal.push_back("default notification"); }
    // Answers true where the part answers false, so the result alone tells which of the two was
    // asked.
    bool AcceptsKey(const GUI::IKeyEvent&) override
    {
        m_journal.push_back("default accepts");
        return true;
    }
    void OnFocusGained(const GUI::IEvent&) override { m_journal.push_back("default focus gained"); }
    void OnFocusLost(const GUI::IEvent&) override { m_journal.push_back("default focus lost"); }

private:
    CJournal& m_journal;
};

// One object plays both the drawing and the keyboard part, so sizes, keys and focus calls land in
// the same journal in the order they came.
struct CFakeParts : public virtual AppEngine::ICustomWidgetGraphics, public virtual AppEngine::ICustomWidgetKeyboard
{
    explicit CFakeParts(CJournal& journal) : journal(journal) {}
    int GetPreferredWidth() const override { return preferred.width; }
    int GetPreferredHeight() const override { return preferred.height; }
    void SetWidth(int width) override { journal.push_back("width " + std::to_string(width)); }
    void SetHeight(int height) override { journal.push_back("height " + std::to_string(height)); }
    void Draw(void* context) const override { drawnWith.push_back(context); }
    bool IsTransparent() const override { return false; }
    // Only the upper bounds are tested: (3, 3) is a hit and (30, 3) is not.
    bool HitTest(int x, int y) const override { return x < 10 && y < 10; }

    bool AcceptsKey(const GUI::IKeyEvent&) override { return false; }
    bool OnKeyDown(const GUI::IKeyEvent&) override
    {
        journal.push_back("part key down");
        return handlesKeys;
    }
    bool OnKeyUp(const GUI::IKeyEvent&) override
    {
        journal.push_back("part key up");
        return handlesKeys;
    }
    void OnFocusGained(const GUI::IEvent&) override { journal.push_back("part focus gained"); }
    void OnFocusLost(const GUI::IEvent&) override { journal.push_back("part focus lost"); }

    CJournal& journal;
    // Supplies whichever dimension an element leaves out; the size cases below count on 80 by 40.
    C2DSize preferred{80, 40};
    // The answer to both key down and key up. False leaves the key to the default target.
    bool handlesKeys = false;
    // Mutable because Draw is const but still has to record the context it was given.
    mutable std::vector<void*> drawnWith;
};

// An application widget whose parts can be switched off. Without them it returns null for graphics
// and keyboard, and it has no mouse part in either mode.
class CFakeWidget : public virtual AppEngine::ICustomWidget
{
public:
    CFakeWidget(CJournal& journal, bool withParts, std::vector<std::string> asks = {})
        : m_journal(journal), m_parts(journal), m_withParts(withParts), m_asks(std::move(asks))
    {
    }
    ~CFakeWidget() override { m_journal.push_back("destroyed"); }

    // Returns the log that was set before, so that a caller can lend its own log and put the old
    // one back.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override
    {
        Core::IMessageLog* previous = m_log;
        m_log = log;
        return previous;
    }
    // Looks up every id even after a miss, so a pre-parse sees all the ids the widget needs and
    // not just the first. The result is true only if all were found, and also when nothing is
    // asked for.
    bool Connect(AppEngine::IAppGuiConnect& connect) override
    {
        m_journal.push_back(std::string("connect with ") + (m_log != nullptr ? "log" : "no log"));
        bool all = true;
        for (const std::string& id : m_asks)
        {
            const bool found = connect.GetObject(id.c_str()) != nullptr;
            m_journal.push_back(id + (found ? " found" : " not found"));
            all = all && found;
        }
        return all;
    }
    void Disconnect() override { m_journal.push_back("disconnect"); }
    AppEngine::ICustomWidgetGraphics* GetGraphics() override { return m_withParts ? &m_parts : nullptr; }
    AppEngine::ICustomWidgetKeyboard* GetKeyboard() override { return m_withParts ? &m_parts : nullptr; }
    AppEngine::ICustomWidgetMouse* GetMouse() override { return nullptr; }
    // Gives the parts even when the widget hides them, so a test can set them up without checking
    // the mode first.
    CFakeParts& Parts() { return m_parts; }

private:
    CJournal& m_journal;
    CFakeParts m_parts;
    bool m_withParts;
    std::vector<std::string> m_asks;
    Core::IMessageLog* m_log = nullptr;
};

class CFakeWidgetFactory : public virtual AppEngine::ICustomWidgetFactory
{
public:
    explicit CFakeWidgetFactory(CJournal& journal) : m_journal(journal) {}
    Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
    // The attributes steer the fake: make='none' gives no widget, parts='none' gives one without
    // parts, and ask names a single id to look up when connecting.
    AppEngine::ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) override
    {
        if (Containers::CNamedAttributesUtilities::IsValueEqual(attributes, "make", "none"))
            return nullptr;
        std::vector<std::string> asks;
        if (const char* ask = attributes.GetValue("ask"))
            asks.push_back(ask);
        last = new CFakeWidget(m_journal, !Containers::CNamedAttributesUtilities::IsValueEqual(attributes, "parts", "none"),
                               asks);
        return last;
    }
    CFakeWidget* last = nullptr;

private:
    CJournal& m_journal;
};

// The UI handler as the bridge sees it: keeps the placed widgets and the
// queued link commands.
class CFakeHost : public virtual AppEngine::ICustomWidgetHost
{
public:
    explicit CFakeHost(CModelRig& rig) : m_rig(rig) {}
    // As a skin does: the model lets go of its disconnectables before the
    // widgets go.
    ~CFakeHost() override
    {
        m_rig.model.DisconnectAll();
        // The host owns the queued commands, whether or not a test has run them. The placed
        // widgets are members and go only after this body, so the disconnect above still finds
        // them alive.
        for (AppEngine::IBuildCommand* command : commands)
            delete command;
    }
    AppEngine::CSkinModelFactory& GetModelFactory() override { return m_rig.factory; }
    Core::IMessageLog* GetMessageLog() override { return &m_rig.log; }
    void PrepareTextState(const Containers::IConstNamedAttributes&) override {}
    // Returning true takes ownership of the widget, after giving it the size the parser worked
    // out. Returning false leaves the widget with the caller.
    bool PlaceLightWidget(GUI::CLightWidget* widget, const Containers::IConstNamedAttributes&, bool, const C2DSize& size,
                          bool widthFree, bool heightFree, bool) override
    {
        // Refuses before anything is stored, so the host keeps no pointer to a widget it did not
        // take.
        if (refuse)
            return false;
        widget->SetSize(size);
        placed.emplace_back(widget);
        sizes.push_back(size);
        free.push_back({widthFree, heightFree});
        return true;
    }
    // Only stores the command. The test decides when the link phase happens by calling Execute
    // itself.
    void QueueLinkCommand(AppEngine::IBuildCommand* command) override { commands.push_back(command); }

    std::vector<std::unique_ptr<GUI::CLightWidget>> placed;
    std::vector<C2DSize> sizes;
    std::vector<std::pair<bool, bool>> free;
    std::vector<AppEngine::IBuildCommand*> commands;
    bool refuse = false;

private:
    CModelRig& m_rig;
};

Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    Containers::CNamedAttributes attributes;
    for (const auto& value : values)
        attributes.SetValue(value.first, value.second);
    return attributes;
}

} // namespace

// Each dimension is settled on its own: a given attribute wins and fixes it, otherwise the
// preferred size is used and the dimension is reported as free.
TEST(CustomWidgetBridge, ElementSizeTakesTheGivenDimensionsAndThePreferredRest)
{
    struct SCase
    {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        C2DSize size;
        bool widthFree;
        bool heightFree;
    };
    // With only width='120' the size is 120 by the preferred 40, and just the height is free. A
    // widget without a drawing part has no preferred size to offer, so it gets 0 by 0 with both
    // free.
    const SCase cases[] = {
        {{{"width", "120"}}, {120, 40}, false, true},
        {{}, {80, 40}, true, true},
        {{{"width", "5"}, {"height", "6"}}, {5, 6}, false, false},
        {{{"parts", "none"}}, {0, 0}, true, true},
    };
    for (const SCase& c : cases)
    {
        // Declared first because the host destroys the placed widgets at the end of the round, and
        // each of them still writes "destroyed".
        CJournal journal;
        CModelRig rig;
        CFakeHost host(rig);
        CFakeWidgetFactory factory(journal);
        CCustomWidgetParser parser(host, "APP_WIDGET", &factory, false);
        ASSERT_TRUE(parser.OnParse(Attributes(c.attributes)));
        ASSERT_EQ(1u, host.sizes.size());
        EXPECT_EQ(c.size, host.sizes[0]);
        EXPECT_EQ(std::make_pair(c.widthFree, c.heightFree), host.free[0]);
        EXPECT_EQ(c.size, host.placed[0]->GetGraphics()->GetSize());
        EXPECT_EQ(1u, host.commands.size()) << "the connection waits for the link phase";
    }
}

// A null from the factory has to stop the element in either pass, before the host is given a
// widget or a command that would have nothing behind it.
TEST(CustomWidgetBridge, FactoryWithoutWidgetFailsBothPassesAndPlacesNothing)
{
    CJournal journal;
    CModelRig rig;
    CFakeHost host(rig);
    CFakeWidgetFactory factory(journal);
    CCustomWidgetParser parser(host, "APP_WIDGET", &factory, false);
    EXPECT_FALSE(parser.OnPreParse(Attributes({{"make", "none"}})));
    EXPECT_FALSE(parser.OnParse(Attributes({{"make", "none"}})));
    EXPECT_TRUE(host.placed.empty());
    EXPECT_TRUE(host.commands.empty());
}

TEST(CustomWidgetBridge, WidgetWithoutDrawingPartIsTransparentAndNeverHit)
{
    CJournal journal;
    CCustomWidgetWrapper wrapper(new CFakeWidget(journal, false));
    Graphics::I2DGraphics& look = *wrapper.GetGraphics();
    EXPECT_TRUE(look.IsTransparent());
    EXPECT_FALSE(look.HitTest(Core::C2DPoint(0, 0)));
    // With no part to pass the size to, the wrapper keeps it itself, and the negative width
    // becomes 0.
    look.SetSize(C2DSize(-3, 7));
    EXPECT_EQ(C2DSize(0, 7), look.GetSize());
}

// The drawing part sees values that are already cleaned up: the size is clamped before it is
// passed on, and Draw receives the cairo context instead of the surface object.
TEST(CustomWidgetBridge, DrawingPartGetsTheSurfaceContextAndClampedSizes)
{
    CJournal journal;
    // The wrapper owns the widget; this pointer is only for looking at its parts while the wrapper
    // lives.
    CFakeWidget* widget = new CFakeWidget(journal, true);
    CCustomWidgetWrapper wrapper(widget);
    Graphics::I2DGraphics& look = *wrapper.GetGraphics();
    look.SetSize(C2DSize(-3, 7));
    EXPECT_EQ(CJournal({"width 0", "height 7"}), journal);
    EXPECT_FALSE(look.IsTransparent());
    EXPECT_TRUE(look.HitTest(Core::C2DPoint(3, 3)));
    EXPECT_FALSE(look.HitTest(Core::C2DPoint(30, 3)));

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    Graphics::CCairoBitmap bitmap(image);
    // Gives up the test's own reference. The bitmap has to hold one itself, since it is drawn to
    // below.
    cairo_surface_destroy(image);
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
    ASSERT_NE(nullptr, surface);
    look.Draw(*surface);
    ASSERT_EQ(1u, widget->Parts().drawnWith.size());
    EXPECT_NE(nullptr, widget->Parts().drawnWith[0]);
    // Asks the surface for its context by type, the way any user of the surface could, and expects
    // the part to have received the very same pointer.
    EXPECT_EQ(surface->GetObject(Runtime::TTypeInfo<Graphics::CairoContext>::TypeId()), widget->Parts().drawnWith[0]);
}

// Keys and focus follow different rules. A key goes to the part first and to the default target
// only if the part returns false, while a focus change goes to both, part first.
TEST(CustomWidgetBridge, KeysThePartLeavesReachTheDefaultTargetAndFocusReachesBoth)
{
    struct SCase
    {
        bool parts;
        bool handles;
        CJournal expected;
    };
    const SCase cases[] = {
        {true, false, {"part key down", "default key down", "part key up", "default key up"}},
        {true, true, {"part key down", "part key up"}},
        {false, false, {"default key down", "default key up"}},
    };
    for (const SCase& c : cases)
    {
        CJournal journal;
        // Lives on the stack, like the fallback below: the handler borrows both and must not
        // delete them.
        CFakeWidget widget(journal, c.parts);
        widget.Parts().handlesKeys = c.handles;
        CRecordingKeyboard fallback(journal);
        AppEngine::CCustomWidgetKeyboardHandler handler(&widget, &fallback);
        const CFakeKey key;
        handler.OnKeyDown(key);
        handler.OnKeyUp(key);
        EXPECT_EQ(c.expected, journal);
        journal.clear();
        // With parts the answer is the part's false, although the default target would have said
        // true. Without parts the default target's true comes through.
        EXPECT_EQ(!c.parts, handler.AcceptsKey(key)) << "the part's answer is final";
        handler.OnKeyNotification(key);
        // Only the last entry is compared, because without parts the AcceptsKey call above has
        // already written "default accepts".
        EXPECT_EQ(journal.back(), "default notification");
        journal.clear();
        handler.OnFocusGained(key);
        handler.OnFocusLost(key);
        EXPECT_EQ(c.parts ? CJournal({"part focus gained", "default focus gained", "part focus lost",
                                      "default focus lost"})
                          : CJournal({"default focus gained", "default focus lost"}),
                  journal);
        journal.clear();
    }
    CJournal journal;
    CCustomWidgetWrapper wrapper(new CFakeWidget(journal, true));
    // The handlers above were built by hand. This checks that a wrapper installs one of the same
    // type by itself.
    auto* handler = dynamic_cast<AppEngine::CCustomWidgetKeyboardHandler*>(wrapper.GetOwnKeyboardTarget());
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ(wrapper.GetDefaultKeyboardTarget(), handler->GetTarget()) << "the fallback is the light widget's own";
}

TEST(CustomWidgetBridge, InvalidateRedrawsOnlyThatRectangle)
{
    // The light widget's own invalidation, as a host sees it.
    struct CRecordingWrapper : CCustomWidgetWrapper
    {
        using CCustomWidgetWrapper::CCustomWidgetWrapper;
        using CCustomWidgetWrapper::Invalidate;
        // Records the request instead of passing it on, so no host is needed. The using
        // declaration above keeps the other overloads visible, which this one would otherwise
        // hide.
        void Invalidate(const C2DRectangle& rectangle) override { asked.push_back(rectangle); }
        std::vector<C2DRectangle> asked;
    };
    CJournal journal;
    CRecordingWrapper wrapper(new CFakeWidget(journal, true));
    wrapper.SetSize(C2DSize(100, 100));
    // Drops whatever the change of size asked for, so that only the call below is counted.
    wrapper.asked.clear();
    // Called through the notifier interface, which is how an application widget asks for a redraw;
    // the four numbers must arrive as the same rectangle.
    static_cast<AppEngine::IAppGuiNotifier&>(wrapper).Invalidate(10, 10, 5, 5);
    EXPECT_EQ(std::vector<C2DRectangle>({C2DRectangle(10, 10, 5, 5)}), wrapper.asked);
}

// Plays both passes by hand with the same parser. The first leaves a required id and no widget,
// the second leaves a widget and a command that connects it later.
TEST(CustomWidgetBridge, PreParseRequiresWhatTheWidgetAsksAndLinkPhaseConnectsIt)
{
    CJournal journal;
    CModelRig rig;
    CFakeHost host(rig);
    CFakeWidgetFactory factory(journal);
    CCustomWidgetParser parser(host, "APP_WIDGET", &factory, false);
    ASSERT_TRUE(parser.OnPreParse(Attributes({{"ask", "gain"}})));
    EXPECT_TRUE(rig.model.GetRequiredObjects().Contains("gain"));
    // The whole life of the pre-parse widget. Its Connect returned false because "gain" was not
    // found, yet the pass succeeds, since a miss is normal at this stage.
    EXPECT_EQ(CJournal({"connect with no log", "gain not found", "disconnect", "destroyed"}), journal);
    journal.clear();

    // Builds the object before the command runs; the link phase can only find what the model
    // already holds.
    ASSERT_TRUE(rig.Parse("<PARAM id='gain'/>", false)) << rig.AllMessages();
    ASSERT_TRUE(parser.OnParse(Attributes({{"ask", "gain"}})));
    // Removes what placing the widget wrote, such as its new sizes, so that the next comparison
    // holds the connection alone.
    journal.clear();
    ASSERT_EQ(1u, host.commands.size());
    EXPECT_TRUE(host.commands[0]->Execute());
    EXPECT_EQ(CJournal({"connect with log", "gain found"}), journal);
    journal.clear();
    rig.model.DisconnectAll();
    EXPECT_EQ(CJournal({"disconnect"}), journal) << "the model disconnects the custom widget";
}

TEST(CustomWidgetBridge, WidgetTheHostRefusesFailsTheElementAndIsNeverConnected)
{
    CJournal journal;
    CModelRig rig;
    CFakeHost host(rig);
    host.refuse = true;
    CFakeWidgetFactory factory(journal);
    CCustomWidgetParser parser(host, "APP_WIDGET", &factory, false);
    EXPECT_FALSE(parser.OnParse(Attributes({})));
    EXPECT_TRUE(host.placed.empty());
    EXPECT_TRUE(host.commands.empty()) << "no connection waits for a widget that is gone";
    // Would call into the destroyed widget if the element had registered it with the model before
    // the host refused it.
    rig.model.DisconnectAll();
}
