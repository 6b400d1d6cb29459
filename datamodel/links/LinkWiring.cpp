/*
 * Turns the attributes of link elements into queued connect commands and runs them in a later
 * pass. The Connect methods read both ends first, queue commands only when both are present, and
 * then apply the enabled state. Nothing is attached until RunLinkPass executes the queue, so a
 * link may already be enabled when its ends arrive. Missing attributes and failed lookups both end
 * up in the owner's log through LogLinkError.
 */
#include "datamodel/links/LinkWiring.h"

namespace Tavrel {
namespace DataModel
{
namespace Objects
{

using Containers::CNamedAttributesUtilities;
using Containers::IConstNamedAttributes;

namespace {

// Reads one end attribute; a missing or empty one is reported.
bool ReadEnd(const ILinkOwner& owner, const IConstNamedAttributes& attributes, const char* name,
             Core::CCharString& value)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr || text[0] == '\0')
    {
        Core::CCharString message(": invalid link, missing ");
        message.Append(name);
        message.Append(" attribute.");
        LogLinkError(owner, message.GetString());
        return false;
    }
    // Assigned only on success, so a failed read leaves the caller's string as it was.
    value = text;
    return true;
}

} // namespace

void LogLinkError(const ILinkOwner& owner, const char* text)
{
    Core::IMessageLog* log = owner.GetMessageLog();
    if (log != nullptr)
        log->Log(Core::IMessageLog::kError, text, 0);
}

CLinkWiring::CLinkWiring(ILinkOwner& owner) : m_owner(owner) {}

CLinkWiring::~CLinkWiring()
{
    // Commands that ran were deleted by RunLinkPass and are no longer in this list, so none is
    // deleted twice.
    for (IDeferredCommand* command : m_deferredCommands)
        delete command;
}

void CLinkWiring::AddDeferredCommand(IDeferredCommand* command)
{
    if (command != nullptr)
        m_deferredCommands.push_back(command);
}

IDeferredCommand* CLinkWiring::GetDeferredCommand(int index) const
{
    if (index < 0 || index >= GetDeferredCommandCount())
        return nullptr;
    return m_deferredCommands[static_cast<size_t>(index)];
}

int CLinkWiring::RunLinkPass()
{
    // Taken out first: a command may queue further ones, which wait for the
    // next pass.
    std::vector<IDeferredCommand*> commands;
    commands.swap(m_deferredCommands);
    int found = 0;
    for (IDeferredCommand* command : commands)
    {
        // A command whose object is not found is deleted like the others and not retried in a
        // later pass. Three commands with one unknown id give 2.
        if (command->Execute())
            ++found;
        delete command;
    }
    return found;
}

bool CLinkWiring::ReadLinkEnds(const IConstNamedAttributes& attributes, Core::CCharString& from, Core::CCharString& to)
{
    // The && stops at the first failure: an element lacking both ends is reported once, for
    // "from".
    return ReadEnd(m_owner, attributes, "from", from) && ReadEnd(m_owner, attributes, "to", to);
}

bool CLinkWiring::SetupEnabledAttribute(Core::IEnable& object, const IConstNamedAttributes& attributes,
                                        const char* prefix)
{
    object.SetEnabled(!CNamedAttributesUtilities::IsValueEqual(attributes, "enabled", "false"));
    const char* id = attributes.GetValue("id");
    // An element without an id has nothing to publish, which counts as success. With prefix
    // "view." and id "a" the parameter is "view.a.enabled".
    if (id == nullptr || id[0] == '\0')
        return true;
    Core::CCharString name(prefix);
    name.Append(id);
    name.Append(".enabled");
    return m_owner.PublishEnabledParameter(name.GetString(), object);
}

bool CLinkWiring::IsTriggerOnModify(const IConstNamedAttributes& attributes)
{
    return CNamedAttributesUtilities::IsValueEqual(attributes, "trigger_condition", "modify");
}

bool CLinkWiring::ConnectParamConnection(const IConstNamedAttributes& attributes, CCaptureParamConnection& connection)
{
    typedef CCaptureParamConnection Connection;

    Core::CCharString id1;
    Core::CCharString id2;
    if (!ReadEnd(m_owner, attributes, "id1", id1) || !ReadEnd(m_owner, attributes, "id2", id2))
        return false;
    // The command copies the id, so it can run after these local strings are gone.
    QueueConnect<Connection, Connection::Param>(connection, &Connection::SetParam1, id1.GetString());
    QueueConnect<Connection, Connection::Param>(connection, &Connection::SetParam2, id2.GetString());
    return SetupEnabledAttribute(connection, attributes);
}

bool CLinkWiring::ConnectMultipleLink(const IConstNamedAttributes& attributes, CMultipleCaptureParamLink& link)
{
    // The three overloads share one template. "from" = "a;b" with "to" = "c" queues two AddSource
    // commands, then one AddTarget.
    return ConnectMultipleLinkOf(attributes, link);
}

bool CLinkWiring::ConnectMultipleLink(const IConstNamedAttributes& attributes, CMultipleCaptureCurveLink& link)
{
    return ConnectMultipleLinkOf(attributes, link);
}

bool CLinkWiring::ConnectMultipleLink(const IConstNamedAttributes& attributes, CMultipleCaptureStringLink& link)
{
    return ConnectMultipleLinkOf(attributes, link);
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
