/*
 * Drives the window that edits a CProcessorIOMap through its native controls, and checks what
 * reaches the map and which rows are shown. The tests build a map and a window over a processor,
 * make the native window or run it modally, and pick items with injected clicks. In a count list
 * item 0 is "Automatic" and item n stands for n - 1 channels. In a channel list item 0 is "None",
 * stored as -1, and item n stands for channel index n - 1. Answers to menus and to the modal loop
 * are queued before the step that needs them.
 */
#include <gtest/gtest.h>

#include "audio/host/tests/support/RecordingProcessor.h"
#include "audio/host/windows/AudioPluginIOWindow.h"
#include "gui/macos/Button.h"
#include "platform/appkit/Controls.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio;
using Tavrel::Audio::PluginHost::CAudioPluginIOWindow;
using Tavrel::Platform::Testing::CEventInjector;
using Tavrel::Platform::Testing::CMenuResponder;
using Tavrel::Platform::Testing::CModalResponder;

namespace {

// A processor of 2 inputs and 2 outputs (or as many inputs as asked) whose
// current configuration uses one input.
class CProcessor : public Tavrel::Testing::CRecordingProcessor
{
public:
    // The configured input count (1) differs from the default maximum (2), so a title of
    // "Automatic (1)" can only come from the current configuration and not from the length of the
    // list.
    explicit CProcessor(int inputs = 2) : CRecordingProcessor(inputs, 2, 1, 2) {}
};

// Reads the titles back from the native pop-up, so a test compares what the user sees. The count
// comes from the widget; an entry the native control lacks becomes "" and shows up as a mismatch
// in the comparison.
std::vector<std::string> Items(const GUI::Widgets::CDropDownListWidgetBase& list)
{
    std::vector<std::string> items;
    NSPopUpButton* popUp = GUI::OSX::AsPopUpButton(list.GetNativeHandle());
    for (int i = 0; i < list.GetItemCount(); ++i)
    {
        NSMenuItem* item = Platform::Send<NSMenuItem*>(popUp, "itemAtIndex:", NSInteger(i));
        items.push_back(item != nullptr ? item->GetTitle() : "");
    }
    return items;
}

class AudioPluginIOWindowTest : public Platform::Testing::CPlatformTest
{
protected:
    // Clicks the middle of the widget: position (10, 20) with size 80 x 24 gives (50, 32). The
    // position is read at each click, so a layout changed by an earlier choice is taken into
    // account.
    static void Click(NSWindow* window, const GUI::IWidget& widget)
    {
        const Core::C2DPoint position = widget.GetNativePosition();
        const Core::C2DSize size = widget.GetSize();
        CEventInjector(window).Click(position.x + size.width / 2, position.y + size.height / 2);
    }

    // The user picks item `item` of the list.
    void Choose(CAudioPluginIOWindow& window, const GUI::IWidget& list, int item)
    {
        // Queued before the click, because the menu opens and takes its answer while the click is
        // being handled.
        menus.Choose({item});
        Click(static_cast<NSWindow*>(window.GetNativeHandle()), list);
    }

    // Part of the fixture, so it outlives the windows built in a test body; gtest makes a new
    // fixture for each test.
    CProcessor processor;
    CModalResponder modal;
    CMenuResponder menus;
};

} // namespace

