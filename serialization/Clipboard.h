#pragma once

// The system clipboard: byte blocks stored under type names, on the
// platform's general pasteboard (platform/appkit/Pasteboard.h), which lives
// in the one shared frameworks library, so the host program and every
// plug-in it loads see one clipboard.
//
// IClipboard is the platform-independent face; CClipboard implements it on
// a pasteboard (the general one unless told otherwise) and GetClipboard
// returns the process-wide instance. Several types can sit on the clipboard
// at once: after Clear, each SetData adds its type (at the end of the types)
// and stores a copy of its bytes. The change count grows every time the
// clipboard is cleared, so a watcher can tell that the content was replaced.
//
//   IClipboard* clipboard = GetClipboard();
//   clipboard->Clear();
//   clipboard->SetData(text, length + 1, "com.example.text");
//   Core::IConstBuffer* buffer = clipboard->GetData("com.example.text");
//   ... buffer->GetData(), buffer->GetSize() ...
//   delete buffer;
//
// Bytes handed out are exactly the bytes stored: nothing guarantees a
// terminating zero, so readers stay within GetSize(). Buffers and format
// iterators are snapshots: they keep their own references on the data and
// the list of types of the moment they were made.
//
// The system's own data travels under private type names
// (MakePrivateClipboardType), so that it never mixes with other programs'.

#include "foundation/containers/Containers.h"
#include "foundation/core/Buffer.h"
#include "foundation/core/CharString.h"
#include "platform/objc/Runtime.h"

namespace Tavrel {
namespace System {

class IClipboard
{
public:
    // Empties the clipboard and increases its change count.
    virtual bool Clear() = 0;

    // Adds the type when it is not on the clipboard yet (other types stay)
    // and stores a copy of `size` bytes under it. False for a null type
    // name, a negative size, or null bytes with a size other than 0.
    virtual bool SetData(const void* data, int size, const char* type) = 0;

    // True when the clipboard offers the type (exact name).
    virtual bool HasFormat(const char* type) const = 0;

    // The clipboard's change count.
    virtual int GetChangeCount() const = 0;

    // A new buffer over the bytes stored under the type, which the caller
    // deletes; null when the type is absent (or holds no data) or the name
    // is null.
    virtual Core::IConstBuffer* GetData(const char* type) const = 0;

    // A new iterator over the type names offered now, in the clipboard's
    // order, which the caller deletes. It starts at its end: GoFirst first.
    virtual Containers::IConstValueIterator<const char*>* GetFormats() const = 0;

    virtual ~IClipboard() {}
};

// The clipboard over a pasteboard. Every operation first checks that the
// object it holds is a pasteboard; when it is not, Clear, SetData and
// HasFormat answer false, GetChangeCount -1, GetData and GetFormats null.
class CClipboard : public virtual IClipboard
{
public:
    // Nil means the general pasteboard; the object is retained.
    explicit CClipboard(id pasteboard = nullptr);
    ~CClipboard() override;

    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    bool Clear() override;
    bool SetData(const void* data, int size, const char* type) override;
    bool HasFormat(const char* type) const override;
    int GetChangeCount() const override;
    Core::IConstBuffer* GetData(const char* type) const override;
    Containers::IConstValueIterator<const char*>* GetFormats() const override;

private:
    bool IsPasteboard() const;

    id m_pasteboard; // retained
};

// The process-wide clipboard over the general pasteboard, made on first use
// and kept until exit. Callers never delete it.
IClipboard* GetClipboard();

// The private type name of a kind and a name:
// "_OrvaneAudio_-[" + kind + "]-" + name (null texts count as empty).
void MakePrivateClipboardType(const char* name, const char* kind, Core::CCharString& result);

} // namespace System
} // namespace Tavrel

// The bytes of one pasteboard data object, kept alive by the buffer.
class CNSDataBuffer : public virtual Tavrel::Core::IConstBuffer
{
public:
    // Retains the data (may be null: no bytes).
    explicit CNSDataBuffer(id data);
    ~CNSDataBuffer() override;
    CNSDataBuffer(const CNSDataBuffer&) = delete;
    CNSDataBuffer& operator=(const CNSDataBuffer&) = delete;

    const void* GetData() const override;
    std::size_t GetSize() const override;

private:
    id m_data;
};

// The type names of one array of pasteboard types, kept alive by the
// iterator. GetValue is never null: empty at the end (after Reset, still
// the value held before).
class COSXClipboardFormatsIter : public virtual Tavrel::Containers::IConstValueIterator<const char*>
{
public:
    // Retains the array.
    explicit COSXClipboardFormatsIter(id types);
    ~COSXClipboardFormatsIter() override;
    COSXClipboardFormatsIter(const COSXClipboardFormatsIter&) = delete;
    COSXClipboardFormatsIter& operator=(const COSXClipboardFormatsIter&) = delete;

    bool IsEnd() const override;
    void Reset() override;
    void GoFirst() override;
    void GoNext() override;
    const char* GetValue() const override;

private:
    void TakeValue();

    id m_types;
    Tavrel::Core::CCharString m_value;
    int m_index; // -1 at the end
};
