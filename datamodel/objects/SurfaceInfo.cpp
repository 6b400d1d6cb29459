#include "datamodel/objects/SurfaceInfo.h"

#include "foundation/core/CharString.h"

#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment)
    : m_xInfo(kParamTypeReal, 0.0, 0.0, 0.0, "", "", "", nullptr, nullptr),
      m_yInfo(kParamTypeReal, 0.0, 0.0, 0.0, "", "", "", nullptr, nullptr),
      m_zInfo(kParamTypeReal, 0.0, 0.0, 0.0, "", "", "", nullptr, nullptr), m_name(Core::CCharString::DuplicateText(name)),
      m_comment(Core::CCharString::DuplicateText(comment)), m_axisCommand(this, &CSurfaceInfo::OnAxisChanged),
      m_defaultFunction(nullptr), m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
                           const IConstParamInfo& yInfo, const IConstParamInfo& zInfo)
    : m_xInfo(xInfo), m_yInfo(yInfo), m_zInfo(zInfo), m_name(Core::CCharString::DuplicateText(name)),
      m_comment(Core::CCharString::DuplicateText(comment)), m_axisCommand(this, &CSurfaceInfo::OnAxisChanged),
      m_defaultFunction(nullptr), m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

CSurfaceInfo::CSurfaceInfo(const CSurfaceInfo& other)
    : IConstObjectInfo(), IConstSurfaceInfo(), m_xInfo(other.m_xInfo), m_yInfo(other.m_yInfo),
      m_zInfo(other.m_zInfo), m_name(Core::CCharString::DuplicateText(other.m_name)), m_comment(Core::CCharString::DuplicateText(other.m_comment)),
      m_axisCommand(this, &CSurfaceInfo::OnAxisChanged),
      m_defaultFunction(other.m_defaultFunction != nullptr ? other.m_defaultFunction->Clone() : nullptr),
      m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

CSurfaceInfo::CSurfaceInfo(const IConstSurfaceInfo& other)
    : m_xInfo(other.GetXInfo()), m_yInfo(other.GetYInfo()), m_zInfo(other.GetZInfo()),
      m_name(Core::CCharString::DuplicateText(other.GetName())), m_comment(Core::CCharString::DuplicateText(other.GetComment())),
      m_axisCommand(this, &CSurfaceInfo::OnAxisChanged), m_defaultFunction(other.GetDefaultFunction().Clone()),
      m_constantFunction(nullptr)
{
    AttachAxisCommand();
}

CSurfaceInfo::~CSurfaceInfo()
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

CSurfaceInfo& CSurfaceInfo::operator=(const CSurfaceInfo& other)
{
    CopyFrom(other);
    return *this;
}

CSurfaceInfo& CSurfaceInfo::operator=(const IConstSurfaceInfo& other)
{
    CopyFrom(other);
    return *this;
}

const char* CSurfaceInfo::GetName() const
{
    return m_name;
}

const char* CSurfaceInfo::GetComment() const
{
    return m_comment;
}

Core::IEventProvider& CSurfaceInfo::GetInfoChangedEvent() const
{
    return m_changedEvent;
}

const IConstParamInfo& CSurfaceInfo::GetXInfo() const
{
    return m_xInfo;
}

CParamInfo& CSurfaceInfo::GetXInfo()
{
    return m_xInfo;
}

const IConstParamInfo& CSurfaceInfo::GetYInfo() const
{
    return m_yInfo;
}

CParamInfo& CSurfaceInfo::GetYInfo()
{
    return m_yInfo;
}

const IConstParamInfo& CSurfaceInfo::GetZInfo() const
{
    return m_zInfo;
}

CParamInfo& CSurfaceInfo::GetZInfo()
{
    return m_zInfo;
}

const Math::IBinaryFunction& CSurfaceInfo::GetDefaultFunction() const
{
    if (m_defaultFunction != nullptr)
        return *m_defaultFunction;
    if (m_constantFunction == nullptr)
        m_constantFunction = new Math::CConstantBinaryFunction(m_zInfo.GetDefault());
    return *m_constantFunction;
}

void CSurfaceInfo::SetName(const char* name)
{
    Core::CCharString::ReplaceText(m_name, name);
    m_changedEvent.Notify();
}

void CSurfaceInfo::SetComment(const char* comment)
{
    Core::CCharString::ReplaceText(m_comment, comment);
    m_changedEvent.Notify();
}

void CSurfaceInfo::SetXInfo(const IConstParamInfo& info)
{
    m_xInfo.CopyFrom(info);
}

void CSurfaceInfo::SetYInfo(const IConstParamInfo& info)
{
    m_yInfo.CopyFrom(info);
}

void CSurfaceInfo::SetZInfo(const IConstParamInfo& info)
{
    m_zInfo.CopyFrom(info);
}

void CSurfaceInfo::SetDefaultFunction(const Math::IBinaryFunction& function)
{
    // Cloned first: `function` may be the stored default function itself.
    Math::IBinaryFunction* clone = function.Clone();
    ReleaseConstantFunction();
    delete m_defaultFunction;
    m_defaultFunction = clone;
}

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo& other)
{
    // The axis copies below would each fire through the axis command.
    DetachAxisCommand();

    m_xInfo.CopyFrom(other.GetXInfo());
    m_yInfo.CopyFrom(other.GetYInfo());
    m_zInfo.CopyFrom(other.GetZInfo());
    Core::CCharString::ReplaceText(m_comment, other.GetComment());
    Core::CCharString::ReplaceText(m_name, other.GetName());

    // The own default function (or the lack of one) stays; only the constant
    // is dropped so that it is rebuilt from the copied z default.
    ReleaseConstantFunction();

    AttachAxisCommand();
    m_changedEvent.Notify();
}

void CSurfaceInfo::OnAxisChanged()
{
    ReleaseConstantFunction();
    m_changedEvent.Notify();
}

void CSurfaceInfo::AttachAxisCommand()
{
    Core::IEventProvider* events[] = {&m_xInfo.GetInfoChangedEvent(), &m_yInfo.GetInfoChangedEvent(),
                                      &m_zInfo.GetInfoChangedEvent()};
    for (Core::IEventProvider* event : events)
    {
        event->DisconnectAll(&m_axisCommand);
        event->Connect(&m_axisCommand);
    }
}

void CSurfaceInfo::DetachAxisCommand()
{
    m_xInfo.GetInfoChangedEvent().DisconnectAll(&m_axisCommand);
    m_yInfo.GetInfoChangedEvent().DisconnectAll(&m_axisCommand);
    m_zInfo.GetInfoChangedEvent().DisconnectAll(&m_axisCommand);
}

void CSurfaceInfo::ReleaseConstantFunction() const
{
    delete m_constantFunction;
    m_constantFunction = nullptr;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
