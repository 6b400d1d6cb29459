// Menus, alerts and panels while a presenter shows the windows: they open as
// windows of their own, drawn by the layer, and take the mouse and the keys
// as a desktop's would. The presenter here only records what it is told;
// the input goes through the application's event path in virtual time, each
// step of a script in a perform of its own once the windows are up.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/appkit/Controls.h"
#include "platform/appkit/FilePanelWindow.h"
#include "platform/appkit/FilePanels.h"
#include "platform/appkit/Painter.h"
#include "platform/appkit/ScreenMenus.h"
#include "platform/appkit/ScrollAndTabViews.h"
#include "platform/corefoundation/RunLoop.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;
using Tavrel::Platform::Testing::CPixel;
using Tavrel::Platform::Testing::GetBackingPixel;

namespace {

std::vector<std::string> s_chosen;
void RecordChoice(id, SEL, id sender) { s_chosen.push_back(static_cast<NSMenuItem*>(sender)->GetTitle()); }

id MakeTarget()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(GetRootClass(), "ScreenMenusTest_Target", 0);
        AddMethod(c, "chosen:", &RecordChoice);
        objc_registerClassPair(c);
        return c;
    }();
    return class_createInstance(cls, 0);
}

// Shows nothing; remembers which window grabbed the input.
class CRecordingPresenter : public IWindowPresenter
{
public:
    void OnWindowChanged(NSWindow*) override {}
    void OnWindowDisplayed(NSWindow*) override {}
    void OnWindowGone(NSWindow*) override {}
    void GrabInput(NSWindow* window) override { grabs.push_back(window); }
    void ReleaseInput() override { ++releases; }

    std::vector<NSWindow*> grabs;
    int releases = 0;
};

bool IsColour(const CPixel& pixel, const CColour& colour)
{
    auto near = [](unsigned value, double component) { return std::abs(static_cast<int>(value) - static_cast<int>(component * 255 + 0.5)) <= 2; };
    return pixel.a == 255 && near(pixel.r, colour.red) && near(pixel.g, colour.green) && near(pixel.b, colour.blue);
}

// Whether a row of the window, between the columns, has a pixel darker
// than mid grey (text).
bool HasDarkPixel(NSWindow* window, int row, int from, int to)
{
    for (int x = from; x < to; ++x)
    {
        const CPixel pixel = GetBackingPixel(window, x, row);
        if (pixel.r < 110 && pixel.g < 110 && pixel.b < 110 && pixel.a == 255)
            return true;
    }
    return false;
}

