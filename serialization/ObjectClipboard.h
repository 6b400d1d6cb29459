#pragma once

// Copying serialisable objects to the system clipboard and pasting them back.
//
// Each copied object is one clipboard entry: compact XML text (root
// "ClipboardData", the object's own entries in the nested object "Data",
// and, for typed objects, the class GUID in the string "DataType"),
// terminating zero included, under the private type name
//
//   "_OrvaneAudio_-[" + key + "]-" + type part
//
// where the type part is the given type name or, for a typed object copied
// without one, its class GUID. Pasting looks at the entries of this program in
// the clipboard's order; a null key accepts any key, a non-null key must equal
// the entry's key exactly. An entry copied with CopyObject has no "DataType":
// it can be pasted into an existing object but cannot make a new one.
//
// CObjectClipboard is a cheap wrapper made on the stack for each operation:
//
//   CObjectClipboard clipboard(System::GetClipboard());
//   clipboard.Clear();
//   clipboard.CopyTypedObject(preset, nullptr, "MyEffect");
//   ...
//   if (clipboard.CanPaste(presetTypeId, "MyEffect"))
//       clipboard.Paste(preset, presetTypeId, "MyEffect");
//
// Failures are reported by the result only (false or null).

#include "serialization/DataStream.h"

namespace Tavrel {
namespace System {
class IClipboard;
}

namespace Serialization {

// The prefix of every private clipboard type name of this system.
const char* const kPrivateClipboardTypePrefix = "_OrvaneAudio_-[";

class IObjectClipboard
{
public:
    // Empties the system clipboard. Copies do not: clear first so that the
    // new entry stands alone.
    virtual bool Clear() = 0;

    // Copies a typed object; "DataType" receives its type id. With a null
    // type name the type id is the entry's type part.
    virtual bool CopyTypedObject(const ITypeSerializable& object, const char* typeName, const char* key) = 0;

    // Copies a plain object under the type name (nothing when null).
    virtual bool CopyObject(const ISerialize& object, const char* typeName, const char* key) = 0;

    // True when an entry with the key has the type part `id` (any with a
    // null id), or a type part registered as a class for interface `id`.
    virtual bool CanPaste(const char* id, const char* key) const = 0;

    // True when the first deciding entry of the key can make an object of
    // the interface (see CreatePastedObject).
    virtual bool CanPasteAs(const char* interfaceId, const char* key) const = 0;

    // Reads the "Data" object of the first entry that CanPaste would find
    // into `object`; its result, false when there is none or its data does
    // not parse.
    virtual bool Paste(IDeSerialize& object, const char* id, const char* key) const = 0;

    // A new, empty object of the first entry's "DataType" class, made by the
    // objects factory for the interface and owned by the caller; null when
    // there is none. The caller reads the data into it with Paste.
    virtual void* CreatePastedObject(const char* interfaceId, const char* key) const = 0;

    virtual ~IObjectClipboard() {}
};

class CObjectClipboard : public virtual IObjectClipboard
{
public:
    // The system clipboard is not owned; null makes every operation fail.
    explicit CObjectClipboard(System::IClipboard* clipboard);
    ~CObjectClipboard() override;

    bool Clear() override;
    bool CopyTypedObject(const ITypeSerializable& object, const char* typeName, const char* key) override;
    bool CopyObject(const ISerialize& object, const char* typeName, const char* key) override;
    bool CanPaste(const char* id, const char* key) const override;
    bool CanPasteAs(const char* interfaceId, const char* key) const override;
    bool Paste(IDeSerialize& object, const char* id, const char* key) const override;
    void* CreatePastedObject(const char* interfaceId, const char* key) const override;

private:
    bool Copy(const ISerialize& object, const char* typeName, const char* dataType, const char* key);

    System::IClipboard* m_clipboard;
};

} // namespace Serialization
} // namespace Tavrel
