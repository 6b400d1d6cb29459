#include "datamodel/links/LinkWiring.h"

namespace Tavrel {
namespace AppEngine {
namespace LinkWiring {

using Containers::CNamedAttributesUtilities;
using Containers::IConstNamedAttributes;

namespace {

// Reads one end attribute; a missing or empty one is reported.
bool ReadEnd(const ISkinModel& model, const IConstNamedAttributes& attributes, const char* name,
             Core::CCharString& value)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr || text[0] == '\0')
    {
        Core::CCharString message(": invalid link, missing ");
        message.Append(name);
        message.Append(" attribute.");
        LogSkinError(model, message.GetString());
        return false;
    }
    value = text;
    return true;
}

} // namespace

void LogSkinError(const ISkinModel& model, const char* text)
{
    Core::IMessageLog* log = model.GetMessageLog();
    if (log != nullptr)
        log->Log(Core::IMessageLog::kError, text, 0);
}

CSkinModelFactory::CSkinModelFactory(ISkinModel& model) : m_model(model) {}

CSkinModelFactory::~CSkinModelFactory()
{
    for (IDeferredCommand* command : m_deferredCommands)
        delete command;
}

void CSkinModelFactory::AddDeferredCommand(IDeferredCommand* command)
{
    if (command != nullptr)
        m_deferredCommands.push_back(command);
}

IDeferredCommand* CSkinModelFactory::GetDeferredCommand(int index) const
{
    if (index < 0 || index >= GetDeferredCommandCount())
        return nullptr;
    return m_deferredCommands[static_cast<size_t>(index)];
}

int CSkinModelFactory::RunLinkPass()
{
    // Taken out first: a command may queue further ones, which wait for the
    // next pass.
    std::vector<IDeferredCommand*> commands;
    commands.swap(m_deferredCommands);
    int found = 0;
    for (IDeferredCommand* command : commands)
    {
        if (command->Execute())
            ++found;
        delete command;
    }
    return found;
}

bool CSkinModelFactory::ReadLinkEnds(const IConstNamedAttributes& attributes, Core::CCharString& from,
                                     Core::CCharString& to)
{
    return ReadEnd(m_model, attributes, "from", from) && ReadEnd(m_model, attributes, "to", to);
}

bool CSkinModelFactory::SetupEnabledAttribute(Core::IEnable& object, const IConstNamedAttributes& attributes,
                                              const char* prefix)
{
    object.SetEnabled(!CNamedAttributesUtilities::IsValueEqual(attributes, "enabled", "false"));
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
        return true;
    Core::CCharString name(prefix);
    name.Append(id);
    name.Append(".enabled");
    return m_model.PublishEnabledParameter(name.GetString(), object);
}

bool CSkinModelFactory::IsTriggerOnModify(const IConstNamedAttributes& attributes)
{
    return CNamedAttributesUtilities::IsValueEqual(attributes, "trigger_condition", "modify");
}

bool CSkinModelFactory::ConnectParamConnection(const IConstNamedAttributes& attributes,
                                               DataModel::Objects::CCaptureParamConnection& connection)
{
    typedef DataModel::Objects::CCaptureParamConnection Connection;

    Core::CCharString id1;
    Core::CCharString id2;
    if (!ReadEnd(m_model, attributes, "id1", id1) || !ReadEnd(m_model, attributes, "id2", id2))
        return false;
    QueueConnect<Connection, Connection::Param>(connection, &Connection::SetParam1, id1.GetString());
    QueueConnect<Connection, Connection::Param>(connection, &Connection::SetParam2, id2.GetString());
    return SetupEnabledAttribute(connection, attributes);
}

bool CSkinModelFactory::ConnectMultipleLink(const IConstNamedAttributes& attributes,
                                            DataModel::Objects::CMultipleCaptureParamLink& link)
{
    return ConnectMultipleLinkOf(attributes, link);
}

bool CSkinModelFactory::ConnectMultipleLink(const IConstNamedAttributes& attributes,
                                            DataModel::Objects::CMultipleCaptureCurveLink& link)
{
    return ConnectMultipleLinkOf(attributes, link);
}

bool CSkinModelFactory::ConnectMultipleLink(const IConstNamedAttributes& attributes,
                                            DataModel::Objects::CMultipleCaptureStringLink& link)
{
    return ConnectMultipleLinkOf(attributes, link);
}

} // namespace LinkWiring
} // namespace AppEngine
} // namespace Tavrel
