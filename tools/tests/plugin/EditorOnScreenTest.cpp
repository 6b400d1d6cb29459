// The product's editor on a real display, worked as a person would: the
// editor is built in-process over a core of the product and shown in a host
// window on the presenter tests' own Xvfb, and the server's test extension
// moves the mouse, presses its buttons, turns its wheel and types. Menus,
// the value entry, the file panel and the settings dialog are windows on the
// screen; every place the input goes is found in the editor's widget tree
// or in the windows the stand-in opened, never fixed in pixels. Each test
// is a script run by a timer of the main run loop, so that its steps go on
// inside the menus' and the dialogs' own loops. Without Xvfb or the test
// extension the tests skip.

#include "SkinEngine/reader/ObjectsDictionary.h"
#include "audio/dsp/MIDIEvent.h"
#include "audio/plugin/AudioPluginFromCore.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/PluginModule.h"
#include "editor/AudioPluginSkinGUI.h"
#include "effect/ProductDefinition.h"
#include "foundation/system/SystemFolders.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/LightWidgets.h"
#include "gui/NativeFacade.h"
#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/ImageParamMeters.h"
#include "gui/widgets/StringViewers.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/FilePanels.h"
#include "platform/appkit/ScreenMenus.h"
#include "platform/appkit/ScreenPresenter.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/Timer.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Events.h"
#include "tools/host/PluginHost.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// After the headers that bring GoogleTest in: the X headers define None.
#include "gui/macos/tests/support/VirtualScreen.h"
#include "gui/macos/tests/support/XButtonEvents.h"
#include "tools/tests/support/ScreenInput.h"

#include <X11/Xutil.h>

namespace {

using namespace Tavrel;
using Tools::Testing::CScratchFolder;
using Tools::Testing::CScreenInput;

// A place on the screen, in the screen's pixels from its top-left corner.
struct SPlace
{
    int x;
    int y;
};

// A rectangle of the screen.
struct SArea
{
    int left;
    int top;
    int width;
    int height;

    SPlace Centre() const { return SPlace{left + width / 2, top + height / 2}; }
    bool Holds(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

// The screen's pixels in the area, as the server has them.
std::vector<unsigned long> ReadScreen(Display* display, const SArea& area)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.left, area.top,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFFul);
    XDestroyImage(image);
    return pixels;
}

// Where a view is on the screen.
SArea AreaOfView(NSView* view)
{
    const Core::C2DPoint at = GUI::GetNativeViewScreenPosition(view);
    const NSSize size = view->GetFrame().size;
    return SArea{at.x, at.y, static_cast<int>(size.width), static_cast<int>(size.height)};
}

// The first shown button among a window's views with that title; for a
// null title, the first switch (a check box, whose title the pane shows
// beside it).
NSButton* FindButton(NSView* view, const char* title)
{
    if (view == nullptr || view->IsHidden())
        return nullptr;
    NSButton* button = dynamic_cast<NSButton*>(view);
    if (button != nullptr
        && (title != nullptr ? std::string(button->GetTitle()) == title : button->GetButtonType() == 3))
        return button;
    for (NSView* subview : view->GetSubviews())
        if (NSButton* found = FindButton(subview, title))
            return found;
    return nullptr;
}

NSMenuItem* FindOpenMenuItem(const char* title)
{
    for (NSMenu* menu : Platform::GetOpenMenus())
        for (NSMenuItem* item : menu->GetItems())
            if (std::string(item->GetTitle()) == title)
                return item;
    return nullptr;
}

SPlace PlaceOfItem(NSMenuItem* item)
{
    const NSRect place = Platform::GetOpenMenuItemPlace(item);
    return SPlace{static_cast<int>(place.origin.x + place.size.width / 2),
                  static_cast<int>(place.origin.y + place.size.height / 2)};
}

// A window is on the screen: shown by the presenter and exposed.
bool IsOnScreen(NSWindow* window)
{
    return window != nullptr && window->IsOrderedIn() && Platform::IsPresentedWindowExposed(window);
}

NSWindow* ModalWindow() { return Platform::Send<NSWindow*>(NSApp, "modalWindow"); }

NSWindow* FindWindowTitled(const std::string& start)
{
    for (NSWindow* window : NSApplication::GetShared()->GetOrderedWindows())
        if (std::string(window->GetTitle()).compare(0, start.size(), start) == 0)
            return window;
    return nullptr;
}

// The steps of a script, each an action and the condition that shows it
// worked, run by a timer of the main run loop in every mode (so also
// inside a tracking menu or a modal run). An action marked to repeat is
// done again while its condition does not hold yet. A step that does not
// come true within its time fails the test, and the script closes what is
// open with Escape until every loop has ended.
struct SStep
{
    std::string name;
    std::function<void()> act;
    std::function<bool()> done;
    bool repeat = false;
};

class CScreenScript
{
public:
    explicit CScreenScript(CScreenInput& input) : m_input(input) {}

