#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Ownership.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavrel::Core;

namespace {

// Counts its deletions; Clone makes a new tracked object with the same value.
class ITracked
{
public:
    virtual ~ITracked() = default;
    virtual int GetValue() const = 0;
    virtual ITracked* Clone() const = 0;
};

class CTracked : public ITracked
{
public:
    CTracked(int value, int& deletions) : m_value(value), m_deletions(deletions) {}
    ~CTracked() override { ++m_deletions; }
    int GetValue() const override { return m_value; }
    ITracked* Clone() const override { return new CTracked(m_value, m_deletions); }

private:
    int m_value;
    int& m_deletions;
};

} // namespace

// ---------------------------------------------------------------------------
// TOwnership

TEST(OwnershipTest, DeletesOnDisposalOnlyWhenOwned)
{
    struct SCase
    {
        bool owned;
        int deletionsAfterDisposal;
    };
    for (const SCase& testCase : {SCase{true, 1}, SCase{false, 0}})
    {
        SCOPED_TRACE(testCase.owned ? "owned" : "borrowed");
        int deletions = 0;
        CTracked* object = new CTracked(1, deletions);
        {
            TOwnership<ITracked> holder(object, testCase.owned);
            EXPECT_EQ(object, holder.Get());
            EXPECT_EQ(object, static_cast<const TOwnership<ITracked>&>(holder).Get());
            EXPECT_EQ(testCase.owned, holder.IsOwned());
        }
        EXPECT_EQ(testCase.deletionsAfterDisposal, deletions);
        if (!testCase.owned)
            delete object;
    }
}

TEST(OwnershipTest, DisposalThroughVoidInterfaceDeletesOwnedObject)
{
    int deletions = 0;
    IVoid* holder = new TOwnership<ITracked>(new CTracked(1, deletions), true);
    delete holder;
    EXPECT_EQ(1, deletions);
}

TEST(OwnershipTest, SetDeletesPreviousOwnedObjectUnlessItIsTheNewOne)
{
    int deletions = 0;
    CTracked* first = new CTracked(1, deletions);
    CTracked borrowed(2, deletions);
    {
        TOwnership<ITracked> holder(first, true);

        holder.Set(first, true); // same object: kept
        EXPECT_EQ(0, deletions);
        EXPECT_EQ(first, holder.Get());

        holder.Set(&borrowed, false); // owned first is deleted
        EXPECT_EQ(1, deletions);
        EXPECT_FALSE(holder.IsOwned());

        holder.Set(nullptr, true); // borrowed one is never deleted
        EXPECT_EQ(1, deletions);
        EXPECT_EQ(nullptr, holder.Get());
    }
    EXPECT_EQ(1, deletions);
}

TEST(OwnershipTest, DetachHandsTheObjectOver)
{
    int deletions = 0;
    CTracked* object = new CTracked(1, deletions);
    {
        TOwnership<ITracked> holder(object, true);
        EXPECT_EQ(object, holder.Detach());
        EXPECT_EQ(nullptr, holder.Get());
    }
    EXPECT_EQ(0, deletions);
    delete object;
}

TEST(OwnershipTest, MoveTransfersOwnership)
{
    int deletions = 0;
    {
        TOwnership<ITracked> source(new CTracked(1, deletions), true);
        TOwnership<ITracked> target(std::move(source));
        EXPECT_EQ(nullptr, source.Get());
        EXPECT_EQ(1, target.Get()->GetValue());
    }
    EXPECT_EQ(1, deletions);
}

// ---------------------------------------------------------------------------
// TOwnershipWithClone