class ScreenMenusTest : public Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        CPlatformTest::SetUp();
        s_chosen.clear();
        NSWindow::SetPresenter(&presenter);
        target = MakeTarget();
        menu = MakeMenu("Main");
        AddItem(menu, "One");
        Send<void>(menu, "addItem:", Send<NSMenuItem*>(NSMenuItem::GetNativeClass(), "separatorItem"));
        Send<void>(AddItem(menu, "Two"), "setEnabled:", NO);
        Send<void>(AddItem(menu, "Three"), "setState:", NSInteger(1));
        NSMenu* sub = MakeMenu("Sub");
        AddItem(sub, "Deep");
        NSMenuItem* subItem = AddItem(menu, "Sub");
        Send<void>(menu, "setSubmenu:forItem:", sub, subItem);
        sub->Release();
    }
    void TearDown() override
    {
        menu->Release();
        target->Release();
        NSWindow::SetPresenter(nullptr);
        CPlatformTest::TearDown();
    }

    NSMenu* MakeMenu(const char* title)
    {
        NSString* text = NSString::Create(title);
        NSMenu* made = Send<NSMenu*>(Send<id>(NSMenu::GetNativeClass(), "alloc"), "initWithTitle:", text);
        text->Release();
        return made;
    }
    NSMenuItem* AddItem(NSMenu* to, const char* title)
    {
        NSString* text = NSString::Create(title);
        NSString* none = NSString::Create("");
        NSMenuItem* item = Send<NSMenuItem*>(to, "addItemWithTitle:action:keyEquivalent:", text,
                                             sel_registerName("chosen:"), none);
        Send<void>(item, "setTarget:", target);
        text->Release();
        none->Release();
        return item;
    }

    // The steps run one after another, each in a perform of its own, in
    // the loop that runs next (the menu's or the modal run's), with what
    // the one before queued (a display pass) in between.
    // A step left over when the loop ended early does nothing later.
    void Script(std::vector<std::function<void()>> steps)
    {
        m_steps = std::move(steps);
        m_step = 0;
        ++m_script;
        Queue();
    }
    void Queue()
    {
        const int script = m_script;
        PerformOnRunLoop(CFRunLoopGetMain(), kCFRunLoopCommonModes, [this, script] {
            if (script != m_script || m_step >= m_steps.size())
                return;
            m_steps[m_step++]();
            Queue();
        });
    }
    // Escape until the open menu closes (its windows stay until the
    // tracking returns).
    static void CloseMenus()
    {
        for (int i = 0; i < 3 && !GetOpenMenuWindows().empty(); ++i)
            Key(GetOpenMenuWindows().front(), 0x1B);
    }

    // Screen places (top-left origin, as on the screen) and events there.
    static NSPoint ScreenPoint(CGFloat x, CGFloat row) { return NSMakePoint(x, NSScreen::GetFlipBase() - 1 - row); }
    static int Left(NSWindow* window) { return static_cast<int>(window->GetFrame().origin.x); }
    static int Top(NSWindow* window)
    {
        const NSRect frame = window->GetFrame();
        return static_cast<int>(NSScreen::GetFlipBase() - (frame.origin.y + frame.size.height));
    }
    static void MouseAt(NSEventType type, NSWindow* window, CGFloat x, CGFloat row, NSInteger clicks = 1)
    {
        const NSPoint screen = ScreenPoint(x, row);
        const NSRect frame = window->GetFrame();
        Testing::Post(Testing::MakeMouseEvent(type, window,
                                              NSMakePoint(screen.x - frame.origin.x, screen.y - frame.origin.y),
                                              clicks));
    }
    static void Key(NSWindow* window, char16_t unit)
    {
        Testing::Post(Testing::MakeKeyEvent(NSKeyDown, unit, 0, window));
        Testing::Post(Testing::MakeKeyEvent(NSKeyUp, unit, 0, window));
    }
    // The row of an item's middle in the outer menu's window: 4 of padding,
    // items 20 high, the separator 9.
    static int ItemRow(int index)
    {
        const int tops[] = {4, 24, 33, 53, 73};
        return tops[index] + (index == 1 ? 4 : 10);
    }

    NSMenuItem* TrackAt(CGFloat x, CGFloat row) { return NSMenu::Track(menu, ScreenPoint(x, row), 0); }

    CRecordingPresenter presenter;
    id target = nullptr;
    NSMenu* menu = nullptr;
    // The window the host's events come from.
    NSWindow* host = nullptr;

private:
    std::vector<std::function<void()>> m_steps;
    std::size_t m_step = 0;
    int m_script = 0;
};

const int kAnchorX = 300;
const int kAnchorRow = 200;

} // namespace

