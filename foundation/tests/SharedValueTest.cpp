#include "foundation/core/Value.h"
#include "foundation/system/MTEventProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Tavrel::Core::TCommand;
using Tavrel::Core::TSharedValue;
using Tavrel::System::CMTEventProvider;

namespace {

struct CCounter
{
    void Count() { ++count; }
    std::atomic<int> count{0};
    TCommand<CCounter> command{this, &CCounter::Count};
};

} // namespace

// A shared value behaves as the plain one: it starts on its initial value and
// announces a set only when the value differs.
TEST(SharedValue, NotifiesOnlyWhenASetChangesTheValue)
{
    TSharedValue<double, CMTEventProvider> value(44100.0);
    CCounter counter;
    value.GetValueChangedEvent().Connect(counter.command);
    const struct
    {
        double set;
        int notified;
    } steps[] = {{44100.0, 0}, {48000.0, 1}, {48000.0, 1}, {0.0, 2}, {96000.0, 3}};
    EXPECT_EQ(44100.0, value.GetValue());
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.set);
        value.SetValue(step.set);
        EXPECT_EQ(step.set, value.GetValue());
        EXPECT_EQ(step.notified, counter.count.load());
    }
    value.GetValueChangedEvent().DisconnectAll(&counter.command);
}

// Another thread reading while one sets only ever sees a value that was set,
// whole (and the thread sanitizer sees no race).
TEST(SharedValue, ReadersOnOtherThreadsSeeOnlyValuesThatWereSet)
{
    const std::vector<double> rates = {0.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
    TSharedValue<double, CMTEventProvider> value(rates[0]);
    CCounter counter;
    value.GetValueChangedEvent().Connect(counter.command);
    std::atomic<bool> done{false};
    std::atomic<int> strays{0};
    std::thread reader([&] {
        while (!done.load())
        {
            const double seen = value.GetValue();
            bool known = false;
            for (double rate : rates)
                known = known || seen == rate;
            if (!known)
                ++strays;
        }
    });
    int sets = 0;
    for (int round = 0; round < 2000; ++round)
    {
        value.SetValue(rates[static_cast<std::size_t>(round) % rates.size()]);
        ++sets;
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(0, strays.load());
    // Round 0 set the initial value again, which is no change.
    EXPECT_EQ(sets - 1, counter.count.load());
    value.GetValueChangedEvent().DisconnectAll(&counter.command);
}
