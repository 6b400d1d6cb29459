#pragma once

// Descriptions: the name, the comment and the change event that every object
// of the data model carries, behind one read interface so that viewers and
// placeholders can show them without knowing what is described.

#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {

// The read interface of every description. Implementations other than
// CObjectInfo may answer null for a text that was never given; readers treat
// null as "no text".
class IConstObjectInfo
{
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetComment() const = 0;
    // Fires whenever the description changes. Reachable from a read-only
    // description, since observers subscribe through the read interface.
    virtual Core::IEventProvider& GetInfoChangedEvent() const = 0;
    virtual ~IConstObjectInfo() = default;
};

class IObjectInfo : public virtual IConstObjectInfo
{
public:
    virtual void SetName(const char* name) = 0;
    virtual void SetComment(const char* comment) = 0;
    ~IObjectInfo() override = default;
};

// A name and a comment. Null texts are stored as empty strings, so the getters
// never answer null. The text setters notify on every call.
class CObjectInfo : public virtual IObjectInfo
{
public:
    explicit CObjectInfo(const char* name = nullptr, const char* comment = nullptr);
    // Copies the texts only: the copy has its own event without listeners and
    // nothing is notified.
    CObjectInfo(const CObjectInfo& other);
    ~CObjectInfo() override;

    const char* GetName() const override;
    const char* GetComment() const override;
    Core::IEventProvider& GetInfoChangedEvent() const override;

    void SetName(const char* name) override;
    void SetComment(const char* comment) override;

    // Copies name and comment, then notifies once.
    virtual void CopyFrom(const IConstObjectInfo& other);
    // Both assignments go through the virtual CopyFrom; the target keeps its
    // listeners.
    virtual CObjectInfo& operator=(const IConstObjectInfo& other);
    CObjectInfo& operator=(const CObjectInfo& other);
    // Equal names and equal comments (strcmp; null equals only null).
    virtual bool IsEqual(const IConstObjectInfo& other) const;

protected:
    // Copies name and comment without notifying, for derived copy operations
    // that notify once after their own fields.
    void CopyNameAndComment(const IConstObjectInfo& other);
    // Fires the change event.
    void NotifyInfoChanged();

private:
    mutable Core::CEventProvider m_infoChangedEvent;
    Core::CCharString m_name;
    Core::CCharString m_comment;
};

} // namespace DataModel
} // namespace Tavrel