    void Run(std::vector<SStep> steps)
    {
        m_steps = std::move(steps);
        m_index = 0;
        m_acted = false;
        m_failed = false;
        m_since = Now();
        CFRunLoopTimerContext context = {0, this, nullptr, nullptr};
        CFRunLoopTimerRef timer =
            CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 0.02, 0.02, 0, 0, &OnTick, &context);
        CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
        while (!IsFinished())
        {
            void* pool = Platform::AutoreleasePoolPush();
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
            Platform::AutoreleasePoolPop(pool);
        }
        CFRunLoopTimerInvalidate(timer);
        CFRelease(timer);
    }

private:
    static double Now()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    static void OnTick(CFRunLoopTimerRef, void* info) { static_cast<CScreenScript*>(info)->Tick(); }

    bool IsFinished() const
    {
        if (m_failed)
            return ModalWindow() == nullptr && Platform::GetOpenMenus().empty();
        return m_index >= m_steps.size();
    }

    void Tick()
    {
        if (m_failed)
        {
            if (!IsFinished())
                m_input.Key(XK_Escape);
            return;
        }
        if (m_index >= m_steps.size())
            return;
        SStep& step = m_steps[m_index];
        if (!m_acted || (step.repeat && !step.done()))
        {
            if (!m_acted || Now() - m_lastAct > 0.2)
            {
                step.act();
                m_lastAct = Now();
            }
            m_acted = true;
            return;
        }
        if (step.done())
        {
            ++m_index;
            m_acted = false;
            m_since = Now();
            return;
        }
        // Generous: the machine may be busy.
        if (Now() - m_since > 30)
        {
            std::string shown;
            for (NSWindow* window : NSApplication::GetShared()->GetOrderedWindows())
                shown += std::string(" \"") + window->GetTitle() + "\"";
            ADD_FAILURE() << "step " << m_index + 1 << ", \"" << step.name << "\", did not come true; windows:" << shown;
            m_failed = true;
        }
    }

    CScreenInput& m_input;
    std::vector<SStep> m_steps;
    std::size_t m_index = 0;
    bool m_acted = false;
    bool m_failed = false;
    double m_since = 0;
    double m_lastAct = 0;
};

class EditorOnScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_screen = std::make_unique<GUI::Testing::CVirtualScreen>();
        if (!m_screen->IsRunning())
            GTEST_SKIP() << "Xvfb is not available";
        m_input = std::make_unique<CScreenInput>(m_screen->GetDisplayName());
        if (!m_input->IsAvailable())
            GTEST_SKIP() << "the X server's test extension is not available";
        m_script = std::make_unique<CScreenScript>(*m_input);
        m_messages = std::make_unique<Platform::Testing::CMessageRecorder>();
        System::SetStandardFoldersRoot(m_root.GetPath().c_str());
        std::string error;
        m_host = std::make_unique<Tools::CPluginHost>();
        ASSERT_TRUE(m_host->Open(&CreatePluginFilter, nullptr, error)) << error;
        m_window = Platform::Testing::MakeHostWindow(1024, 740, 40, 200);
        m_editor.reset(dynamic_cast<Audio::Plugin::CAudioPluginSkinGUI*>(Audio::Plugin::CreateAudioPluginSkinGUI()));
        m_editor->SetConnections(&Core().GetConnections());
        m_editor->Open(m_window->GetContentView());
        m_editor->SetVisible(true);
        ASSERT_TRUE(Platform::StartScreenPresenter(m_screen->GetDisplayName()));
        m_started = true;
        m_script->Run({{"the editor's window is on the screen", [] {}, [this] { return IsOnScreen(m_window); }}});
        Visit(m_editor->GetSkinWidget());
        ASSERT_FALSE(m_knobs.empty());
    }

    void TearDown() override
    {
        if (m_started)
            Platform::StopScreenPresenter();
        if (m_editor)
        {
            m_editor->Close();
            m_editor->SetConnections(nullptr);
            m_editor.reset();
        }
        if (m_window != nullptr)
        {
            Platform::Send<void>(m_window, "close");
            m_window->Release();
        }
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        // The plug-in goes while its folders are still the scratch ones.
        m_host.reset();
        if (m_messages)
        {
            EXPECT_EQ(m_messages->Count(Platform::EMessageLevel::kError), 0);
            for (const auto& message : m_messages->GetMessages())
                if (message.level == Platform::EMessageLevel::kError)
                    ADD_FAILURE() << message.text;
            System::SetStandardFoldersRoot(nullptr);
        }
        m_messages.reset();
        m_input.reset();
        m_screen.reset();
    }

    // Where a light widget of the editor is on the screen.
    SArea AreaOf(const GUI::ILightWidget& widget) const
    {
        const Core::C2DPoint host = GUI::GetNativeViewScreenPosition(widget.GetHostWidget()->GetNativeHandle());
        const Core::C2DPoint at = widget.GetAbsolutePosition();
        return SArea{host.x + at.x, host.y + at.y, widget.GetSize().width, widget.GetSize().height};
    }

    DataModel::GUIWidgets::CGUIImageParamKnob* Knob(const char* name) const
    {
        for (auto* knob : m_knobs)
            if (std::string(knob->GetParamControl().GetParamInfo().GetName()) == name)
                return knob;
        ADD_FAILURE() << "no knob for " << name;
        return nullptr;
    }

    // The input parameter of the core with that name, and its index.
    int InputIndex(const char* name) const
    {
        const auto& inputs = *m_editor->GetConnections().GetInputParams();
        for (int i = 0; i < inputs.GetCount(); ++i)
            if (std::string(inputs.GetItem(i).GetInfo().GetName()) == name)
                return i;
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }

    // A control change as a block of the plug-in's processing hands it to
    // the core.
    void SendControlChange(int number, int value)
    {
        Audio::MIDI::CMIDIEvent event;
        event.SetLength(3);
        event.GetData()[0] = 0xB0;
        event.GetData()[1] = static_cast<std::uint8_t>(number);
        event.GetData()[2] = static_cast<std::uint8_t>(value);
        Audio::Plugin::CMIDICCMessage scratch;
        auto& core = Core();
        if (core.ProcessMIDIEvent(event, scratch))
            core.GetMIDIController().GetLastCCMessage().Set(scratch, true);
    }

    // A place of the editor's background: in the skin, on no widget that
    // takes the mouse.
    SPlace Background() const
    {
        const SArea skin = AreaOfView(static_cast<NSView*>(m_editor->GetSkinWidget().GetNativeHandle()));
        for (int y = skin.top + 2; y < skin.top + skin.height; y += 3)
            for (int x = skin.left + 2; x < skin.left + skin.width; x += 3)
            {
                bool taken = false;
                for (const SArea& area : m_sensitive)
                    taken = taken || area.Holds(x, y);
                if (!taken)
                    return SPlace{x, y};
            }
        ADD_FAILURE() << "no background";
        return SPlace{skin.left, skin.top};
    }

    // The steps that open the main menu with a right click on the
    // background.
    SStep OpenMainMenu()
    {
        return {"a right click on the background opens the main menu",
                [this] {
                    const SPlace at = Background();
                    m_input->Click(at.x, at.y, Button3);
                },
                [] { return FindOpenMenuItem("About") != nullptr && IsOnScreen(Platform::GetOpenMenuWindows().front()); }};
    }
    // A step that moves over (or clicks) an item of the open menus, done
    // when the condition holds.
    SStep OnItem(const char* title, bool click, std::function<bool()> done)
    {
        return {std::string(click ? "a click on \"" : "the pointer over \"") + title + "\"",
                [this, title, click] {
                    NSMenuItem* item = FindOpenMenuItem(title);
                    if (item == nullptr)
                        return;
                    const SPlace at = PlaceOfItem(item);
                    if (click)
                        m_input->Click(at.x, at.y);
                    else
                        m_input->MoveTo(at.x, at.y);
                },
                std::move(done)};
    }

    Audio::Plugin::CAudioPluginInternalsBase& Core() { return m_host->GetInstance().GetCore(); }

    std::unique_ptr<GUI::Testing::CVirtualScreen> m_screen;
    std::unique_ptr<CScreenInput> m_input;
    std::unique_ptr<CScreenScript> m_script;
    std::unique_ptr<Platform::Testing::CMessageRecorder> m_messages;
    CScratchFolder m_root;
    CScratchFolder m_folder;
    // The plug-in, driven as a host drives it.
    std::unique_ptr<Tools::CPluginHost> m_host;
    NSWindow* m_window = nullptr;
    std::unique_ptr<Audio::Plugin::CAudioPluginSkinGUI> m_editor;
    bool m_started = false;
    std::vector<DataModel::GUIWidgets::CGUIImageParamKnob*> m_knobs;
    std::vector<std::pair<std::string, SArea>> m_texts;
    std::vector<SArea> m_strings;
    std::vector<std::pair<const void*, SArea>> m_meters;
    std::vector<SArea> m_sensitive;

