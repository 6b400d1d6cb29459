// Objects of one skin model reachable in another: proxies across threads,
// shared registration on one thread, and withdrawal.

#include "SkinEngine/model/ModelPublishing.h"
#include "SkinEngine/model/tests/support/ModelRig.h"
#include "foundation/system/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CParamFaces;

namespace {

// Wraps a callable as a command so that a message loop can run a lambda. It owns a copy of the
// callable, while whatever the lambda captured by reference must outlive the call.
class CRun : public Core::ICommand
{
public:
    explicit CRun(std::function<void()> body) : m_body(std::move(body)) {}
    void Execute() override { m_body(); }

private:
    std::function<void()> m_body;
};

void RunOn(System::CMessageLoop& loop, std::function<void()> body)
{
    // The command lives on this function's stack and the bodies capture locals of their callers,
    // so the helper relies on Invoke() returning only after the body has run. Callers read the
    // results directly afterwards.
    CRun command(std::move(body));
    // A failed ASSERT leaves only this helper, not the test that called it; the caller carries on
    // with its next statement.
    ASSERT_TRUE(loop.Invoke(&command, false));
}

// With the default of 0.25 the formula gives a level of 1.0. The parameter "hidden" has no exposed
// attribute and serves as the object that must stay behind.
const char* kDsp = "<MODEL id='dsp'>"
                   "<PARAM id='gain' max='1' default='0.25' exposed='true'/>"
                   "<FORMULA_PARAM id='level' formula='gain * 4' exposed='true'/>"
                   "<PARAM id='hidden' max='1'/>"
                   "</MODEL>";

// A source model on one loop thread and a target model on another.
struct CTwoThreads
{
    System::CMessageLoop sourceLoop;
    System::CMessageLoop targetLoop;
    CoreUtilities::CMemMessageLog sourceLog;
    CoreUtilities::CMemMessageLog targetLog;
    std::unique_ptr<AppEngine::CSkinModel> source;
    std::unique_ptr<AppEngine::CSkinModel> target;

