// Proxies of a skin model's named strings for other threads: the model lives
// on a message loop, the proxies are made and used on other threads.

#include "SkinEngine/reader/NamedObjectsMTProxyFactory.h"

#include "SkinEngine/reader/tests/support/ModelTestSupport.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "foundation/system/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// Reads and writes the strings of a model through proxies while the model itself lives on a
// message loop. The fixture builds, reads and takes down the model by sending functions to that
// loop, and since the code after such a call uses its results, the call has to wait until the
// function has run. Two counters record on which thread the string announced a change; they are
// atomic because the test's thread reads what another thread counts. One more test has no loop at
// all and expects the factory to give no proxy.
void RunOn(System::CMessageLoop& loop, std::function<void()> action)
{
    loop.Invoke(new CFunctionCommand(std::move(action)), true);
}

// The interface ids as another module would pass them: equal texts at
// addresses of their own.
const std::string kWritableStringId = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
const std::string kReadOnlyStringId = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
const std::string kWritableParamId = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";

class NamedObjectsMTProxyFactoryTest : public ::testing::Test
{
protected:
    NamedObjectsMTProxyFactoryTest()
        : onChange([this] { (loop.IsInvokerThread() ? changesOnModelThread : changesElsewhere)++; })
    {
        // The loop has to be running before the first function is sent to it, since building the
        // model depends on that function being carried out.
        EXPECT_TRUE(loop.Start());
        RunOn(loop, [this] {
            model.reset(new CSkinModel(nullptr, &loop, nullptr));
            title = new DataModel::Objects::CCaptureString();
            title->SetValue("start");
            model->AddString("title", title, nullptr, true);
            // Connected after the value "start" was set, so the counters begin at zero when a test
            // starts.
            title->GetValueChangedEvent().Connect(onChange);
            model->AddParam("gain", new DataModel::Objects::CCaptureParam(), nullptr, true);
        });
    }
    ~NamedObjectsMTProxyFactoryTest() override
    {
        RunOn(loop, [this] {
            // The listener is taken off while the string still exists, then the model is emptied
            // and destroyed on its own thread. The loop stops last, as it has to carry out these
            // steps.
            title->GetValueChangedEvent().DisconnectAll(&onChange);
            model->Clear();
            model.reset();
        });
        loop.Stop();
    }

    // Copies the text on the model's thread into a local string, which is complete when RunOn
    // returns.
    std::string ModelTitle()
    {
        std::string text;
        RunOn(loop, [&] { text = title->GetValue(); });
        return text;
    }

    System::CMessageLoop loop;
    std::unique_ptr<CSkinModel> model;
    DataModel::Objects::CCaptureString* title = nullptr;
    std::atomic<int> changesOnModelThread{0};
    std::atomic<int> changesElsewhere{0};
    CFunctionCommand onChange;
};

} // namespace

TEST_F(NamedObjectsMTProxyFactoryTest, AWritableProxyChangesTheStringOnTheModelsThread)
{
    std::thread other([this] {
        CAppNamedObjectsMTProxyFactory factory(model.get(), nullptr);
        // The cast has to name the interface whose id is passed to the factory, since the id is
        // what selects the kind of proxy.
        std::unique_ptr<DataModel::ICaptureString> proxy(
            static_cast<DataModel::ICaptureString*>(factory.CreateObject("title", kWritableStringId.c_str())));
        ASSERT_NE(proxy, nullptr);
        EXPECT_STREQ(proxy->GetValue(), "start");
        for (int i = 0; i < 50; ++i)
            proxy->SetValue(("written " + std::to_string(i)).c_str());
    });
    other.join();
    EXPECT_EQ(ModelTitle(), "written 49");
    // The loop writes 0 to 49, and 50 changes are expected, so no write may be merged with a later
    // one.
    EXPECT_EQ(changesOnModelThread.load(), 50);
    EXPECT_EQ(changesElsewhere.load(), 0);
}

TEST_F(NamedObjectsMTProxyFactoryTest, AReadOnlyProxyTakesTheLatestValueWhenRead)
{
    CAppNamedObjectsMTProxyFactory factory(model.get(), nullptr);
    std::unique_ptr<DataModel::IConstCaptureString> proxy(
        static_cast<DataModel::IConstCaptureString*>(factory.CreateObject("title", kReadOnlyStringId.c_str())));
    ASSERT_NE(proxy, nullptr);
    // The proxy exists before this change, so a value remembered from its creation would be out of
    // date.
    RunOn(loop, [this] { title->SetValue("changed on the model's thread"); });
    EXPECT_STREQ(proxy->GetValue(), "changed on the model's thread");
}

TEST_F(NamedObjectsMTProxyFactoryTest, OnlyStringsOfKnownIdsGetAProxy)
{
    CAppNamedObjectsMTProxyFactory factory(model.get(), nullptr);
    const struct
    {
        const char* id;
        const std::string& interfaceId;
    } cases[] = {
        {"title", kWritableParamId},  // the object exists, the interface is no string's
        {"gain", kWritableStringId},  // a parameter has no string interface
        {"gain", kWritableParamId},   // it has this one, but only strings are proxied
        {"nothing", kReadOnlyStringId},
    };
    for (const auto& c : cases)
        EXPECT_EQ(factory.CreateObject(c.id, c.interfaceId.c_str()), nullptr) << c.id << " " << c.interfaceId;
}

TEST(NamedObjectsMTProxyFactoryWithoutThreadTest, AModelWithoutAThreadInvokerGivesNoProxy)
{
    // A proxy reaches its source only through the model's thread.
    CSkinModel model(nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddString("title", new DataModel::Objects::CCaptureString(), nullptr, true));
    CAppNamedObjectsMTProxyFactory factory(&model, nullptr);
    EXPECT_EQ(factory.CreateObject("title", kWritableStringId.c_str()), nullptr);
    EXPECT_EQ(factory.CreateObject("title", kReadOnlyStringId.c_str()), nullptr);
    model.Clear();
}
