// The output objects of the plug-in core: references to the filter's own
// values, published on the audio thread, copied for readers elsewhere.

#include "audio/plugin/OutputObjectFactories.h"

#include "audio/plugin/tests/support/CoreTestSupport.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"
#include "datamodel/binding/CaptureObjectTimerProxy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::DSP::CDirtyFlags;
using Tavrel::Audio::Plugin::Testing::CDeletionTrace;
using Tavrel::Audio::Plugin::Testing::CEventCounter;
using Tavrel::Audio::Plugin::Testing::CTracedFunction;
using Tavrel::Audio::Plugin::Testing::Take;
using Tavrel::DataModel::Objects::CCurveInfoCollection;
using Tavrel::DataModel::Objects::CStringInfoCollection;
using Tavrel::Math::IFunction;
using Tavrel::System::CCriticalSection;

namespace {

class CTexts : public virtual Tavrel::Containers::IConstValueVector<const char*>
{
public:
    int GetCount() const override { return static_cast<int>(texts.size()); }
    const char* GetValue(int index) const override { return texts[index]; }
    std::vector<const char*> texts;
};

class CFunctions : public virtual Tavrel::Containers::IConstValueVector<const IFunction&>
{
public:
    int GetCount() const override { return static_cast<int>(functions.size()); }
    const IFunction& GetValue(int index) const override { return *functions[index]; }
    std::vector<const IFunction*> functions;
};

// A filter's output text and output curve, their dirty flags, and the two
// factories over the outputs lock.
struct COutputs
{
    static CStringInfoCollection Named(const char* name)
    {
        CStringInfoCollection infos;
        infos.GetStorage().SetSize(1, true);
        infos.GetStorage()[0].SetName(name);
        return infos;
    }

    COutputs()
    {
        texts.texts.push_back(buffer);
        functions.functions.push_back(&curve);
        curveInfos.GetStorage().SetSize(1, true);
    }

    // One publication cycle, as the core runs it.
    void Publish()
    {
        {
            Tavrel::Core::CAutoLock guard(lock);
            textFactories->PublishChanged(texts, textFlags);
            curveFactories->PublishChanged(functions, curveFlags);
        }
        textFactories->NotifyChanged();
        curveFactories->NotifyChanged();
    }
    void Build()
    {
        textFactories.reset(new COutputStringFactories(stringInfos, texts, lock));
        curveFactories.reset(new COutputCurveFactories(curveInfos, functions, lock));
    }
    COutputStringFactories::Factory& Text() { return textFactories->GetFactory(0); }
    COutputCurveFactories::Factory& Curve() { return curveFactories->GetFactory(0); }

    char buffer[32] = "first";
    CTracedFunction curve{1.0};
    CTexts texts;
    CFunctions functions;
    CDirtyFlags textFlags{1};
    CDirtyFlags curveFlags{1};
    CStringInfoCollection stringInfos = Named("Status");
    CCurveInfoCollection curveInfos;
    CCriticalSection lock;
    std::unique_ptr<COutputStringFactories> textFactories;
    std::unique_ptr<COutputCurveFactories> curveFactories;
};

} // namespace

// A factory refers to the filter's own value: publishing copies nothing, and
// a reader gets a copy of what the filter holds now.
TEST(OutputObjectFactoriesTest, FactoriesReferToTheFiltersValues)
{
    COutputs outputs;
    outputs.Build();
    EXPECT_FALSE(outputs.Curve().HoldsCopy());
    EXPECT_EQ(Take(outputs.Text().CreateValue()), "first");

    std::strcpy(outputs.buffer, "second");
    outputs.curve.SetValue(2.0);
    EXPECT_EQ(Take(outputs.Text().CreateValue()), "second");
    IFunction* copy = outputs.Curve().CreateValue();
    EXPECT_NE(copy, &outputs.curve);
    EXPECT_EQ(copy->Evaluate(0.0), 2.0);
    delete copy;

    // The description is the factory's copy: later changes of the filter's
    // own do not show, and both accessors give the same object.
    outputs.stringInfos.GetStorage()[0].SetName("Renamed");
    const auto& constFactory = static_cast<const COutputStringFactories::Factory&>(outputs.Text());
    EXPECT_STREQ(outputs.Text().GetInfo().GetName(), "Status");
    EXPECT_EQ(&constFactory.GetInfo(), &outputs.Text().GetInfo());
}

