// Plug-in faces built without a core share one configuration per plug-in id
// and variant, counted by the registry, which holders may use from several
// threads.

#include "audio/plugin/SharedPluginInternals.h"

#include "audio/plugin/AudioPluginFromCore.h"
#include "audio/plugin/tests/support/CoreTestSupport.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace Tavrel::Audio;
using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::Plugin::Testing::CTestFilter;

namespace {

class SharedConfigTest : public Testing::UserRootTest
{
protected:
    // The null third argument makes the face find its configuration through the shared registry,
    // by id and variant. Given ready-made internals there, a face would bring its own.
    std::unique_ptr<CAudioPluginFromCore> Face(const char* id, const IPackageInfo* package)
    {
        CAudioPluginDefinition definition;
        definition.filter = new CTestFilter();
        definition.packageInfo = package;
        return std::unique_ptr<CAudioPluginFromCore>(new CAudioPluginFromCore(id, definition, nullptr));
    }
    // The count starts at 0, so a key the lookup reports nothing for yields a defined result.
    static int Count(const char* key)
    {
        int count = 0;
        CAudioPluginConfigHolder::FindSharedConfig(key, &count);
        return count;
    }

    // The two packages differ only in their last argument, the variant, which is the part of a
    // package that enters the key.
    CPackageInfo plain{"Orvane Audio", "Test Product", "Stereo"};
    CPackageInfo other{"Orvane Audio", "Test Product", "Mono"};
};

TEST_F(SharedConfigTest, FacesOfOneIdShareOneConfiguration)
{
    std::unique_ptr<CAudioPluginFromCore> first = Face("idA", &plain);
    std::unique_ptr<CAudioPluginFromCore> second = Face("idA", &plain);
    std::unique_ptr<CAudioPluginFromCore> third = Face("idB", &plain);
    EXPECT_EQ(&first->GetCore().GetStaticSettings(), &second->GetCore().GetStaticSettings());
    EXPECT_NE(&first->GetCore().GetStaticSettings(), &third->GetCore().GetStaticSettings());
    // The key is the id with the variant straight after it: "idA" and "Stereo" give "idAStereo".
    EXPECT_EQ(Count("idAStereo"), 2);
    EXPECT_EQ(Count("idBStereo"), 1);

    // A change through one is the other's.
    first->GetCore().GetStaticSettings().GetDefaultSettings().SetProgramChangeChannel(7);
    EXPECT_EQ(second->GetCore().GetStaticSettings().GetDefaultSettings().GetProgramChangeChannel(), 7);
    EXPECT_NE(third->GetCore().GetStaticSettings().GetDefaultSettings().GetProgramChangeChannel(), 7);

    // Dropping one of two holders must leave the configuration, with the changed channel, to the
    // other. Only the last release removes the entry, and the idB entry is untouched by either.
    first.reset();
    EXPECT_EQ(Count("idAStereo"), 1);
    EXPECT_EQ(second->GetCore().GetStaticSettings().GetDefaultSettings().GetProgramChangeChannel(), 7);
    second.reset();
    EXPECT_EQ(CAudioPluginConfigHolder::FindSharedConfig("idAStereo"), nullptr);
    EXPECT_EQ(Count("idBStereo"), 1);
}

TEST_F(SharedConfigTest, TheKeyIsTheIdAndTheVariant)
{
    struct
    {
        const char* id;
        const IPackageInfo* package;
        const char* key;
    } const cases[] = {{"id", &plain, "idStereo"}, {"id", &other, "idMono"}, {"id", nullptr, "id"},
                       {nullptr, nullptr, ""}};
    // The holders stay alive together until the end of the test, so the address comparisons below
    // are between live configurations. A released one could have its memory reused and compare
    // equal by chance.
    std::vector<std::unique_ptr<CAudioPluginConfigHolder>> holders;
    for (const auto& test : cases)
    {
        holders.emplace_back(new CAudioPluginConfigHolder(test.id, test.package));
        EXPECT_STREQ(holders.back()->GetKey(), test.key);
        EXPECT_EQ(CAudioPluginConfigHolder::FindSharedConfig(test.key), holders.back()->GetConfig());
    }
    EXPECT_NE(holders[0]->GetConfig(), holders[1]->GetConfig());
    EXPECT_NE(holders[0]->GetConfig(), holders[2]->GetConfig());
}

// After the last holder, a new one makes a fresh configuration that its
// first core initialises again.
TEST_F(SharedConfigTest, ALaterHolderGetsAFreshConfiguration)
{
    {
        std::unique_ptr<CAudioPluginFromCore> face = Face("idC", nullptr);
        EXPECT_TRUE(CAudioPluginConfigHolder::FindSharedConfig("idC")->IsInitialized());
    }
    // A holder alone creates the configuration but does not initialise it. That is left to a core,
    // which is why the face above sees true and this holder sees false.
    CAudioPluginConfigHolder holder("idC", nullptr);
    ASSERT_NE(holder.GetConfig(), nullptr);
    EXPECT_FALSE(holder.GetConfig()->IsInitialized());
    holder.ReleaseConfig();
    EXPECT_EQ(holder.GetConfig(), nullptr);
    // Releasing twice must have no further effect. The holder's destructor also runs after this,
    // on a holder that has nothing left.
    holder.ReleaseConfig();
    EXPECT_EQ(CAudioPluginConfigHolder::FindSharedConfig("idC"), nullptr);
}

TEST_F(SharedConfigTest, HoldersComeAndGoOnSeveralThreads)
{
    // This holder keeps idD registered throughout, so its count moves between 1 and 5 while the
    // four threads run. idE has no such holder and can be created and destroyed many times over.
    CAudioPluginConfigHolder kept("idD", nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
            {
                CAudioPluginConfigHolder a("idD", nullptr);
                CAudioPluginConfigHolder b("idE", nullptr);
            }
        });
    // The counts are checked only after every thread has ended. Each pass destroys both of its
    // holders, so just the kept one may remain.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Count("idD"), 1);
    EXPECT_EQ(CAudioPluginConfigHolder::FindSharedConfig("idD"), kept.GetConfig());
    EXPECT_EQ(CAudioPluginConfigHolder::FindSharedConfig("idE"), nullptr);
}

} // namespace
