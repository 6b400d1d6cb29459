// Model objects copied to the system clipboard and pasted back, possibly
// into another instance of the plug-in.

#include "SkinEngine/reader/SkinObjectsGroup.h"
#include "SkinEngine/ui/SkinCustomActions.h"
#include "gui/NativeFacade.h"
#include "serialization/Clipboard.h"
#include "serialization/ObjectClipboard.h"

namespace Tavrel {
namespace AppEngine {

using ActionAttributes::LookUp;
using ActionAttributes::Value;

namespace {

// Only an object of the same kind takes a copied value.
Core::CCharString ClipboardTypeOf(const Runtime::IDynamicObject* object)
{
    // Copy, paste and the enabled check all build their type here, so they agree on it. Changing
    // the prefix would stop this code from matching objects copied under the old one.
    Core::CCharString type("{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}");
    // Null is allowed because Poll can run when the object was not found. A null object and one
    // without a data type both give the bare prefix.
    const char* dataType = object != nullptr ? GetModelObjectDataType(*object) : nullptr;
    if (dataType != nullptr)
        type.Append(dataType);
    return type;
}

// Turns an empty type into null, so the clipboard calls get no key instead of an empty one. The
// pointer comes from the argument, so pass a string that outlives its use, as the callers do with
// their member.
const char* KeyOf(const Core::CCharString& applicativeType)
{
    return applicativeType.GetLength() > 0 ? applicativeType.GetString() : nullptr;
}

// Lets the clipboard ask for the object's data through the serializing interface. It holds only a
// reference, so it must not outlive the object.
class CContentWriter : public virtual Serialization::ISerialize
{
public:
    explicit CContentWriter(const Runtime::IDynamicObject& object) : m_object(object) {}
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return SerializeModelObject(stream, "content", m_object);
    }

private:
    const Runtime::IDynamicObject& m_object;
};

// The counterpart of CContentWriter. Both must use the same name, "content", or the reader would
// look for data that the writer stored under another one.
class CContentReader : public virtual Serialization::IDeSerialize
{
public:
    explicit CContentReader(Runtime::IDynamicObject& object) : m_object(object) {}
    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        return ReadWholeModelObject(stream, "content", m_object);
    }

private:
    Runtime::IDynamicObject& m_object;
};

} // namespace

// ---------------------------------------------------------------------------
// Copy

CObjectCopyAction::CObjectCopyAction(const Containers::IConstNamedAttributes& attributes)
    : m_applicativeType(Value(attributes, "applicative_type")), m_objectId(Value(attributes, "object_id"))
{
}

bool CObjectCopyAction::Connect(IAppModelConnect& model)
{
    m_object = FindModelObject(model, m_objectId, GetMessageLog());
    return m_object != nullptr;
}

void CObjectCopyAction::Execute()
{
    // Tested before the clipboard is cleared, so an action without an object leaves the user's
    // clipboard as it was.
    if (m_object == nullptr)
        return;
    Serialization::CObjectClipboard clipboard(System::GetClipboard());
    clipboard.Clear();
    clipboard.CopyObject(CContentWriter(*m_object), ClipboardTypeOf(m_object).GetString(), KeyOf(m_applicativeType));
}

// ---------------------------------------------------------------------------
// Paste

CObjectPasteAction::CObjectPasteAction(const Containers::IConstNamedAttributes& attributes)
    : m_applicativeType(Value(attributes, "applicative_type")), m_objectId(Value(attributes, "object_id")),
      m_pollCommand(this, &CObjectPasteAction::Poll)
{
    // The id of the enabled state is derived from the action's own: "paste1" looks for
    // "paste1.enabled". Without an id `m_enabledId` is not set.
    const char* id = attributes.GetValue("id");
    if (id != nullptr && id[0] != '\0')
    {
        m_enabledId = id;
        m_enabledId.Append(".enabled");
    }
}

// Stops the timer before `m_pollCommand` goes, since the timer holds a pointer to that member.
CObjectPasteAction::~CObjectPasteAction() { Disconnect(); }

bool CObjectPasteAction::Connect(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    m_object = FindModelObject(model, m_objectId, log);
    const bool alive = LookUp(model, Core::CCharString("alive"), log, "object", m_alive);
    m_timerProvider = model.GetTimerProvider();
    // No message: without the enabled state there is simply no watching.
    LookUp(model, m_enabledId, nullptr, "", m_enabledParam);
    if (m_enabledParam != nullptr && m_timerProvider != nullptr)
    {
        // Polling starts only if there is a parameter to write and a timer to drive it. The direct
        // call makes the first check at once instead of waiting for the timer.
        m_timerProvider->StartTimer(500, &m_pollCommand);
        Poll();
    }
    // The object and "alive" are both required here; the enabled state and the timer are optional.
    return m_object != nullptr && alive;
}

void CObjectPasteAction::Disconnect()
{
    // The condition is the one under which Connect started the timer, so it must be tested before
    // the pointers are cleared below.
    if (m_enabledParam != nullptr && m_timerProvider != nullptr)
        m_timerProvider->StopTimer(&m_pollCommand, false);
    m_object = nullptr;
    m_alive = nullptr;
    m_enabledParam = nullptr;
    m_timerProvider = nullptr;
}

void CObjectPasteAction::Poll()
{
    if (m_enabledParam == nullptr)
        return;
    // The change count avoids examining the clipboard's content on every timer call: while it
    // equals the last one seen, nothing is read or written. Without a clipboard the count is -1.
    System::IClipboard* system = System::GetClipboard();
    const int changeCount = system != nullptr ? system->GetChangeCount() : -1;
    if (changeCount == m_lastChangeCount)
        return;
    m_lastChangeCount = changeCount;
    // Noted before BeginCapture so that EndCapture is called only if the parameter was free on
    // entry. A capture already under way is thus left open for whoever began it.
    const bool captured = m_enabledParam->IsCaptured();
    m_enabledParam->BeginCapture();
    const Serialization::CObjectClipboard clipboard(system);
    m_enabledParam->SetValue(
        clipboard.CanPaste(ClipboardTypeOf(m_object).GetString(), KeyOf(m_applicativeType)) ? 1.0 : 0.0);
    if (!captured)
        m_enabledParam->EndCapture();
}

void CObjectPasteAction::Execute()
{
    if (m_object == nullptr)
        return;
    const Serialization::CObjectClipboard clipboard(System::GetClipboard());
    bool pasted = false;
    {
        // The inner block ends the sleep before the error message below is shown, so the model is
        // awake again while the user reads it. The paste itself runs with "alive" at 0 if it was
        // on.
        const CModelSleep sleep(m_alive);
        CContentReader reader(*m_object);
        pasted = clipboard.Paste(reader, ClipboardTypeOf(m_object).GetString(), KeyOf(m_applicativeType));
    }
    if (!pasted)
        GUI::ShowErrorMessage(nullptr, "Could not paste data from clipboard.", "Paste Error");
}

// ---------------------------------------------------------------------------
// Factories

ICustomAction* CObjectCopyActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    return new CObjectCopyAction(attributes);
}

ICustomAction* CObjectPasteActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    return new CObjectPasteAction(attributes);
}

} // namespace AppEngine
} // namespace Tavrel
