// What elements make of their shared attributes: cursors, images with their
// masks, the draw mode, opacity and buffering of widgets, the text edit
// box, the open lists, and the windows their controllers show.

#include "SkinEngine/ui/tests/support/ElementsRig.h"

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/WindowController.h"
#include "gui/Cursor.h"
#include "gui/GenericWindow.h"
#include "gui/NativeFacade.h"
#include "gui/TextEditBox.h"
#include "gui/macos/ResourcesManager.h"
#include "gui/macos/tests/support/TestWidget.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// Calls the handler's helpers directly, with attributes made by hand instead of a parsed skin, and
// checks what they do to widgets, pictures, cursors and windows. Calls that place something open a
// host scope, which the test closes with OnWidgetEnd, or PopWindowController for a window. Work
// that must wait is queued in an open list, either the handler's, run by OnSkinEnd, or that of a
// window's controller, run when its window is first shown. The window tests follow a window from
// its queued creation to the screen.
class WidgetHostsTest : public CElementsTest
{
protected:
    void TearDown() override
    {
        // The resources manager is one shared instance, so what one test loaded is released before
        // the next.
        GUI::CResourcesManager::GetInstance().ReleaseResources(true);
        CElementsTest::TearDown();
    }
    // Outermost elements go into `window`.
    void HostIn(GUI::IWindow* window)
    {
        // A new state with nothing but the root host replaces the handler's present one, so this
        // is called before anything is pushed that the test still needs.
        CSkinUIElementsHandler::CHandlerState state;
        state.rootHost.window = window;
        Handler().RestoreHandlerState(state);
    }
    int Warnings(const std::string& text) const { return CountMessages(Core::IMessageLog::kWarning, text); }
};


