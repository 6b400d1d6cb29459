#pragma once

// Wiring of links read from mark-up elements. An element may name objects
// that are defined later in the same text, so each link is created disabled
// and unattached, and deferred connect commands are queued: in the link pass
// each one looks up one object by its id, typed as the link expects, and
// hands it to one attaching operation of the link.
//
//   "PARAM_LINK", "PARAM_TO_STRING_LINK", "PARAM_ANIMATED_LINK",
//   "CURVE_LINK", "SURFACE_LINK", "STRING_LINK", "PROPERTY_LINK"
//        "from" -> SetSource, "to" -> SetTarget                (ConnectLink)
//   "PARAM_CONNECTION"
//        "id1" -> SetParam1, "id2" -> SetParam2      (ConnectParamConnection)
//   "PARAM_MULTI_LINK", "CURVE_MULTI_LINK", "STRING_MULTI_LINK"
//        each id of the ';'-separated "from" -> AddSource,
//        each id of the ';'-separated "to" -> AddTarget  (ConnectMultipleLink)
//
// The "from" side is looked up as a read-only capture object of the link's
// source type, the "to" side as a writable one. An id that finds no object of
// that type attaches nothing.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/links/MultipleLinks.h"
#include "datamodel/links/ParamConnection.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/CharString.h"
#include "foundation/core/CharStringTokenizer.h"
#include "foundation/core/Command.h"
#include "foundation/core/Enable.h"
#include "foundation/core/MessageLog.h"
#include "foundation/runtime/TypeInfo.h"

#include <vector>

namespace Tavrel {
namespace DataModel
{
namespace Objects
{

// What the wiring needs of the owner of the links: its objects by id, its
// message log and the publishing of an element's enabled state.
class ILinkOwner
{
public:
    // The object registered under `id`, or null. Every object that a
    // link joins has a value-changed event; the typed lookup narrows it.
    virtual Core::IValueChangedEventProvider* FindObject(const char* id) const = 0;
    // Where problems of the elements are reported; may be null.
    virtual Core::IMessageLog* GetMessageLog() const = 0;
    // Publishes `object`'s enabled state as the boolean parameter `name`.
    virtual bool PublishEnabledParameter(const char* name, Core::IEnable& object) = 0;
    virtual ~ILinkOwner() = default;
};

// Reports an error of an element in the owner's log (when it has one).
void LogLinkError(const ILinkOwner& owner, const char* text);

// The object of `id` as interface T, or null. With `log`, an id that names no
// object, or an object of another type, is reported in the owner's log.
template <class T>
T* FindLinkEnd(const ILinkOwner& owner, const char* id, bool log)
{
    Core::IValueChangedEventProvider* object = owner.FindObject(id);
    if (object == nullptr)
    {
        if (log)
        {
            Core::CCharString text("Object not found: '");
            text.Append(id);
            text.Append("'.");
            LogLinkError(owner, text.GetString());
        }
        return nullptr;
    }
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr && log)
    {
        Core::CCharString text("Object '");
        text.Append(id);
        text.Append("' is not of the expected type ");
        text.Append(Runtime::TTypeInfo<T>::TypeName());
        text.Append(".");
        LogLinkError(owner, text.GetString());
    }
    return typed;
}

// A deferred command of the link pass: returns whether its object was found.
typedef Core::TIReturnCommand<bool> IDeferredCommand;

// Looks one object up by id and, when found, calls one attaching operation
// of the link with it. The id is copied; owner and link must outlive the
// command.
template <class Link, class Object>
class TLinkEndCommand : public virtual IDeferredCommand
{
public:
    typedef void (Link::*MethodType)(Object*);

    TLinkEndCommand(const ILinkOwner& owner, Link& link, MethodType method, const char* id)
        : m_owner(owner), m_link(link), m_method(method), m_id(id)
    {
    }

    bool Execute() override
    {
        Object* object = FindLinkEnd<Object>(m_owner, m_id.GetString(), true);
        if (object == nullptr)
            return false;
        (m_link.*m_method)(object);
        return true;
    }

    Link& GetLink() const { return m_link; }
    MethodType GetMethod() const { return m_method; }
    const char* GetId() const { return m_id.GetString(); }

private:
    const ILinkOwner& m_owner;
    Link& m_link;
    MethodType m_method;
    Core::CCharString m_id;
};

// The wiring of links: the list of deferred commands, the readers of the
// link attributes and the connection of each kind of link element.
class CLinkWiring
{
public:
    explicit CLinkWiring(ILinkOwner& owner);
    CLinkWiring(const CLinkWiring&) = delete;
    CLinkWiring& operator=(const CLinkWiring&) = delete;
    // Deletes the commands that did not run.
    ~CLinkWiring();

