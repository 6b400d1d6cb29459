/*
 * Checks an adapter that shows a constant expression through the captured parameter interface.
 * Reads go straight to the constant, so a new value in it is seen without any set on the adapter.
 * The constructor's flag decides whether the adapter releases the constant. Counts of evaluations
 * and releases are kept in the tests' own variables, so they can still be read once the constant
 * is gone.
 */
#include "datamodel/capture/ConstantParam.h"

#include <gtest/gtest.h>

#include "math/Constants.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

// A constant that counts its evaluations and its releases.
class CCountingConstant : public Math::CConstant
{
public:
    CCountingConstant(double value, int& evaluations, int& releases)
        : Math::CConstant(value), m_evaluations(evaluations), m_releases(releases) {}
    ~CCountingConstant() override { ++m_releases; }
    double Evaluate() const override
    {
        ++m_evaluations;
        // The qualified call reaches the base class's value; an unqualified one would call this
        // override again without end.
        return Math::CConstant::Evaluate();
    }

private:
    int& m_evaluations;
    int& m_releases;
};

TEST(ConstantParamTest, NullConstantGivesZeroAndARealParameterOverZeroRange)
{
    CConstantToCaptureParamAdapter adapter(nullptr, false);
    EXPECT_EQ(adapter.GetValue(), 0.0);
    const CConstantToCaptureParamAdapter& constAdapter = adapter;
    // Both overloads have to lead to one description, or edits through one would be missed by the
    // other.
    EXPECT_EQ(&constAdapter.GetInfo(), &adapter.GetInfo());
    EXPECT_EQ(adapter.GetInfo().GetType(), kParamTypeReal);
    EXPECT_EQ(adapter.GetInfo().GetMin(), 0.0);
    EXPECT_EQ(adapter.GetInfo().GetMax(), 0.0);
    EXPECT_FALSE(adapter.IsCaptured());
}

// Every read evaluates the expression again, and nothing clamps the result
// to the description's range.
TEST(ConstantParamTest, EvaluatesOnEveryReadWithoutClamping)
{
    int evaluations = 0;
    int releases = 0;
    // The plain pointer stays usable inside the block only, since the adapter takes ownership and
    // releases the constant at its end.
    CCountingConstant* constant = new CCountingConstant(7.5, evaluations, releases);
    {
        CConstantToCaptureParamAdapter adapter(constant, true);
        adapter.GetInfo().SetMin(0.0);
        adapter.GetInfo().SetMax(1.0);
        EXPECT_EQ(adapter.GetValue(), 7.5);
        constant->SetValue(-3.0);
        EXPECT_EQ(adapter.GetValue(), -3.0);
        // Two reads, two evaluations: construction and the range edits evaluate nothing.
        EXPECT_EQ(evaluations, 2);
        EXPECT_EQ(&adapter.GetConstant(), constant);
    }
    EXPECT_EQ(releases, 1);
}

TEST(ConstantParamTest, ABorrowedConstantIsNotReleased)
{
    int evaluations = 0;
    int releases = 0;
    CCountingConstant constant(2.0, evaluations, releases);
    {
        CConstantToCaptureParamAdapter adapter(&constant, false);
        EXPECT_EQ(adapter.GetValue(), 2.0);
    }
    // Checked while constant is still in scope, as its own destructor will raise the count too.
    EXPECT_EQ(releases, 0);
}

// The adapter has no setter and fires nothing itself; a derived class
// reports the expression's changes through the adapter's events.
class CReportingAdapter : public CConstantToCaptureParamAdapter
{
public:
    using CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter;
    void ReportChange() { m_valueChangedEvent.Notify(); }
    void ReportGesture(bool begin)
    {
        // Set before the event fires, so a listener that asks IsCaptured gets the new state.
        m_captured = begin;
        (begin ? m_beginCaptureEvent : m_endCaptureEvent).Notify();
    }
};

class CCounter : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST(ConstantParamTest, EventsAreTheOnesADerivedClassFires)
{
    Math::CConstant constant(1.0);
    CReportingAdapter adapter(&constant, false);
    CCounter changed;
    CCounter begun;
    CCounter ended;
    adapter.GetValueChangedEvent().Connect(changed);
    adapter.GetBeginCaptureEvent().Connect(begun);
    adapter.GetEndCaptureEvent().Connect(ended);

    adapter.GetInfo().SetMax(10.0);
    EXPECT_EQ(changed.count, 0); // a description change is not a value change

    constant.SetValue(4.0);
    // Changing the constant alone notifies nobody; were it to fire by itself, changed would end at
    // 2 instead of 1.
    adapter.ReportChange();
    adapter.ReportGesture(true);
    EXPECT_TRUE(adapter.IsCaptured());
    adapter.ReportGesture(false);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(begun.count, 1);
    EXPECT_EQ(ended.count, 1);
    EXPECT_EQ(adapter.GetValue(), 4.0);

    // The counters are destroyed before the adapter, so they are disconnected first.
    adapter.GetValueChangedEvent().DisconnectAll(&changed);
    adapter.GetBeginCaptureEvent().DisconnectAll(&begun);
    adapter.GetEndCaptureEvent().DisconnectAll(&ended);
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
