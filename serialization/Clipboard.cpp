#include "serialization/Clipboard.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/clipboard/Pasteboard.h"

namespace Tavrel {
namespace System {

namespace {

// A copy of the bytes of one clipboard type.
class CByteBuffer : public virtual Core::IConstBuffer
{
public:
    explicit CByteBuffer(std::vector<unsigned char>&& bytes) : m_bytes(std::move(bytes)) {}

    const void* GetData() const override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    std::size_t GetSize() const override { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

// The type names of the clipboard at the time it was made.
class CFormatsIterator : public virtual Containers::IConstValueIterator<const char*>
{
public:
    explicit CFormatsIterator(std::vector<std::string>&& types) : m_types(std::move(types)), m_index(-1) {}

    bool IsEnd() const override { return m_index < 0; }
    void Reset() override { m_index = -1; }
    void GoFirst() override { m_index = m_types.empty() ? -1 : 0; }
    void GoNext() override
    {
        if (m_index < 0)
            return;
        ++m_index;
        if (static_cast<std::size_t>(m_index) >= m_types.size())
            m_index = -1;
    }
    const char* GetValue() const override
    {
        return m_index < 0 ? nullptr : m_types[static_cast<std::size_t>(m_index)].c_str();
    }

private:
    std::vector<std::string> m_types;
    long m_index; // -1 at the end
};

} // namespace

CClipboard::CClipboard(Platform::CPasteboard* pasteboard)
    : m_pasteboard(pasteboard != nullptr ? pasteboard : &Platform::CPasteboard::General())
{
}

CClipboard::~CClipboard() {}

bool CClipboard::Clear()
{
    if (m_pasteboard == nullptr)
        return false;
    m_pasteboard->ClearContents();
    return true;
}

bool CClipboard::SetData(const void* data, int size, const char* type)
{
    if (m_pasteboard == nullptr || type == nullptr || size < 0 || (data == nullptr && size != 0))
        return false;
    if (!m_pasteboard->AddType(type))
        return false;
    return m_pasteboard->SetData(data, static_cast<std::size_t>(size), type);
}

bool CClipboard::HasFormat(const char* type) const
{
    if (m_pasteboard == nullptr || type == nullptr)
        return false;
    return m_pasteboard->HasType(type);
}

int CClipboard::GetChangeCount() const
{
    if (m_pasteboard == nullptr)
        return -1;
    return static_cast<int>(m_pasteboard->GetChangeCount());
}

Core::IConstBuffer* CClipboard::GetData(const char* type) const
{
    if (m_pasteboard == nullptr || type == nullptr)
        return nullptr;
    std::vector<unsigned char> bytes;
    if (!m_pasteboard->GetData(type, bytes))
        return nullptr;
    return new CByteBuffer(std::move(bytes));
}

Containers::IConstValueIterator<const char*>* CClipboard::CreateFormatsIterator() const
{
    if (m_pasteboard == nullptr)
        return nullptr;
    return new CFormatsIterator(m_pasteboard->GetTypes());
}

IClipboard* GetClipboard()
{
    static CClipboard clipboard;
    return &clipboard;
}

} // namespace System
} // namespace Tavrel
