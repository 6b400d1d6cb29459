/*
 * Holds one plug-in's component, controller and audio processor together, from joining the two
 * halves to terminating and releasing them. The constructor connects the halves, brings the
 * controller up to the component's state, then makes the processor, the handler, the editor and
 * the programs in that order. Serialize and DeSerialize carry the bypass flag and the plug-in's
 * own state as byte chunks. CVST3StateData copies the same named values without needing a plug-in,
 * so names and types must agree across all three methods. A plug-in without a controller gets no
 * handler, editor or programs.
 */
#include "audio/host/vst3/VST3PluginAdapter.h"

#include "audio/host/HostedStateRecord.h"
#include "audio/host/vst3/VST3Module.h"

#include <climits>
#include <cstring>

using namespace Steinberg;

namespace Tavrel {
namespace Audio {
namespace VST3Host {

using PluginHost::CBytes;

namespace {

// The plug-in's state bytes, or false when it refuses them.
template <class Part>
bool GetStateBytes(Part* part, MemoryStream*& stream)
{
    // The new stream starts with one reference, which passes to the caller on success. On failure
    // it is released here and the pointer is null, so callers release only after true.
    stream = new MemoryStream();
    if (part->getState(stream) == kResultOk)
        return true;
    stream->release();
    stream = nullptr;
    return false;
}

bool WriteStateBytes(Serialization::IWriteDataStream& stream, const char* name, MemoryStream* bytes)
{
    // WriteData takes an unsigned int count, so a larger state is refused; the cast would
    // otherwise turn 4294967296 bytes into 0.
    if (bytes->getSize() > static_cast<TSize>(UINT_MAX))
        return false;
    return stream.WriteData(name, bytes->getData(), static_cast<unsigned int>(bytes->getSize()));
}

// Reads a data value; true when the value was there (also empty), with the
// bytes in `bytes` when there are any.
bool ReadStateBytes(const Serialization::IReadDataStream& stream, const char* name, CBytes& bytes,
                    unsigned int& count)
{
    void* data = nullptr;
    count = 0;
    const bool read = stream.ReadNewData(name, data, count);
    // Takes over the buffer and frees the one held before, so one CBytes can serve several reads
    // in a row.
    bytes.reset(data);
    return read;
}

// The same object, by the identity every object answers for FUnknown.
bool SameObject(FUnknown* a, FUnknown* b)
{
    // Two interface pointers to one object may have different addresses; only their FUnknown
    // pointers can be compared. Each query adds a reference, hence the releases.
    FUnknown* first = QueryInterface<FUnknown>(a);
    FUnknown* second = QueryInterface<FUnknown>(b);
    const bool same = first != nullptr && first == second;
    if (first != nullptr)
        first->release();
    if (second != nullptr)
        second->release();
    return same;
}

} // namespace

// ---------------------------------------------------------------------------
// Programs

void CVST3Preset::Set(Vst::ParamID id, double value, Vst::IEditController* controller, CVST3ComponentHandler* handler,
                      const char* name)
{
    m_paramId = static_cast<std::int32_t>(id);
    m_value = value;
    m_controller = controller;
    m_handler = handler;
    m_name = name;
}

// Choosing a program means setting the program-change parameter. The controller takes the value
// first, then the handler gets it as if the plug-in had edited it, because setting the controller
// does not report the edit to the host side. A negative id means there is no parameter and gives
// false.
bool CVST3Preset::Load()
{
    if (m_paramId < 0)
        return false;
    const Vst::ParamID id = static_cast<Vst::ParamID>(m_paramId);
    if (m_controller != nullptr)
        m_controller->setParamNormalized(id, m_value);
    if (m_handler != nullptr)
        m_handler->performEdit(id, m_value);
    return true;
}

// ---------------------------------------------------------------------------
// The adapter

CVST3PluginAdapter::CVST3PluginAdapter(Vst::IComponent* component, Vst::IAudioProcessor* processor,
                                       Vst::IEditController* controller, CVST3HostApplication* hostApplication,
                                       System::BundleHandle bundle, const DSP::IConstFilterProductInfo& description,
                                       System::ITimerProvider* idleTimers)
    : m_description(), m_bundle(bundle), m_component(component), m_controller(controller), m_singleObject(false),
      m_processor(nullptr), m_editor(nullptr), m_hostApplication(hostApplication), m_handler(nullptr)
{
    // The component and controller get references of their own. The host application and the
    // bundle do not: the references passed in are taken over and given back by the destructor.
    m_component->addRef();
    if (m_controller != nullptr)
    {
        m_controller->addRef();
        // Must be known before ConnectionPoints runs, which refuses a single object; the
        // destructor needs it again.
        m_singleObject = SameObject(m_component, m_controller);
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        if (ConnectionPoints(componentPoint, controllerPoint))
        {
            // Each half must know the other, so the link is made in both directions. The queried
            // references are dropped at once; the destructor queries again.
            controllerPoint->connect(componentPoint);
            componentPoint->connect(controllerPoint);
            componentPoint->release();
            controllerPoint->release();
        }
        MemoryStream* state = nullptr;
        if (GetStateBytes(m_component, state))
        {
            // Writing leaves the position at the end, so without the rewind the controller would
            // find no bytes to read.
            if (state->seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk)
                m_controller->setComponentState(state);
            state->release();
        }
    }

    // Made before the handler, which needs the processor's parameter collection.
    m_processor = new CVST3AudioProcessor(processor, m_component, m_controller, idleTimers);
    m_description.Assign(description);

    if (m_controller != nullptr)
    {
        m_handler = new CVST3ComponentHandler(&m_processor->GetParamsAdapter());
        m_controller->setComponentHandler(m_handler);
        if (Vst::IEditController2* controller2 = QueryInterface<Vst::IEditController2>(m_controller))
        {
            controller2->setKnobMode(Vst::kLinearMode);
            controller2->release();
        }
        // The view comes with a reference that is given up below whether or not an editor is made.
        // Without a maker or with an unsupported view, m_editor stays null.
        if (IPlugView* view = m_controller->createView(kEditorViewName))
        {
            CVST3EditorMaker maker = GetVST3EditorMaker();
            if (maker != nullptr && IsViewSupported(view))
                m_editor = maker(view);
            view->release();
        }
    }
    // Comes last because the presets keep m_handler, which is null until the block above has run.
    BuildPrograms();
}

CVST3PluginAdapter::~CVST3PluginAdapter()
{
    // Out of processing and activity before anything else goes.
    m_processor->Stop();
    // The halves are parted while both are still alive and not yet terminated.
    if (m_controller != nullptr)
    {
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        if (ConnectionPoints(componentPoint, controllerPoint))
        {
            controllerPoint->disconnect(componentPoint);
            componentPoint->disconnect(controllerPoint);
            componentPoint->release();
            controllerPoint->release();
        }
    }
    m_processor->Release();
    if (m_editor != nullptr)
        m_editor->Detach();
    // The plug-in may hold the handler longer than this object lives, so its link to the
    // processor's parameters is cut before the processor is deleted.
    if (m_handler != nullptr)
        m_handler->ClearTarget();
    if (m_controller != nullptr)
    {
        // A single object is terminated once, through the component below; terminating it here as
        // well would do it twice.
        if (!m_singleObject)
            m_controller->terminate();
        m_controller->release();
        m_controller = nullptr;
    }
    m_component->terminate();
    m_component->release();
    m_component = nullptr;
    if (m_handler != nullptr)
        m_handler->release();
    if (m_editor != nullptr)
        m_editor->release();
    delete m_processor;
    // The plug-in may still hold the host application; it goes with the
    // last reference.
    m_hostApplication->release();
    // Last: the module's clean-up runs once nothing of it is used any more.
    ReleaseVST3Module(m_bundle);
}

// Gives both points or neither: true hands the caller two references to release, false leaves both
// pointers null. If only one half offers the interface, its reference is released here.
bool CVST3PluginAdapter::ConnectionPoints(Vst::IConnectionPoint*& component, Vst::IConnectionPoint*& controller) const
{
    component = nullptr;
    controller = nullptr;
    // One object is not connected to itself.
    if (m_controller == nullptr || m_singleObject)
        return false;
    component = QueryInterface<Vst::IConnectionPoint>(m_component);
    controller = QueryInterface<Vst::IConnectionPoint>(m_controller);
    if (component != nullptr && controller != nullptr)
        return true;
    if (component != nullptr)
        component->release();
    if (controller != nullptr)
        controller->release();
    component = nullptr;
    controller = nullptr;
    return false;
}

// Follows a chain: the root unit's program-change parameter, the root unit's list id, then the
// list with that id. If a link is missing, no presets are made.
void CVST3PluginAdapter::BuildPrograms()
{
    if (m_controller == nullptr)
        return;
    Vst::ParameterInfo programParam;
    bool found = false;
    const int32 count = m_controller->getParameterCount();
    // The search stops at the first match, so programParam still describes it after the loop.
    for (int32 i = 0; i < count && !found; ++i)
    {
        std::memset(&programParam, 0, sizeof(programParam));
        found = m_controller->getParameterInfo(i, programParam) == kResultOk &&
                (programParam.flags & Vst::ParameterInfo::kIsProgramChange) != 0 &&
                programParam.unitId == Vst::kRootUnitId;
    }
    if (!found)
        return;
    Vst::IUnitInfo* units = QueryInterface<Vst::IUnitInfo>(m_controller);
    if (units == nullptr)
        return;
    Vst::ProgramListID listId = Vst::kNoProgramListId;
    bool rootFound = false;
    const int32 unitCount = units->getUnitCount();
    for (int32 u = 0; u < unitCount && !rootFound; ++u)
    {
        Vst::UnitInfo unit;
        std::memset(&unit, 0, sizeof(unit));
        if (units->getUnitInfo(u, unit) == kResultOk && unit.id == Vst::kRootUnitId)
        {
            rootFound = true;
            listId = unit.programListId;
        }
    }
    // -1 means the list has not been found yet. A matching list without programs gives 0, which
    // ends the search but makes no presets.
    int32 programs = -1;
    if (rootFound && listId != Vst::kNoProgramListId)
    {
        const int32 lists = units->getProgramListCount();
        for (int32 l = 0; l < lists && programs < 0; ++l)
        {
            Vst::ProgramListInfo list;
            std::memset(&list, 0, sizeof(list));
            if (units->getProgramListInfo(l, list) == kResultOk && list.id == listId)
                programs = list.programCount > 0 ? list.programCount : 0;
        }
    }
    if (programs > 0)
    {
        std::vector<CVST3Preset>& presets = m_programs.GetPresets();
        presets.resize(static_cast<std::size_t>(programs));
        for (int32 p = 0; p < programs; ++p)
        {
            String128 name;
            std::memset(name, 0, sizeof(name));
            units->getProgramName(listId, p, name);
            // Programs are spread evenly over 0 to 1: five of them get 0, 0.25, 0.5, 0.75 and 1. A
            // single program gets 0, which avoids dividing by zero.
            const double value = programs >= 2 ? static_cast<double>(p) / (programs - 1) : 0.0;
            presets[static_cast<std::size_t>(p)].Set(programParam.id, value, m_controller, m_handler,
                                                     Utf16ToUtf8(name, 128).c_str());
        }
    }
    units->release();
}

bool CVST3PluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteInt32("version", kStateVersion);
    // The write stands before the && so that it runs even when an earlier one failed; the same
    // holds for the chunks below.
    result = stream.WriteBool("bypassed", m_processor->IsBypassed()) && result;
    MemoryStream* chunk = nullptr;
    if (GetStateBytes(m_component, chunk))
    {
        result = WriteStateBytes(stream, "chunk", chunk) && result;
        chunk->release();
    }
    else
        result = false;
    // The controller's state is optional: none to save is no failure, but failing to write one is.
    MemoryStream* controllerChunk = nullptr;
    if (m_controller != nullptr && GetStateBytes(m_controller, controllerChunk))
    {
        result = WriteStateBytes(stream, "controllerChunk", controllerChunk) && result;
        controllerChunk->release();
    }
    return result;
}

bool CVST3PluginAdapter::DeSerialize(const Serialization::IReadDataStream& stream)
{
    std::int32_t version = 0;
    const bool hasVersion = stream.ReadInt32("version", version);
    bool bypassed = m_processor->IsBypassed();
    const bool hasBypass = stream.ReadBool("bypassed", bypassed);
    // A stream without the flag leaves the present bypass state alone.
    if (hasBypass)
        m_processor->SetBypass(bypassed);

    CBytes bytes;
    unsigned int count = 0;
    const bool hasChunk = ReadStateBytes(stream, "chunk", bytes, count);
    // An empty chunk counts as present for the result but is not handed to the plug-in.
    if (hasChunk && bytes && count > 0)
    {
        MemoryStream* state = new MemoryStream(bytes.get(), count);
        m_component->setState(state);
        // The component has read the stream, so it is rewound before the controller gets the same
        // bytes to match it.
        if (m_controller != nullptr && state->seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk)
            m_controller->setComponentState(state);
        state->release();
    }
    // Applied after the component's state, so the controller's own settings have the last word.
    if (m_controller != nullptr && ReadStateBytes(stream, "controllerChunk", bytes, count) && bytes && count > 0)
    {
        MemoryStream* state = new MemoryStream(bytes.get(), count);
        m_controller->setState(state);
        state->release();
    }
    // A full record needs version, bypass flag and chunk; the controller's chunk may be absent. An
    // incremental stream may leave out any of them and still succeeds.
    return (hasVersion && hasBypass && hasChunk) || stream.IsIncremental();
}

// ---------------------------------------------------------------------------
// A record kept while its plug-in is away

bool CVST3StateData::DeSerialize(const Serialization::IReadDataStream& stream)
{
    using PluginHost::CopyBytes;
    using PluginHost::CopyValue;
    using Serialization::CMemDataObject;
    using Serialization::IReadDataStream;
    // Each value is copied with a matching pair of reader and writer, so the stored type stays the
    // one Serialize wrote.
    bool result = CopyValue<std::int32_t>(stream, m_data, "version", &IReadDataStream::ReadInt32,
                                          &CMemDataObject::WriteInt32);
    result = CopyValue<bool>(stream, m_data, "bypassed", &IReadDataStream::ReadBool, &CMemDataObject::WriteBool) &&
             result;
    result = CopyBytes(stream, m_data, "chunk") && result;
    // The result is dropped on purpose: a plug-in without a controller writes no such chunk.
    CopyBytes(stream, m_data, "controllerChunk");
    return result || stream.IsIncremental();
}

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
