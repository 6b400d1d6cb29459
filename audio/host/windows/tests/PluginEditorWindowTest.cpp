/*
 * Exercises CPluginEditorWindow with a fake editor that logs its opening and closing and counts
 * its idle calls. SetEditor makes the native window, which opens the editor; after that the idle
 * timer calls RefreshSize, and a size change made there comes back to the window through the
 * editor's size event. Time is moved with Advance, so idle calls can be counted exactly.
 */
#include <gtest/gtest.h>

#include "audio/host/windows/PluginEditorWindow.h"
#include "gui/NativeFacade.h"
#include "platform/testing/Fixture.h"

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio;
using Tavrel::Audio::PluginHost::CPluginEditorWindow;

namespace {

// An editor that records what the window asks of it, shared log for
// several editors.
class CFakeEditor : public Plugin::IPluginEditor
{
public:
    // The size given here is only taken on a successful Open; until then the editor reports 0 x 0.
    // The log is held by reference and has to outlive the editor.
    CFakeEditor(const char* name, std::vector<std::string>& log, Core::C2DSize size)
        : m_name(name), m_log(log), m_openSize(size)
    {
    }

    Core::C2DSize GetSize() const override { return m_size; }
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChanged; }
    bool Open(void* parent) override
    {
        // Logged before the outcome is known, so a refused attempt leaves a trace as well.
        m_log.push_back(m_name + " open");
        if (!opens || parent == nullptr)
            return false;
        // Set before SetSize, whose notification runs its listeners inside this call: they must
        // already find the editor open.
        m_open = true;
        SetSize(m_openSize);
        return true;
    }
    // May be called repeatedly: only the first call after an Open is logged, and a second one
    // finds the size already 0 x 0 and notifies nobody.
    void Close() override
    {
        if (m_open)
            m_log.push_back(m_name + " close");
        m_open = false;
        SetSize(Core::C2DSize(0, 0));
    }
    void RefreshSize() override
    {
        // Counted even when the editor is closed, so that an idle call arriving after the close
        // box would be noticed.
        ++idles;
        if (m_open && grown.width > 0)
            SetSize(grown);
    }

    void SetSize(const Core::C2DSize& size)
    {
        // An unchanged size is not announced, so a `grown` size applied at every idle call
        // notifies once. The new size is stored before Notify, for listeners that read GetSize.
        if (!(size != m_size))
            return;
        m_size = size;
        m_sizeChanged.Notify();
    }
    bool IsOpen() const { return m_open; }

    bool opens = true;
    int idles = 0;
    // The size the editor takes at its next idle call, when set.
    Core::C2DSize grown{0, 0};

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    Core::C2DSize m_openSize;
    Core::C2DSize m_size{0, 0};
    bool m_open = false;
    mutable Core::CEventProvider m_sizeChanged;
};

class PluginEditorWindowTest : public Platform::Testing::CPlatformTest
{
protected:
    static Core::C2DSize ContentSize(CPluginEditorWindow& window)
    {
        return window.GetContent() != nullptr ? window.GetContent()->GetSize() : Core::C2DSize(0, 0);
    }
    // Asks the native window rather than the widget, to prove that the title got through to the
    // system.
    static std::string NativeTitle(CPluginEditorWindow& window)
    {
        Core::CCharString title;
        GUI::GetNativeWindowTitle(window.GetNativeHandle(), title);
        return title.GetString();
    }

    std::vector<std::string> log;
};

} // namespace