TEST(OwnershipWithCloneTest, CopyOwnsACloneAndOriginalIsUntouched)
{
    int deletions = 0;
    CTracked shared(5, deletions);
    {
        TOwnershipWithClone<ITracked const> borrowed(&shared, false);
        TOwnershipWithClone<ITracked const> copy(borrowed);
        ASSERT_NE(nullptr, copy.Get());
        EXPECT_NE(&shared, copy.Get());
        EXPECT_EQ(5, copy.Get()->GetValue());
        EXPECT_TRUE(copy.IsOwned());

        TOwnershipWithClone<ITracked const> assigned(new CTracked(9, deletions), true);
        assigned = borrowed; // the owned 9 is deleted, a clone of 5 is owned
        EXPECT_EQ(1, deletions);
        EXPECT_EQ(5, assigned.Get()->GetValue());
        EXPECT_TRUE(assigned.IsOwned());
    }
    // The two clones are deleted, the borrowed shared object is not.
    EXPECT_EQ(3, deletions);
}

TEST(OwnershipWithCloneTest, CopyOfEmptyHolderIsEmpty)
{
    TOwnershipWithClone<ITracked const> empty;
    TOwnershipWithClone<ITracked const> copy(empty);
    EXPECT_EQ(nullptr, copy.Get());
}

TEST(OwnershipWithCloneTest, ReplacementRules)
{
    int deletions = 0;
    CTracked shared(1, deletions);
    {
        TOwnershipWithClone<ITracked const> holder(&shared, false);
        ITracked* owned = shared.Clone();
        holder.Set(owned, true); // borrowed shared object stays
        EXPECT_EQ(0, deletions);
        holder.Set(owned, true); // same pointer: nothing deleted
        EXPECT_EQ(0, deletions);
        holder.Set(&shared, false); // owned clone deleted
        EXPECT_EQ(1, deletions);
    }
    EXPECT_EQ(1, deletions);
}

// ---------------------------------------------------------------------------
// Commands

namespace {

class CTarget
{
public:
    virtual ~CTarget() = default;
    virtual void Run() { log += "run;"; }
    void ConstRun() const { ++constCalls; }
    void Take(int value) { log += "take" + std::to_string(value) + ";"; }
    void Peek(int value) const { constValue = value; }
    bool Check() { return true; }
    bool IsPositive(int value) { return value > 0; }

    std::string log;
    mutable int constCalls = 0;
    mutable int constValue = 0;
};

class CDerivedTarget : public CTarget
{
public:
    void Run() override { log += "derived;"; }
};

} // namespace

TEST(CommandTest, CommandsCallTheirMemberFunctions)
{
    CDerivedTarget target;
    TCommand<CTarget> command(&target, &CTarget::Run);
    ICommand& asInterface = command;
    asInterface.Execute();
    EXPECT_EQ("derived;", target.log);

    const CTarget& constTarget = target;
    TConstCommand<CTarget> constCommand(&constTarget, &CTarget::ConstRun);
    constCommand.Execute();
    EXPECT_EQ(1, target.constCalls);

    TArgCommand<CTarget, int> argCommand(target, &CTarget::Take);
    TIArgCommand<int>& argInterface = argCommand;
    argInterface.Execute(3);
    EXPECT_EQ("derived;take3;", target.log);

    TConstArgCommand<CTarget, int> constArgCommand(constTarget, &CTarget::Peek);
    constArgCommand.Execute(8);
    EXPECT_EQ(8, target.constValue);

    TReturnCommand<CTarget, bool> returnCommand(&target, &CTarget::Check);
    TIReturnCommand<bool>& returnInterface = returnCommand;
    EXPECT_TRUE(returnInterface.Execute());

    TArgReturnCommand<CTarget, bool, int> argReturnCommand(&target, &CTarget::IsPositive);
    TIArgReturnCommand<bool, int>& argReturnInterface = argReturnCommand;
    EXPECT_TRUE(argReturnInterface.Execute(1));
    EXPECT_FALSE(argReturnInterface.Execute(-1));
}

TEST(CommandTest, DeletingACommandLeavesItsObject)
{
    int deletions = 0;
    struct CObject
    {
        explicit CObject(int& deletions) : deletions(deletions) {}
        ~CObject() { ++deletions; }
        void Run() {}
        int& deletions;
    };
    CObject object(deletions);
    ICommand* command = new TCommand<CObject>(&object, &CObject::Run);
    command->Execute();
    delete command;
    EXPECT_EQ(0, deletions);
}