// The menu opens just below and right of the anchor in a window of its
// own, above the others, and grabs the input while it is open; it draws
// its items: a tick for an item that is on, the disabled one in grey, the
// highlighted one selected.
TEST_F(ScreenMenusTest, AMenuOpensBesideTheAnchorAsAWindowThatDrawsItsItems)
{
    NSWindow* shown = nullptr;
    Script({[&] {
                ASSERT_EQ(GetOpenMenuWindows().size(), 1u);
                shown = GetOpenMenuWindows().front();
                EXPECT_EQ(Left(shown), kAnchorX + 1);
                EXPECT_EQ(Top(shown), kAnchorRow + 1);
                EXPECT_GT(shown->GetLevel(), 0);
                EXPECT_TRUE(shown->IsOrderedIn());
                EXPECT_EQ(presenter.grabs, std::vector<NSWindow*>{shown});
                Testing::DisplayWindow(shown);
                EXPECT_TRUE(HasDarkPixel(shown, ItemRow(0), 22, 60)) << "the first item's title";
                EXPECT_FALSE(HasDarkPixel(shown, ItemRow(2), 22, 60)) << "the disabled item is grey";
                EXPECT_TRUE(HasDarkPixel(shown, ItemRow(3), 4, 20)) << "the tick of the item that is on";
                EXPECT_FALSE(HasDarkPixel(shown, ItemRow(0), 4, 20)) << "no tick for the item that is off";
                MouseAt(NSMouseMoved, shown, kAnchorX + 30, kAnchorRow + 1 + ItemRow(3));
            },
            [&] {
                Testing::DisplayWindow(shown);
                EXPECT_TRUE(IsColour(GetBackingPixel(shown, 110, ItemRow(3) + 6), Colours::kSelection));
                EXPECT_TRUE(IsColour(GetBackingPixel(shown, 110, ItemRow(0)), Colours::kBackground));
                Key(shown, 0x1B);
            }});
    EXPECT_EQ(TrackAt(kAnchorX, kAnchorRow), nullptr);
    EXPECT_TRUE(GetOpenMenuWindows().empty());
    EXPECT_EQ(presenter.releases, 1);
    EXPECT_TRUE(s_chosen.empty());
}