TEST_F(PluginEditorWindowTest, TheTitleIsThePrefixFollowedByThePluginsName)
{
    const struct
    {
        const char* prefix;
        const char* product; // null: no description
        const char* title;
    } cases[] = {{"Rack / ", "Phaser", "Rack / Phaser"}, {"Slot 2: ", nullptr, "Slot 2: Plug-In"}, {"", "Echo", "Echo"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        // Declared before the window and so destroyed after it, because the window keeps a plain
        // pointer to the editor.
        CFakeEditor editor("a", log, Core::C2DSize(200, 100));
        DSP::CFilterProductInfo product("Vendor", c.product);
        CPluginEditorWindow window;
        window.SetTitlePrefix(c.prefix);
        ASSERT_TRUE(window.SetEditor(&editor, c.product != nullptr ? &product : nullptr, nullptr));
        EXPECT_STREQ(window.GetTitle(), c.title);
        EXPECT_EQ(NativeTitle(window), c.title);
    }
    CFakeEditor editor("a", log, Core::C2DSize(200, 100));
    DSP::CFilterProductInfo product("Vendor", "Phaser");
    CPluginEditorWindow window;
    window.SetTitlePrefix("Rack / ");
    ASSERT_TRUE(window.SetEditor(&editor, &product, nullptr));
    // Setting the same prefix again must leave the title alone. The next one replaces the old
    // prefix instead of being put in front of it, since prefix and name are stored apart.
    window.SetTitlePrefix("Rack / ");
    EXPECT_STREQ(window.GetTitle(), "Rack / Phaser");
    window.SetTitlePrefix("Bus: ");
    EXPECT_STREQ(window.GetTitle(), "Bus: Phaser");
}

TEST_F(PluginEditorWindowTest, TheWindowTakesTheEditorsSizeAndFollowsItWithinOneIdlePeriod)
{
    CFakeEditor editor("a", log, Core::C2DSize(400, 300));
    CPluginEditorWindow window;
    ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr));
    EXPECT_EQ(ContentSize(window), Core::C2DSize(400, 300));
    EXPECT_TRUE(window.IsIdling());

    // Takes effect at the next idle call: RefreshSize changes the size from 400 x 300 to 600 x
    // 300, and the content has followed by the time Advance returns.
    editor.grown = Core::C2DSize(600, 300);
    Platform::Testing::Advance(CPluginEditorWindow::kIdlePeriod);
    EXPECT_EQ(ContentSize(window), Core::C2DSize(600, 300));
    // Read after the first period, so 200 ms more must add exactly 4 calls.
    const int idles = editor.idles;
    Platform::Testing::Advance(4 * CPluginEditorWindow::kIdlePeriod);
    EXPECT_EQ(editor.idles, idles + 4);
}

TEST_F(PluginEditorWindowTest, TheCloseBoxClosesTheEditorAndStopsIdlingUntilItIsShownAgain)
{
    CFakeEditor editor("a", log, Core::C2DSize(300, 200));
    CPluginEditorWindow window;
    ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr));
    Platform::Send<void>(static_cast<id>(window.GetNativeHandle()), "performClose:", static_cast<id>(nullptr));
    EXPECT_FALSE(window.HasSystemObject());
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_FALSE(window.IsIdling());
    const int idles = editor.idles;
    Platform::Testing::Advance(5 * CPluginEditorWindow::kIdlePeriod);
    EXPECT_EQ(editor.idles, idles);
    EXPECT_EQ(window.GetEditor(), &editor) << "the editor stays set";

    // The same editor can be shown again. Exactly one call in the next period shows that a single
    // timer is running.
    ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr));
    EXPECT_TRUE(editor.IsOpen());
    Platform::Testing::Advance(CPluginEditorWindow::kIdlePeriod);
    EXPECT_EQ(editor.idles, idles + 1);
}

TEST_F(PluginEditorWindowTest, ASecondEditorReplacesTheFirstAndAnEditorThatCannotOpenLeavesNoWindow)
{
    CFakeEditor first("first", log, Core::C2DSize(300, 200));
    CFakeEditor second("second", log, Core::C2DSize(320, 240));
    CPluginEditorWindow window;
    ASSERT_TRUE(window.SetEditor(&first, nullptr, nullptr));
    ASSERT_TRUE(window.SetEditor(&second, nullptr, nullptr));
    // The old editor is closed before the new one opens, and its close is logged once.
    EXPECT_EQ(log, (std::vector<std::string>{"first open", "first close", "second open"}));
    EXPECT_NE(window.GetNativeHandle(), nullptr);
    EXPECT_EQ(ContentSize(window), Core::C2DSize(320, 240));

    CFakeEditor failing("failing", log, Core::C2DSize(100, 100));
    failing.opens = false;
    DSP::CFilterProductInfo product("Vendor", "Broken");
    window.SetTitlePrefix("Slot: ");
    EXPECT_FALSE(window.SetEditor(&failing, &product, nullptr));
    EXPECT_FALSE(window.HasSystemObject());
    // The title is complete even though the editor refused to open, so it does not stay at
    // "Loading...".
    EXPECT_STREQ(window.GetTitle(), "Slot: Broken");

    // Null also clears the stored editor, whereas the close box leaves it set.
    EXPECT_FALSE(window.SetEditor(nullptr, nullptr, nullptr));
    EXPECT_EQ(window.GetEditor(), nullptr);
}
