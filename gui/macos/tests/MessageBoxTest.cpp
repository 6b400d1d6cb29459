/*
 * Checks how message boxes turn settings into a native alert and how the code that ends the modal
 * run becomes a button index or -1. ShowMessageBox blocks in a modal run, so the responder must be
 * told beforehand how to end it: by a button, by a raw code or not at all. Time is virtual, which
 * lets a time-out of three seconds be compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/macos/ViewHelpers.h"
#include "platform/corefoundation/Timer.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::Platform;

namespace {

class MessageBoxTest : public Testing::CPlatformTest
{
protected:
    Testing::CModalResponder m_responder;
};

CMessageBoxSettings Settings(std::initializer_list<const char*> captions, int timeOut = 0, int style = 0)
{
    CMessageBoxSettings settings;
    settings.text = "The text";
    settings.title = "The title";
    int count = 0;
    for (const char* caption : captions)
    {
        // There are four caption slots, so further captions are not stored, yet the count goes on
        // and can exceed what the array holds.
        if (count < 4)
            settings.buttons[count] = caption;
        ++count;
    }
    settings.buttonCount = count;
    settings.timeOut = timeOut;
    settings.style = style;
    return settings;
}

} // namespace

TEST_F(MessageBoxTest, AtMostFourButtonsShowAndThePressedOneIsAnsweredByItsIndex)
{
    CMessageBoxSettings settings = Settings({"A", "B", "C", "D"});
    // Claims more buttons than there are captions. The box must limit the count to four before it
    // reads the array.
    settings.buttonCount = 6;
    const struct
    {
        int pressed;
        int answer;
    } cases[] = {{0, 0}, {2, 2}, {3, 3}};
    for (const auto& test : cases)
    {
        m_responder.PressButton(test.pressed);
        EXPECT_EQ(OSX::ShowMessageBox(settings), test.answer) << test.pressed;
    }
    ASSERT_EQ(m_responder.GetShown().size(), 3u);
    const auto& shown = m_responder.GetShown().back();
    EXPECT_TRUE(shown.isAlert);
    EXPECT_EQ(shown.buttons, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(shown.messageText, "The title");
    EXPECT_EQ(shown.informativeText, "The text");
}

TEST_F(MessageBoxTest, ABoxNobodyAnswersClosesAfterItsTimeOutWithMinusOne)
{
    m_responder.LeaveOpen();
    const CFAbsoluteTime start = CFAbsoluteTimeGetCurrent();
    EXPECT_EQ(OSX::ShowMessageBox(Settings({"Yes", "No"}, 3)), -1);
    EXPECT_DOUBLE_EQ(CFAbsoluteTimeGetCurrent() - start, 3.0) << "closed at 3 s of virtual time";
    // Its timer is gone from every mode: nothing is left to run.
    EXPECT_EQ(CFRunLoopRunInMode(NSModalPanelRunLoopMode, 10, false), kCFRunLoopRunFinished);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false), kCFRunLoopRunFinished);
}

TEST_F(MessageBoxTest, AnAnswerBeforeTheTimeOutWinsAndStopsTheTimer)
{
    m_responder.PressButton(1);
    EXPECT_EQ(OSX::ShowMessageBox(Settings({"Yes", "No"}, 3)), 1);
    // The clock has not moved from zero, so the box closed on the answer and did not wait out its
    // three seconds.
    EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 0.0);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false), kCFRunLoopRunFinished);
}

TEST_F(MessageBoxTest, AnswersOutsideTheButtonsAreMinusOneExceptZeroForABoxWithoutButtons)
{
    // Codes count buttons from 1000, so the answer is code - 1000 if that lies below the button
    // count: with four buttons 1003 gives 3, while 1004 would give 4 and becomes -1. A box without
    // captions takes 1000 and also a plain 0 as answer 0.
    const struct
    {
        int buttons;
        NSInteger code;
        int answer;
    } cases[] = {
        {0, 0, 0},        // no captions and answer 0
        {2, 0, -1},       // with captions 0 is no button
        {0, 1000, 0},     // the platform's own OK button
        {0, 999, -1},
        {4, 1003, 3},
        {4, 1004, -1},
        {2, -1000, -1},   // a stopped run
    };
    for (const auto& test : cases)
    {
        CMessageBoxSettings settings = Settings({"A", "B", "C", "D"});
        settings.buttonCount = test.buttons;
        m_responder.StopWith(test.code);
        EXPECT_EQ(OSX::ShowMessageBox(settings), test.answer) << test.buttons << " buttons, code " << test.code;
    }
    EXPECT_EQ(m_responder.GetShown().front().buttons, std::vector<std::string>{"OK"})
        << "without captions the platform shows its OK button";
}

TEST_F(MessageBoxTest, StylesAndNullTexts)
{
    const struct
    {
        int style;
        NSUInteger shown;
    } cases[] = {{2, NSCriticalAlertStyle}, {3, NSWarningAlertStyle}, {0, NSInformationalAlertStyle},
                 {1, NSInformationalAlertStyle}, {7, NSInformationalAlertStyle}};
    for (const auto& test : cases)
    {
        // One null caption still counts as a button and shows an empty title. That differs from
        // having no captions, where the platform adds its own OK.
        CMessageBoxSettings settings = Settings({nullptr}, 0, test.style);
        settings.text = nullptr;
        settings.title = nullptr;
        m_responder.PressButton(0);
        EXPECT_EQ(OSX::ShowMessageBox(settings), 0);
        EXPECT_EQ(m_responder.GetShown().back().style, test.shown) << test.style;
        EXPECT_EQ(m_responder.GetShown().back().messageText, "");
        EXPECT_EQ(m_responder.GetShown().back().buttons, std::vector<std::string>{""});
    }
}

TEST_F(MessageBoxTest, AlertsHaveOneButtonAndTheirStyle)
{
    const struct
    {
        // The text comes before the title in this signature; swapping them would compile without
        // complaint.
        void (*show)(void*, const char*, const char*);
        NSUInteger style;
    } cases[] = {{&OSX::ShowInformationAlert, NSInformationalAlertStyle},
                 {&OSX::ShowWarningAlert, NSWarningAlertStyle},
                 {&OSX::ShowErrorAlert, NSCriticalAlertStyle}};
    for (const auto& test : cases)
    {
        m_responder.PressButton(0);
        test.show(nullptr, "text", "title");
        const auto& shown = m_responder.GetShown().back();
        EXPECT_EQ(shown.style, test.style);
        EXPECT_EQ(shown.buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(shown.informativeText, "text");
    }
}

TEST_F(MessageBoxTest, AModalRunThatNothingCanEndIsReportedAndAborted)
{
    m_responder.LeaveOpen();
    // Announced before the call, because the error is raised inside it. The box has no time-out
    // and nobody answers, so nothing could end its run, and the aborted run answers -1.
    ExpectError("cannot end");
    EXPECT_EQ(OSX::ShowMessageBox(Settings({"A"})), -1);
}
