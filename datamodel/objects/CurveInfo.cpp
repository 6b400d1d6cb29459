#include "datamodel/objects/CurveInfo.h"

#include "foundation/core/CharString.h"

#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

CCurveInfo::CCurveInfo(const char* name, const char* comment)
    : m_xInfo(kParamTypeReal, 0.0, 0.0, 0.0, "", "", "", nullptr, nullptr),
      m_yInfo(kParamTypeReal, 0.0, 0.0, 0.0, "", "", "", nullptr, nullptr), m_name(Core::CCharString::DuplicateText(name)),
      m_comment(Core::CCharString::DuplicateText(comment)), m_axisCommand(this, &CCurveInfo::OnAxisChanged), m_defaultFunction(nullptr),
      m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

CCurveInfo::CCurveInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
                       const IConstParamInfo& yInfo, const Math::IFunction* defaultFunction)
    : m_xInfo(xInfo), m_yInfo(yInfo), m_name(Core::CCharString::DuplicateText(name)), m_comment(Core::CCharString::DuplicateText(comment)),
      m_axisCommand(this, &CCurveInfo::OnAxisChanged),
      m_defaultFunction(defaultFunction != nullptr ? defaultFunction->Clone() : nullptr), m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

CCurveInfo::CCurveInfo(const CCurveInfo& other)
    : IConstObjectInfo(), IConstCurveInfo(), m_xInfo(other.m_xInfo), m_yInfo(other.m_yInfo),
      m_name(Core::CCharString::DuplicateText(other.m_name)), m_comment(Core::CCharString::DuplicateText(other.m_comment)),
      m_axisCommand(this, &CCurveInfo::OnAxisChanged),
      m_defaultFunction(other.m_defaultFunction != nullptr ? other.m_defaultFunction->Clone() : nullptr),
      m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

CCurveInfo::CCurveInfo(const IConstCurveInfo& other)
    : m_xInfo(other.GetXInfo()), m_yInfo(other.GetYInfo()), m_name(Core::CCharString::DuplicateText(other.GetName())),
      m_comment(Core::CCharString::DuplicateText(other.GetComment())), m_axisCommand(this, &CCurveInfo::OnAxisChanged),
      m_defaultFunction(other.GetDefaultFunction().Clone()), m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

CCurveInfo::~CCurveInfo()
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

CCurveInfo& CCurveInfo::operator=(const CCurveInfo& other)
{
    CopyFrom(other);
    return *this;
}

CCurveInfo& CCurveInfo::operator=(const IConstCurveInfo& other)
{
    CopyFrom(other);
    return *this;
}

const char* CCurveInfo::GetName() const
{
    return m_name;
}

const char* CCurveInfo::GetComment() const
{
    return m_comment;
}

Core::IEventProvider& CCurveInfo::GetInfoChangedEvent() const
{
    return m_changedEvent;
}

const IConstParamInfo& CCurveInfo::GetXInfo() const
{
    return m_xInfo;
}

CParamInfo& CCurveInfo::GetXInfo()
{
    return m_xInfo;
}

const IConstParamInfo& CCurveInfo::GetYInfo() const
{
    return m_yInfo;
}

CParamInfo& CCurveInfo::GetYInfo()
{
    return m_yInfo;
}

const Math::IFunction& CCurveInfo::GetDefaultFunction() const
{
    if (m_defaultFunction != nullptr)
        return *m_defaultFunction;
    if (m_constantFunction == nullptr)
        m_constantFunction = new Math::CConstantFunction(m_yInfo.GetDefault());
    return *m_constantFunction;
}

void CCurveInfo::SetName(const char* name)
{
    Core::CCharString::ReplaceText(m_name, name);
    m_changedEvent.Notify();
}

void CCurveInfo::SetComment(const char* comment)
{
    Core::CCharString::ReplaceText(m_comment, comment);
    m_changedEvent.Notify();
}

void CCurveInfo::SetXInfo(const IConstParamInfo& info)
{
    m_xInfo.CopyFrom(info);
}

void CCurveInfo::SetYInfo(const IConstParamInfo& info)
{
    m_yInfo.CopyFrom(info);
}

void CCurveInfo::SetDefaultFunction(const Math::IFunction& function)
{
    // Cloned first: `function` may be the stored default function itself.
    Math::IFunction* clone = function.Clone();
    ReleaseConstantFunction();
    delete m_defaultFunction;
    m_defaultFunction = clone;
    m_changedEvent.Notify();
}

void CCurveInfo::CopyFrom(const IConstCurveInfo& other)
{
    // The axis copies below would each fire through the axis command.
    DetachAxisCommand();

    m_xInfo.CopyFrom(other.GetXInfo());
    m_yInfo.CopyFrom(other.GetYInfo());
    Core::CCharString::ReplaceText(m_comment, other.GetComment());
    Core::CCharString::ReplaceText(m_name, other.GetName());

    // The clone is taken before anything is released, so that a description
    // copied onto itself passes its own function on.
    Math::IFunction* clone = other.GetDefaultFunction().Clone();
    ReleaseConstantFunction();
    delete m_defaultFunction;
    m_defaultFunction = clone;

    AttachAxisCommand();
    m_changedEvent.Notify();
}

void CCurveInfo::OnAxisChanged()
{
    ReleaseConstantFunction();
    m_changedEvent.Notify();
}

void CCurveInfo::AttachAxisCommand()
{
    Core::IEventProvider* events[] = {&m_xInfo.GetInfoChangedEvent(), &m_yInfo.GetInfoChangedEvent()};
    for (Core::IEventProvider* event : events)
    {
        event->DisconnectAll(&m_axisCommand);
        event->Connect(&m_axisCommand);
    }
}

void CCurveInfo::DetachAxisCommand()
{
    m_xInfo.GetInfoChangedEvent().DisconnectAll(&m_axisCommand);
    m_yInfo.GetInfoChangedEvent().DisconnectAll(&m_axisCommand);
}

void CCurveInfo::ReleaseConstantFunction() const
{
    delete m_constantFunction;
    m_constantFunction = nullptr;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
