/*
 * Checks which button the manager treats as the default as focus events fire and buttons are set,
 * added or removed. Fake buttons write each "on" or "off" they are told into one shared log, so
 * the tests can verify the order of calls across buttons. Firing a button's focus event by hand
 * stands in for real focus changes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/CustomWidget.h"
#include "gui/DefaultButtonManager.h"

using namespace Tavrel;
using namespace Tavrel::GUI;

namespace {

// A button whose focus event the test fires, logging what the manager tells
// it into a log shared by all buttons of a test.
class CFakeButton : public CCustomWidget, public virtual IButton
{
public:
    CFakeButton(const char* name, std::vector<std::string>& log) : m_name(name), m_log(log) {}

    Core::IEventProvider& GetFocusEventProvider() override { return focus; }
    void SetDefault(bool isDefault) override { m_log.push_back(m_name + (isDefault ? " on" : " off")); }
    void PerformClick() override {}

    Core::CEventProvider focus;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class DefaultButtonManagerTest : public ::testing::Test
{
protected:
    // Declared before the buttons, which keep a reference to it. The manager comes last and so is
    // destroyed first, while the buttons it may still listen to exist.
    std::vector<std::string> log;
    CFakeButton a{"a", log};
    CFakeButton b{"b", log};
    CDefaultButtonManager manager;
};

} // namespace

TEST_F(DefaultButtonManagerTest, TheDefaultFollowsTheFocusAmongRegisteredButtons)
{
    manager.AddButton(&a);
    manager.AddButton(&b);
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    // From a to b: a loses the focus, then b gains it.
    a.focus.Notify();
    // The event does not say whether focus came or went: a's notification made a the default, and
    // b's now turns a off before turning b on.
    b.focus.Notify();
    EXPECT_EQ(manager.GetDefaultButton(), &b);
    EXPECT_EQ(log, (std::vector<std::string>{"a on", "a off", "b on"}));
}

TEST_F(DefaultButtonManagerTest, SettingAButtonRegistersItAndSettingItAgainTurnsItOffAndOn)
{
    manager.SetDefaultButton(&a);
    EXPECT_EQ(manager.GetButtonCount(), 1);
    manager.SetDefaultButton(&b);
    log.clear();
    a.focus.Notify();
    EXPECT_EQ(manager.GetDefaultButton(), &a);
    // Setting the current default again is not skipped: it is told off, then on. It is not
    // registered a second time either, so the count stays at 2.
    manager.SetDefaultButton(&a);
    EXPECT_EQ(manager.GetDefaultButton(), &a);
    EXPECT_EQ(log, (std::vector<std::string>{"b off", "a on", "a off", "a on"}));
    EXPECT_EQ(manager.GetButtonCount(), 2);
}

TEST_F(DefaultButtonManagerTest, NoneForgetsTheDefaultWithoutTellingIt)
{
    manager.SetDefaultButton(&a);
    log.clear();
    // The old default gets no "off", neither now nor when b takes over.
    manager.SetDefaultButton(nullptr);
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    EXPECT_TRUE(log.empty());
    manager.SetDefaultButton(&b);
    EXPECT_EQ(log, std::vector<std::string>{"b on"});
}

TEST_F(DefaultButtonManagerTest, EachRegistrationListensOnItsOwn)
{
    manager.AddButton(&a);
    manager.AddButton(&a);
    a.focus.Notify();
    // The first listener turns a on; the second finds a already the default and turns it off and
    // on again.
    EXPECT_EQ(log, (std::vector<std::string>{"a on", "a off", "a on"}));
    log.clear();
    // Removes one of the two registrations, not both.
    manager.RemoveButton(&a);
    EXPECT_EQ(manager.GetButtonCount(), 1);
    manager.SetDefaultButton(&b);
    a.focus.Notify();
    EXPECT_EQ(manager.GetDefaultButton(), &a) << "the second registration still listens";
}

TEST_F(DefaultButtonManagerTest, ARemovedButtonMayGoAndIsNeverToldAgain)
{
    std::unique_ptr<CFakeButton> gone(new CFakeButton("gone", log));
    manager.SetDefaultButton(gone.get());
    manager.RemoveButton(gone.get());
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    // The manager must hold no pointer to the button by now: an "off" sent to it when a is set
    // would reach a destroyed object.
    gone.reset();
    manager.SetDefaultButton(&a);
    EXPECT_EQ(log, (std::vector<std::string>{"gone on", "a on"}));

    // The same after Clear, and the buttons' focus no longer reaches the
    // manager.
    manager.AddButton(&b);
    manager.Clear();
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    EXPECT_EQ(manager.GetButtonCount(), 0);
    log.clear();
    b.focus.Notify();
    EXPECT_TRUE(log.empty());
}
