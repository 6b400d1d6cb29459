/*
 * Opens plug-in modules and turns one of their classes into a plug-in adapter, or lists their
 * audio classes. Both ways in go through OpenModule, which loads the bundle, counts one more user
 * in a registry shared by the whole process and fetches the factory. A listing gives all of that
 * back before it returns, whereas a new adapter keeps the module's user and only the factory goes
 * back. The component handler carries the other direction, passing a plug-in's edits to the
 * parameters until its target is cleared.
 */
#include "audio/host/vst3/VST3Module.h"

#include "foundation/system/Module.h"
#include "platform/folders/StandardFolders.h"

#include <cstring>
#include <map>
#include <mutex>

using namespace Steinberg;

Steinberg::tresult CVST3HostApplication::getName(Steinberg::String128 name)
{
    Steinberg::Utf8ToUtf16(Tavrel::Audio::VST3Host::kHostName, name, 128);
    return Steinberg::kResultOk;
}

namespace Tavrel {
namespace Audio {
namespace VST3Host {

const char* const kHostName = "Orvane's VST3 Host";

namespace {

// The modules in use, with their users: a module's "ModuleEntry" runs when
// its first user opens it (before anything else of it is called), its
// "ModuleExit" when its last user gives it back. Bundles stay loaded for
// the life of the process, so their handles name one module each.
struct CModuleUsers
{
    // Held while a module's entry or exit function runs, so another thread opening the same module
    // waits until it is ready. Being recursive, it lets such a function lead back here on the same
    // thread without a deadlock.
    std::recursive_mutex lock;
    std::map<System::BundleHandle, int> users;
};

CModuleUsers& ModuleUsers()
{
    // Never destroyed: modules may be given back from other static
    // destructors.
    static CModuleUsers* users = new CModuleUsers;
    return *users;
}

// One more user of the module; false (and no user) when it refuses itself.
bool EnterModule(System::BundleHandle bundle)
{
    CModuleUsers& registry = ModuleUsers();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    // Indexing creates the entry with a count of 0, which is why a refusal has to erase it. The
    // reference stays valid if the entry function opens other modules, as inserting into a
    // std::map moves no elements.
    int& users = registry.users[bundle];
    if (users == 0)
    {
        ModuleEntryFunc entry =
            reinterpret_cast<ModuleEntryFunc>(System::GetBundleFunction(bundle, kVST3ModuleEntry));
        // A module without the entry function is taken as it is; only a false answer refuses it.
        if (entry != nullptr && !entry(System::GetBundleLibraryHandle(bundle)))
        {
            registry.users.erase(bundle);
            return false;
        }
    }
    ++users;
    return true;
}

// With two users the first call leaves 1 and returns; the second reaches 0, removes the record and
// runs the exit function, if there is one. A bundle without a record is ignored.
void ExitModule(System::BundleHandle bundle)
{
    CModuleUsers& registry = ModuleUsers();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    auto found = registry.users.find(bundle);
    if (found == registry.users.end() || --found->second > 0)
        return;
    registry.users.erase(found);
    if (ModuleExitFunc exit = reinterpret_cast<ModuleExitFunc>(System::GetBundleFunction(bundle, kVST3ModuleExit)))
        exit();
}

// A loaded module's code and factory (one reference); neither (and the
// reason said) when the module cannot be opened or refuses itself.
struct COpenedModule
{
    System::BundleHandle bundle = nullptr;
    IPluginFactory* factory = nullptr;
    std::string error;