// What a publication cycle notifies, case by case.
TEST(OutputObjectFactoriesTest, PublishingNotifiesEveryChangedOutputOnce)
{
    struct CCase
    {
        const char* name;
        bool textFlag;
        bool curveFlag;
        int expectTextChanges;
        int expectCurveChanges;
    } const cases[] = {
        // An equal text republished is not compared (it is a reference).
        {"text republished", true, false, 1, 0},
        {"curve republished, same object", false, true, 0, 1},
        {"both", true, true, 1, 1},
        {"nothing flagged", false, false, 0, 0},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        COutputs outputs;
        outputs.Build();
        outputs.Publish(); // the dirty flags of construction
        CEventCounter texts(outputs.Text().GetValueChangedEvent());
        CEventCounter curves(outputs.Curve().GetValueChangedEvent());
        if (c.textFlag)
            outputs.textFlags.GetItem(0).SetDirty();
        if (c.curveFlag)
            outputs.curveFlags.GetItem(0).SetDirty();
        outputs.Publish();
        EXPECT_EQ(texts.count, c.expectTextChanges);
        EXPECT_EQ(curves.count, c.expectCurveChanges);
        EXPECT_FALSE(outputs.textFlags.GetItem(0).IsDirty());
        EXPECT_FALSE(outputs.Text().IsDirty());
        EXPECT_FALSE(outputs.Curve().IsDirty());
    }
}

// SetValue stores a copy of the caller's; the next publication replaces it
// by a reference to the filter's object and frees the copy there. An equal
// text changes nothing held, yet counts as a change.
TEST(OutputObjectFactoriesTest, ACopySetByHandGivesWayToTheNextPublication)
{
    COutputs outputs;
    outputs.Build();
    const int alive = CDeletionTrace::Alive().load();
    CEventCounter curves(outputs.Curve().GetValueChangedEvent());
    outputs.Curve().SetValue(CTracedFunction(7.0));
    EXPECT_TRUE(outputs.Curve().HoldsCopy());
    EXPECT_EQ(curves.count, 1);
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive + 1);
    outputs.curveFlags.GetItem(0).SetDirty();
    outputs.Publish();
    EXPECT_FALSE(outputs.Curve().HoldsCopy());
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive);

    CEventCounter texts(outputs.Text().GetValueChangedEvent());
    outputs.Text().SetValue("first");
    EXPECT_EQ(texts.count, 1);
    EXPECT_TRUE(outputs.Text().IsDirty());
}

TEST(OutputObjectFactoriesTest, GesturesNotifyOnlyOnAChangeAndNullTextsCopyToNull)
{
    COutputs outputs;
    outputs.texts.texts[0] = nullptr;
    outputs.Build();
    EXPECT_EQ(outputs.Text().CreateValue(), nullptr);

    CEventCounter begins(outputs.Curve().GetBeginCaptureEvent());
    CEventCounter ends(outputs.Curve().GetEndCaptureEvent());
    outputs.Curve().EndCapture();
    outputs.Curve().BeginCapture();
    outputs.Curve().BeginCapture();
    EXPECT_TRUE(outputs.Curve().IsCaptured());
    outputs.Curve().EndCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
}

// The road of an output curve to an editor: the proxy only notes the
// change; on its tick it drops its copy and notifies; the viewer's read
// makes one clone, and reads until the next change clone nothing more.
TEST(OutputObjectFactoriesTest, AnEditorProxyCopiesOncePerChange)
{
    COutputs outputs;
    outputs.Build();
    outputs.Publish();
    Tavrel::DataModel::TConstCaptureObjectTimerProxy<const IFunction&, Tavrel::DataModel::Objects::IConstCurveInfo>
        proxy(outputs.Curve(), nullptr);
    CEventCounter proxyChanges(proxy.GetValueChangedEvent());

    EXPECT_EQ(proxy.GetValue().Evaluate(0.0), 1.0);
    const int alive = CDeletionTrace::Alive().load();
    proxy.GetValue();
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive) << "no second copy";

    outputs.curve.SetValue(3.0);
    outputs.curveFlags.GetItem(0).SetDirty();
    outputs.Publish();
    EXPECT_EQ(proxyChanges.count, 0) << "nothing before the tick";
    EXPECT_EQ(proxy.GetValue().Evaluate(0.0), 1.0) << "the copy of before";
    proxy.OnRefreshTimer();
    EXPECT_EQ(proxyChanges.count, 1);
    EXPECT_FALSE(proxy.HasCachedValue());
    EXPECT_EQ(proxy.GetValue().Evaluate(0.0), 3.0);
    proxy.OnRefreshTimer();
    EXPECT_EQ(proxyChanges.count, 1) << "no change, no notification";
}