TEST_F(AudioPluginIOWindowTest, AnAutomaticMapOffersTheCountsAndShowsNoChannels)
{
    // A map nobody has touched is automatic on both sides, which is why item 0 is selected in both
    // count lists below.
    DSP::CProcessorIOMap map;
    CAudioPluginIOWindow window(map, processor, 2, 2);
    ASSERT_TRUE(window.CreateNative(nullptr));
    ASSERT_NE(window.GetInputsCountList(), nullptr);
    EXPECT_EQ(Items(*window.GetInputsCountList()),
              (std::vector<std::string>{"Automatic (1)", "0 Inputs", "1 Input", "2 Inputs"}));
    EXPECT_EQ(Items(*window.GetOutputsCountList()),
              (std::vector<std::string>{"Automatic (2)", "0 Outputs", "1 Output", "2 Outputs"}));
    EXPECT_EQ(window.GetInputsCountList()->GetSelectedItem(), 0);
    EXPECT_EQ(window.GetOutputsCountList()->GetSelectedItem(), 0);
    EXPECT_FALSE(window.IsInputsTitleShown());
    EXPECT_FALSE(window.IsOutputsTitleShown());
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_FALSE(window.IsInputRowShown(row));
        EXPECT_FALSE(window.IsOutputRowShown(row));
    }
    // The channel lists are filled even while their rows are hidden: two host channels give "None"
    // and two entries.
    EXPECT_EQ(Items(window.GetInputChannelList(0)), (std::vector<std::string>{"None", "Channel 1", "Channel 2"}));
    EXPECT_STREQ(window.GetOkButton().GetTitle(), "Ok");
    EXPECT_STREQ(window.GetCancelButton().GetTitle(), "Cancel");
    EXPECT_EQ(window.GetDefaultButtonManager()->GetDefaultButton(), &window.GetOkButton());
}