    // Deferred commands, run in the order they were appended. The list owns
    // them; null is ignored.
    void AddDeferredCommand(IDeferredCommand* command);
    int GetDeferredCommandCount() const { return static_cast<int>(m_deferredCommands.size()); }
    IDeferredCommand* GetDeferredCommand(int index) const;
    // The link pass: runs every queued command in order, then deletes them.
    // Returns how many found their object.
    int RunLinkPass();

    // Reads "from" and "to". When one is missing or empty, logs
    // ": invalid link, missing <name> attribute." and returns false.
    bool ReadLinkEnds(const Containers::IConstNamedAttributes& attributes, Core::CCharString& from,
                      Core::CCharString& to);
    // Enables the object unless "enabled" is "false"; when the element has an
    // "id", publishes prefix + id + ".enabled" as a boolean parameter.
    bool SetupEnabledAttribute(Core::IEnable& object, const Containers::IConstNamedAttributes& attributes,
                               const char* prefix = nullptr);

    // Single links ("from" -> SetSource, "to" -> SetTarget): trigger on
    // modify from "trigger_condition", both ends queued, then "enabled".
    template <class Link>
    bool ConnectLink(const Containers::IConstNamedAttributes& attributes, Link& link);

    // The connection ("id1" -> SetParam1, "id2" -> SetParam2), then
    // "enabled". A missing or empty id fails before anything is queued.
    bool ConnectParamConnection(const Containers::IConstNamedAttributes& attributes,
                                CCaptureParamConnection& connection);

    // Multiple links: one AddSource command per id of "from" and one
    // AddTarget command per id of "to", in list order (an empty id between
    // two ';' counts and finds nothing). A missing "from" or "to" fails
    // before anything is queued and leaves the link disabled.
    bool ConnectMultipleLink(const Containers::IConstNamedAttributes& attributes, CMultipleCaptureParamLink& link);
    bool ConnectMultipleLink(const Containers::IConstNamedAttributes& attributes, CMultipleCaptureCurveLink& link);
    bool ConnectMultipleLink(const Containers::IConstNamedAttributes& attributes, CMultipleCaptureStringLink& link);

    // Whether the element asks for trigger on modify ("trigger_condition" is
    // exactly "modify").
    static bool IsTriggerOnModify(const Containers::IConstNamedAttributes& attributes);

private:
    template <class Link>
    bool ConnectMultipleLinkOf(const Containers::IConstNamedAttributes& attributes, Link& link);

    template <class Link, class Object>
    void QueueConnect(Link& link, void (Link::*method)(Object*), const char* id)
    {
        AddDeferredCommand(new TLinkEndCommand<Link, Object>(m_owner, link, method, id));
    }

    template <class Link, class Object>
    void QueueConnectEach(Link& link, void (Link::*method)(Object*), const Core::CCharString& ids)
    {
        Core::CCharStringTokenizer tokens(ids, ';');
        for (tokens.GoFirst(); !tokens.IsAtEnd(); tokens.GoNext())
            QueueConnect<Link, Object>(link, method, tokens.GetString());
    }

    ILinkOwner& m_owner;
    std::vector<IDeferredCommand*> m_deferredCommands;
};

template <class Link>
bool CLinkWiring::ConnectLink(const Containers::IConstNamedAttributes& attributes, Link& link)
{
    typedef typename Link::SourceType Source;
    typedef typename Link::TargetType Target;

    link.SetTriggerOnModify(IsTriggerOnModify(attributes));
    Core::CCharString from;
    Core::CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    QueueConnect<Link, Source>(link, &Link::SetSource, from.GetString());
    QueueConnect<Link, Target>(link, &Link::SetTarget, to.GetString());
    return SetupEnabledAttribute(link, attributes);
}

template <class Link>
bool CLinkWiring::ConnectMultipleLinkOf(const Containers::IConstNamedAttributes& attributes, Link& link)
{
    typedef typename Link::SourceType Source;
    typedef typename Link::TargetType Target;

    link.SetTriggerOnModify(IsTriggerOnModify(attributes));
    Core::CCharString from;
    Core::CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    QueueConnectEach<Link, Source>(link, &Link::AddSource, from);
    QueueConnectEach<Link, Target>(link, &Link::AddTarget, to);
    return SetupEnabledAttribute(link, attributes);
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
