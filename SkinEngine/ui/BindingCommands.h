#pragma once

// How the UI part of a skin binds widgets to model objects it names by id,
// and creates native parts once their hosts exist.
//
// While the UI part is read the model is not complete, so a binding is a
// connect command run once the model is built (ConnectCommands.h). Beside
// it the loaded skin keeps a close command over the same target and member
// with the model's placeholder of that kind: when the skin is taken apart,
// every bound widget is moved onto the placeholder before the model's own
// objects are destroyed, so that no widget keeps an object about to go.
//
// The open commands create a child in its host when the host's window or
// the skin opens (ISkinWidgetOpenList); a full widget can also be stacked
// right above another one once it exists. No command owns its objects.
//
// GUI thread only.

#include "SkinEngine/model/ConnectCommands.h"
#include "SkinEngine/model/UICollectionItems.h"
#include "SkinEngine/reader/SkinModel.h"
#include "foundation/core/Command.h"
#include "gui/Object.h"
#include "gui/Widget.h"
#include "gui/Window.h"

#include <type_traits>

namespace Tavrel {
namespace AppEngine {

// ---------------------------------------------------------------------------
// The model's placeholder of each kind a binding can name.

template <class T>
struct TPlaceholder;

template <>
struct TPlaceholder<DataModel::Objects::IConstAction>
{
    static DataModel::Objects::IConstAction& Get(ISkinModel& model) { return model.GetMissingAction(); }
};

template <>
struct TPlaceholder<DataModel::Objects::IConstParamInfo>
{
    static const DataModel::Objects::IConstParamInfo& Get(ISkinModel& model)
    {
        return model.GetMissingParam().GetInfo();
    }
};

template <>
struct TPlaceholder<DataModel::ICaptureParam>
{
    static DataModel::ICaptureParam& Get(ISkinModel& model) { return model.GetMissingParam(); }
};

template <>
struct TPlaceholder<DataModel::IConstCaptureParam>
{
    static DataModel::IConstCaptureParam& Get(ISkinModel& model) { return model.GetMissingParam(); }
};

template <>
struct TPlaceholder<DataModel::ICaptureString>
{
    static DataModel::ICaptureString& Get(ISkinModel& model) { return model.GetMissingString(); }
};

template <>
struct TPlaceholder<DataModel::IConstCaptureString>
{
    static DataModel::IConstCaptureString& Get(ISkinModel& model) { return model.GetMissingString(); }
};

template <>
struct TPlaceholder<DataModel::IConstCaptureCurve>
{
    static DataModel::IConstCaptureCurve& Get(ISkinModel& model) { return model.GetMissingCurve(); }
};

template <>
struct TPlaceholder<DataModel::IConstCaptureSurface>
{
    static DataModel::IConstCaptureSurface& Get(ISkinModel& model) { return model.GetMissingSurface(); }
};

// ---------------------------------------------------------------------------
// Bindings by id

// The connect command that binds the target's member to the object of `id`
// in `objects` (the caller runs it once the model is built, and deletes
// it), after queueing on the skin the close command that moves the target
// onto the model's placeholder of the same kind. A collection item's skin
// looks ids up where its model factory does: in the enclosing skin's
// objects, which hold the item's own ones too.
template <class Target, class T>
IBuildCommand* BindById(ISkinUI& skin, const IConstSkinDynamicObjectsDictionary& objects, Target* target,
                        void (Target::*member)(T&), const char* id)
{
    ISkinModel& model = skin.GetSkinModel();
    skin.AddCloseCommand(new Core::TArgCommandWrapper<Core::TArgCommand<Target, T&>>(
        target, member, TPlaceholder<typename std::remove_const<T>::type>::Get(model), false));
    return new TConnectByRefCommand<Target, T>(objects, target, member, id);
}

// The same for a member that takes a pointer (the skin widget's right-click
// action): closing the skin hands it null.
template <class Target, class T>
IBuildCommand* BindById(ISkinUI& skin, const IConstSkinDynamicObjectsDictionary& objects, Target* target,
                        void (Target::*member)(T*), const char* id)
{
    skin.AddCloseCommand(new Core::TArgCommandWrapper<Core::TArgCommand<Target, T*>>(target, member, nullptr, false));
    return new TConnectCommand<Target, T>(objects, target, member, id);
}

// Bindings of a skin that is no collection item: ids are its model's.
template <class Target, class Member>
IBuildCommand* BindById(ISkinUI& skin, Target* target, Member member, const char* id)
{
    return BindById(skin, skin.GetSkinModel().GetObjectsDictionary(), target, member, id);
}

// ---------------------------------------------------------------------------
// Open commands

// Creates the child's native part inside a host of each kind.
inline bool CreateChildIn(GUI::IChildCreate& child, GUI::ILightWidget& host) { return child.CreateInLightWidget(host); }
inline bool CreateChildIn(GUI::IChildCreate& child, GUI::IWidget& host) { return child.CreateInWidget(host); }
inline bool CreateChildIn(GUI::IChildCreate& child, GUI::IWindow& host) { return child.CreateInWindow(host); }

// Creates a child object (a window, a tooltip) in its host.
template <class Host>
class TOpenWindowCommand : public virtual Core::ICommand
{
public:
    TOpenWindowCommand(GUI::IChildCreate& child, Host& host) : m_child(child), m_host(host) {}

    void Execute() override { CreateChildIn(m_child, m_host); }

private:
    GUI::IChildCreate& m_child;
    Host& m_host;
};

// Creates a full widget in its host, then, when one is given, stacks its
// native view right above that widget's.
template <class Host>
class TOpenWidgetCommand : public virtual Core::ICommand
{
public:
    TOpenWidgetCommand(GUI::ICreatableWidget& widget, Host& host, GUI::IWidget* above)
        : m_widget(widget), m_host(host), m_above(above)
    {
    }

    void Execute() override
    {
        if (CreateChildIn(m_widget, m_host) && m_above != nullptr)
            m_widget.PlaceAbove(m_above);
    }

private:
    GUI::ICreatableWidget& m_widget;
    Host& m_host;
    GUI::IWidget* m_above;
};

} // namespace AppEngine
} // namespace Tavrel
