#pragma once

// A skin model built from a MODEL text held in memory, with the real reader
// and script engine, and every message kept in a memory log.

#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/reader/SkinParser.h"
#include "foundation/tests/support/TestTimerProvider.h"
#include "foundation/utilities/MemMessageLog.h"

#include <string>
#include <vector>

namespace Tavrel {
namespace ModelTests {

// What a parameter description shows for a value.
inline std::string ValueText(const DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    std::string result(text != nullptr ? text : "(null)");
    delete[] text;
    return result;
}

// The skin model, keeping a list of the links it was given.
struct CRigModel : AppEngine::CSkinModel
{
    using AppEngine::CSkinModel::CSkinModel;
    void AddLink(DataModel::IDisconnectAndPause* link, bool owned) override
    {
        links.push_back(link);
        AppEngine::CSkinModel::AddLink(link, owned);
    }
    std::vector<DataModel::IDisconnectAndPause*> links;
};

struct CModelRig
{
    // The model's timers and invoker, when given, must outlive the rig;
    // without timers the model's timed objects run on the rig's own, which
    // tick only when a test ticks them.
    explicit CModelRig(System::ITimerProvider* timers = nullptr, System::IThreadInvoker* invoker = nullptr)
        : model{timers != nullptr ? timers : &this->timers, invoker, &log}
    {
    }

    CoreUtilities::CMemMessageLog log;
    // Timed objects of the model tick only when a test ticks this.
    Tests::CTestTimerProvider timers;
    AppEngine::CSkinParser parser{&log};
    CRigModel model;
    AppEngine::CSkinModelFactory factory{&log, &parser, &model, nullptr};

    bool Parse(const std::string& body, bool preParse)
    {
        return factory.ParseModelText(("<MODEL id=\"m\">" + body + "</MODEL>").c_str(), preParse);
    }

    // The texts of the messages of one type, in logging order.
    std::vector<std::string> Messages(int type) const
    {
        std::vector<std::string> texts;
        for (const auto& message : log.GetMessages())
        {
            if (message.type == type)
                texts.push_back(message.text.GetString());
        }
        return texts;
    }

    std::string AllMessages() const
    {
        std::string text;
        for (const auto& message : log.GetMessages())
            text += std::to_string(message.type) + ": " + message.text.GetString() + "\n";
        return text;
    }

    AppEngine::CParamFaces::Const* ConstParam(const char* id)
    {
        return AppEngine::GetDictionaryObject<AppEngine::CParamFaces::Const>(model.GetObjectsDictionary(), id, false);
    }
    DataModel::Objects::IConstAction* Action(const char* id)
    {
        return AppEngine::GetDictionaryObject<DataModel::Objects::IConstAction>(model.GetObjectsDictionary(), id,
                                                                                false);
    }
    Core::IEventProvider* Event(const char* id)
    {
        return AppEngine::GetDictionaryObject<Core::IEventProvider>(model.GetObjectsDictionary(), id, false);
    }
    AppEngine::CParamFaces::Writable* Param(const char* id)
    {
        return AppEngine::GetDictionaryObject<AppEngine::CParamFaces::Writable>(model.GetObjectsDictionary(), id,
                                                                                false);
    }
};

} // namespace ModelTests
} // namespace Tavrel
