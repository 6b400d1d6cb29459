/*
 * Compares parameters that a model publishes with rows of expected values. ExpectPublished looks a
 * row's id up in the model's dictionary, first for the read-only face and then for the writable
 * one, and checks name, range, default, type and shown texts against the parameter's info. A
 * separate counter connects to an event for as long as it lives, so a test can tell how often the
 * event fired.
 */
#pragma once

// Checks of published parameters as a skin sees them: through the model's
// dictionary of all objects, by id. One row says what the skin must find.

#include "SkinEngine/reader/SkinModel.h"
#include "datamodel/objects/ParamValueToText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Tavrel {
namespace ModelTests {

struct SPublishedParam
{
    const char* id;
    // Checked both ways: with false, finding a writable face under the id is a failure.
    bool writable;
    const char* name;
    double minimum;
    double maximum;
    double defaultValue;
    int type;
    // Values and the texts they show.
    std::vector<std::pair<double, std::string>> texts;
};

// The conversion returns its text through the pointer as an array that is released here with
// delete[]. If the pointer stays null the result is an empty string.
inline std::string ValueText(const DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

inline AppEngine::CParamFaces::Const* FindParam(AppEngine::ISkinModel& model, const char* id)
{
    return AppEngine::GetDictionaryObject<AppEngine::CParamFaces::Const>(model.GetObjectsDictionary(), id, false);
}

inline AppEngine::CParamFaces::Writable* FindWritableParam(AppEngine::ISkinModel& model, const char* id)
{
    return AppEngine::GetDictionaryObject<AppEngine::CParamFaces::Writable>(model.GetObjectsDictionary(), id, false);
}

// The trace adds the row's id to each failure message. The ASSERT leaves only this function when
// the parameter is not found, so the caller goes on with its next row.
inline void ExpectPublished(AppEngine::ISkinModel& model, const SPublishedParam& row)
{
    SCOPED_TRACE(row.id);
    AppEngine::CParamFaces::Const* param = FindParam(model, row.id);
    ASSERT_NE(nullptr, param);
    EXPECT_EQ(row.writable, FindWritableParam(model, row.id) != nullptr);
    const DataModel::Objects::IConstParamInfo& info = param->GetInfo();
    EXPECT_STREQ(row.name, info.GetName());
    // The numbers are compared exactly, so a row must hold the very same doubles as the model.
    EXPECT_EQ(row.minimum, info.GetMin());
    EXPECT_EQ(row.maximum, info.GetMax());
    EXPECT_EQ(row.defaultValue, info.GetDefault());
    EXPECT_EQ(row.type, static_cast<int>(info.GetType()));
    for (const auto& text : row.texts)
        EXPECT_EQ(text.second, ValueText(info, text.first)) << text.first;
}

// Counts the notifications of one event.
class CNotifications
{
public:
    // The command points to this object and is connected until the destructor takes it out. That
    // is why copying is disabled and why the event must outlive the counter.
    explicit CNotifications(Core::IEventProvider& event) : m_event(event), m_command(this, &CNotifications::Count)
    {
        m_event.Connect(m_command);
    }
    CNotifications(const CNotifications&) = delete;
    CNotifications& operator=(const CNotifications&) = delete;
    ~CNotifications() { m_event.DisconnectAll(&m_command); }

    int count = 0;

private:
    void Count() { ++count; }

    Core::IEventProvider& m_event;
    Core::TCommand<CNotifications> m_command;
};

} // namespace ModelTests
} // namespace Tavrel
