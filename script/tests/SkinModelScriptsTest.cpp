// A skin model that runs script commands: the commands it owns (through
// actions and adopted objects) outlive the script engine when the model
// unloads, and must neither run nor touch the engine's memory afterwards.

#include <memory>

#include <gtest/gtest.h>

#include "SkinEngine/reader/SkinModel.h"
#include "datamodel/controls/Action.h"
#include "foundation/core/Destroy.h"
#include "script/ASAppScriptEngine.h"
#include "script/tests/support/ScriptFixtures.h"

using namespace Tavrel;
using namespace ScriptTests;

namespace {

TEST(SkinModelScripts, ModelWithCompiledCommandsUnloadsClean)
{
    CoreUtilities::CMemMessageLog log;
    // A command whose owner goes after the model (a widget of the skin).
    std::unique_ptr<Core::ICommand> late;
    std::unique_ptr<AppEngine::CSkinModel> owner(new AppEngine::CSkinModel(nullptr, nullptr, &log));
    AppEngine::CSkinModel& model = *owner;
    model.SetScriptEngineFactory(&AppEngineAngelScript::CASAppScriptEngineFactory::GetShared());
    DataModel::Objects::CCaptureParam* gain = MakeParam(0, 10, 1).release();
    ASSERT_TRUE(model.AddParam("gain", gain, nullptr, true));
    ASSERT_TRUE(model.AddExposedObject("gain", nullptr));

    AppEngine::IAppScriptEngine* engine = model.GetScriptEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->LoadScriptText("globals", "Tv::Param@ kept; void Keep() { @kept = gain; }", &log));
    DataModel::Objects::CAction* up =
        new DataModel::Objects::CAction(engine->CreateScriptCommand("this = this + 1; Keep();", "gain", "skin.xml", 4),
                                        true);
    ASSERT_TRUE(model.AddAction("gain.up", up, nullptr, true));
    Core::ICommand* twice = engine->CreateScriptCommand("gain += 2;", "", "skin.xml", 9);
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(twice));
    late.reset(engine->CreateScriptCommand("gain = 0;", "", "skin.xml", 12));

    ASSERT_TRUE(engine->PreCompileScriptModel(model.GetExposedObjectsDictionary()));
    ASSERT_TRUE(engine->BuildScriptModel(model.GetExposedObjectsDictionary()));
    ASSERT_TRUE(engine->CompileScripts(&log)) << (log.GetCount() > 0 ? log.GetMessages()[0].text.GetString() : "");
    up->Execute();
    twice->Execute();
    EXPECT_DOUBLE_EQ(gain->GetValue(), 4.0);

    model.DisconnectAll();
    // The engine is shut down: the commands still exist and do nothing.
    up->Execute();
    twice->Execute();
    EXPECT_DOUBLE_EQ(gain->GetValue(), 4.0);
    model.Clear();
    owner.reset();
    late->Execute();
    late.reset();
}

} // namespace
