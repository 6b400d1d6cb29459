#pragma once

// Test helpers for the skin object model: commands made from functions, a
// recorder of dictionary entries, a collection whose count a test sets, and
// objects that report their destruction.

#include "SkinEngine/reader/ObjectsDictionary.h"
#include "datamodel/links/CaptureLink.h"
#include "datamodel/model/Collection.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/utilities/MemMessageLog.h"

#include <functional>
#include <string>
#include <vector>

namespace Tavrel {
namespace AppEngine {
namespace Testing {

class CFunctionCommand : public Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> function) : m_function(std::move(function)) {}
    void Execute() override { m_function(); }

private:
    std::function<void()> m_function;
};

// Counts the notifications of one event while it lives.
class CEventCounter
{
public:
    explicit CEventCounter(Core::IEventProvider& event) : m_event(&event), m_command([this] { ++count; })
    {
        m_event->Connect(m_command);
    }
    CEventCounter(const CEventCounter&) = delete;
    CEventCounter& operator=(const CEventCounter&) = delete;
    ~CEventCounter() { m_event->DisconnectAll(&m_command); }

    int count = 0;

private:
    Core::IEventProvider* m_event;
    CFunctionCommand m_command;
};

// Records the ids of a dictionary's entry events, in order.
class CEntryRecorder
{
public:
    typedef IConstSkinDynamicObjectsDictionary::Entry Entry;

    explicit CEntryRecorder(const IConstSkinDynamicObjectsDictionary& dictionary)
        : m_dictionary(dictionary), m_added(this, &CEntryRecorder::OnAdded), m_removed(this, &CEntryRecorder::OnRemoved)
    {
        m_dictionary.GetEntryAddedEvent().Connect(m_added);
        m_dictionary.GetEntryRemovedEvent().Connect(m_removed);
    }
    CEntryRecorder(const CEntryRecorder&) = delete;
    CEntryRecorder& operator=(const CEntryRecorder&) = delete;
    ~CEntryRecorder()
    {
        m_dictionary.GetEntryAddedEvent().DisconnectAll(&m_added);
        m_dictionary.GetEntryRemovedEvent().DisconnectAll(&m_removed);
    }

    std::vector<std::string> added;
    std::vector<std::string> removed;
    // Runs inside each removal notification.
    std::function<void(Entry&)> onRemoved;

private:
    void OnAdded(Entry& entry) { added.push_back(entry.name); }
    void OnRemoved(Entry& entry)
    {
        removed.push_back(entry.name);
        if (onRemoved)
            onRemoved(entry);
    }

    const IConstSkinDynamicObjectsDictionary& m_dictionary;
    Core::TArgCommand<CEntryRecorder, Entry&> m_added;
    Core::TArgCommand<CEntryRecorder, Entry&> m_removed;
};

// A collection that takes the count it is given, or (stubborn) ignores it.
class CTestCollection : public virtual DataModel::ICollection
{
public:
    explicit CTestCollection(int count = 0, bool stubborn = false) : m_count(count), m_stubborn(stubborn) {}

    int GetCount() const override { return m_count; }
    void SetCount(int count) override
    {
        ++setCountCalls;
        if (m_stubborn)
            return;
        m_countChangingEvent.Notify(count);
        m_count = count;
        m_countChangedEvent.Notify();
        if (onCountSet)
            onCountSet(count);
    }
    Core::TIArgEventProvider<int>& GetCountChangingEvent() const override { return m_countChangingEvent; }
    Core::IEventProvider& GetCountChangedEvent() const override { return m_countChangedEvent; }
    bool PreCompile() override { return true; }
    void Disconnect() override { ++disconnects; }

    int setCountCalls = 0;
    int disconnects = 0;
    // Runs after every count taken.
    std::function<void(int)> onCountSet;

private:
    int m_count;
    bool m_stubborn;
    mutable Core::TArgEventProvider<int> m_countChangingEvent;
    mutable Core::CEventProvider m_countChangedEvent;
};

// A link that records what the model asks of it.
class CTestLink : public virtual DataModel::IDisconnectAndPause
{
public:
    void SetPaused(bool value) override { calls.push_back(value ? "pause" : "resume"); }
    void Disconnect() override { calls.push_back("disconnect"); }

    std::vector<std::string> calls;
};

// Any object whose destruction a test watches.
template <class Base>
class TTracked : public Base
{
public:
    template <class... A>
    explicit TTracked(std::vector<std::string>* destroyed, std::string name, A&&... arguments)
        : Base(std::forward<A>(arguments)...), m_destroyed(destroyed), m_name(std::move(name))
    {
    }
    ~TTracked() override { m_destroyed->push_back(m_name); }

private:
    std::vector<std::string>* m_destroyed;
    std::string m_name;
};

// The texts of the messages of a log, in order.
inline std::vector<std::string> Messages(const CoreUtilities::CMemMessageLog& log)
{
    std::vector<std::string> texts;
    for (const CoreUtilities::CMemMessageLog::CMessage& message : log.GetMessages())
        texts.push_back(message.text.GetString());
    return texts;
}

} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
