#pragma once

// What the slot tests share: the plug-in editor's side of the action (the
// skin state gesture and the state-changed command, both recording), a
// recorder of tracked menus, and a skin widget on a fixture of tests/skins/
// with the action type registered, the action and its objects at hand; the
// hosted plug-ins are the tests' own (audio/host/tests/support/). Header
// only.

#include "SkinEngine/hosting/LoadAudioPluginAction.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "audio/host/tests/support/TestHostedPlugin.h"
#include "foundation/core/EventProvider.h"
#include "platform/appkit/Controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {
namespace Testing {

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

// While it lives, records every tracked menu as text, sub-menus included,
// and chooses in it by the titles on the way to an item (one queued answer
// per tracking; without one the menu is dismissed). Each line is the title,
// "-" for a separator, with " [x]" when ticked and " (off)" when disabled;
// a sub-menu's lines follow its item, indented by two spaces.
class CMenuTree : public NSMenu::ITracker
{
public:
    CMenuTree() { NSMenu::SetTracker(this); }
    ~CMenuTree() override { NSMenu::SetTracker(nullptr); }
    CMenuTree(const CMenuTree&) = delete;
    CMenuTree& operator=(const CMenuTree&) = delete;

    void Choose(std::vector<std::string> titles) { m_answers.push_back(std::move(titles)); }
    // The lines of each tracked menu, top level only or with every level.
    const std::vector<std::vector<std::string>>& GetShown() const { return m_shown; }
    const std::vector<std::vector<std::string>>& GetShownTree() const { return m_trees; }
    // The lines of the sub-menu under that title in the last tracked menu.
    std::vector<std::string> SubMenu(const std::string& title) const
    {
        std::vector<std::string> lines;
        if (m_trees.empty())
            return lines;
        bool inside = false;
        for (const std::string& line : m_trees.back())
        {
            if (inside && line.compare(0, 2, "  ") == 0)
                lines.push_back(line.substr(2));
            else if (inside)
                break;
            else if (line == title || line.compare(0, title.size() + 1, title + " ") == 0)
                inside = true;
        }
        return lines;
    }

private:
    NSMenuItem* ChooseItem(NSMenu* menu) override
    {
        std::vector<std::string> top;
        for (NSMenuItem* item : menu->GetItems())
            top.push_back(Line(*item));
        m_shown.push_back(top);
        std::vector<std::string> tree;
        Describe(*menu, "", tree);
        m_trees.push_back(tree);
        if (m_answers.empty())
            return nullptr;
        const std::vector<std::string> path = m_answers.front();
        m_answers.erase(m_answers.begin());
        NSMenuItem* chosen = nullptr;
        NSMenu* current = menu;
        for (const std::string& title : path)
        {
            chosen = nullptr;
            for (NSMenuItem* item : current != nullptr ? current->GetItems() : std::vector<NSMenuItem*>())
                if (title == item->GetTitle())
                {
                    chosen = item;
                    break;
                }
            EXPECT_NE(nullptr, chosen) << "no item " << title;
            if (chosen == nullptr)
                return nullptr;
            current = chosen->GetSubmenu();
        }
        return chosen;
    }
    static std::string Line(const NSMenuItem& item)
    {
        if (item.IsSeparator())
            return "-";
        std::string line = item.GetTitle();
        if (item.GetState() != 0)
            line += " [x]";
        if (!item.IsEnabledItem())
            line += " (off)";
        return line;
    }
    static void Describe(const NSMenu& menu, const std::string& indent, std::vector<std::string>& lines)
    {
        for (NSMenuItem* item : menu.GetItems())
        {
            lines.push_back(indent + Line(*item));
            if (item->GetSubmenu() != nullptr)
                Describe(*item->GetSubmenu(), indent + "  ", lines);
        }
    }

    std::vector<std::vector<std::string>> m_answers;
    std::vector<std::vector<std::string>> m_shown;
    std::vector<std::vector<std::string>> m_trees;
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
