/*
 * Builds, names, finds and disposes Objective-C classes at run time. GetOrBuildRuntimeClass
 * composes a name carrying the image suffix, looks it up, and on a miss calls a builder, which has
 * to allocate the pair, add its variables and methods and then register it. CObjCClassRegistry
 * keeps the registered classes under a lock and disposes them when it is destroyed. The unload
 * lists hold commands that must run before that, which the creation order of the function-local
 * statics ensures.
 */
#include "gui/macos/RuntimeClasses.h"

#include <cstring>
#include <vector>

#include "foundation/system/Module.h"

using Tavrel::Platform::Send;

namespace Tavrel {
namespace GUI {
namespace OSX {

namespace {

char* CopyText(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

// The suffix of this image, computed once.
const Core::CCharString& GetSuffix()
{
    static const Core::CCharString suffix = [] {
        Core::CCharString text;
        GetUniqueClassSuffix(text);
        return text;
    }();
    return suffix;
}

Core::CCharString MakeBindingName(const char* base)
{
    Core::CCharString name(base);
    name.Append(GetSuffix());
    return name;
}

} // namespace

const char* const kWidgetDataBindingName = "m_GUIWidgetBaseDataMember";

int GetUniqueClassSuffix(Core::CCharString& suffix)
{
    // The image that holds this very function.
    const System::CModule module = System::CModule::GetModuleOf(reinterpret_cast<const void*>(&GetUniqueClassSuffix));
    suffix.Reserve(50);
    suffix.Format("_%p", module.GetBaseAddress());
    return suffix.GetLength();
}

char* MakeUniqueClassName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    Core::CCharString text(name);
    text.Append(GetSuffix());
    return text.Duplicate();
}

// With the base name CPane, an image loaded at 0x104000000 and NSView as superclass, the result is
// CPane_0x104000000_NSView; without a superclass the last part is missing. The caller frees the
// text with delete[].
char* MakeRuntimeClassName(const char* baseName, Class superclass)
{
    if (baseName == nullptr)
        return nullptr;
    Core::CCharString text(baseName);
    text.Append(GetSuffix());
    if (superclass != nullptr)
    {
        text.Append("_");
        text.Append(GetClassName(superclass));
    }
    return text.Duplicate();
}

Class AllocateRuntimeClass(const char* name, const char* superclassName)
{
    if (name == nullptr)
        return nullptr;
    Class superclass = superclassName == nullptr ? Send<Class>(Platform::GetRootClass(), "class")
                                                 : GetClassByName(superclassName);
    if (superclass == nullptr)
        return nullptr;
    // The run time answers null when the name is already taken. The pair must be registered before
    // it is instantiated, and instance variables can be added only before that registration.
    return objc_allocateClassPair(superclass, name, 0);
}

bool RegisterRuntimeClass(Class cls) { return CObjCClassRegistry::GetInstance().Register(cls); }

void DisposeRuntimeClass(Class cls)
{
    if (cls == nullptr)
        return;
    // A recorded class leaves the registry with it: the registry would
    // otherwise dispose it a second time at unload.
    CObjCClassRegistry& registry = CObjCClassRegistry::GetInstance();
    // Comparing the class and not just the name keeps an unrecorded pair from disposing the
    // recorded one that has its name.
    if (registry.Find(class_getName(cls)) == cls)
        registry.Dispose(class_getName(cls));
    else
        objc_disposeClassPair(cls);
}

Class GetClassByName(const char* name) { return name != nullptr ? objc_getClass(name) : nullptr; }

const char* GetClassName(Class cls) { return class_getName(cls); }

id CreateInstanceOfClass(const char* className)
{
    Class cls = GetClassByName(className);
    return cls != nullptr ? class_createInstance(cls, 0) : nullptr;
}

Class SetObjectClass(id object, Class cls) { return object != nullptr ? object_setClass(object, cls) : nullptr; }

bool IsClassDefined(const char* name) { return GetClassByName(name) != nullptr; }

id CastToClass(id object, Class cls)
{
    if (object == nullptr || cls == nullptr)
        return nullptr;
    return Send<bool>(object, "isKindOfClass:", cls) ? object : nullptr;
}

const char* GetWidgetBindingName()
{
    // The static keeps the text alive, so the returned pointer stays valid for later variable
    // lookups.
    static const Core::CCharString name = MakeBindingName("m_GUIWidgetBaseMember");
    return name.GetString();
}

const char* GetWindowBindingName()
{
    static const Core::CCharString name = MakeBindingName("m_GUIWindowBaseMember");
    return name.GetString();
}

bool AddBindingVariable(Class cls, const char* name, const char* types)
{
    // Pointer-sized and pointer-aligned.
    std::uint8_t alignment = 0;
    // The run time takes the alignment as a power of two: for 8-byte pointers the loop passes 1, 2
    // and 4 and stops at 3.
    while ((std::size_t(1) << alignment) < alignof(void*))
        ++alignment;
    return class_addIvar(cls, name, sizeof(void*), alignment, types) != NO;
}

Class GetOrBuildRuntimeClass(const char* baseName, Class superclass, ClassBuilder build)
{
    char* fullName = MakeRuntimeClassName(baseName, superclass);
    if (fullName == nullptr)
        return nullptr;
    // The lookup covers the whole process; the image suffix in the name is what keeps another
    // copy's class from being found.
    Class cls = GetClassByName(fullName);
    if (cls == nullptr && build != nullptr)
        cls = build(superclass != nullptr ? superclass : Platform::GetRootClass(), fullName);
    // The text is freed right after the build, so a builder must not keep the pointer.
    delete[] fullName;
    return cls;
}

Class GetSuperclassAbove(id self, SEL selector, IMP implementation)
{
    // The walk starts at the object's real class because further subclasses may lie below the one
    // that installed the method. For D under C under B, where C installed the implementation, D
    // merely inherits it and its superclass C gives the same one, so the walk goes on; at C the
    // superclass B differs, and B is returned. Going on at the direct superclass of D instead
    // would enter the same callback again.
    for (Class cls = object_getClass(self); cls != nullptr; cls = class_getSuperclass(cls))
    {
        Method method = class_getInstanceMethod(cls, selector);
        Class above = class_getSuperclass(cls);
        if (method != nullptr && method_getImplementation(method) == implementation
            && (above == nullptr || class_getInstanceMethod(above, selector) == nullptr
                || method_getImplementation(class_getInstanceMethod(above, selector)) != implementation))
            return above;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------

CObjCClassRegistry& CObjCClassRegistry::GetInstance()
{
    static CObjCClassRegistry registry;
    return registry;
}

CObjCClassRegistry::~CObjCClassRegistry()
{
    DisposeAll();
}

bool CObjCClassRegistry::Register(Class cls)
{
    if (cls == nullptr)
        return false;
    objc_registerClassPair(cls);
    Core::CAutoLock guard(m_lock);
    const char* name = class_getName(cls);
    // The key is a copy because the class's own name goes away with the class.
    if (m_classes.find(name) == m_classes.end())
        m_classes.emplace(CopyText(name), cls);
    return true;
}

void CObjCClassRegistry::Dispose(const char* name)
{
    if (name == nullptr)
        return;
    Core::CAutoLock guard(m_lock);
    auto found = m_classes.find(name);
    if (found == m_classes.end())
        return;
    const char* key = found->first;
    Class cls = found->second;
    if (!Platform::DisposeClassPair(cls))
        return; // still in use: it stays recorded
    m_classes.erase(found);
    delete[] key;
}

void CObjCClassRegistry::DisposeAll()
{
    Core::CAutoLock guard(m_lock);
    // Subclasses go before their superclasses; what cannot go is reported by
    // the run time and forgotten.
    while (!m_classes.empty())
    {
        // Each round collects the classes that no recorded class directly derives from. For C
        // under B under A, the rounds dispose C, then B, then A.
        std::vector<const char*> leaves;
        for (const auto& entry : m_classes)
        {
            bool hasRecordedSubclass = false;
            for (const auto& other : m_classes)
                hasRecordedSubclass = hasRecordedSubclass || class_getSuperclass(other.second) == entry.second;
            if (!hasRecordedSubclass)
                leaves.push_back(entry.first);
        }
        // Taking one entry anyway makes every round shrink the map, so the loop ends.
        if (leaves.empty())
            leaves.push_back(m_classes.begin()->first);
        for (const char* key : leaves)
        {
            auto found = m_classes.find(key);
            Class cls = found->second;
            m_classes.erase(found);
            objc_disposeClassPair(cls);
            delete[] key;
        }
    }
}

int CObjCClassRegistry::GetCount()
{
    Core::CAutoLock guard(m_lock);
    return static_cast<int>(m_classes.size());
}

Class CObjCClassRegistry::Find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    Core::CAutoLock guard(m_lock);
    auto found = m_classes.find(name);
    return found != m_classes.end() ? found->second : nullptr;
}

// ---------------------------------------------------------------------------

CLockedCommandList::~CLockedCommandList() { RunAll(); }

void CLockedCommandList::Add(Core::ICommand* command)
{
    Core::CAutoLock guard(m_lock);
    m_commands.push_back(command);
}

void CLockedCommandList::Remove(Core::ICommand* command)
{
    Core::CAutoLock guard(m_lock);
    m_commands.remove(command);
}

void CLockedCommandList::RunAll()
{
    // The lock is held for the whole run, so another thread's Add waits and its command lands in
    // the emptied list.
    Core::CAutoLock guard(m_lock);
    for (Core::ICommand* command : m_commands)
    {
        if (command == nullptr)
            continue;
        command->Execute();
        delete command;
    }
    m_commands.clear();
}

int CLockedCommandList::GetCount()
{
    Core::CAutoLock guard(m_lock);
    return static_cast<int>(m_commands.size());
}

// The registry is made before each list, so that the image's static clean-up
// destroys the lists (giving foreign objects their classes back) before it
// disposes the classes.
CLockedCommandList& GetViewAdapterUnloadList()
{
    CObjCClassRegistry::GetInstance();
    static CLockedCommandList list;
    return list;
}

CLockedCommandList& GetWindowAdapterUnloadList()
{
    CObjCClassRegistry::GetInstance();
    static CLockedCommandList list;
    return list;
}

} // namespace OSX
} // namespace GUI
} // namespace Tavrel
