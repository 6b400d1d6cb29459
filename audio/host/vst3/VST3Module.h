#pragma once

// Opening VST3 plug-in modules and the objects a hosted VST3 plug-in talks
// back to.
//
// A module is a ".vst3" bundle (a folder holding
// Contents/x86_64-linux/<stem>.so, as Linux bundles lay out their code) or a
// shared object file, opened through the system's bundle functions; modules
// stay loaded until the process ends. A module's "ModuleEntry" is called
// with its library handle when its first user opens it, before anything
// else of it (false refuses the module), and its "ModuleExit" when its last
// user (an adapter, a listing) gives it back. Loading asks
// "GetPluginFactory" for the factory, makes the requested class as a
// component with its audio processor, describes it from the factory's class
// information, initialises it with a host application of its own, finds
// its controller (the component itself, the class the component names, or
// the last controller class of the factory; no other controller is made)
// and hands everything to a new plug-in adapter.
//
// The host application and the component handler are reference counted:
// the plug-in may keep either beyond the adapter's end; the adapter gives
// back its own references, and the component handler, once cleared, reaches
// nothing any more.
//
// Threads: loading and listing run on the calling thread and take no lock.
// The component handler may be called from any thread; its target is an
// atomic pointer and the parameters' flags and counters are atomics.

#include "audio/host/vst3/VST3PluginAdapter.h"
#include "foundation/core/CharString.h"
#include "foundation/system/Module.h"
#include "foundation/system/TimerProvider.h"
#include "platform/vst3/VST3HostClasses.h"

#include <atomic>
#include <string>
#include <vector>

// The host application given to every hosted VST3 plug-in: the standard one
// under the system's name.
class CVST3HostApplication : public Steinberg::Vst::HostApplication
{
public:
    // "Orvane's VST3 Host".
    Steinberg::tresult getName(Steinberg::String128 name) override;
};

namespace Tavrel {
namespace Audio {
namespace VST3Host {

extern const char* const kHostName;

// The reference count of the objects the system hands to a plug-in: atomic,
// 1 at construction; the last release deletes the object. Classes with
// further interfaces forward their three FUnknown methods here.
class VST3FUnknown : public Steinberg::FUnknown
{
public:
    VST3FUnknown() = default;
    VST3FUnknown(const VST3FUnknown&) = delete;
    VST3FUnknown& operator=(const VST3FUnknown&) = delete;
    virtual ~VST3FUnknown() = default;

    // FUnknown's id only.
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override { return m_count.Add(); }
    Steinberg::uint32 release() override;

    Steinberg::uint32 GetReferenceCount() const { return m_count.Get(); }

private:
    Steinberg::FObjectCount m_count;
};

// Where the plug-in reports its own edits: to the parameters of its audio
// processor.
class CVST3ComponentHandler : public Steinberg::Vst::IComponentHandler,
                              public Steinberg::Vst::IUnitHandler,
                              public Steinberg::Vst::IComponentHandler2,
                              public VST3FUnknown
{
public:
    explicit CVST3ComponentHandler(CVST3HostParamsAdapter* target);

    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override { return VST3FUnknown::addRef(); }
    Steinberg::uint32 release() override { return VST3FUnknown::release(); }

    // The automatable parameter begins or ends its edit gesture; other ids
    // are ignored.
    Steinberg::tresult beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult endEdit(Steinberg::Vst::ParamID id) override;
    // The value goes to the processor and is announced; the controller,
    // which holds it already, is not called.
    Steinberg::tresult performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    // The parameter and program lists are read once; nothing follows them.
    Steinberg::tresult restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult notifyUnitSelection(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult notifyProgramListChange(Steinberg::Vst::ProgramListID listId,
                                               Steinberg::int32 programIndex) override;
    Steinberg::tresult setDirty(Steinberg::TBool state) override;
    // kNotImplemented.
    Steinberg::tresult requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult startGroupEdit() override;
    Steinberg::tresult finishGroupEdit() override;

    // From now on every method does nothing.
    void ClearTarget() { m_target.store(nullptr); }

private:
    std::atomic<CVST3HostParamsAdapter*> m_target;
};

// One audio class of a module.
struct CVST3ClassEntry
{
    Steinberg::FUID classId;
    Core::CCharString name;
};
typedef std::vector<CVST3ClassEntry> CVST3ClassEntries;

// A new adapter over the module's class `classId` (the caller's), or null:
// no module at the path, a file that fails the module check or the loader,
// a module that refuses itself, no factory, a class that is no component or
// has no audio processor, or a component that does not initialise; `error`
// (when given) says which, with the loader's reason. The idle timer of the
// plug-in's processor runs on `idleTimers`, or on the process-wide message
// loop when none is given.
CVST3PluginAdapter* CreateVST3PluginAdapter(const char* path, const Steinberg::FUID& classId,
                                            System::ITimerProvider* idleTimers = nullptr,
                                            std::string* error = nullptr);
// The module's classes of category "Audio Module Class", in factory order;
// none for a file that does not open as a VST3 module, with `error` (when
// given) saying why.
CVST3ClassEntries FindVST3AudioClasses(const char* path, std::string* error);
CVST3ClassEntries FindVST3AudioClasses(const char* path);

// Gives back a module the loader opened (the adapter's, when it goes):
// the last user's call runs the module's "ModuleExit". Null is ignored.
void ReleaseVST3Module(System::BundleHandle bundle);

// "vst3", without the dot.
const char* GetVST3FileExtension();
// The VST3 folder under the Library of the standard folders
// (<Library>/Audio/Plug-Ins/VST3); empty when there is no Library folder.
std::string GetVST3DefaultFolder();

// The framework's category for a class's sub-categories ("Fx|Filter|EQ").
int CategoryOfSubCategories(const char* subCategories);

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