TEST_F(WidgetHostsTest, SystemCursorNamesAreComparedExactlyAndOthersFallBackWithAWarning)
{
    struct SCase
    {
        const char* value;
        bool made;
        const char* warning;
    };
    // "Hand" and "ibeam" fail by their case alone. An empty value names no cursor at all, so it
    // gives neither a cursor nor a warning.
    const SCase cases[] = {
        {"system::hand", true, nullptr},
        {"system::Ibeam", true, nullptr},
        {"system::open_hand", true, nullptr},
        {"system::Hand", false, "'Hand': unknown system cursor. Using default cursor instead."},
        {"system::ibeam", false, "'ibeam': unknown system cursor. Using default cursor instead."},
        {"/no/such/arrow.png", false, "'/no/such/arrow.png': could not load cursor. Using default cursor instead."},
        {"", false, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        log.Clear();
        // The caller owns the cursor that comes back, hence the unique_ptr. Null tells the caller
        // to leave the cursor as it is.
        std::unique_ptr<GUI::ICursor> cursor(Handler().CreateCursor(MakeAttributes({{"cursor", c.value}})));
        EXPECT_EQ(c.made, cursor != nullptr);
        // Counts every warning, so a second one with another text would be noticed too.
        EXPECT_EQ(c.warning != nullptr ? 1 : 0, log.GetCount(Core::IMessageLog::kWarning));
        if (c.warning != nullptr)
        {
            EXPECT_EQ(1, Warnings(c.warning));
        }
    }

    // A widget keeps its cursor when the skin names none it can make.
    GUI::Testing::CLoggingWidget widget;
    Handler().ApplyWidgetAttributes(widget, MakeAttributes({{"cursor", "system::hand"}}));
    ASSERT_NE(nullptr, widget.GetCursor());
    // The native cursor is remembered, to show below that a name that cannot be made leaves this
    // very cursor in place.
    const void* hand = widget.GetCursor()->GetNativeCursor();
    Handler().ApplyWidgetAttributes(widget, MakeAttributes({{"cursor", "system::Hand"}}));
    ASSERT_NE(nullptr, widget.GetCursor());
    EXPECT_EQ(hand, widget.GetCursor()->GetNativeCursor());
}

TEST_F(WidgetHostsTest, MasksComeFromTheirFilesOrFromTheImagesAlpha)
{
    enum EMouse
    {
        kNone,
        kAlpha,
        kFile
    };
    struct SCase
    {
        const char* name;
        bool alpha;
        bool colourMaskFile;
        bool mouseMaskFile;
        std::initializer_list<std::pair<const char*, const char*>> flags;
        bool transparent;
        EMouse mouse;
    };
    // The image is transparent if it has alpha or a colour mask is used. The mouse mask is its
    // file if that is used, else the alpha of a transparent image, else none. So "opaque, colour
    // mask ignored" is not transparent yet has a mouse mask. ignore_mask_files drops both files,
    // ignore_mask_file the colour mask and ignore_mouse_mask_file the mouse mask.
    const SCase cases[] = {
        {"alpha, no mouse mask file", true, false, false, {}, true, kAlpha},
        {"alpha with a mouse mask file", true, false, true, {}, true, kFile},
        {"opaque, no masks", false, false, false, {}, false, kNone},
        {"opaque with both masks", false, true, true, {}, true, kFile},
        {"opaque, masks ignored", false, true, true, {{"ignore_mask_files", "true"}}, false, kNone},
        {"alpha, masks ignored", true, true, true, {{"ignore_mask_files", "true"}}, true, kAlpha},
        {"opaque, colour mask ignored", false, true, true, {{"ignore_mask_file", "true"}}, false, kFile},
        {"alpha, mouse mask ignored", true, false, true, {{"ignore_mouse_mask_file", "true"}}, true, kAlpha},
        // The colour mask makes the image transparent: its alpha is the mouse
        // mask then.
        {"ignored only when exactly true", false, true, false, {{"ignore_mask_files", "True"}}, true, kAlpha},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that a mask written for an earlier one is not found again.
        CScratchFolder folder;
        const std::string image = folder.GetPath() + "/knob.png";
        WritePicture(image, 8, 8, c.alpha);
        // Masks are found by name beside the picture: knob.png goes with knob_mask.png and
        // knob_mouse_mask.png.
        if (c.colourMaskFile)
            WritePicture(folder.GetPath() + "/knob_mask.png", 8, 8, false);
        // A mouse mask of its own size, to tell it from the image's alpha.
        if (c.mouseMaskFile)
            WritePicture(folder.GetPath() + "/knob_mouse_mask.png", 3, 3, false);
        Containers::CNamedAttributes attributes = MakeAttributes(c.flags);
        attributes.SetValue("image", image.c_str());

        Graphics::ISharedBitmap* bitmap = nullptr;
        Graphics::ISharedBitmap* mouse = nullptr;
        // The result tells whether the image is transparent, not whether it was loaded; that shows
        // in the bitmap pointer.
        EXPECT_EQ(c.transparent, Handler().LoadMaskedImage(attributes, {"image"}, &bitmap, &mouse));
        ASSERT_NE(nullptr, bitmap);
        EXPECT_EQ(Core::C2DSize(8, 8), bitmap->GetSize());
        switch (c.mouse)
        {
        case kNone:
            EXPECT_EQ(nullptr, mouse);
            break;
        case kAlpha:
            ASSERT_NE(nullptr, mouse);
            EXPECT_EQ(Core::C2DSize(8, 8), mouse->GetSize());
            break;
        case kFile:
            ASSERT_NE(nullptr, mouse);
            EXPECT_EQ(Core::C2DSize(3, 3), mouse->GetSize());
            break;
        }
        // Both bitmaps belong to the caller. The mouse mask may be null, which delete accepts.
        delete bitmap;
        delete mouse;
        // Releases what this case loaded, so that the next one reads its own files.
        GUI::CResourcesManager::GetInstance().ReleaseResources(true);
    }
}

TEST_F(WidgetHostsTest, AMissingImageGivesNothingAndNoMessage)
{
    Graphics::ISharedBitmap* bitmap = nullptr;
    Graphics::ISharedBitmap* mouse = nullptr;
    EXPECT_FALSE(Handler().LoadMaskedImage(MakeAttributes({{"image", "/no/such/knob.png"}}), {"image", "_hover"},
                                           &bitmap, &mouse));
    // Both outputs are null and the log is empty, so a caller can look for an optional picture and
    // learn from the pointer that there is none.
    EXPECT_EQ(nullptr, bitmap);
    EXPECT_EQ(nullptr, mouse);
    EXPECT_EQ(0, log.GetCount());
}

// A device or a pipe named as a picture is not read (the pipe would hold the
// load until something wrote to it) and the warning names it.
TEST_F(WidgetHostsTest, APictureThatIsNoRegularFileGivesNothingAndAWarningNamingIt)
{
    CScratchFolder folder;
    const std::string pipe = folder.GetPath() + "/knob.png";
    // The name ends in .png like a real picture, so only the kind of file can give it away.
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    for (const std::string& path : {pipe, std::string("/dev/zero")})
    {
        SCOPED_TRACE(path);
        log.Clear();
        Graphics::ISharedBitmap* bitmap = nullptr;
        // No mouse mask is asked for here: the last argument may be null.
        EXPECT_FALSE(Handler().LoadMaskedImage(MakeAttributes({{"image", path.c_str()}}), {"image"}, &bitmap, nullptr));
        EXPECT_EQ(nullptr, bitmap);
        EXPECT_EQ(1, Warnings("'" + path + "': not a regular file. No picture loaded."));
        EXPECT_EQ(1, log.GetCount());
    }
    ::unlink(pipe.c_str());
}

// Remembers the draw mode it is given and still passes it on, so the widget behaves as usual.
class CDrawModeWidget : public GUI::Testing::CLoggingWidget
{
public:
    void SetDrawMode(int mode) override
    {
        drawMode = mode;
        CLoggingWidget::SetDrawMode(mode);
    }
    // No expected mode is -1, so a widget whose mode was not set at all fails the check, even
    // where 0 is expected.
    int drawMode = -1;
};

TEST_F(WidgetHostsTest, DrawModeOpacityAndBufferingFollowTheirAttributes)
{
    struct SDrawCase
    {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        int mode;
    };
    // buffered="false" gives 0 even beside offscreen_type "card". Otherwise "card" gives 1 and
    // "none" gives 0, while "Card" is no known word and leaves the default, 2. An anti_flicker
    // other than "true" turns the default into 0.
    const SDrawCase drawCases[] = {
        {{{"offscreen_type", "card"}, {"buffered", "false"}}, 0},
        {{}, 2},
        {{{"offscreen_type", "card"}}, 1},
        {{{"offscreen_type", "none"}}, 0},
        {{{"offscreen_type", "Card"}}, 2},
        {{{"anti_flicker", "true"}}, 2},
        {{{"anti_flicker", "yes"}}, 0},
    };
    for (const SDrawCase& c : drawCases)
    {
        CDrawModeWidget widget;
        EXPECT_TRUE(Handler().ApplyWidgetAttributes(widget, MakeAttributes(c.attributes)));
        EXPECT_EQ(c.mode, widget.drawMode) << c.attributes.size();
    }

    struct SOpacityCase
    {
        const char* value;
        float opacity;
    };
    // A percentage is divided by 100, and numbers are held between 0 and 1, so 3 gives 1 and -2
    // gives 0. An empty value leaves the opacity alone, while "half", which is no number, gives
    // full opacity.
    const SOpacityCase opacityCases[] = {{"25%", 0.25f}, {"3", 1.0f}, {"", 0.5f}, {"-2", 0.0f}, {"0.4", 0.4f},
                                         {"half", 1.0f}};
    for (const SOpacityCase& c : opacityCases)
    {
        GUI::Testing::CLoggingWidget widget;
        // 0.5 is the result only of the empty value, so an opacity left untouched cannot pass for
        // one that was set.
        widget.SetOpacity(0.5f);
        Handler().ApplyWidgetAttributes(widget, MakeAttributes({{"opacity", c.value}}));
        EXPECT_FLOAT_EQ(c.opacity, widget.GetOpacity()) << c.value;
        // Light widgets take their attributes through another method, which has to read the
        // opacity in the same way.
        std::unique_ptr<GUI::ILightWidget> light(NewLightWidget(Core::C2DSize(4, 4)));
        light->SetOpacity(0.5f);
        Handler().ApplyLightWidgetAttributes(*light, MakeAttributes({{"opacity", c.value}}));
        EXPECT_FLOAT_EQ(c.opacity, light->GetOpacity()) << c.value;
    }

    struct SBufferCase
    {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        bool buffered;
    };
    // An explicit buffered="false" wins over anti_flicker. With neither attribute a light widget
    // is not buffered, though a native widget without attributes gets draw mode 2.
    const SBufferCase bufferCases[] = {
        {{{"buffered", "false"}, {"anti_flicker", "true"}}, false},
        {{{"anti_flicker", "true"}}, true},
        {{{"buffered", "true"}}, true},
        {{}, false},
    };
    for (const SBufferCase& c : bufferCases)
    {
        std::unique_ptr<GUI::ILightWidget> light(NewLightWidget(Core::C2DSize(4, 4)));
        Handler().ApplyLightWidgetAttributes(*light, MakeAttributes(c.attributes));
        EXPECT_EQ(c.buffered, light->IsBuffered()) << c.attributes.size();
    }

    // Only "false" hides.
    GUI::Testing::CLoggingWidget widget;
    // Any other word leaves the widget visible; "no" is tried because it looks like a refusal.
    Handler().ApplyWidgetAttributes(widget, MakeAttributes({{"visible", "no"}}));
    EXPECT_TRUE(widget.IsVisible());
    Handler().ApplyWidgetAttributes(widget, MakeAttributes({{"visible", "false"}}));
    EXPECT_FALSE(widget.IsVisible());
}

TEST_F(WidgetHostsTest, MouseSensitivityStartsFromTheElementsDefault)
{
    struct SCase
    {
        bool byDefault;
        const char* value;
        bool sensitive;
    };
    // Only the exact word opposite to the default changes anything: "False" leaves a sensitive
    // element sensitive, and "True" leaves an insensitive one as it is.
    const SCase cases[] = {{true, nullptr, true},  {true, "false", false}, {true, "False", true},
                           {false, nullptr, false}, {false, "True", false}, {false, "true", true}};
    for (const SCase& c : cases)
    {
        Containers::CNamedAttributes attributes;
        if (c.value != nullptr)
            attributes.SetValue("mouse_sensitive", c.value);
        GUI::ILightWidget* widget = NewLightWidget(Core::C2DSize(4, 4));
        EXPECT_TRUE(Handler().PlaceLightWidget(widget, attributes, c.byDefault, Core::C2DSize(4, 4), false, false,
                                               true, 1));
        EXPECT_EQ(c.sensitive, widget->IsMouseSensitive()) << c.byDefault << (c.value ? c.value : "(absent)");
        // Closes the scope that PlaceLightWidget opened, so the next case starts from the same
        // host.
        EXPECT_TRUE(Handler().OnWidgetEnd());
    }
}

TEST_F(WidgetHostsTest, ALightWidgetGoesIntoTheCurrentLightHostUnlessItNeedsAViewOfItsOwn)
{
    GUI::ILightWidget* root = NewLightWidget(Core::C2DSize(50, 50));
    // The root belongs to the skin before it becomes the host, so the widgets placed below go into
    // a tree that is already part of the skin.
    skin->AddLightWidget(root);
    CSkinUIElementsHandler::CHandlerState state;
    state.rootHost.lightWidget = root;
    Handler().RestoreHandlerState(state);

    struct SCase
    {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        bool light;
    };
    // system_widget and opengl each ask for a native view. As elsewhere only "true" counts, so
    // "yes" stays light.
    const SCase cases[] = {{{}, true}, {{{"system_widget", "true"}}, false}, {{{"opengl", "true"}}, false},
                           {{{"system_widget", "yes"}}, true}};
    for (const SCase& c : cases)
    {
        GUI::ILightWidget* widget = NewLightWidget(Core::C2DSize(4, 4));
        EXPECT_TRUE(Handler().PlaceLightWidget(widget, MakeAttributes(c.attributes), false, Core::C2DSize(4, 4), false,
                                               false, true, 1));
        // A copy, not a reference, because the scope is closed below and the entry is then
        // compared with the last closed one.
        const CSkinUIElementsHandler::SHostEntry host = Handler().GetCurrentHost();
        EXPECT_EQ(widget, host.lightWidget);
        EXPECT_EQ(c.light, host.widget == nullptr) << c.attributes.size();
        // A widget with a view of its own hangs on that view and has no light parent, so it is not
        // in the root's tree.
        EXPECT_EQ(c.light ? root : nullptr, widget->GetParent());
        EXPECT_TRUE(Handler().OnWidgetEnd());
        EXPECT_EQ(host.widget, Handler().GetLastClosedHost().widget);
    }
}

TEST_F(WidgetHostsTest, ATextEditBoxTakesTheContextsStyleAndDefaultsTo100By20)
{
    struct SCase
    {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        Core::C2DSize size;
        Graphics::CColor background;
        Graphics::CColor editing;
    };
    const Graphics::CColor white(255, 255, 255);
    const Graphics::CColor red(255, 0, 0);
    const Graphics::CColor green(0, 255, 0);
    // Each missing side has its own default, so a width of 50 gives 50 x 20. background_color sets
    // both colours, and background_edit_color then replaces only the one for editing.
    const SCase cases[] = {
        {{}, Core::C2DSize(100, 20), white, white},
        {{{"width", "50"}}, Core::C2DSize(50, 20), white, white},
        {{{"height", "30"}, {"background_color", "#FF0000"}}, Core::C2DSize(100, 30), red, red},
        {{{"background_color", "#FF0000"}, {"background_edit_color", "#00FF00"}}, Core::C2DSize(100, 20), red, green},
    };
    for (const SCase& c : cases)
    {
        // The element's own text style, which its end pops.
        Handler().PushTextStyle(MakeAttributes({{"text_color", "#0000FF"}, {"font_size", "17"}}), false);
        GUI::Widgets::CTextEditBox* box = new GUI::Widgets::CTextEditBox;
        // Both colours start as white, so the rows without colour attributes show that the box
        // keeps what it had.
        box->SetBackgroundColor(white);
        box->SetEditBackgroundColor(white);
        EXPECT_TRUE(Handler().SetupTextEditBox(*box, MakeAttributes(c.attributes)));
        // The box's cell is the current one only until OnWidgetEnd, so it is fetched before that.
        auto* cell = dynamic_cast<GUI::CWidgetLayoutCell*>(Handler().GetCurrentLayoutCell());
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(box, cell->GetWidget());
        EXPECT_EQ(c.size, cell->GetExplicitSize());
        EXPECT_FALSE(cell->GetFitWidth());
        EXPECT_EQ(c.background, box->GetBackgroundColor());
        EXPECT_EQ(c.editing, box->GetEditBackgroundColor());
        // Blue and size 17 come from the pushed style, not from the attributes given to
        // SetupTextEditBox.
        EXPECT_EQ(Graphics::CColor(0, 0, 255), box->GetTextColor());
        ASSERT_NE(nullptr, box->GetFont());
        EXPECT_EQ(17, box->GetFont()->GetDescription().GetSize());
        EXPECT_TRUE(box->IsBordered());
        EXPECT_EQ(box, Handler().GetCurrentHost().widget);
        EXPECT_TRUE(Handler().OnWidgetEnd());
    }
}

// Counts its runs and its destruction.
struct CCountedCommand : Core::ICommand
{
    // Holds references to the counters, because the list deletes the command while the test goes
    // on to read them. The counters must outlive the command.
    CCountedCommand(int& runs, int& destroyed) : m_runs(runs), m_destroyed(destroyed) {}
    ~CCountedCommand() override { ++m_destroyed; }
    void Execute() override { ++m_runs; }

private:
    int& m_runs;
    int& m_destroyed;
};

TEST_F(WidgetHostsTest, TwoOpenCommandsWithOneKeyLoseOnlyTheFirst)
{
    // Made without a window, since only its open list is used here.
    CSkinWindowController controller(nullptr);
    struct SList
    {
        const char* name;
        ISkinWidgetOpenList* list;
        std::function<void()> run;
    };
    // The same checks run on both kinds of list, which differ only in what makes them run.
    const SList lists[] = {
        {"the root list", &Handler(), [this] { Handler().OnSkinEnd(); }},
        {"a window's list", &controller, [&controller] { controller.RunOpenCommands(); }},
    };
    for (const SList& l : lists)
    {
        SCOPED_TRACE(l.name);
        int runs[3] = {0, 0, 0};
        int destroyed[3] = {0, 0, 0};
        // Keys are compared by address. Both integers hold 0, so a list that looked at the values
        // would take the two for the same key.
        const int key = 0;
        const int other = 0;
        // The list takes over the commands. The order is key, other, key, so removing the key must
        // pick the first and leave the third.
        l.list->AddOpenCommand(&key, new CCountedCommand(runs[0], destroyed[0]));
        l.list->AddOpenCommand(&other, new CCountedCommand(runs[1], destroyed[1]));
        l.list->AddOpenCommand(&key, new CCountedCommand(runs[2], destroyed[2]));
        l.list->RemoveOpenCommand(&key);
        // Removing destroys the command at once and without running it.
        EXPECT_EQ(1, destroyed[0]);
        EXPECT_EQ(0, destroyed[2]);
        // Each command left runs once and is then destroyed, which the counters below confirm.
        l.run();
        EXPECT_EQ(0, runs[0]);
        EXPECT_EQ(1, runs[1]);
        EXPECT_EQ(1, runs[2]);
        EXPECT_EQ(1, destroyed[1]);
        EXPECT_EQ(1, destroyed[2]);
        // Nothing is queued under the key any more; an owner that removes its command after the
        // skin has opened comes here.
        l.list->RemoveOpenCommand(&key);
    }
    EXPECT_FALSE(controller.IsRootOpenList());
    EXPECT_TRUE(Handler().IsRootOpenList());
}

// Builds a window and its controller as the window element does, with an owner window as host. The
// skin, the owner and the handler come from the fixtures below it.
class WindowControllerTest : public WidgetHostsTest
{
protected:
    // A window of the skin, 200 x 100 at (5, 5), to be opened in `owner`.
    GUI::CGenericWindow* NewWindow()
    {
        GUI::CGenericWindow* window = new GUI::CGenericWindow;
        // Must stay equal to the flags in CentredPosition, as must the size: the centred place is
        // worked out from a second window and holds only for one of the same frame.
        window->SetStyleFlags(0x01 | 0x20);
        window->SetSize(Core::C2DSize(200, 100));
        window->SetPosition(Core::C2DPoint(5, 5));
        // From here the skin owns the window, so the tests use the plain pointer and do not delete
        // it.
        skin->AddOwnedObject(window);
        return window;
    }
    // Where such a window goes when centred.
    Core::C2DPoint CentredPosition()
    {
        GUI::CGenericWindow reference;
        reference.SetStyleFlags(0x01 | 0x20);
        reference.SetSize(Core::C2DSize(200, 100));
        EXPECT_TRUE(reference.CreateNative(nullptr));
        GUI::CenterWindow(reference);
        return reference.GetPosition();
    }
    GUI::IWindow* Owner()
    {
        // Made on first use and then shared, so calling this again in a loop gives the same
        // window.
        if (m_owner == nullptr)
        {
            m_owner = AddWindow();
            EXPECT_TRUE(m_owner->CreateNative(nullptr));
        }
        return m_owner;
    }
    // The window element's start as far as its controller and its own
    // creation go.
    bool BeginWindow(GUI::CGenericWindow* window, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        HostIn(Owner());
        // The controller is made before the creation is queued, because the command goes into the
        // list that is current at that moment. For a hidden window this is the controller's own.
        // The controller stays pushed, and the caller pops it.
        const bool created = Handler().CreateWindowController(window, MakeAttributes(values));
        EXPECT_TRUE(Handler().QueueOpenCommand(*window));
        return created;
    }

private:
    GUI::Testing::CTestWindow* m_owner = nullptr;
};

TEST_F(WindowControllerTest, AModalVisibleWindowStartsHiddenAndOpensCentredAndModalOnceShown)
{
    const Core::C2DPoint centred = CentredPosition();
    GUI::CGenericWindow* window = NewWindow();
    // Required before the controller is made, so that the parameters "w.visible" and "w.modal"
    // exist and the test can show the window through them.
    Require("w.visible");
    Require("w.modal");
    ASSERT_TRUE(BeginWindow(window, {{"id", "w"}, {"modal", "true"}, {"visible", "true"}, {"title", "Settings"}}));
    // Modal wins over visible="true": the window waits until something sets its parameter.
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(nullptr, window->GetNativeHandle()) << "its creation waits on its own controller";
    EXPECT_EQ(0, Handler().GetPostOpenCommandCount()) << "a hidden window is not shown at the end of the skin";
    EXPECT_STREQ("Settings", window->GetTitle());
    CSkinWindowController* controller = Handler().GetLastWindowController();
    ASSERT_NE(nullptr, controller);
    EXPECT_TRUE(controller->IsModal());
    // The one command is the window's creation.
    EXPECT_EQ(1, controller->GetOpenCommandCount());
    Handler().PopWindowController();
    EXPECT_TRUE(Handler().OnSkinEnd());
    // The end of the skin runs the root list only; the creation lies in the controller's list and
    // is still waiting.
    EXPECT_EQ(nullptr, window->GetNativeHandle());

    Platform::Testing::CModalResponder responder;
    // In place before the window is shown, so that the modal run is answered and ends instead of
    // waiting for a user.
    responder.StopWith(NSRunStoppedResponse);
    CParamFaces::Writable* visible = ModelTests::FindWritableParam(Model(), "w.visible");
    ASSERT_NE(nullptr, visible);
    EXPECT_EQ(1.0, ModelTests::FindWritableParam(Model(), "w.modal")->GetValue());
    // Showing the window runs the controller's list first, which creates the native window, so the
    // list is empty afterwards. Then the window is centred, as no position was given, and shown.
    visible->SetValue(1.0);
    EXPECT_NE(nullptr, window->GetNativeHandle());
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(centred, window->GetPosition());
    EXPECT_EQ(0, controller->GetOpenCommandCount());
    EXPECT_TRUE(responder.GetShown().empty()) << "the modal run starts from the main run loop";
    // Lets the main run loop turn, which is when the modal run begins and the responder sees it.
    Platform::Testing::Advance(1);
    EXPECT_EQ(1u, responder.GetShown().size());
}

TEST_F(WindowControllerTest, AGivenCoordinateSurvivesTheCentringAndAMissingOneIsCentred)
{
    const Core::C2DPoint centred = CentredPosition();
    struct SCase
    {
        const char* h;
        const char* v;
        Core::C2DPoint position;
    };
    // Each coordinate is settled alone: one that is given stays, one that is absent or empty is
    // taken from the centred point. "120px" is read as 120, "left" as 0 and " -7", despite the
    // space in front, as -7.
    const SCase cases[] = {
        {"100", nullptr, Core::C2DPoint(100, centred.y)},  {"120px", nullptr, Core::C2DPoint(120, centred.y)},
        {"left", nullptr, Core::C2DPoint(0, centred.y)},   {nullptr, nullptr, centred},
        {"", " -7", Core::C2DPoint(centred.x, -7)},        {"100", "40", Core::C2DPoint(100, 40)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.h ? c.h : "(none)") + " " + (c.v ? c.v : "(none)"));
        GUI::CGenericWindow* window = NewWindow();
        Containers::CNamedAttributes attributes;
        attributes.SetValue("visible", "true");
        if (c.h != nullptr)
            attributes.SetValue("h_position", c.h);
        if (c.v != nullptr)
            attributes.SetValue("v_position", c.v);
        HostIn(Owner());
        ASSERT_TRUE(Handler().CreateWindowController(window, attributes));
        ASSERT_TRUE(Handler().QueueOpenCommand(*window));
        Handler().PopWindowController();
        // A count of 1 in each turn also shows that the OnSkinEnd of the turn before emptied the
        // list.
        EXPECT_EQ(1, Handler().GetPostOpenCommandCount()) << "a visible window is shown at the end of the skin";
        EXPECT_TRUE(Handler().OnSkinEnd());
        ASSERT_NE(nullptr, window->GetNativeHandle());
        EXPECT_TRUE(window->IsVisible());
        EXPECT_EQ(c.position, window->GetPosition());
        // Hidden again, so that the windows of the finished cases do not pile up on the screen.
        window->SetVisible(false);
    }
}