private:
    void Visit(GUI::ILightWidget& widget, bool root)
    {
        if (!widget.IsShown())
            return;
        if (auto* knob = dynamic_cast<DataModel::GUIWidgets::CGUIImageParamKnob*>(&widget))
            m_knobs.push_back(knob);
        if (auto* text = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(&widget))
            m_texts.emplace_back(text->text.GetValue() != nullptr ? text->text.GetValue() : "", AreaOf(widget));
        if (auto* meter = dynamic_cast<DataModel::GUIWidgets::CGUIImageParamLinearMeter*>(&widget))
            m_meters.emplace_back(meter->GetViewer().GetParam(), AreaOf(widget));
        if (dynamic_cast<DataModel::GUIWidgets::CGUIStringViewer*>(&widget) != nullptr)
            m_strings.push_back(AreaOf(widget));
        if (!root && widget.IsMouseSensitive())
            m_sensitive.push_back(AreaOf(widget));
        std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> children(widget.GetChildren());
        for (children->GoFirst(); !children->IsAtEnd(); children->GoNext())
            Visit(*children->GetCurrent(), false);
    }
    void Visit(GUI::IWidget& widget)
    {
        if (auto* adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(&widget))
            if (adapter->GetRootWidget() != nullptr)
                Visit(*adapter->GetRootWidget(), true);
        std::unique_ptr<Containers::IIterator<GUI::IWidget>> children(widget.GetChildren());
        for (children->GoFirst(); !children->IsEnd(); children->GoNext())
            Visit(*children->GetValue());
    }

protected:
    SArea TextArea(const char* value) const
    {
        for (const auto& text : m_texts)
            if (text.first == value)
                return text.second;
        ADD_FAILURE() << "no text " << value;
        return SArea{0, 0, 0, 0};
    }
};

} // namespace

// A right click on the free area of a control (beside its knob) opens its
// menu on the screen; "MIDI Learn" then makes the next control change teach
// the parameter its controller, and the controller moves the control.
TEST_F(EditorOnScreenTest, AControlsMenuOpensAndMIDILearnLetsTheControllerMoveTheKnob)
{
    auto* knob = Knob("In Gain");
    ASSERT_NE(knob, nullptr);
    const SArea area = AreaOf(*knob);
    const int index = InputIndex("In Gain");
    const Audio::Plugin::IMIDICCSetting& setting = Core().GetMIDIController().GetInputCCSettings().GetItem(index);
    const auto& info = knob->GetParamControl().GetParamInfo();
    const auto value = [knob] { return knob->GetParamControl().GetControlledParam()->GetValue(); };
    m_script->Run({
        {"a right click beside the knob opens the control's menu",
         [&] { m_input->Click(area.left - 3, area.top + area.height / 2, Button3); },
         [] { return FindOpenMenuItem("MIDI Learn") != nullptr && IsOnScreen(Platform::GetOpenMenuWindows().front()); }},
        OnItem("MIDI Learn", true, [] { return Platform::GetOpenMenus().empty(); }),
        {"a control change of controller 21 teaches it", [&] { SendControlChange(21, 64); },
         [&] { return setting.GetNumber() == 21 && setting.IsMIDIEnabled(); }, true},
        {"controller 21 at 0 turns the knob to its minimum", [&] { SendControlChange(21, 0); },
         [&] { return value() == info.GetMin(); }, true},
        {"controller 21 at 127 turns it to its maximum", [&] { SendControlChange(21, 127); },
         [&] { return value() == info.GetMax(); }, true},
    });
}

