#pragma once

// Run-time classes of the native layer. The layer never declares platform
// classes at compile time: the view and window classes of widgets and
// windows, the adapter subclasses of foreign views and windows, and the
// small objects that receive platform callbacks are all made while the
// program runs, named after the image (the module) that holds this code, so
// that two loaded copies of the module never share or collide on a class:
// their methods point into their own code.
//
// Names are the base name, "_", the image's load address printed with "%p",
// and for view and window classes "_" and the superclass's name. A class is
// made once per image, the first time an object of its kind is made, and
// found again by name afterwards. Every class this image registers is
// recorded, and disposed when the image's statics are cleaned up (when the
// module is unloaded): unload lists first give adopted foreign objects their
// own classes back, then the registry disposes the classes.

#include <list>

#include <boost/unordered_map.hpp>

#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/StringHash.h"
#include "foundation/system/CriticalSection.h"
#include "platform/objc/Runtime.h"

namespace Tavrel {
namespace GUI {
namespace OSX {

// Writes "_" and the image's base address ("%p") into `suffix` (after
// reserving 50 characters); answers the length written.
int GetUniqueClassSuffix(Core::CCharString& suffix);
// A new[] text: the name and the image suffix; null for null.
char* MakeUniqueClassName(const char* name);
// The full name of a class of a given kind: the unique name of the base
// name, then "_" and the superclass's name when a superclass is given. A
// new[] text; null for a null base name.
char* MakeRuntimeClassName(const char* baseName, Class superclass);

// A new class pair under `name`; null for a null name. A null superclass
// name gives NSObject, otherwise the class of that name (null when unknown).
Class AllocateRuntimeClass(const char* name, const char* superclassName);
// Registers the pair with the platform and records it; null gives false.
bool RegisterRuntimeClass(Class cls);
// Disposes a pair; a pair the registry records is disposed through it.
void DisposeRuntimeClass(Class cls);
Class GetClassByName(const char* name);
const char* GetClassName(Class cls);
// A raw instance of the named class; null for a null or unknown name.
id CreateInstanceOfClass(const char* className);
// Switches the object's class; answers the previous one (null for null).
Class SetObjectClass(id object, Class cls);
bool IsClassDefined(const char* name);
// The object when it is of the class or a subclass (isKindOfClass:), else
// null.
id CastToClass(id object, Class cls);

// The class above the one of the receiver's classes that holds this
// implementation of the selector: where a callback that finds no framework
// object goes on (null when none).
Class GetSuperclassAbove(id self, SEL selector, IMP implementation);

// The names of the instance variables that bind a framework widget to its
// view and a framework window to its window: "m_GUIWidgetBaseMember" and
// "m_GUIWindowBaseMember" followed by the image suffix.
const char* GetWidgetBindingName();
const char* GetWindowBindingName();
// The binding variable of the tracking-area owner class (its class name is
// already unique).
extern const char* const kWidgetDataBindingName;

// Adds a pointer-sized instance variable (a binding) to a class pair.
bool AddBindingVariable(Class cls, const char* name, const char* types = "^v");

// Makes a class of a kind: the class of the full name when this image made
// it before (nothing else is done), else `build` (superclass, full name),
// which allocates the pair, adds the kind's methods and variables and
// registers it. A null superclass builds a class with no superclass part in
// its name (under NSObject).
typedef Class (*ClassBuilder)(Class superclass, const char* fullName);
Class GetOrBuildRuntimeClass(const char* baseName, Class superclass, ClassBuilder build);

// The classes this image registered, by name.
class CObjCClassRegistry
{
public:
    static CObjCClassRegistry& GetInstance();

    // Null: false. Otherwise registers the pair with the platform and, when
    // the name is not recorded yet, records it; true.
    bool Register(Class cls);
    // Disposes the pair recorded under the name and forgets it; a pair that
    // cannot be disposed yet (objects still have it) stays recorded.
    void Dispose(const char* name);
    // Disposes every recorded pair, subclasses before their superclasses.
    void DisposeAll();
    int GetCount();
    Class Find(const char* name);

    ~CObjCClassRegistry();

private:
    CObjCClassRegistry() = default;
    CObjCClassRegistry(const CObjCClassRegistry&) = delete;
    CObjCClassRegistry& operator=(const CObjCClassRegistry&) = delete;

    System::CCriticalSection m_lock;
    // Keys are new[] copies of the names.
    boost::unordered_map<const char*, Class, CoreUtilities::CCharHash, CoreUtilities::CCharEquals> m_classes;
};

// Commands run (and deleted) once, at unload.
class CLockedCommandList
{
public:
    CLockedCommandList() = default;
    CLockedCommandList(const CLockedCommandList&) = delete;
    CLockedCommandList& operator=(const CLockedCommandList&) = delete;
    // Runs what is left.
    ~CLockedCommandList();

    void Add(Core::ICommand* command);
    // Unlinks every entry of the command without deleting it.
    void Remove(Core::ICommand* command);
    // Runs each command in order and deletes it, then empties the list; a
    // command must not add to or remove from the same list.
    void RunAll();
    int GetCount();

private:
    System::CCriticalSection m_lock;
    std::list<Core::ICommand*> m_commands;
};

// The process-wide unload lists of view and window adapters.
CLockedCommandList& GetViewAdapterUnloadList();
CLockedCommandList& GetWindowAdapterUnloadList();

} // namespace OSX
} // namespace GUI
} // namespace Tavrel