// The mouse: a release over an enabled item chooses it once the pointer
// moved since the menu opened (press, drag, release) or the press was in
// the menu (click, click); a release where the menu opened, or over a
// disabled item, leaves it open; a press outside closes it; hovering over
// an item with a sub-menu opens it beside the item.
TEST_F(ScreenMenusTest, TheMouseChoosesByDragOrByClicksAndAPressOutsideCloses)
{
    const int x = kAnchorX + 40;
    const auto row = [](int index) { return kAnchorRow + 1 + ItemRow(index); };
    const struct
    {
        const char* name;
        std::function<void(NSWindow*)> input;
        const char* chosen;
    } cases[] = {
        {"press, drag, release",
         [&](NSWindow* w) {
             MouseAt(NSLeftMouseDragged, w, x, row(2));
             MouseAt(NSLeftMouseDragged, w, x, row(0));
             MouseAt(NSLeftMouseUp, w, x, row(0));
         },
         "One"},
        {"a release where it opened, then a click",
         [&](NSWindow* w) {
             MouseAt(NSLeftMouseUp, w, kAnchorX, kAnchorRow);
             MouseAt(NSLeftMouseDown, w, x, row(3));
             MouseAt(NSLeftMouseUp, w, x, row(3));
         },
         "Three"},
        {"a click on a disabled item, then Return on the highlighted one",
         [&](NSWindow* w) {
             MouseAt(NSLeftMouseDown, w, x, row(2));
             MouseAt(NSLeftMouseUp, w, x, row(2));
             MouseAt(NSMouseMoved, w, x, row(0));
             Key(w, u'\r');
         },
         "One"},
        {"a press outside", [&](NSWindow* w) { MouseAt(NSLeftMouseDown, w, kAnchorX - 50, kAnchorRow - 50); },
         nullptr},
        {"a drag released outside",
         [&](NSWindow* w) {
             MouseAt(NSLeftMouseDragged, w, x, row(0));
             MouseAt(NSLeftMouseDragged, w, x + 400, row(0));
             MouseAt(NSLeftMouseUp, w, x + 400, row(0));
         },
         nullptr},
        {"into the sub-menu",
         [&](NSWindow* w) {
             MouseAt(NSMouseMoved, w, x, row(4));
             const std::vector<NSWindow*> open = GetOpenMenuWindows();
             ASSERT_EQ(open.size(), 2u);
             EXPECT_EQ(Left(open[1]), Left(w) + static_cast<int>(w->GetFrame().size.width) - 2);
             EXPECT_EQ(Top(open[1]), Top(w) + ItemRow(4) - 10 - 4);
             MouseAt(NSMouseMoved, open[1], Left(open[1]) + 30, Top(open[1]) + 14);
             MouseAt(NSLeftMouseUp, open[1], Left(open[1]) + 30, Top(open[1]) + 14);
         },
         "Deep"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_chosen.clear();
        Script({[&] { c.input(GetOpenMenuWindows().front()); }, [] { CloseMenus(); }});
        NSMenuItem* chosen = TrackAt(kAnchorX, kAnchorRow);
        EXPECT_STREQ(chosen != nullptr ? chosen->GetTitle() : nullptr, c.chosen);
        EXPECT_EQ(s_chosen, c.chosen != nullptr ? std::vector<std::string>{c.chosen} : std::vector<std::string>{})
            << "the chosen item's action, once";
        EXPECT_TRUE(GetOpenMenuWindows().empty());
    }
}

// The keys: the arrows move over the enabled items (round the end) and in
// and out of sub-menus, Return chooses, Escape closes the innermost menu.
TEST_F(ScreenMenusTest, TheArrowsReturnAndEscapeWorkTheMenu)
{
    const struct
    {
        const char* name;
        std::u16string keys;
        const char* chosen;
    } cases[] = {
        {"down once", {NSDownArrowFunctionKey, u'\r'}, "One"},
        {"past the separator and the disabled item", {NSDownArrowFunctionKey, NSDownArrowFunctionKey, u'\r'}, "Three"},
        {"up from the top goes round", {NSUpArrowFunctionKey, NSUpArrowFunctionKey, u'\r'}, "Three"},
        {"right into the sub-menu", {NSUpArrowFunctionKey, NSRightArrowFunctionKey, u'\r'}, "Deep"},
        {"Return opens the sub-menu", {NSUpArrowFunctionKey, u'\r', u'\r'}, "Deep"},
        {"left back out", {NSUpArrowFunctionKey, NSRightArrowFunctionKey, NSLeftArrowFunctionKey, NSUpArrowFunctionKey, u'\r'}, "Three"},
        {"Escape closes the sub-menu first", {NSUpArrowFunctionKey, NSRightArrowFunctionKey, 0x1B, u'\r'}, nullptr},
        {"Escape", {0x1B}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Script({[&] {
                    for (char16_t unit : c.keys)
                        Key(GetOpenMenuWindows().front(), unit);
                },
                [] { CloseMenus(); }});
        NSMenuItem* chosen = TrackAt(kAnchorX, kAnchorRow);
        EXPECT_STREQ(chosen != nullptr ? chosen->GetTitle() : nullptr, c.chosen);
        EXPECT_TRUE(GetOpenMenuWindows().empty());
    }
}

// A menu at the screen's corner stays on the screen: above the anchor when
// there is no room below, left of it when there is none to the right; a
// menu taller than the screen shows what fits and scrolls to the item the
// keys reach.
TEST_F(ScreenMenusTest, AMenuStaysOnTheScreenAndScrollsWhenTallerThanIt)
{
    const NSSize screen = NSScreen::GetMainSize();
    Script({[&] {
        NSWindow* shown = GetOpenMenuWindows().front();
        const NSRect frame = shown->GetFrame();
        EXPECT_EQ(Top(shown), static_cast<int>(screen.height) - 5 - static_cast<int>(frame.size.height));
        EXPECT_EQ(Left(shown) + static_cast<int>(frame.size.width), static_cast<int>(screen.width));
        Key(shown, 0x1B);
    }});
    EXPECT_EQ(NSMenu::Track(menu, ScreenPoint(screen.width - 3, screen.height - 5), 0), nullptr);

    NSMenu* tall = MakeMenu("Tall");
    for (int i = 0; i < 100; ++i)
        AddItem(tall, ("Item " + std::to_string(i)).c_str());
    Script({[&] {
                NSWindow* shown = GetOpenMenuWindows().front();
                EXPECT_EQ(shown->GetFrame().size.height, screen.height);
                EXPECT_EQ(Top(shown), 0);
                // Up from nothing: the last item, scrolled into view.
                Key(shown, NSUpArrowFunctionKey);
            },
            [&] {
                NSWindow* shown = GetOpenMenuWindows().front();
                Testing::DisplayWindow(shown);
                const int bottom = static_cast<int>(screen.height) - 4 - 10;
                EXPECT_TRUE(IsColour(GetBackingPixel(shown, 110, bottom), Colours::kSelection));
                Key(shown, u'\r');
            }});
    NSMenuItem* chosen = NSMenu::Track(tall, ScreenPoint(10, 10), 0);
    EXPECT_STREQ(chosen != nullptr ? chosen->GetTitle() : nullptr, "Item 99");
    tall->Release();
}

// The tests' way in stays first: with a tracker no window opens; with no
// presenter the menu is dismissed; in virtual time a menu that nothing
// scheduled can answer closes at once.
TEST_F(ScreenMenusTest, ATrackerAnswersFirstAndWithoutInputTheMenuCloses)
{
    {
        Testing::CMenuResponder responder;
        responder.Choose({3});
        NSMenuItem* chosen = TrackAt(kAnchorX, kAnchorRow);
        EXPECT_STREQ(chosen != nullptr ? chosen->GetTitle() : nullptr, "Three");
        EXPECT_TRUE(presenter.grabs.empty()) << "no window opened";
    }
    EXPECT_EQ(TrackAt(kAnchorX, kAnchorRow), nullptr) << "nothing scheduled answers it";
    EXPECT_EQ(presenter.grabs.size(), 1u);
    NSWindow::SetPresenter(nullptr);
    EXPECT_EQ(TrackAt(kAnchorX, kAnchorRow), nullptr);
    EXPECT_EQ(presenter.grabs.size(), 1u) << "no screen, no window";
}

// An alert on the screen fits its height to its texts and draws them; its
// first button is its default (Return), Escape ends it without a button,
// and a click answers the button clicked.
TEST_F(ScreenMenusTest, AnAlertOnTheScreenShowsItsTextsAndTakesReturnEscapeAndClicks)
{
    const struct
    {
        const char* name;
        std::function<void(NSAlert*, NSWindow*)> input;
        NSInteger answer;
    } cases[] = {
        {"Return", [](NSAlert*, NSWindow* w) { Key(w, u'\r'); }, NSAlertFirstButtonReturn},
        {"Escape", [](NSAlert*, NSWindow* w) { Key(w, 0x1B); }, NSRunAbortedResponse},
        {"a click on the second button",
         [](NSAlert* alert, NSWindow* w) {
             Testing::CEventInjector mouse(w);
             NSButton* second = alert->GetButtons()[1];
             const NSRect frame = second->GetFrame();
             const int height = static_cast<int>(w->GetContentView()->GetFrame().size.height);
             mouse.Click(static_cast<int>(frame.origin.x + 10), height - 1 - static_cast<int>(frame.origin.y + 10));
         },
         NSAlertSecondButtonReturn},
    };
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "A line of the report that the alert wraps. ";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NSAlert* alert = Send<NSAlert*>(Send<id>(NSAlert::GetNativeClass(), "alloc"), "init");
        NSString* title = NSString::Create("Loading Error");
        NSString* informative = NSString::Create(text.c_str());
        NSString* yes = NSString::Create("Keep");
        NSString* no = NSString::Create("Discard");
        Send<void>(alert, "setMessageText:", title);
        Send<void>(alert, "setInformativeText:", informative);
        Send<NSButton*>(alert, "addButtonWithTitle:", yes);
        Send<NSButton*>(alert, "addButtonWithTitle:", no);
        Script({[&] {
            NSWindow* panel = alert->GetPanel();
            EXPECT_EQ(Send<id>(NSApplication::GetShared(), "modalWindow"), panel);
            const NSSize size = panel->GetContentView()->GetFrame().size;
            EXPECT_GT(size.height, 150) << "taller than an alert of one line";
            Testing::DisplayWindow(panel);
            EXPECT_TRUE(HasDarkPixel(panel, 27, 20, 200)) << "the message text";
            EXPECT_TRUE(HasDarkPixel(panel, 50, 20, 200)) << "the informative text";
            // Both buttons along the bottom, the first one rightmost.
            const NSRect first = alert->GetButtons()[0]->GetFrame();
            const NSRect second = alert->GetButtons()[1]->GetFrame();
            EXPECT_EQ(first.origin.y, 20);
            EXPECT_GT(first.origin.x, second.origin.x + second.size.width);
            c.input(alert, panel);
        }});
        EXPECT_EQ(Send<NSInteger>(alert, "runModal"), c.answer);
        for (NSString* string : {title, informative, yes, no})
            string->Release();
        alert->Release();
    }
}

namespace {

// A folder with presets, a text file, a hidden file and a sub-folder with
// another preset, for the panels.
class CPanelFolder
{
public:
    CPanelFolder()
    {
        char name[] = "/tmp/screen-panels-XXXXXX";
        m_path = ::mkdtemp(name);
        for (const char* file : {"a.preset", "b.txt", ".hidden.preset", "sub/c.preset"})
        {
            std::filesystem::create_directories(std::filesystem::path(m_path + "/" + file).parent_path());
            std::ofstream(m_path + "/" + file) << "x";
        }
    }
    ~CPanelFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

// An open panel on the screen lists the folder's sub-folders and the files
// of its types (no hidden ones); Return takes the typed name (a path, or a
// name in the folder): a folder opens, a file of its types is chosen, a
// missing one is not; the arrows walk the file list; a double click
// chooses; Escape cancels.
TEST_F(ScreenMenusTest, AnOpenPanelOnTheScreenListsChoosesAndCancels)
{
    const CPanelFolder folder;
    const std::string root = folder.Path();
    NSOpenPanel* panel = Send<NSOpenPanel*>(Send<id>(NSOpenPanel::GetNativeClass(), "alloc"), "init");
    NSString* preset = NSString::Create("preset");
    NSArray* types = NSArray::Create({preset});
    preset->Release();
    auto type = [&](NSWindow* w, const std::string& text) {
        Testing::CEventInjector keys(w);
        keys.Key(u'a', NSCommandKeyMask);
        NSString* units = NSString::Create(text.c_str());
        keys.Type(units->GetUnits());
        units->Release();
    };
    const struct
    {
        const char* name;
        std::function<void(NSWindow*, const CFilePanelWindow&)> input;
        NSInteger answer;
        std::string chosen;
    } cases[] = {
        {"a typed path",
         [&](NSWindow* w, const CFilePanelWindow&) {
             type(w, root + "/sub/c.preset");
             Key(w, u'\r');
         },
         NSOKButton, root + "/sub/c.preset"},
        {"a typed folder, then the arrows",
         [&](NSWindow* w, const CFilePanelWindow& shown) {
             type(w, "sub");
             Key(w, u'\r');
             EXPECT_EQ(shown.GetFolder(), root + "/sub");
             Key(w, NSDownArrowFunctionKey);
             Key(w, u'\r');
         },
         NSOKButton, root + "/sub/c.preset"},
        {"a missing file, then Escape",
         [&](NSWindow* w, const CFilePanelWindow&) {
             type(w, "none.preset");
             Key(w, u'\r');
             EXPECT_TRUE(w->IsOrderedIn()) << "still open";
             Key(w, 0x1B);
         },
         NSCancelButton, ""},
        {"a file of another type",
         [&](NSWindow* w, const CFilePanelWindow&) {
             type(w, "b.txt");
             Key(w, u'\r');
             Key(w, 0x1B);
         },
         NSCancelButton, ""},
        {"a double click on a file",
         [&](NSWindow* w, const CFilePanelWindow& shown) {
             const NSRect frame = shown.GetListView(CFilePanelWindow::kFileList)->GetFrame();
             // The content is flipped: the list's frame counts from the top.
             Testing::CEventInjector mouse(w);
             mouse.Click(static_cast<int>(frame.origin.x) + 20, static_cast<int>(frame.origin.y) + 9, 1);
             mouse.Click(static_cast<int>(frame.origin.x) + 20, static_cast<int>(frame.origin.y) + 9, 2);
         },
         NSOKButton, root + "/a.preset"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NSString* directory = NSString::Create(root.c_str());
        Script({[&] {
            const CFilePanelWindow* shown = panel->GetShownWindow();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->GetRows(CFilePanelWindow::kFolderList), (std::vector<std::string>{"..", "sub"}));
            EXPECT_EQ(shown->GetRows(CFilePanelWindow::kFileList), std::vector<std::string>{"a.preset"});
            c.input(panel, *shown);
        }});
        const NSInteger answer =
            Send<NSInteger>(panel, "runModalForDirectory:file:types:", directory, static_cast<NSString*>(nullptr), types);
        directory->Release();
        EXPECT_EQ(answer, c.answer);
        if (c.answer == NSOKButton)
        {
            EXPECT_EQ(Send<NSString*>(panel, "filename")->GetUTF8(), c.chosen);
        }
        EXPECT_FALSE(panel->IsOrderedIn());
    }
    types->Release();
    panel->Release();
}

// A save panel chooses any name in an existing folder; a folder panel
// lists no files and chooses the selected folder, or the one it shows.
TEST_F(ScreenMenusTest, SaveAndFolderPanelsOnTheScreenChooseNamesAndFolders)
{
    const CPanelFolder folder;
    const std::string root = folder.Path();
    {
        NSSavePanel* save = Send<NSSavePanel*>(Send<id>(NSSavePanel::GetNativeClass(), "alloc"), "init");
        NSString* directory = NSString::Create(root.c_str());
        NSString* file = NSString::Create("New Preset");
        Script({[&] {
            const CFilePanelWindow* shown = save->GetShownWindow();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->GetRows(CFilePanelWindow::kFileList),
                      (std::vector<std::string>{"a.preset", "b.txt"})) << "every file without types";
            Key(save, u'\r');
        }});
        EXPECT_EQ(Send<NSInteger>(save, "runModalForDirectory:file:", directory, file), NSOKButton);
        EXPECT_EQ(Send<NSString*>(save, "filename")->GetUTF8(), root + "/New Preset");
        directory->Release();
        file->Release();
        save->Release();
    }
    NSOpenPanel* chooser = Send<NSOpenPanel*>(Send<id>(NSOpenPanel::GetNativeClass(), "alloc"), "init");
    Send<void>(chooser, "setCanChooseDirectories:", YES);
    Send<void>(chooser, "setCanChooseFiles:", NO);
    const struct
    {
        const char* name;
        std::vector<char16_t> keys;
        std::string chosen;
    } cases[] = {
        {"the folder it shows", {u'\r'}, root},
        {"the selected folder", {NSDownArrowFunctionKey, NSDownArrowFunctionKey, u'\r'}, root + "/sub"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NSString* directory = NSString::Create(root.c_str());
        Script({[&] {
            const CFilePanelWindow* shown = chooser->GetShownWindow();
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->GetRows(CFilePanelWindow::kFileList).empty());
            for (char16_t unit : c.keys)
                Key(chooser, unit);
        }});
        EXPECT_EQ(Send<NSInteger>(chooser, "runModalForDirectory:file:types:", directory,
                                  static_cast<NSString*>(nullptr), static_cast<NSArray*>(nullptr)),
                  NSOKButton);
        EXPECT_EQ(Send<NSString*>(chooser, "filename")->GetUTF8(), c.chosen);
        directory->Release();
    }
    chooser->Release();
}

// With no presenter and no responder a panel is cancelled at once, and
// says so.
TEST_F(ScreenMenusTest, APanelNobodyCanSeeIsCancelledAndReported)
{
    NSWindow::SetPresenter(nullptr);
    NSSavePanel* save = Send<NSSavePanel*>(Send<id>(NSSavePanel::GetNativeClass(), "alloc"), "init");
    NSString* title = NSString::Create("Save Preset");
    Send<void>(save, "setTitle:", title);
    EXPECT_EQ(Send<NSInteger>(save, "runModalForDirectory:file:", static_cast<NSString*>(nullptr),
                              static_cast<NSString*>(nullptr)),
              NSCancelButton);
    EXPECT_EQ(CountWarnings("Save Preset"), 1);
    title->Release();
    save->Release();
}
