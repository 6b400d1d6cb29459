#pragma once

// Small model objects for the script tests: dictionary entries that stand
// for parameters, strings, collections and events, a collection whose count
// the test sets, and a command that counts its runs.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkinEngine/reader/ObjectsDictionary.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/model/Collection.h"
#include "foundation/core/EventProvider.h"
#include "foundation/runtime/InterfaceObject.h"
#include "foundation/utilities/MemMessageLog.h"

namespace ScriptTests {

using namespace Tavrel;

class CCounter : public virtual Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

class CFakeCollection : public virtual DataModel::ICollection
{
public:
    int GetCount() const override { return m_count; }
    // Announces the new count, changes it, then announces the change.
    void SetCount(int count) override
    {
        m_changing.Notify(count);
        m_count = count;
        if (onResize)
            onResize(count);
        m_changed.Notify();
    }
    Core::TIArgEventProvider<int>& GetCountChangingEvent() const override { return m_changing; }
    Core::IEventProvider& GetCountChangedEvent() const override { return m_changed; }
    bool PreCompile() override { return true; }
    void Disconnect() override {}

    // Runs between the two announcements, where a real collection replaces
    // its items.
    std::function<void(int)> onResize;

private:
    int m_count = 0;
    mutable Core::TArgEventProvider<int> m_changing;
    mutable Core::CEventProvider m_changed;
};

// An entry answering the parameter's writable and read-only faces, or only
// the read-only one.
inline Runtime::CDynamicObject* ParamEntry(DataModel::Objects::CCaptureParam& param, bool writable)
{
    Runtime::CDynamicObject* entry = new Runtime::CDynamicObject;
    if (writable)
        Runtime::AddInterface<DataModel::ICaptureParam>(*entry, &param);
    Runtime::AddInterface<DataModel::IConstCaptureParam>(*entry, &param);
    return entry;
}

inline Runtime::CDynamicObject* StringEntry(DataModel::Objects::CCaptureString& text)
{
    Runtime::CDynamicObject* entry = new Runtime::CDynamicObject;
    Runtime::AddInterface<DataModel::ICaptureString>(*entry, &text);
    Runtime::AddInterface<DataModel::IConstCaptureString>(*entry, &text);
    return entry;
}

inline Runtime::CDynamicObject* CollectionEntry(CFakeCollection& collection)
{
    Runtime::CDynamicObject* entry = new Runtime::CDynamicObject;
    Runtime::AddInterface<DataModel::ICollection>(*entry, &collection);
    Runtime::AddInterface<DataModel::IConstCollection>(*entry, &collection);
    return entry;
}

inline Runtime::CDynamicObject* EventEntry(Core::CEventProvider& event)
{
    Runtime::CDynamicObject* entry = new Runtime::CDynamicObject;
    Runtime::AddInterface<Core::IEventProvider>(*entry, &event);
    return entry;
}

inline Runtime::CDynamicObject* EmptyEntry() { return new Runtime::CDynamicObject; }

// A parameter over [lo, hi].
inline std::unique_ptr<DataModel::Objects::CCaptureParam> MakeParam(double lo, double hi, double value)
{
    std::unique_ptr<DataModel::Objects::CCaptureParam> param(new DataModel::Objects::CCaptureParam);
    param->GetInfo().SetMin(lo);
    param->GetInfo().SetMax(hi);
    param->SetValue(value);
    return param;
}

// The texts of the logged lines of one type.
inline std::vector<std::string> Lines(const CoreUtilities::CMemMessageLog& log, int type)
{
    std::vector<std::string> lines;
    for (const auto& message : log.GetMessages())
        if (message.type == type)
            lines.push_back(message.text.GetString());
    return lines;
}

} // namespace ScriptTests