// A right click on the background opens the main menu; its "About" opens
// the about box on the screen, which Escape closes; a right click after it
// opens the menu again (the clicks in the menu and the box in between make
// it no double click).
TEST_F(EditorOnScreenTest, TheMainMenusAboutOpensTheAboutBoxWhichEscapeCloses)
{
    m_script->Run({
        OpenMainMenu(),
        OnItem("About", true, [] { return IsOnScreen(FindWindowTitled("About")); }),
        {"Escape closes the about box", [this] { m_input->Key(XK_Escape); },
         [] { return FindWindowTitled("About") == nullptr; }},
        OpenMainMenu(),
        {"Escape closes the menu", [this] { m_input->Key(XK_Escape); },
         [] { return Platform::GetOpenMenus().empty(); }},
    });
}

// The main menu's presets load a factory preset, and the header shows its
// name.
TEST_F(EditorOnScreenTest, ThePresetsMenuLoadsAFactoryPresetAndTheHeaderShowsIt)
{
    ASSERT_FALSE(m_strings.empty());
    // The header's text: the string shown highest up.
    SArea header = m_strings.front();
    for (const SArea& area : m_strings)
        if (area.top < header.top)
            header = area;
    const std::vector<unsigned long> before = ReadScreen(m_input->GetDisplay(), header);
    std::string chosen;
    m_script->Run({
        OpenMainMenu(),
        OnItem("Presets", false, [] { return FindOpenMenuItem("Factory Presets") != nullptr; }),
        OnItem("Factory Presets", false, [] { return Platform::GetOpenMenus().size() == 3; }),
        {"a click on a factory preset loads it",
         [&] {
             NSMenu* presets = Platform::GetOpenMenus().back();
             for (NSMenuItem* item : presets->GetItems())
                 if (chosen.empty() && std::string(item->GetTitle()) != m_editor->GetCurrentPresetName())
                     chosen = item->GetTitle();
             const SPlace at = PlaceOfItem(FindOpenMenuItem(chosen.c_str()));
             m_input->Click(at.x, at.y);
         },
         [&] { return !chosen.empty() && chosen == m_editor->GetCurrentPresetName(); }},
        {"the header shows the preset's name", [] {},
         [&] { return ReadScreen(m_input->GetDisplay(), header) != before; }},
    });
}

// "Load" opens the file panel on the screen; a preset's path typed into it
// and Return load the preset.
TEST_F(EditorOnScreenTest, LoadOpensTheFilePanelAndATypedPathLoadsThePreset)
{
    const std::string data = m_editor->GetDataFolder();
    const std::string preset = m_folder.File("crunch.preset");
    std::filesystem::copy_file(data + "/Presets/Crunch.preset", preset);
    const SArea load = TextArea("Load");
    m_script->Run({
        {"a click on Load opens the file panel", [&] { m_input->Click(load.Centre().x, load.Centre().y); },
         [] { return dynamic_cast<NSOpenPanel*>(ModalWindow()) != nullptr && IsOnScreen(ModalWindow()); }},
        {"the typed path and Return load the preset",
         [&] {
             m_input->Type(preset);
             m_input->Key(XK_Return);
         },
         [&] { return ModalWindow() == nullptr && preset == m_editor->GetCurrentPresetFile(); }},
    });
}