    // Gives back the factory and the module.
    void Close()
    {
        // The factory goes first, because its code belongs to the module, whose exit function may
        // run in the next step. Both members end up null, and a second call then does nothing.
        if (factory != nullptr)
            factory->release();
        factory = nullptr;
        ReleaseVST3Module(bundle);
        bundle = nullptr;
    }
};

COpenedModule OpenModule(const char* path)
{
    COpenedModule module;
    module.bundle = System::LoadBundle(path, module.error);
    if (module.bundle == nullptr)
        return module;
    if (!EnterModule(module.bundle))
    {
        // EnterModule left no user behind, so only the loaded bundle is given back here and no
        // exit function runs.
        System::ReleaseBundle(module.bundle);
        module.bundle = nullptr;
        module.error = "its \"" kVST3ModuleEntry "\" refused it";
        return module;
    }
    GetFactoryProc getFactory =
        reinterpret_cast<GetFactoryProc>(System::GetBundleFunction(module.bundle, kVST3FactoryEntry));
    if (getFactory == nullptr)
        module.error = "it exports no \"" kVST3FactoryEntry "\"";
    else if ((module.factory = getFactory()) == nullptr)
        module.error = "its \"" kVST3FactoryEntry "\" gave no factory";
    // By now the module has a user, so a missing factory needs the full Close, which leaves the
    // error text as it is.
    if (module.factory == nullptr)
        module.Close();
    return module;
}

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

// The first class information of the factory for `classId`, into the
// description; false when no class lists it.
bool DescribeFromClassInfo2(IPluginFactory* factory, const FUID& classId, DSP::CFilterProductInfo& description)
{
    // The query adds a reference, so the loop ends through found instead of returning, and the
    // release below is reached either way.
    IPluginFactory2* factory2 = QueryInterface<IPluginFactory2>(factory);
    if (factory2 == nullptr)
        return false;
    bool found = false;
    const int32 count = factory2->countClasses();
    for (int32 i = 0; i < count && !found; ++i)
    {
        PClassInfo2 info;
        std::memset(&info, 0, sizeof(info));
        if (factory2->getClassInfo2(i, &info) != kResultOk || FUID(info.cid) != classId)
            continue;
        // A plug-in may fill these fixed arrays to the last character without a terminator, so one
        // is forced before they are read as strings.
        info.name[sizeof(info.name) - 1] = '\0';
        info.vendor[sizeof(info.vendor) - 1] = '\0';
        info.version[sizeof(info.version) - 1] = '\0';
        info.subCategories[sizeof(info.subCategories) - 1] = '\0';
        description.SetName(info.name);
        description.SetVendor(info.vendor);
        // The vendor serves as the copyright text.
        description.SetCopyright(info.vendor);
        description.SetVersion(info.version);
        description.SetCategory(CategoryOfSubCategories(info.subCategories));
        found = true;
    }
    factory2->release();
    return found;
}

// Serves factories without the second interface or without a match there. The vendor is that of
// the whole factory, and version and category are left as they were; if the factory information is
// refused, only the name is set.
void DescribeFromClassInfo(IPluginFactory* factory, const FUID& classId, DSP::CFilterProductInfo& description)
{
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo info;
        std::memset(&info, 0, sizeof(info));
        if (factory->getClassInfo(i, &info) != kResultOk || FUID(info.cid) != classId)
            continue;
        info.name[sizeof(info.name) - 1] = '\0';
        description.SetName(info.name);
        PFactoryInfo factoryInfo;
        std::memset(&factoryInfo, 0, sizeof(factoryInfo));
        if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
        {
            factoryInfo.vendor[sizeof(factoryInfo.vendor) - 1] = '\0';
            description.SetVendor(factoryInfo.vendor);
            description.SetCopyright(factoryInfo.vendor);
        }
        return;
    }
}

// The class `classId` as interface I (one reference), or null; anything the
// factory handed out beside a refusal goes back.
template <class I>
I* Create(IPluginFactory* factory, const TUID classId)
{
    void* object = nullptr;
    const tresult result = factory->createInstance(classId, I::iid, &object);
    if (result == kResultOk && object != nullptr)
        return static_cast<I*>(object);
    if (object != nullptr)
        static_cast<I*>(object)->release();
    return nullptr;
}

// The component's controller: the component itself, the class it names, or
// else the last controller class of the factory that can be made; no other
// controller is made. Null when there is none.
Vst::IEditController* FindController(IPluginFactory* factory, Vst::IComponent* component, bool& singleObject)
{
    // True only when the component itself answers as the controller; the caller then must not
    // initialise it a second time.
    singleObject = false;
    if (Vst::IEditController* own = QueryInterface<Vst::IEditController>(component))
    {
        singleObject = true;
        return own;
    }
    TUID controllerId;
    std::memset(controllerId, 0, sizeof(controllerId));
    if (component->getControllerClassId(controllerId) == kResultOk)
    {
        // A named class that cannot be made is no failure yet: the search through the factory
        // below still follows.
        if (Vst::IEditController* named = Create<Vst::IEditController>(factory, controllerId))
            return named;
    }
    // Counting down tries the last controller class first; with no classes i starts at -1 and the
    // loop does not run.
    for (int32 i = factory->countClasses() - 1; i >= 0; --i)
    {
        PClassInfo info;
        std::memset(&info, 0, sizeof(info));
        if (factory->getClassInfo(i, &info) != kResultOk)
            continue;
        info.category[sizeof(info.category) - 1] = '\0';
        if (std::strcmp(info.category, kVstComponentControllerClass) != 0)
            continue;
        if (Vst::IEditController* last = Create<Vst::IEditController>(factory, info.cid))
            return last;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// The reference-counted base and the component handler

tresult VST3FUnknown::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (IidEqual(iid, FUnknown::iid))
    {
        addRef();
        *obj = static_cast<FUnknown*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 VST3FUnknown::release()
{
    // The count is kept in a local because the object may be gone when it is returned.
    const uint32 left = m_count.Remove();
    if (left == 0)
        delete this;
    return left;
}

CVST3ComponentHandler::CVST3ComponentHandler(CVST3HostParamsAdapter* target) : m_target(target) {}

tresult CVST3ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    // Each id needs the pointer to its own base, since the bases lie at different addresses.
    // FUnknown is inherited along several paths, so the cast names VST3FUnknown, which also gives
    // every such query the same pointer.
    if (IidEqual(iid, Vst::IComponentHandler::iid))
        *obj = static_cast<Vst::IComponentHandler*>(this);
    else if (IidEqual(iid, Vst::IComponentHandler2::iid))
        *obj = static_cast<Vst::IComponentHandler2*>(this);
    else if (IidEqual(iid, Vst::IUnitHandler::iid))
        *obj = static_cast<Vst::IUnitHandler*>(this);
    else if (IidEqual(iid, FUnknown::iid))
        *obj = static_cast<FUnknown*>(static_cast<VST3FUnknown*>(this));
    if (*obj == nullptr)
        return kNoInterface;
    addRef();
    return kResultOk;
}

tresult CVST3ComponentHandler::beginEdit(Vst::ParamID id)
{
    // The target is loaded once, so the test and the calls use the same pointer even if
    // ClearTarget runs between them.
    if (CVST3HostParamsAdapter* target = m_target.load())
    {
        const int index = target->FindAutomatableIndex(id);
        if (index >= 0)
            target->GetAdapter(index).BeginCapture();
    }
    return kResultOk;
}

tresult CVST3ComponentHandler::endEdit(Vst::ParamID id)
{
    if (CVST3HostParamsAdapter* target = m_target.load())
    {
        const int index = target->FindAutomatableIndex(id);
        if (index >= 0)
            target->GetAdapter(index).EndCapture();
    }
    return kResultOk;
}

// Unlike the edit gestures, the value is passed on for every id, with no look-up here.
tresult CVST3ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    if (CVST3HostParamsAdapter* target = m_target.load())
        target->SetValueFromPlugin(id, value);
    return kResultOk;
}

tresult CVST3ComponentHandler::restartComponent(int32) { return kResultOk; }
tresult CVST3ComponentHandler::notifyUnitSelection(Vst::UnitID) { return kResultOk; }
tresult CVST3ComponentHandler::notifyProgramListChange(Vst::ProgramListID, int32) { return kResultOk; }
tresult CVST3ComponentHandler::setDirty(TBool) { return kResultOk; }
tresult CVST3ComponentHandler::requestOpenEditor(FIDString) { return kNotImplemented; }
tresult CVST3ComponentHandler::startGroupEdit() { return kResultOk; }
tresult CVST3ComponentHandler::finishGroupEdit() { return kResultOk; }

// ---------------------------------------------------------------------------
// Modules

int CategoryOfSubCategories(const char* subCategories)
{
    // The first matching prefix wins, so the plain Fx entry has to stay last; earlier it would
    // take the effects listed after it. Fx|Filter|EQ gives the filter category, Fx|EQ falls
    // through to the general effect, and Spatial|Fx starts with none of them and gives other. Null
    // is read as an empty text and also gives other.
    static const struct
    {
        const char* prefix;
        int category;
    } kCategories[] = {
        {"Fx|Analyzer", DSP::kFilterCategoryAnalyzer},     {"Fx|Dynamics", DSP::kFilterCategoryDynamics},
        {"Fx|Filter", DSP::kFilterCategoryFilter},         {"Fx|Distortion", DSP::kFilterCategoryDistortion},
        {"Fx|Delay", DSP::kFilterCategoryDelay},           {"Fx|Reverb", DSP::kFilterCategoryReverb},
        {"Fx|Modulation", DSP::kFilterCategoryModulation}, {"Instrument", DSP::kFilterCategoryInstrument},
        {"Fx|Generator", DSP::kFilterCategoryGenerator},   {"Fx", DSP::kFilterCategoryEffect},
    };
    const char* text = subCategories != nullptr ? subCategories : "";
    for (const auto& entry : kCategories)
        if (std::strncmp(text, entry.prefix, std::strlen(entry.prefix)) == 0)
            return entry.category;
    return DSP::kFilterCategoryOther;
}

void ReleaseVST3Module(System::BundleHandle bundle)
{
    if (bundle == nullptr)
        return;
    // The exit function is looked up through the bundle handle, so it has to run before the handle
    // is released.
    ExitModule(bundle);
    System::ReleaseBundle(bundle);
}

const char* GetVST3FileExtension() { return "vst3"; }

std::string GetVST3DefaultFolder()
{
    std::string library;
    if (!Platform::FindStandardFolder(Platform::kFolderUserLibrary, library))
        return std::string();
    return library + "/Audio/Plug-Ins/VST3";
}

CVST3PluginAdapter* CreateVST3PluginAdapter(const char* path, const FUID& classId, System::ITimerProvider* idleTimers,
                                            std::string* error)
{
    // Clearing the text first means it stays empty on success, whatever the caller passed in.
    SetError(error, std::string());
    COpenedModule module = OpenModule(path);
    if (module.factory == nullptr)
    {
        SetError(error, module.error);
        return nullptr;
    }
    Vst::IComponent* component = Create<Vst::IComponent>(module.factory, classId.toTUID());
    Vst::IAudioProcessor* processor = QueryInterface<Vst::IAudioProcessor>(component);
    if (processor == nullptr)
    {
        SetError(error, component == nullptr ? "its factory makes no component of that class"
                                              : "its component has no audio processor");
        if (component != nullptr)
            component->release();
        module.Close();
        return nullptr;
    }

    DSP::CFilterProductInfo description;
    if (!DescribeFromClassInfo2(module.factory, classId, description))
        DescribeFromClassInfo(module.factory, classId, description);

    CVST3HostApplication* host = new CVST3HostApplication();
    if (component->initialize(static_cast<Vst::IHostApplication*>(host)) != kResultOk)
    {
        SetError(error, "its component did not initialise");
        component->terminate();
        // Every object goes back before Close, which may run the module's exit function.
        host->release();
        processor->release();
        component->release();
        module.Close();
        return nullptr;
    }

    bool singleObject = false;
    Vst::IEditController* controller = FindController(module.factory, component, singleObject);
    // One object that is its own controller is initialised once.
    if (controller != nullptr && !singleObject)
        controller->initialize(static_cast<Vst::IHostApplication*>(host));

    CVST3PluginAdapter* adapter =
        new CVST3PluginAdapter(component, processor, controller, host, module.bundle, description, idleTimers);
    // The adapter has to hold its own references by now, as these are dropped. The host's is not
    // dropped here.
    if (controller != nullptr)
        controller->release();
    processor->release();
    component->release();
    // Only the factory is released, not the module: its user passes to the adapter, which gives it
    // back through ReleaseVST3Module.
    module.factory->release();
    return adapter;
}

CVST3ClassEntries FindVST3AudioClasses(const char* path) { return FindVST3AudioClasses(path, nullptr); }

// An empty list with an empty error means the module opened but lists no audio class; a filled
// error means it gave no factory to ask.
CVST3ClassEntries FindVST3AudioClasses(const char* path, std::string* error)
{
    CVST3ClassEntries classes;
    SetError(error, std::string());
    COpenedModule module = OpenModule(path);
    if (module.factory == nullptr)
    {
        SetError(error, module.error);
        return classes;
    }
    const int32 count = module.factory->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo info;
        std::memset(&info, 0, sizeof(info));
        // An entry the factory refuses to describe is skipped, and the rest are still listed.
        if (module.factory->getClassInfo(i, &info) != kResultOk)
            continue;
        info.category[sizeof(info.category) - 1] = '\0';
        info.name[sizeof(info.name) - 1] = '\0';
        if (std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        CVST3ClassEntry entry;
        entry.classId = FUID(info.cid);
        entry.name = info.name;
        classes.push_back(entry);
    }
    module.Close();
    return classes;
}

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
