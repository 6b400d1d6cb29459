#include "foundation/runtime/DynamicObject.h"

#include <cstring>

namespace Tavrel {
namespace Runtime {

CDynamicObject::CDynamicObject()
{
    m_children.max_load_factor(CoreUtilities::kMaxLoadFactor);
}

CDynamicObject::CDynamicObject(std::size_t bucketCountHint) : m_children(bucketCountHint)
{
    m_children.max_load_factor(CoreUtilities::kMaxLoadFactor);
}

CDynamicObject::~CDynamicObject()
{
    // Holders first, so owned children go while every name is still valid,
    // then the name copies.
    for (CChildrenMap::iterator it = m_children.begin(); it != m_children.end(); ++it)
    {
        delete it->second;
        it->second = nullptr;
    }
    for (CChildrenMap::iterator it = m_children.begin(); it != m_children.end(); ++it)
        delete[] it->first;
    m_children.clear();
}

bool CDynamicObject::AddChild(CHolder* holder, const char* name)
{
    if (holder == nullptr)
        return false;
    if (name == nullptr || *name == 0 || m_children.find(name) != m_children.end())
    {
        delete holder;
        return false;
    }
    const std::size_t size = std::strlen(name) + 1;
    char* copy = new char[size];
    std::memcpy(copy, name, size);
    m_children.emplace(copy, holder);
    return true;
}

void CDynamicObject::RemoveChild(const char* name)
{
    if (name == nullptr || m_children.empty())
        return;
    CChildrenMap::iterator it = m_children.find(name);
    if (it == m_children.end())
        return;
    const char* copy = it->first;
    CHolder* holder = it->second;
    m_children.erase(it);
    delete holder;
    delete[] copy;
}

IDynamicObject* CDynamicObject::GetObject(const char* name)
{
    if (name == nullptr || m_children.empty())
        return nullptr;
    CChildrenMap::iterator it = m_children.find(name);
    return it != m_children.end() ? it->second->Get() : nullptr;
}

const IDynamicObject* CDynamicObject::GetObject(const char* name) const
{
    if (name == nullptr || m_children.empty())
        return nullptr;
    CChildrenMap::const_iterator it = m_children.find(name);
    return it != m_children.end() ? it->second->Get() : nullptr;
}

} // namespace Runtime
} // namespace Tavrel