// The preset settings dialog on the screen: a change and Ok apply it;
// a change and Cancel, Escape or the close box leave the settings as they
// were.
TEST_F(EditorOnScreenTest, ThePresetSettingsDialogAppliesWithOkAndDropsOtherwise)
{
    const auto dialog = [] {
        NSWindow* modal = ModalWindow();
        return modal != nullptr && std::string(modal->GetTitle()).find("Current Preset Settings") != std::string::npos
                       && IsOnScreen(modal)
                   ? modal
                   : nullptr;
    };
    const auto clickButton = [this, dialog](const char* title) {
        NSWindow* modal = dialog();
        NSButton* button = modal != nullptr ? FindButton(modal->GetContentView(), title) : nullptr;
        ASSERT_NE(button, nullptr) << (title != nullptr ? title : "the skin's check box");
        const SPlace at = AreaOfView(button).Centre();
        m_input->Click(at.x, at.y);
    };
    const auto toggled = [dialog](NSInteger state) {
        NSWindow* modal = dialog();
        NSButton* button = modal != nullptr ? FindButton(modal->GetContentView(), nullptr) : nullptr;
        return button != nullptr && button->GetState() == state;
    };
    const auto open = [&](const char*) {
        return std::vector<SStep>{OpenMainMenu(), OnItem("Preset Settings...", true, [dialog] { return dialog() != nullptr; })};
    };
    ASSERT_TRUE(m_editor->IsUsingDefaultSkin());
    std::vector<SStep> steps = open("Ok");
    steps.push_back({"a click on \"Use global skin\" clears it", [&] { clickButton(nullptr); },
                     [&] { return toggled(0); }});
    steps.push_back({"Ok applies it", [&] { clickButton("Ok"); },
                     [&] { return ModalWindow() == nullptr && !m_editor->IsUsingDefaultSkin(); }});
    const struct
    {
        const char* name;
        std::function<void()> leave;
    } leaves[] = {
        {"Cancel", [&] { clickButton("Cancel"); }},
        {"Escape", [&] { m_input->Key(XK_Escape); }},
        {"the close box",
         [&] {
             // What the window manager sends for its close box.
             GUI::Testing::SendXCloseRequest(m_input->GetDisplay(), Platform::GetPresentedWindow(dialog()));
         }},
    };
    for (const auto& leave : leaves)
    {
        for (SStep& step : open(leave.name))
            steps.push_back(step);
        steps.push_back({std::string("a click on \"Use global skin\" sets it before ") + leave.name,
                         [&] { clickButton(nullptr); }, [&] { return toggled(1); }});
        steps.push_back({std::string(leave.name) + " leaves the setting as it was", leave.leave,
                         [&] { return ModalWindow() == nullptr && !m_editor->IsUsingDefaultSkin(); }});
    }
    m_script->Run(steps);
}

// The wheel over a knob that has the focus turns it a step a notch: the
// factory knobs' film strips give their parameters as many positions as
// they have frames (a continuous mapping, without them, would move a
// sixtieth of the range); with Shift held a notch is a tenth of a step of a
// real parameter.
TEST_F(EditorOnScreenTest, TheWheelTurnsAKnobAStepANotchAndATenthWithShift)
{
    DataModel::GUIWidgets::CGUIImageParamKnob* fewer = nullptr;
    for (auto* knob : m_knobs)
    {
        const double count = knob->GetParamControl().GetVisiblePositionsCount();
        if (fewer == nullptr && count > 2 && count < 30)
            fewer = knob;
    }
    ASSERT_NE(fewer, nullptr) << "a knob of few steps";
    // Shift refines a real parameter's steps; an integer one has no finer
    // steps to take.
    const struct
    {
        const char* name;
        DataModel::GUIWidgets::CGUIImageParamKnob* knob;
        double fine;
    } cases[] = {
        {"a knob of many steps", Knob("In Gain"), 0.1},
        {"a knob of few steps", fewer, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.knob, nullptr);
        DataModel::Controls::CParamControl& control = c.knob->GetParamControl();
        const double step = 1.0 / (control.GetVisiblePositionsCount() - 1);
        control.BeginCapture();
        control.SetPosition(0.5);
        control.EndCapture();
        const double start = control.GetPosition();
        const SPlace at = AreaOf(*c.knob).Centre();
        const auto near = [&control](double position) { return std::fabs(control.GetPosition() - position) < 1e-9; };
        m_script->Run({
            {"a click gives the knob the focus", [&] { m_input->Click(at.x, at.y); }, [] { return true; }},
            {"a notch up", [&] { m_input->Wheel(at.x, at.y, true); }, [&] { return near(start + step); }},
            {"two notches down",
             [&] {
                 m_input->Wheel(at.x, at.y, false);
                 m_input->Wheel(at.x, at.y, false);
             },
             [&] { return near(start - step); }},
            {"a notch up with Shift",
             [&] {
                 m_input->Hold(XK_Shift_L, true);
                 m_input->Wheel(at.x, at.y, true);
                 m_input->Hold(XK_Shift_L, false);
             },
             [&] { return near(start - step + step * c.fine); }},
        });
    }
}

