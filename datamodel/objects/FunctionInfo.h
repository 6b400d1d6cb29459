#pragma once

// What the descriptions of function objects (curves, surfaces) share: a name,
// a comment, one parameter description per axis (the last one describes the
// value) and an optional default function that a new object takes as its
// value.
//
// The description is observable: its change event fires on every change of
// its texts and on every change inside one of its axis descriptions. When it
// has no default function of its own, GetDefaultFunction hands out a constant
// function at the value axis's default, built on demand and rebuilt after
// every axis change.
//
//   Interface         the description's read side (IConstCurveInfo, ...)
//   Function          the function type (Math::IFunction, ...)
//   ConstantFunction  the constant stand-in, built from one double
//   AxesCount         the number of axes

#include <cstddef>
#include <utility>

#include "datamodel/objects/ObjectInfo.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

template <class Interface, class Function, class ConstantFunction, int AxesCount>
class TFunctionInfo : public virtual Interface
{
public:
    TFunctionInfo& operator=(const TFunctionInfo&) = delete;
    ~TFunctionInfo() override;

    // IConstObjectInfo. The texts as stored: null when none was given.
    const char* GetName() const override { return m_name; }
    const char* GetComment() const override { return m_comment; }
    Core::IEventProvider& GetInfoChangedEvent() const override { return m_changedEvent; }

    const Function& GetDefaultFunction() const override;

    // Replace the text by a copy (null stays null) and fire the change event,
    // also when the text is unchanged.
    void SetName(const char* name);
    void SetComment(const char* comment);

protected:
    // The axis descriptions to copy, in axis order.
    typedef const IConstParamInfo* CAxes[AxesCount];

    // Real axes over [0, 0] with default 0 and empty texts; no default
    // function. Null texts are kept as null.
    TFunctionInfo(const char* name, const char* comment);
    // Axes copied from `axes`; the default function, when given, is stored as
    // a clone.
    TFunctionInfo(const char* name, const char* comment, const CAxes& axes, const Function* defaultFunction);
    // Copies axes and texts, and a clone of the other's own default function
    // when it has one. Listeners are not copied and nothing fires.
    TFunctionInfo(const TFunctionInfo& other);

    CParamInfo& Axis(int index) { return m_axes[index]; }
    const CParamInfo& Axis(int index) const { return m_axes[index]; }

    // Releases the constant function and the old default function and stores
    // a clone of `function`. Fires no event.
    void ReplaceDefaultFunction(const Function& function);
    // Copies the axes from `axes` and the texts from `other`, then either
    // takes a clone of the other's GetDefaultFunction result or keeps this
    // description's own default function (or the lack of one), then fires the
    // change event once. Copying onto itself is harmless.
    void CopyDescription(const Interface& other, const CAxes& axes, bool takeDefaultFunction);
    void NotifyChanged() { m_changedEvent.Notify(); }

private:
    template <std::size_t... Index>
    TFunctionInfo(std::index_sequence<Index...>, const char* name, const char* comment);
    template <std::size_t... Index>
    TFunctionInfo(std::index_sequence<Index...>, const char* name, const char* comment, const CAxes& axes,
                  const Function* defaultFunction);
    template <std::size_t... Index>
    TFunctionInfo(std::index_sequence<Index...>, const TFunctionInfo& other);

    static CParamInfo DefaultAxis(std::size_t)
    {
        return CParamInfo(kParamTypeReal, 0.0, 0.0, 0.0, "", "", "", nullptr, nullptr);
    }

    void OnAxisChanged();
    void AttachAxisCommand();
    void DetachAxisCommand();
    void ReleaseConstantFunction() const;

    CParamInfo m_axes[AxesCount];
    char* m_name;
    char* m_comment;
    mutable Core::CEventProvider m_changedEvent;
    Core::TCommand<TFunctionInfo> m_axisCommand;
    Function* m_defaultFunction;
    mutable ConstantFunction* m_constantFunction;
};

// ---------------------------------------------------------------------------