    // Each model is created on its own loop's thread, with that loop passed to it, so both loops
    // have to be running first. The parser and the factory are needed only while the text is
    // parsed and end with the lambda.
    CTwoThreads()
    {
        sourceLoop.Start();
        targetLoop.Start();
        RunOn(sourceLoop, [this] {
            source.reset(new AppEngine::CSkinModel(nullptr, &sourceLoop, &sourceLog));
            AppEngine::CSkinParser parser(&sourceLog);
            AppEngine::CSkinModelFactory factory(&sourceLog, &parser, source.get(), nullptr);
            EXPECT_TRUE(factory.ParseModelText(kDsp, false));
        });
        RunOn(targetLoop, [this] { target.reset(new AppEngine::CSkinModel(nullptr, &targetLoop, &targetLog)); });
    }
    // The order matters. The target goes first, so its proxies let go of the source's objects
    // while these still exist; the source follows on its own thread. Both loops must still run for
    // that, so they are stopped last.
    ~CTwoThreads()
    {
        RunOn(targetLoop, [this] {
            target->Clear();
            target.reset();
        });
        RunOn(sourceLoop, [this] {
            source->Clear();
            source.reset();
        });
        // A refresh the source posted before a proxy let go of it may still
        // wait in the target's queue; a loop that stops drops what is
        // queued, and the proxy's posted block would never be freed. The
        // queue runs in order, so one more command drains it.
        RunOn(targetLoop, [] {});
        targetLoop.Stop();
        sourceLoop.Stop();
    }
};

TEST(Publishing, ProxiesAcrossThreadsKeepTheKindOfTheirSource)
{
    struct SCase
    {
        const char* filter; // null: none
        bool gain;
        bool level;
    };
    // A filter names objects by their id in the target, with the source model's name in front. So
    // "dsp.gain" lets the gain through, while the bare "gain" matches nothing; publishing still
    // returns true then.
    const SCase cases[] = {{nullptr, true, true}, {"dsp.gain", true, false}, {"gain", false, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.filter != nullptr ? c.filter : "(no filter)");
        // Every case gets fresh models and threads, so the 0.5 written in one case cannot show up
        // as the starting value of the next.
        CTwoThreads threads;
        AppEngine::CSkinModelExposure filter;
        if (c.filter != nullptr)
            filter.AddId(c.filter);
        RunOn(threads.targetLoop, [&] {
            EXPECT_TRUE(AppEngine::PublishModelObjectsMT(*threads.target, *threads.source,
                                                         c.filter != nullptr ? &filter : nullptr));
            auto& objects = threads.target->GetObjectsDictionary();
            EXPECT_EQ(nullptr, objects.GetObject("dsp.hidden")) << "only exposed objects are published";
            EXPECT_EQ(nullptr, objects.GetObject("gain"));
            CParamFaces::Writable* gain = AppEngine::GetDictionaryObject<CParamFaces::Writable>(objects, "dsp.gain", false);
            EXPECT_EQ(c.gain, gain != nullptr);
            EXPECT_EQ(c.level, objects.GetObject("dsp.level") != nullptr);
            if (c.level)
            {
                // The typed lookup gives null for an object of another kind as well as for a
                // missing one. The Const lookup that follows proves that the level is there and
                // merely not writable.
                EXPECT_EQ(nullptr, AppEngine::GetDictionaryObject<CParamFaces::Writable>(objects, "dsp.level", false))
                    << "read-only stays read-only";
                EXPECT_NE(nullptr, AppEngine::GetDictionaryObject<CParamFaces::Const>(objects, "dsp.level", false));
            }
            if (gain != nullptr)
            {
                EXPECT_EQ(0.25, gain->GetValue());
                gain->SetValue(0.5);
            }
        });
        if (!c.gain)
            continue;
        // The write reaches the source on its own thread.
        double sourceGain = 0;
        double sourceLevel = 0;
        // The source's queue runs in order, so this command comes after the gain written through
        // the proxy. The level has followed by then: 0.5 * 4 is 2.0, where the default would have
        // given 1.0.
        RunOn(threads.sourceLoop, [&] {
            auto& objects = threads.source->GetObjectsDictionary();
            sourceGain = AppEngine::GetDictionaryObject<CParamFaces::Const>(objects, "gain", false)->GetValue();
            sourceLevel = AppEngine::GetDictionaryObject<CParamFaces::Const>(objects, "level", false)->GetValue();
        });
        EXPECT_EQ(0.5, sourceGain);
        EXPECT_EQ(2.0, sourceLevel);
    }
}

TEST(Publishing, SameThreadSharingAndWithdrawal)
{
    CModelRig source;
    ASSERT_TRUE(source.factory.ParseModelText("<MODEL><PARAM id='gain' max='1' exposed='true'/>"
                                              "<PARAM id='mix' max='1'/></MODEL>",
                                              false));
    // A source without a name puts no prefix before its ids, so the objects appear in the target
    // as plain "gain" and "mix".
    ASSERT_STREQ("", source.model.GetName());
    CModelRig target;
    EXPECT_TRUE(AppEngine::PublishModelExposedObjects(target.model, source.model, nullptr));
    EXPECT_EQ(source.Param("gain"), target.Param("gain")) << "the object itself, under its own id";
    EXPECT_EQ(nullptr, target.Param("mix"));
    // This call is not limited to exposed objects. It fails on "gain", whose id is taken by the
    // call before, yet goes on and registers "mix": a false result does not mean that nothing was
    // published.
    EXPECT_FALSE(AppEngine::PublishModelObjects(target.model, source.model, nullptr)) << "gain is taken already";
    EXPECT_EQ(source.Param("mix"), target.Param("mix"));

    // Withdrawal covers the objects of both publish calls, including the "mix" that came in with
    // the call that returned false.
    AppEngine::UnpublishModelObjects(target.model, source.model);
    EXPECT_EQ(nullptr, target.model.GetObjectsDictionary().GetObject("gain"));
    EXPECT_EQ(nullptr, target.model.GetObjectsDictionary().GetObject("mix"));
    EXPECT_NE(nullptr, source.Param("gain")) << "the source keeps its objects";
}

} // namespace
