#include "foundation/runtime/ObjectsFactory.h"

#include "foundation/core/CharString.h"

namespace Tavrel {
namespace Runtime {

namespace {
// Initial bucket count of the registry: room for the registrations of a
// typical process before the first rehash (rounded up by the map).
const std::size_t kInitialBuckets = 256;

bool IsEmptyId(const char* id)
{
    return id == nullptr || *id == 0;
}
} // namespace

CObjectsFactory::CObjectsFactory() : m_factories(kInitialBuckets)
{
    m_factories.max_load_factor(CoreUtilities::kMaxLoadFactor);
}

CObjectsFactory::~CObjectsFactory()
{
    for (CFactoriesMap::iterator it = m_factories.begin(); it != m_factories.end(); ++it)
        delete[] it->first;
    m_factories.clear();
}

CObjectsFactory& CObjectsFactory::GetInstance()
{
    static CObjectsFactory instance;
    return instance;
}

void CObjectsFactory::MakeKey(Core::CCharString& key, const char* classId, const char* interfaceId)
{
    key = classId != nullptr ? classId : "";
    key.Append("-");
    key.Append(interfaceId != nullptr ? interfaceId : "");
}

bool CObjectsFactory::Register(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    // A pair without both identifiers, or without a factory, could never be
    // created from; refuse it instead of entering a key such as "-".
    if (IsEmptyId(classId) || IsEmptyId(interfaceId) || factory == nullptr)
        return false;

    Core::CCharString key;
    MakeKey(key, classId, interfaceId);
    if (key.GetLength() == 0)
        return false;

    char* copy = key.Duplicate();
    std::pair<CFactoriesMap::iterator, bool> result = m_factories.emplace(copy, factory);
    if (!result.second)
    {
        // The first registration of a pair wins.
        delete[] copy;
        return false;
    }
    return true;
}

void CObjectsFactory::Unregister(const char* classId, const char* interfaceId)
{
    if (m_factories.empty())
        return;
    Core::CCharString key;
    MakeKey(key, classId, interfaceId);
    CFactoriesMap::iterator it = m_factories.find(key.GetString());
    if (it == m_factories.end())
        return;
    const char* copy = it->first;
    m_factories.erase(it);
    delete[] copy;
}

bool CObjectsFactory::IsRegistered(const char* classId, const char* interfaceId) const
{
    if (m_factories.empty())
        return false;
    Core::CCharString key;
    MakeKey(key, classId, interfaceId);
    return m_factories.find(key.GetString()) != m_factories.end();
}

void* CObjectsFactory::Create(const char* classId, const char* interfaceId) const
{
    if (m_factories.empty())
        return nullptr;
    Core::CCharString key;
    MakeKey(key, classId, interfaceId);
    CFactoriesMap::const_iterator it = m_factories.find(key.GetString());
    if (it == m_factories.end())
        return nullptr;
    // The factory checks both identifiers again.
    return it->second->Create(classId, interfaceId);
}

void* CObjectsFactory::Create(const char* id) const
{
    return Create(id, id);
}

bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    return CObjectsFactory::GetInstance().Register(classId, interfaceId, factory);
}

void UnregisterObjectFactory(const char* classId, const char* interfaceId)
{
    CObjectsFactory::GetInstance().Unregister(classId, interfaceId);
}

bool IsObjectFactoryRegistered(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::GetInstance().IsRegistered(classId, interfaceId);
}

void* CreateObject(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::GetInstance().Create(classId, interfaceId);
}

void* CreateObjectByClassId(const char* id)
{
    return CObjectsFactory::GetInstance().Create(id);
}

} // namespace Runtime
} // namespace Tavrel
