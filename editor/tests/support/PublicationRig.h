#pragma once

// A plug-in core around the plug-in tests' filter, a skin model on a timer
// the test ticks, and what a test needs to see what the core's publication
// made of it: the model's names of the plug-in families, hook counters, and
// a table of parameters the test shapes (kinds, count) to stand in for the
// core's own.

#include "SkinEngine/reader/SkinModel.h"
#include "audio/plugin/tests/support/FaceFixture.h"
#include "datamodel/capture/CapturedParam.h"
#include "foundation/tests/support/TestTimerProvider.h"
#include "foundation/utilities/MemMessageLog.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tavrel {
namespace EditorTests {

// A table of stand-alone parameters named "Q0", "Q1", ..., of the given
// types, over 0 to 10.
class CParamTable : public virtual Containers::IVector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>
{
public:
    typedef DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo> Item;

    explicit CParamTable(const std::vector<DataModel::Objects::EParamType>& types)
    {
        for (std::size_t i = 0; i < types.size(); ++i)
        {
            m_params.emplace_back(new DataModel::Objects::CCaptureParam);
            DataModel::Objects::CParamInfo& info = m_params.back()->GetInfo();
            info.SetType(types[i]);
            info.SetMax(10.0);
            info.SetName(("Q" + std::to_string(i)).c_str());
        }
    }
    int GetCount() const override { return static_cast<int>(m_params.size()); }
    const Item& GetItem(int index) const override { return *m_params[static_cast<std::size_t>(index)]; }
    Item& GetItem(int index) override { return *m_params[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> m_params;
};

struct CCountingCommand : Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

class CPublicationTest : public Audio::Plugin::Testing::CFaceFixture
{
protected:
    void SetUp() override
    {
        CFaceFixture::SetUp();
        Audio::Plugin::Testing::CTestFilterShape shape;
        shape.params = 4;
        shape.privateOutputs = 2;
        shape.outputParams = 1;
        shape.inputCurves = 1;
        shape.outputCurves = 1;
        shape.inputStrings = 1;
        shape.outputStrings = 1;
        filter = Build(shape);
        connections.Assign(&Core().GetConnections());
    }
    void TearDown() override
    {
        model.reset();
        CFaceFixture::TearDown();
    }

    // A required-id set of the model holding these ids.
    AppEngine::ISkinModelExposure* Require(const std::vector<std::string>& ids)
    {
        for (const std::string& id : ids)
            model->GetRequiredObjects().AddId(id.c_str());
        return &model->GetRequiredObjects();
    }

    // The ids of the model's dictionary that begin with "dsp." or "midi.".
    std::set<std::string> PluginNames() const
    {
        std::set<std::string> names;
        std::unique_ptr<Runtime::IConstDynamicObjectsDictionary::CNamesIterator> it(
            model->GetObjectsDictionary().CreateNamesIterator());
        for (it->GoFirst(); !it->IsEnd(); it->GoNext())
        {
            const std::string name = it->GetValue();
            if (name.rfind("dsp.", 0) == 0 || name.rfind("midi.", 0) == 0)
                names.insert(name);
        }
        return names;
    }

    Audio::Plugin::Testing::CTestFilter* filter = nullptr;
    Audio::Plugin::CGUIConnections connections;
    Tests::CTestTimerProvider timer;
    CoreUtilities::CMemMessageLog log;
    std::unique_ptr<AppEngine::CSkinModel> model{new AppEngine::CSkinModel(&timer, nullptr, &log)};
};

} // namespace EditorTests
} // namespace Tavrel