TEST(CommandTest, ConstArgCommandForwardsToAnotherEvent)
{
    TArgEventProvider<int> inner, outer;
    TConstArgCommand<TIArgNotify<int>, int> forwarder(static_cast<TIArgNotify<int>*>(&outer),
                                                      &TIArgNotify<int>::Notify);
    inner.Connect(forwarder);

    int received = 0;
    struct CReceiver
    {
        void On(int value) { *target = value; }
        int* target;
    } receiver{&received};
    TArgCommand<CReceiver, int> command(&receiver, &CReceiver::On);
    outer.Connect(command);

    inner.Notify(12);
    EXPECT_EQ(12, received);
}

// ---------------------------------------------------------------------------
// TArgCommandWrapper

namespace {

struct CSink
{
    void TakePointer(ITracked* tracked) { lastValue = tracked != nullptr ? tracked->GetValue() : -1; }
    void TakeReference(ITracked const& tracked) { lastValue = tracked.GetValue(); }
    void TakeDouble(double value) { lastDouble = value; }
    void TakeText(const char* text) { lastText = text != nullptr ? text : "(null)"; }
    int lastValue = 0;
    std::string lastText;
    double lastDouble = 0.0;
};

} // namespace

TEST(ArgCommandWrapperTest, PointerArgumentDeletedOnlyWhenOwned)
{
    CSink sink;
    for (bool owned : {true, false})
    {
        SCOPED_TRACE(owned ? "owned" : "not owned");
        int deletions = 0;
        CTracked* argument = new CTracked(4, deletions);
        {
            ICommand* wrapper = new TArgCommandWrapper<TArgCommand<CSink, ITracked*>>(
                TArgCommand<CSink, ITracked*>(&sink, &CSink::TakePointer), argument, owned);
            wrapper->Execute();
            EXPECT_EQ(4, sink.lastValue);
            delete wrapper;
        }
        EXPECT_EQ(owned ? 1 : 0, deletions);
        if (!owned)
            delete argument;
    }
}

TEST(ArgCommandWrapperTest, ReferenceAndValueArguments)
{
    CSink sink;
    int deletions = 0;

    // A reference argument is the caller's object; owned means the wrapper
    // was handed a new object.
    CTracked local(6, deletions);
    {
        TArgCommandWrapper<TArgCommand<CSink, ITracked const&>> wrapper(&sink, &CSink::TakeReference, local);
        wrapper.Execute();
        EXPECT_EQ(6, sink.lastValue);
    }
    EXPECT_EQ(0, deletions);
    {
        TArgCommandWrapper<TArgCommand<CSink, ITracked const&>> wrapper(&sink, &CSink::TakeReference,
                                                                         *new CTracked(7, deletions), true);
        wrapper.Execute();
        EXPECT_EQ(7, sink.lastValue);
    }
    EXPECT_EQ(1, deletions);

    // A value argument is a copy: later changes of the caller's variable do
    // not reach it.
    double value = 1.5;
    TArgCommandWrapper<TArgCommand<CSink, double>> wrapper(&sink, &CSink::TakeDouble, value, true);
    value = 9.0;
    wrapper.Execute();
    EXPECT_EQ(1.5, sink.lastDouble);
}

// An owned text is a new[] array and goes with delete[] (the address
// sanitizer reports a mismatched delete otherwise).
TEST(ArgCommandWrapperTest, OwnedTextIsFreedAsAnArray)
{
    CSink sink;
    char* text = new char[4]{'a', 'b', 'c', '\0'};
    {
        TArgCommandWrapper<TArgCommand<CSink, const char*>> wrapper(&sink, &CSink::TakeText, text, true);
        wrapper.Execute();
    }
    EXPECT_EQ("abc", sink.lastText);
}

TEST(ArgCommandWrapperTest, NullOwnedPointerIsSafe)
{
    CSink sink;
    {
        TArgCommandWrapper<TArgCommand<CSink, ITracked*>> wrapper(&sink, &CSink::TakePointer, nullptr, true);
        wrapper.Execute();
    }
    EXPECT_EQ(-1, sink.lastValue);
}
