#pragma once

// What the slot tests share: the plug-in editor's side of the action (the
// skin state gesture and the state-changed command, both recording), a
// recorder of tracked menus, and a skin widget on a fixture of tests/skins/
// with the action type registered, the action and its objects at hand; the
// hosted plug-ins are the tests' own (audio/host/tests/support/). Header
// only.

#include "audio/host/action/LoadAudioPluginAction.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "audio/host/tests/support/TestHostedPlugin.h"
#include "foundation/core/EventProvider.h"
#include "platform/appkit/Controls.h"
#include "platform/testing/MenuTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {
namespace Testing {

using Platform::Testing::CMenuTree;
using Tavrel::Testing::CTestPlugin;
using Tavrel::Testing::CTestPluginValue;
using Tavrel::Testing::CTestPresets;
using Tavrel::Testing::CTestEditor;

// The linked skin's objects, for connecting an action (again, or one made
// by the test).
class CSkinModelAccess : public AppEngine::IAppModelConnect
{
public:
    explicit CSkinModelAccess(AppEngine::ISkinModel& model) : m_model(model) {}
    Runtime::IDynamicObject* GetObject(const char* id) override { return m_model.GetObjectsDictionary().GetObject(id); }
    System::IThreadInvoker* GetThreadInvoker() override { return m_model.GetThreadInvoker(); }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

private:
    AppEngine::ISkinModel& m_model;
};

// The skin state gesture of the plug-in editor: brackets nest; the
// outermost ones are counted.
class CStateGesture : public virtual Core::ICapture
{
public:
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_begin; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_end; }
    bool IsCaptured() const override { return depth > 0; }
    void BeginCapture() override
    {
        if (depth++ == 0)
        {
            ++outermost;
            m_begin.Notify();
        }
    }
    void EndCapture() override
    {
        if (depth > 0 && --depth == 0)
            m_end.Notify();
    }

    int depth = 0;
    int outermost = 0;

private:
    mutable Core::CEventProvider m_begin;
    mutable Core::CEventProvider m_end;
};

// The state-changed command: runs inside a state gesture (commits) and
// outside one (notifications) are counted apart.
class CStateCommand : public virtual Core::ICommand
{
public:
    explicit CStateCommand(const CStateGesture& gesture) : m_gesture(gesture) {}
    void Execute() override { ++(m_gesture.IsCaptured() ? commits : notifications); }

    int notifications = 0;
    int commits = 0;

private:
    const CStateGesture& m_gesture;
};

class CSlotTest : public AppEngine::Testing::CFixtureSkinTest
{
protected:
    // Opens the fixture (below tests/skins/) with "load_plugin_action"
    // registered; true when it loaded without error.
    bool OpenSlot(const std::string& fixture = "slot.xml")
    {
        const std::string text = AppEngine::Testing::ReadText(std::string(TAVREL_UI_FIXTURES) + "/" + fixture);
        EXPECT_FALSE(text.empty()) << fixture;
        return OpenSlotText(text);
    }
    bool OpenSlotText(const std::string& text)
    {
        const std::string path = folder.Write("skin.xml", text);
        widget = std::make_unique<AppEngine::CGUISkinWidget>();
        widget->SetShowLoadingReport(false);
        widget->SetReportTarget(&report);
        widget->SetSize(Core::C2DSize(200, 100));
        RegisterLoadAudioPluginAction(widget->GetUIFactory().GetHandler().GetModelFactory(), &gesture, &stateCommand,
                                      nullptr, genericEditorMaker);
        const bool opened = widget->Open(Content(), path.c_str(), true);
        Display();
        return opened;
    }
    // The errors of the loads, in order.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const auto& message : report.GetMessages())
            if (message.type == Core::IMessageLog::kError)
                errors.push_back(message.text.GetString());
        return errors;
    }
    CLoadAudioPluginAction& Action(const char* id = "slot")
    {
        auto* action =
            AppEngine::GetDictionaryObject<DataModel::Objects::IConstAction>(Model().GetObjectsDictionary(), id, false);
        auto* wrapper = dynamic_cast<const AppEngine::CCustomActionWrapper*>(action);
        auto* slot = wrapper != nullptr ? dynamic_cast<CLoadAudioPluginAction*>(wrapper->GetAction()) : nullptr;
        EXPECT_NE(nullptr, slot) << id;
        return *slot;
    }
    DataModel::ICaptureCustomProperty& Property(const char* id = "dsp.input_property0")
    {
        auto* property =
            AppEngine::GetDictionaryObject<DataModel::ICaptureCustomProperty>(Model().GetObjectsDictionary(), id, false);
        EXPECT_NE(nullptr, property) << id;
        return *property;
    }
    // The slot gets the value inside the property's edit gesture, as the
    // menu's operations set it.
    void SetSlot(const DataModel::Objects::IDynamicPropertyValue& value, const char* id = "dsp.input_property0")
    {
        DataModel::ICaptureCustomProperty& property = Property(id);
        property.BeginCapture();
        property.SetValue(value);
        property.EndCapture();
    }
    // The slot holds a new plug-in of that name; the plug-in stays the
    // slot's (the pointer is for the test to look at).
    CTestPlugin& Load(const char* name, bool withEditor = true)
    {
        auto* plugin = new CTestPlugin(name);
        plugin->withEditor = withEditor;
        SetSlot(CTestPluginValue(plugin));
        return *plugin;
    }
    void Empty() { SetSlot(DataModel::Objects::CEmptyDynamicPropertyValue()); }
    double Value(const char* id) { return Param(id).GetValue(); }
    std::string Text(const char* id) { return String(id).GetValue(); }

    CStateGesture gesture;
    CStateCommand stateCommand{gesture};
    CGenericEditorMaker genericEditorMaker;
};

} // namespace Testing
} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