template <class Interface, class Function, class ConstantFunction, int AxesCount>
template <std::size_t... Index>
TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::TFunctionInfo(std::index_sequence<Index...>,
                                                                               const char* name, const char* comment)
    : m_axes{DefaultAxis(Index)...}, m_name(Core::CCharString::DuplicateText(name)),
      m_comment(Core::CCharString::DuplicateText(comment)), m_axisCommand(this, &TFunctionInfo::OnAxisChanged),
      m_defaultFunction(nullptr), m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::TFunctionInfo(const char* name, const char* comment)
    : TFunctionInfo(std::make_index_sequence<AxesCount>(), name, comment)
{
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
template <std::size_t... Index>
TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::TFunctionInfo(std::index_sequence<Index...>,
                                                                               const char* name, const char* comment,
                                                                               const CAxes& axes,
                                                                               const Function* defaultFunction)
    : m_axes{CParamInfo(*axes[Index])...}, m_name(Core::CCharString::DuplicateText(name)),
      m_comment(Core::CCharString::DuplicateText(comment)), m_axisCommand(this, &TFunctionInfo::OnAxisChanged),
      m_defaultFunction(defaultFunction != nullptr ? defaultFunction->Clone() : nullptr), m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::TFunctionInfo(const char* name, const char* comment,
                                                                               const CAxes& axes,
                                                                               const Function* defaultFunction)
    : TFunctionInfo(std::make_index_sequence<AxesCount>(), name, comment, axes, defaultFunction)
{
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
template <std::size_t... Index>
TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::TFunctionInfo(std::index_sequence<Index...>,
                                                                               const TFunctionInfo& other)
    : IConstObjectInfo(), Interface(), m_axes{CParamInfo(other.m_axes[Index])...},
      m_name(Core::CCharString::DuplicateText(other.m_name)),
      m_comment(Core::CCharString::DuplicateText(other.m_comment)), m_axisCommand(this, &TFunctionInfo::OnAxisChanged),
      m_defaultFunction(other.m_defaultFunction != nullptr ? other.m_defaultFunction->Clone() : nullptr),
      m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::TFunctionInfo(const TFunctionInfo& other)
    : TFunctionInfo(std::make_index_sequence<AxesCount>(), other)
{
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::~TFunctionInfo()
{
    delete[] m_name;
    m_name = nullptr;
    delete[] m_comment;
    m_comment = nullptr;
    delete m_defaultFunction;
    m_defaultFunction = nullptr;
    ReleaseConstantFunction();
    DetachAxisCommand();
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
const Function& TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::GetDefaultFunction() const
{
    if (m_defaultFunction != nullptr)
        return *m_defaultFunction;
    if (m_constantFunction == nullptr)
        m_constantFunction = new ConstantFunction(m_axes[AxesCount - 1].GetDefault());
    return *m_constantFunction;
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
void TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::SetName(const char* name)
{
    Core::CCharString::ReplaceText(m_name, name);
    m_changedEvent.Notify();
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
void TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::SetComment(const char* comment)
{
    Core::CCharString::ReplaceText(m_comment, comment);
    m_changedEvent.Notify();
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
void TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::ReplaceDefaultFunction(const Function& function)
{
    // Cloned first: `function` may be the stored default function itself.
    Function* clone = function.Clone();
    ReleaseConstantFunction();
    delete m_defaultFunction;
    m_defaultFunction = clone;
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
void TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::CopyDescription(const Interface& other,
                                                                                      const CAxes& axes,
                                                                                      bool takeDefaultFunction)
{
    // The axis copies below would each fire through the axis command.
    DetachAxisCommand();

    for (int i = 0; i < AxesCount; ++i)
        m_axes[i].CopyFrom(*axes[i]);
    Core::CCharString::ReplaceText(m_comment, other.GetComment());
    Core::CCharString::ReplaceText(m_name, other.GetName());

    if (takeDefaultFunction)
    {
        // Through the clone taken first, a description copied onto itself
        // passes its own function on.
        ReplaceDefaultFunction(other.GetDefaultFunction());
    }
    else
    {
        // The own default function (or the lack of one) stays; only the
        // constant is dropped so that it is rebuilt from the copied default.
        ReleaseConstantFunction();
    }

    AttachAxisCommand();
    m_changedEvent.Notify();
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
void TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::OnAxisChanged()
{
    ReleaseConstantFunction();
    m_changedEvent.Notify();
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
void TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::AttachAxisCommand()
{
    for (CParamInfo& axis : m_axes)
    {
        Core::IEventProvider& event = axis.GetInfoChangedEvent();
        event.DisconnectAll(&m_axisCommand);
        event.Connect(&m_axisCommand);
    }
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
void TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::DetachAxisCommand()
{
    for (CParamInfo& axis : m_axes)
        axis.GetInfoChangedEvent().DisconnectAll(&m_axisCommand);
}

template <class Interface, class Function, class ConstantFunction, int AxesCount>
void TFunctionInfo<Interface, Function, ConstantFunction, AxesCount>::ReleaseConstantFunction() const
{
    delete m_constantFunction;
    m_constantFunction = nullptr;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
