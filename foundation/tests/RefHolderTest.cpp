/*
 * Checks the order in which a held object and a base that uses it are built and destroyed. The
 * part and its user append to the shared g_order as they come and go, and the test compares that
 * record with the expected one.
 */
#include "foundation/core/RefHolder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Tavrel {
namespace Core {
namespace {

std::vector<std::string> g_order;

struct CPart
{
    explicit CPart(int value) : value(value) { g_order.push_back("part built " + std::to_string(value)); }
    ~CPart() { g_order.push_back("part gone"); }
    int value;
};

// A base that reads the held part while it is being built.
struct CUser
{
    explicit CUser(CPart& part) : seen(part.value) { g_order.push_back("user built"); }
    ~CUser() { g_order.push_back("user gone"); }
    int seen;
};

// Bases are built in the order listed and destroyed in reverse, so the holder must stand before
// CUser.
struct CWhole : TRefHolder<CPart, 0>, CUser
{
    CWhole() : TRefHolder<CPart, 0>(7), CUser(GetHeld()) {}
};

TEST(RefHolderTest, HeldObjectOutlivesTheBasesBuiltOnIt)
{
    g_order.clear();
    {
        CWhole whole;
        EXPECT_EQ(whole.seen, 7);
        EXPECT_EQ(&whole.GetHeld(), &static_cast<const CWhole&>(whole).GetHeld());
    }
    EXPECT_EQ(g_order, (std::vector<std::string>{"part built 7", "user built", "user gone", "part gone"}));
}

} // namespace
} // namespace Core
} // namespace Tavrel
