#include <benchmark/benchmark.h>

#include <vector>

#include "datamodel/binding/CaptureObjectMTProxy.h"
#include "datamodel/binding/CaptureObjectTimerProxy.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/objects/StringInfo.h"

// What the binding templates cost the side that changes a source: a
// multi-thread proxy's listener with its post (parameter and string), and a
// timer proxy's tick when nothing changed. The proxy thread's queue is a
// plain vector run by the benchmark itself.

namespace {

using namespace Tavrel;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;

class CQueue : public System::IThreadInvoker
{
public:
    bool Invoke(Core::ICommand* command, bool owned) override
    {
        command->Execute();
        if (owned)
            delete command;
        return true;
    }
    bool InvokeAsync(Core::ICommand* command, bool) override
    {
        m_posted.push_back(command);
        return true;
    }
    bool IsInvokerThread() const override { return true; }

    void Run()
    {
        for (Core::ICommand* command : m_posted)
            command->Execute();
        m_posted.clear();
    }

private:
    std::vector<Core::ICommand*> m_posted;
};

typedef DataModel::TCaptureValueMTProxy<DataModel::TICaptureObject<double, IConstParamInfo>,
                                        DataModel::TIConstCaptureObject<double, IConstParamInfo>, IConstParamInfo,
                                        double, DataModel::Objects::CParamFloatValueHolder>
    CParamProxy;
typedef DataModel::TCaptureValueMTProxy<DataModel::TICaptureObject<const char*, IConstStringInfo>,
                                        DataModel::TIConstCaptureObject<const char*, IConstStringInfo>,
                                        IConstStringInfo, const char*, DataModel::Objects::CStringValueHolder>
    CStringProxy;

// A parameter change on the source's side, its post, and its take-over on
// the proxy's side every 16 changes.
void BM_ParamMTProxyChange(benchmark::State& state)
{
    CQueue source;
    CQueue proxyThread;
    DataModel::Objects::CCaptureParam param;
    param.GetInfo().SetMax(1.0);
    CParamProxy proxy(&param, &proxyThread, &source);
    int i = 0;
    for (auto _ : state)
    {
        param.SetValue((i & 1) != 0 ? 0.25 : 0.75);
        if ((++i & 15) == 0)
            proxyThread.Run();
    }
    proxyThread.Run();
    benchmark::DoNotOptimize(proxy.GetValue());
}
BENCHMARK(BM_ParamMTProxyChange);

void BM_StringMTProxyChange(benchmark::State& state)
{
    CQueue source;
    CQueue proxyThread;
    DataModel::Objects::CCaptureString text("start");
    CStringProxy proxy(&text, &proxyThread, &source);
    int i = 0;
    for (auto _ : state)
    {
        text.SetValue((i & 1) != 0 ? "left channel" : "right channel");
        if ((++i & 15) == 0)
            proxyThread.Run();
    }
    proxyThread.Run();
    benchmark::DoNotOptimize(proxy.GetValue());
}
BENCHMARK(BM_StringMTProxyChange);

// A source that never changes: the tick is the capture comparison and one
// lock and unlock.
class CIdleFactory : public virtual DataModel::TIConstCaptureObjectFactory<const char*, IConstStringInfo>
{
public:
    Core::IEventProvider& GetValueChangedEvent() const override { return m_event; }
    const IConstStringInfo& GetInfo() const override { return m_info; }
    const IConstStringInfo& GetInfo() override { return m_info; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_event; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_event; }
    bool IsCaptured() const override { return false; }
    char* CreateValue() const override { return nullptr; }

private:
    DataModel::Objects::CStringInfo m_info;
    mutable Core::CEventProvider m_event;
};

void BM_TimerProxyIdleTick(benchmark::State& state)
{
    CIdleFactory source;
    DataModel::TConstCaptureObjectTimerProxy<const char*, IConstStringInfo> proxy(source, nullptr);
    for (auto _ : state)
        proxy.OnRefreshTimer();
}
BENCHMARK(BM_TimerProxyIdleTick);

} // namespace
