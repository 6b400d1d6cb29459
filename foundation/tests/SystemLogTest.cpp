/*
 * Checks that log messages reach an installed sink already formatted, and that one sink is in
 * force at a time. Record stores what it receives in a vector handed over as the context, which
 * the tests then compare.
 */
#include "foundation/system/SystemLog.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace Tavrel {
namespace System {
namespace {

typedef std::vector<std::pair<ESystemLogLevel, std::string>> Messages;

// The context is the pointer given at installation. The text is copied into the vector, so it need
// not outlive the call.
void Record(ESystemLogLevel level, const char* text, void* context)
{
    static_cast<Messages*>(context)->emplace_back(level, text);
}

TEST(SystemLogTest, AnInstalledSinkGetsEachMessageFormattedAndCutUntilItIsRemoved)
{
    Messages messages;
    SetSystemLogSink(&Record, &messages);
    LogToSystem(ESystemLogLevel::kError, "Picture %s: %d", "a.png", 7);
    // 1500 characters go in and 1000 arrive.
    LogToSystem(ESystemLogLevel::kWarning, "%s", std::string(1500, 'x').c_str());
    // The sink points at a local vector, so it must be removed before the vector goes out of
    // scope.
    SetSystemLogSink(nullptr, nullptr);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::make_pair(ESystemLogLevel::kError, std::string("Picture a.png: 7")));
    EXPECT_EQ(messages[1].first, ESystemLogLevel::kWarning);
    EXPECT_EQ(messages[1].second, std::string(1000, 'x'));
}

TEST(SystemLogTest, ASecondSinkTakesOverFromTheFirst)
{
    Messages first, second;
    SetSystemLogSink(&Record, &first);
    SetSystemLogSink(&Record, &second);
    LogToSystem(ESystemLogLevel::kError, "one");
    SetSystemLogSink(nullptr, nullptr);
    EXPECT_EQ(first, Messages{});
    EXPECT_EQ(second, (Messages{{ESystemLogLevel::kError, "one"}}));
}

} // namespace
} // namespace System
} // namespace Tavrel