// A double click on a knob opens its value entry on the screen, which shows
// the digits as they are typed; Return sets the value.
TEST_F(EditorOnScreenTest, TheValueEntryShowsTheDigitsTypedAndReturnSetsThem)
{
    auto* knob = Knob("In Gain");
    ASSERT_NE(knob, nullptr);
    const SPlace at = AreaOf(*knob).Centre();
    const auto entry = [] {
        NSWindow* key = NSApplication::GetShared()->GetKeyWindow();
        NSTextView* editor = key != nullptr ? dynamic_cast<NSTextView*>(key->GetFirstResponder()) : nullptr;
        return editor != nullptr && IsOnScreen(key) ? editor->GetField() : nullptr;
    };
    SArea field{0, 0, 0, 0};
    std::vector<unsigned long> before;
    m_script->Run({
        {"a double click opens the value entry", [&] { m_input->DoubleClick(at.x, at.y); },
         [&] { return entry() != nullptr; }},
        {"the digits typed are shown",
         [&] {
             field = AreaOfView(entry());
             before = ReadScreen(m_input->GetDisplay(), field);
             m_input->Type("4");
         },
         [&] {
             return entry() != nullptr && entry()->GetText() == "4"
                    && ReadScreen(m_input->GetDisplay(), field) != before;
         }},
        {"Return sets the value", [&] { m_input->Key(XK_Return); },
         [&] { return entry() == nullptr && knob->GetParamControl().GetControlledParam()->GetValue() == 4.0; }},
    });
}

// The output meters light while a sine plays through the plug-in and are
// dark once a second of silence has followed it. The meters show -60 dB to
// 0 dB and fall 20 dB in 400 ms, so a second takes them down from -10 dBFS;
// from a full-scale sound they take 1.2 s. The time is the sound's, as a
// host plays it, not the test's.
TEST_F(EditorOnScreenTest, AfterTheSoundEndsTheOutputMetersAreDarkWithinASecond)
{
    const AppEngine::IConstSkinDynamicObjectsDictionary& objects =
        m_editor->GetSkinWidget().GetUIFactory().GetHandler().GetModelFactory().GetObjects();
    std::vector<SArea> meters;
    for (const char* id : {"dsp.private_output25", "dsp.private_output27"})
    {
        const void* param = AppEngine::GetDictionaryObject<DataModel::IConstCaptureParam>(objects, id, false);
        ASSERT_NE(param, nullptr) << id;
        for (const auto& meter : m_meters)
            if (meter.first == param)
                meters.push_back(meter.second);
    }
    ASSERT_EQ(meters.size(), 2u) << "one meter a channel";
    const double rate = 44100;
    const int blockSize = 441;
    std::string error;
    ASSERT_TRUE(m_host->Prepare(rate, 2, false, blockSize, {}, error)) << error;
    std::vector<float> left(blockSize);
    std::vector<float> right(blockSize);
    std::vector<float> outLeft(blockSize);
    std::vector<float> outRight(blockSize);
    const float* const in[] = {left.data(), right.data()};
    float* const out[] = {outLeft.data(), outRight.data()};
    std::int64_t frame = 0;
    // A 1 kHz sine of that peak for that long, block by block.
    const auto play = [&](double peakdB, double seconds) {
        const double amplitude = peakdB <= -200 ? 0.0 : std::pow(10.0, peakdB / 20);
        for (int blocks = static_cast<int>(seconds * rate / blockSize + 0.5); blocks > 0; --blocks)
        {
            for (int i = 0; i < blockSize; ++i, ++frame)
                left[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(i)] =
                    static_cast<float>(amplitude * std::sin(2 * M_PI * 1000 * static_cast<double>(frame) / rate));
            m_host->ProcessBlock(in, nullptr, out, blockSize);
        }
    };
    const auto litPixels = [&](const SArea& area) {
        int lit = 0;
        for (unsigned long pixel : ReadScreen(m_input->GetDisplay(), area))
            lit += Tools::Testing::IsLitMeterGreen(static_cast<std::uint32_t>(pixel)) ? 1 : 0;
        return lit;
    };
    const auto allLit = [&] { return litPixels(meters[0]) > 0 && litPixels(meters[1]) > 0; };
    const auto allDark = [&] { return litPixels(meters[0]) == 0 && litPixels(meters[1]) == 0; };
    const struct
    {
        const char* name;
        double peakdB;
        double silence;
    } cases[] = {
        {"a sine at -10 dBFS, then a second of silence", -10, 1.0},
        {"a full-scale sine, then 1.2 s of silence", 0, 1.2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_script->Run({
            {"the sine lights the output meters", [&] { play(c.peakdB, 0.5); }, allLit},
            {"the silence after it darkens them", [&] { play(-1000, c.silence); }, allDark},
        });
    }
}