TEST_F(AudioPluginIOWindowTest, ChoosingACountShowsItsRowsOnTheHostsChannels)
{
    const struct
    {
        const char* name;
        int hostChannels;
        // Index in the count list: item 3 is "2 Inputs", so the map gets 3 - 1 = 2. Item 1 is an
        // explicit count of 0, which is not the same as "Automatic" though both show no rows.
        int chosenItem;
        int rows;
        std::vector<int> selected; // per shown row
        // Zero-based channels, one less than the selected item, except where the host has too few
        // channels: channel 1 on a one-channel host stays in the map while its list shows item 0.
        std::vector<int> mapped;
    } cases[] = {
        {"2 inputs, 2 host channels", 2, 3, 2, {1, 2}, {0, 1}},
        {"2 inputs, 1 host channel", 1, 3, 2, {1, 0}, {0, 1}}, // the map keeps channel 1, shown as None
        {"1 input", 2, 2, 1, {1}, {0}},
        {"0 inputs", 2, 1, 0, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DSP::CProcessorIOMap map;
        CAudioPluginIOWindow window(map, processor, c.hostChannels, c.hostChannels);
        ASSERT_TRUE(window.CreateNative(nullptr));
        Choose(window, *window.GetInputsCountList(), c.chosenItem);
        EXPECT_EQ(map.GetInputsCount(), c.chosenItem - 1);
        EXPECT_EQ(window.IsInputsTitleShown(), c.rows > 0);
        // Runs over both rows, not just the chosen count, so a row that should have stayed hidden
        // is caught too.
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(window.IsInputRowShown(row), row < c.rows) << row;
        for (int row = 0; row < c.rows; ++row)
        {
            EXPECT_EQ(window.GetInputChannelList(row).GetSelectedItem(), c.selected[row]) << row;
            EXPECT_EQ(map.GetInputMapping(row), c.mapped[row]) << row;
        }
        EXPECT_FALSE(window.IsOutputsTitleShown()) << "the outputs stay automatic";
    }
}

TEST_F(AudioPluginIOWindowTest, AChannelChoiceRoutesThatRowAndAnExplicitMapOpensAsItIs)
{
    // Row 1 is moved onto channel 0, where row 0 already is, so both lists must open on item 1:
    // two rows may share a channel.
    DSP::CProcessorIOMap map;
    map.SetOutputsCount(2);
    map.SetOutputMapping(1, 0);
    // Three host channels against two processor outputs, so that a row can be routed to a channel
    // index (2) beyond the processor's own count.
    CAudioPluginIOWindow window(map, processor, 3, 3);
    ASSERT_TRUE(window.CreateNative(nullptr));
    EXPECT_EQ(Items(*window.GetOutputsCountList())[0], "Automatic") << "no count while explicit";
    EXPECT_EQ(window.GetOutputsCountList()->GetSelectedItem(), 3);
    EXPECT_TRUE(window.IsOutputsTitleShown());
    EXPECT_EQ(window.GetOutputChannelList(0).GetSelectedItem(), 1);
    EXPECT_EQ(window.GetOutputChannelList(1).GetSelectedItem(), 1);

    const struct
    {
        int item;
        int channel;
    } choices[] = {{0, -1}, {3, 2}, {2, 1}};
    // The choices follow one another in the same window, so each one also has to replace the
    // mapping left by the one before.
    for (const auto& choice : choices)
    {
        Choose(window, window.GetOutputChannelList(0), choice.item);
        EXPECT_EQ(map.GetOutputMapping(0), choice.channel);
    }
    EXPECT_EQ(map.GetOutputMapping(1), 0) << "the other row is untouched";
}

TEST_F(AudioPluginIOWindowTest, OnlyOkAnswersTrue)
{
    enum class EEnd
    {
        kOk,
        kCancel,
        kEscape,
        kCloseBox
    };
    const struct
    {
        const char* name;
        EEnd end;
        bool result;
    } cases[] = {{"Ok", EEnd::kOk, true},
                 {"Cancel", EEnd::kCancel, false},
                 {"Escape", EEnd::kEscape, false},
                 {"close box", EEnd::kCloseBox, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DSP::CProcessorIOMap map;
        CAudioPluginIOWindow window(map, processor, 2, 2);
        window.SetTitle("Echo Audio I/O");
        // Handed over before ShowModal, which returns only when the window has ended; the steps in
        // the lambda run during that call.
        modal.Run([&](NSWindow* native) {
            // Made before every kind of ending, so the check after the switch shows that a
            // cancelled window leaves its edit in the map: item 2 gives 1 input.
            Choose(window, *window.GetInputsCountList(), 2);
            switch (c.end)
            {
            case EEnd::kOk:
                Click(native, window.GetOkButton());
                break;
            case EEnd::kCancel:
                Click(native, window.GetCancelButton());
                break;
            case EEnd::kEscape:
                CEventInjector(native).Key(0x1B);
                break;
            case EEnd::kCloseBox:
                // AppKit's performClose: acts like a click on the close box, so the window goes
                // through its normal closing path.
                Platform::Send<void>(native, "performClose:", static_cast<id>(nullptr));
                break;
            }
        });
        EXPECT_EQ(window.ShowModal(), c.result);
        EXPECT_FALSE(window.HasSystemObject());
        EXPECT_EQ(map.GetInputsCount(), 1) << "the window edits the map, the opener decides";
    }
}

TEST_F(AudioPluginIOWindowTest, RowsBeyondTheBoxesHeightWrapIntoAFurtherColumn)
{
    CProcessor wide(24);
    DSP::CProcessorIOMap map;
    CAudioPluginIOWindow window(map, wide, 24, 2);
    window.SetVisible(true);
    ASSERT_TRUE(window.CreateNative(nullptr));
    // Item 25 is "24 Inputs", the largest count this processor offers.
    Choose(window, *window.GetInputsCountList(), 25);
    ASSERT_EQ(map.GetInputsCount(), 24);
    // The first and last rows are enough: a larger x proves a second column, and the limit on the
    // difference in y proves that the rows did not simply run on downwards.
    const Core::C2DPoint first = window.GetInputChannelList(0).GetNativePosition();
    const Core::C2DPoint last = window.GetInputChannelList(23).GetNativePosition();
    EXPECT_GT(last.x, first.x) << "a further column";
    EXPECT_LE(last.y - first.y, 420);
    EXPECT_EQ(window.GetInputChannelList(23).GetSelectedItem(), 24);
}
