#pragma once

// The system clipboard: byte blocks stored under type names.
//
// IClipboard is the platform-independent face; CClipboard implements it on a
// pasteboard (the general one unless told otherwise) and GetClipboard returns
// the process-wide instance. Several types can sit on the clipboard at once:
// after Clear, each SetData adds its type (at the end of the types) and
// stores a copy of its bytes. The change count grows every time the clipboard
// is cleared, so a watcher can tell that the content was replaced.
//
//   IClipboard* clipboard = GetClipboard();
//   clipboard->Clear();
//   clipboard->SetData(text, length + 1, "com.example.text");
//   Core::IConstBuffer* buffer = clipboard->GetData("com.example.text");
//   ... buffer->GetData(), buffer->GetSize() ...
//   delete buffer;
//
// Bytes handed out are exactly the bytes stored: nothing guarantees a
// terminating zero, so readers stay within GetSize().

#include <cstddef>

#include "foundation/containers/Containers.h"
#include "foundation/core/Buffer.h"

namespace Tavrel {
namespace Platform {
class CPasteboard;
}

namespace System {

class IClipboard
{
public:
    // Empties the clipboard. False when no pasteboard is available.
    virtual bool Clear() = 0;

    // Adds the type when it is not on the clipboard yet (other types stay)
    // and stores a copy of `size` bytes under it. False when no pasteboard is
    // available, the type name is null, the size is negative, or the bytes
    // are null with a size other than 0.
    virtual bool SetData(const void* data, int size, const char* type) = 0;

    // True when the clipboard offers the type.
    virtual bool HasFormat(const char* type) const = 0;

    // The clipboard's change count; -1 when no pasteboard is available.
    virtual int GetChangeCount() const = 0;

    // A new buffer with a copy of the bytes stored under the type, which the
    // caller deletes; null when the type is absent (or holds no data), the
    // name is null or no pasteboard is available.
    virtual Core::IConstBuffer* GetData(const char* type) const = 0;

    // A new iterator over the type names offered now, in the clipboard's
    // order, which the caller deletes; null when no pasteboard is available.
    // It starts at its end; the names stay valid while it lives.
    virtual Containers::IConstValueIterator<const char*>* CreateFormatsIterator() const = 0;

    virtual ~IClipboard() {}
};

// The clipboard over an in-process pasteboard.
class CClipboard : public virtual IClipboard
{
public:
    // A null pasteboard means the general one. The pasteboard is not owned
    // and must outlive the clipboard.
    explicit CClipboard(Platform::CPasteboard* pasteboard = nullptr);
    ~CClipboard() override;

    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    bool Clear() override;
    bool SetData(const void* data, int size, const char* type) override;
    bool HasFormat(const char* type) const override;
    int GetChangeCount() const override;
    Core::IConstBuffer* GetData(const char* type) const override;
    Containers::IConstValueIterator<const char*>* CreateFormatsIterator() const override;

private:
    Platform::CPasteboard* m_pasteboard;
};

// The process-wide clipboard over the general pasteboard, made on first use
// and kept until exit. Callers never delete it.
IClipboard* GetClipboard();

} // namespace System
} // namespace Tavrel
