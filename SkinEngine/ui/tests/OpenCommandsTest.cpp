// The open commands of a skin's UI part: a full widget is created in its
// host when its window or the skin opens, stacked right above the widget
// it names, or on top without one.

#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/OpenCommandList.h"
#include "gui/macos/tests/support/TestWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using GUI::Testing::CLoggingWidget;

namespace {

class OpenCommandsTest : public GUI::Testing::CWidgetTest
{
};

// The list runs its commands in the order queued; removing a key takes its
// first entry out unrun, among many entries as among few.
TEST(OpenCommandList, RemovingAKeyTakesItsFirstEntryAndTheRestRunInOrder)
{
    struct CWrite : Core::ICommand
    {
        CWrite(std::string& log, char letter) : log(log), letter(letter) {}
        void Execute() override { log += letter; }
        std::string& log;
        char letter;
    };
    for (const int others : {0, 500})
    {
        SCOPED_TRACE(others);
        std::string log;
        AppEngine::COpenCommandList list;
        const int first = 1;
        const int second = 2;
        std::vector<int> keys(static_cast<std::size_t>(others));
        for (int& key : keys)
            list.Add(&key, new CWrite(log, '.'));
        list.Add(&first, new CWrite(log, 'a'));
        list.Add(&second, new CWrite(log, 'b'));
        list.Add(&first, new CWrite(log, 'c'));
        list.Add(&second, nullptr);
        for (int& key : keys)
            list.Remove(&key);
        list.Remove(&first);
        list.Remove(&log);
        EXPECT_EQ(2, list.GetCount());
        list.RunAll();
        EXPECT_EQ("bc", log);
        EXPECT_EQ(0, list.GetCount());
        list.Add(&first, new CWrite(log, 'd'));
        list.Remove(&first);
        list.RunAll();
        EXPECT_EQ("bc", log);
    }
}

TEST_F(OpenCommandsTest, AWidgetIsCreatedInItsHostAndStackedRightAboveTheWidgetNamed)
{
    const Core::C2DRectangle area(10, 10, 40, 20);
    const Platform::Testing::CPixel green = Opaque(0, 255, 0);
    const Platform::Testing::CPixel blue = Opaque(0, 0, 255);
    // The bottom widget, the one above it, and the new widget, which ends
    // on top unless it is placed above the bottom one.
    struct SCase
    {
        bool aboveBottom;
        Platform::Testing::CPixel shown;
    };
    for (const SCase& c : {SCase{false, blue}, SCase{true, green}})
    {
        SCOPED_TRACE(c.aboveBottom ? "placed above the bottom widget" : "no widget to stack above");
        CLoggingWidget* bottom = AddWidget(area, nullptr, Graphics::CColor(255, 0, 0));
        CLoggingWidget* top = AddWidget(area, nullptr, Graphics::CColor(0, 255, 0));
        auto created = std::make_unique<CLoggingWidget>(Graphics::CColor(0, 0, 255));
        created->SetPosition(Core::C2DPoint(area.x, area.y));
        created->SetSize(Core::C2DSize(area.width, area.height));

        AppEngine::TOpenWidgetCommand<GUI::IWidget> open(*created, Content(), c.aboveBottom ? bottom : nullptr);
        EXPECT_EQ(nullptr, created->GetNativeHandle()) << "nothing exists before the host opens";
        open.Execute();
        ASSERT_NE(nullptr, created->GetNativeHandle());
        Display();
        EXPECT_EQ(c.shown, Pixel(20, 15));
        // Hiding the one above shows what lies right beneath it.
        (c.aboveBottom ? top : created.get())->SetVisible(false);
        Display();
        EXPECT_EQ(c.aboveBottom ? blue : green, Pixel(20, 15));
        created.reset();
        DeleteWidget(top);
        DeleteWidget(bottom);
    }
}

TEST_F(OpenCommandsTest, AChildWithoutAHostThatCanTakeItIsNotCreated)
{
    // A host widget that has no view of its own cannot take a child.
    CLoggingWidget host;
    CLoggingWidget child;
    AppEngine::TOpenWidgetCommand<GUI::IWidget> open(child, host, nullptr);
    open.Execute();
    EXPECT_EQ(nullptr, child.GetNativeHandle());
    AppEngine::TOpenWindowCommand<GUI::IWidget> openChild(child, Content());
    openChild.Execute();
    EXPECT_NE(nullptr, child.GetNativeHandle());
}

} // namespace