TEST_F(WindowControllerTest, ADisconnectedControllerLeavesItsWindowAlone)
{
    GUI::CGenericWindow* window = NewWindow();
    ASSERT_TRUE(BeginWindow(window, {{"visible", "false"}}));
    CSkinWindowController* controller = Handler().GetLastWindowController();
    Handler().PopWindowController();
    // Cuts the controller off from its window. It can still be called, as the skin may hold it a
    // little longer.
    controller->Disconnect();
    controller->SetVisible(true);
    // Reports success although it does nothing, so the caller does not take a closed skin for a
    // failure.
    EXPECT_TRUE(controller->Show());
    EXPECT_FALSE(controller->IsVisible());
    EXPECT_EQ(nullptr, window->GetNativeHandle());
    EXPECT_FALSE(window->IsVisible());
}

} // namespace

namespace {

TEST_F(WindowControllerTest, ThePreCompileModeOpensNothing)
{
    // The second argument switches the handler to the mode in which a skin is read but not opened.
    Handler().OnSkinStart(MakeAttributes({}), true);
    HostIn(Owner());
    GUI::CGenericWindow* window = NewWindow();
    // False here says that nothing was queued. Creating the controller, by contrast, still reports
    // success, so the parse can go on.
    EXPECT_FALSE(Handler().QueueOpenCommand(*window));
    ASSERT_TRUE(Handler().CreateWindowController(window, MakeAttributes({{"visible", "true"}})));
    EXPECT_EQ(&Handler().GetCurrentOpenList(), static_cast<ISkinWidgetOpenList*>(&Handler()))
        << "no window controller is pushed";
    GUI::Testing::CLoggingWidget* widget = new GUI::Testing::CLoggingWidget;
    // Hosts and cells are built as usual in this mode, so the nesting of elements stays right;
    // only the opening is left out.
    EXPECT_TRUE(Handler().PushWidgetHost(widget, MakeAttributes({}), Core::C2DSize(5, 5), false, false, true));
    EXPECT_EQ(0, Handler().GetOpenCommandCount());
    int runs = 0;
    int destroyed = 0;
    struct CCount : Core::ICommand
    {
        CCount(int& r, int& d) : runs(r), destroyed(d) {}
        ~CCount() override { ++destroyed; }
        void Execute() override { ++runs; }
        int& runs;
        int& destroyed;
    };
    // A command given to the list directly is taken over all the same, so the list has to destroy
    // it even though it does not run it.
    Handler().AddOpenCommand(this, new CCount(runs, destroyed));
    ASSERT_EQ(1u, Handler().GetTopLevelCells().size());
    // Fetched while the widget's scope is still open, to be looked at after the skin has ended.
    Layout::ILayoutCell* cell = Handler().GetTopLevelCells()[0];
    EXPECT_TRUE(Handler().OnWidgetEnd());
    // Outside this mode this call would run the commands and lay out the cells; the checks below
    // show that it does neither.
    Handler().OnSkinEnd();
    EXPECT_EQ(0, runs);
    EXPECT_EQ(1, destroyed);
    EXPECT_FALSE(cell->IsLayoutEnabled()) << "the prepared item's cells stay as they are";
    EXPECT_EQ(nullptr, window->GetNativeHandle());
}

} // namespace
