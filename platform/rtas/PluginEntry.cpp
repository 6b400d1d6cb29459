/*
 * Implements the C function table through which a host drives a plug-in built on C++ classes.
 * Plain C handles stand for a process group and for its instances, and the functions check their
 * arguments, forward to the C++ object behind the handle and turn the outcome into codes, counts
 * or null. A group comes first, instances are made from its effect types, and a group can go only
 * after its instances have. Each instance carries its own host connection, which receives the
 * transport and block position before a block and is read for automation afterwards. Module-wide
 * atomic counters track builds and live objects.
 */
#include "platform/rtas/PluginEntry.h"

#include "platform/rtas/EffectProcess.h"
#include "platform/rtas/PluginHooks.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

// These four counters belong to this loaded copy of the module, not to a group or an instance. The
// build counts only grow; the live counts rise when a creation has fully succeeded and fall on
// deletion.
std::atomic<int32_t> g_processInfoBuilds(0);
std::atomic<int32_t> g_effectBuilds(0);
std::atomic<int32_t> g_liveGroups(0);
std::atomic<int32_t> g_liveInstances(0);

// Cuts the text to fit and terminates it. With the 256-byte buffers used here, a 300-byte text
// keeps its first 255 bytes and the zero goes to index 255. The cut counts bytes, so it can fall
// inside a multi-byte character. Taking the array by reference lets sizeof give the real buffer
// size, which a plain pointer would not.
void CopyName(const std::string& text, char (&buffer)[TAVREL_RTAS_NAME_BYTES])
{
    const std::size_t count = text.size() < sizeof(buffer) - 1 ? text.size() : sizeof(buffer) - 1;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

} // namespace

// What the host's opaque group handle points to. It owns the C++ group, which DeleteGroup frees
// together with the handle.
struct TavrelRTASGroup
{
    CProcessGroup* group = nullptr;
    // Counts the instances made from this group that still live; DeleteGroup refuses while it is
    // not zero.
    std::atomic<int32_t> instances{0};
};

// What the host's opaque instance handle points to. It owns the process and refers to, but does
// not own, the group it came from.
struct TavrelRTASInstance
{
    TavrelRTASGroup* group = nullptr;
    CEffectProcess* process = nullptr;
    // Held by value, and the process is given its address. The instance must therefore stay at one
    // address and outlive the process.
    CHostConnection host;
    // Frames rendered so far, which is also the first frame of the next block. Only Render
    // advances it.
    int64_t frame = 0;
};

// This and NoteEffectBuilt stand outside the unnamed namespace so that other source files can link
// to them and report a build.
void NoteProcessInfoBuilt() { g_processInfoBuilds.fetch_add(1); }
void NoteEffectBuilt() { g_effectBuilds.fetch_add(1); }

namespace {

// Reads the counters one after another, so the four values are not one combined snapshot if
// another thread changes them meanwhile.
int32_t GetModuleInfo(TavrelRTASModuleInfo* info)
{
    if (info == nullptr)
        return kTavrelRTASErrorArgument;
    info->processInfoBuilds = g_processInfoBuilds.load();
    info->effectBuilds = g_effectBuilds.load();
    info->liveGroups = g_liveGroups.load();
    info->liveInstances = g_liveInstances.load();
    return kTavrelRTASNoError;
}

// Returns a handle only when the C++ group was both built and initialised. Each failure, thrown or
// returned as null, ends as a null result with nothing left allocated and the live count
// untouched.
TavrelRTASGroup* CreateGroup()
{
    TavrelRTASGroup* handle = new (std::nothrow) TavrelRTASGroup;
    if (handle == nullptr)
        return nullptr;
    try
    {
        handle->group = NewRTASProcessGroup();
        if (handle->group != nullptr)
            handle->group->Initialize();
    }
    catch (...)
    {
        // If building the group threw, the pointer is still null and the delete does nothing; if
        // Initialize threw, this frees the half-prepared group. Clearing the pointer sends both
        // cases into the cleanup below.
        delete handle->group;
        handle->group = nullptr;
    }
    if (handle->group == nullptr)
    {
        delete handle;
        return nullptr;
    }
    g_liveGroups.fetch_add(1);
    return handle;
}

int32_t DeleteGroup(TavrelRTASGroup* group)
{
    if (group == nullptr)
        return kTavrelRTASErrorArgument;
    // Instances keep a pointer to this group and were attached to one of its effect types, so the
    // group has to stay until the last of them is deleted.
    if (group->instances.load() != 0)
        return kTavrelRTASErrorBusy;
    delete group->group;
    delete group;
    g_liveGroups.fetch_sub(1);
    return kTavrelRTASNoError;
}

int32_t GetGroupInfo(const TavrelRTASGroup* group, TavrelRTASGroupInfo* info)
{
    if (group == nullptr || info == nullptr)
        return kTavrelRTASErrorArgument;
    // Clearing the whole record first leaves zeros behind each name instead of whatever the
    // caller's memory held.
    std::memset(info, 0, sizeof(*info));
    CopyName(group->group->GetManufacturerNames(), info->manufacturerName);
    info->manufacturerId = group->group->GetManufacturerId();
    CopyName(group->group->GetPlugInNames(), info->names);
    info->version = group->group->GetVersion();
    info->effectTypesCount = group->group->GetEffectTypesCount();
    return kTavrelRTASNoError;
}

// The group decides which indexes exist: a null type is reported as an argument error, and info is
// then left unwritten.
int32_t GetEffectTypeInfo(const TavrelRTASGroup* group, int32_t index, TavrelRTASEffectTypeInfo* info)
{
    if (group == nullptr || info == nullptr)
        return kTavrelRTASErrorArgument;
    const CEffectType* type = group->group->GetEffectType(index);
    if (type == nullptr)
        return kTavrelRTASErrorArgument;
    // The option loop below uses optionsCount as its write position, so it relies on this clearing
    // to start at 0.
    std::memset(info, 0, sizeof(*info));
    info->typeId = type->GetTypeId();
    info->productCode = type->GetProductCode();
    info->category = type->GetCategory();
    info->inputStemFormat = type->GetInputStemFormat();
    info->outputStemFormat = type->GetOutputStemFormat();
    info->inputChannels = GetStemFormatChannels(type->GetInputStemFormat());
    info->outputChannels = GetStemFormatChannels(type->GetOutputStemFormat());
    // Options beyond the array are dropped without an error: a type with 40 codes reports the
    // first 32 and an optionsCount of 32.
    const std::vector<int32_t>& options = type->GetOptionCodes();
    for (std::size_t i = 0; i < options.size() && i < TAVREL_RTAS_MAX_OPTIONS; ++i)
        info->options[info->optionsCount++] = options[i];
    info->query32 = type->GetQueryAnswer(32);
    CopyName(type->GetNames(), info->names);
    return kTavrelRTASNoError;
}

// Whether `bytes` bytes hold a whole chunk: a header and no more than the
// size field claims to have.
bool IsWholeChunk(const void* chunk, int32_t bytes)
{
    // The order of the tests matters: the size field is read only once the pointer is known to be
    // non-null and a full header is present. With 100 bytes given, a size field of 80 passes and
    // one of 120 is refused as truncated.
    return chunk != nullptr && bytes >= kChunkHeaderSize && GetChunkSizeField(chunk) <= bytes;
}

// Builds the process, connects it to the host side and initialises it. The counts change only
// after all of that worked, so a failed creation never keeps its group busy.
TavrelRTASInstance* CreateInstance(TavrelRTASGroup* group, int32_t index, const TavrelRTASInstanceSetup* setup)
{
    // A maxBlockSize of 0 is accepted and means that the host announced no limit; Render then
    // skips its length check. The sample rate has to be above zero.
    if (group == nullptr || setup == nullptr || setup->sampleRate <= 0 || setup->maxBlockSize < 0)
        return nullptr;
    const CEffectType* type = group->group->GetEffectType(index);
    if (type == nullptr)
        return nullptr;
    TavrelRTASInstance* instance = new (std::nothrow) TavrelRTASInstance;
    if (instance == nullptr)
        return nullptr;
    try
    {
        instance->process = type->CreateEffectProcess();
        if (instance->process != nullptr)
        {
            // The connection goes in first, so that it is already in place while the process is
            // attached and initialised.
            instance->process->SetHostConnection(&instance->host);
            instance->process->AttachToHost(*type, setup->sampleRate, setup->maxBlockSize, setup->midi != 0);
            instance->process->Initialize();
        }
    }
    catch (...)
    {
        // Does nothing when CreateEffectProcess itself threw, since the pointer is still null.
        // Otherwise the process goes before the instance whose host connection it points to.
        delete instance->process;
        instance->process = nullptr;
    }
    if (instance->process == nullptr)
    {
        delete instance;
        return nullptr;
    }
    instance->group = group;
    group->instances.fetch_add(1);
    g_liveInstances.fetch_add(1);
    return instance;
}

// Takes things down in dependency order: the view, the process, the group's count, then the
// handle.
int32_t DeleteInstance(TavrelRTASInstance* instance)
{
    if (instance == nullptr)
        return kTavrelRTASErrorArgument;
    // A host closes the editor before it lets the instance go; one that
    // did not still gets the view detached from its window first.
    if (instance->process->GetPlugInView() != nullptr)
        instance->process->CloseView();
    // The process holds a pointer to the instance's host member, so it must be gone before the
    // instance is freed.
    delete instance->process;
    // This reads the group pointer out of the instance and so has to come before the delete below.
    // Once the count reaches 0, DeleteGroup will accept the group.
    instance->group->instances.fetch_sub(1);
    delete instance;
    g_liveInstances.fetch_sub(1);
    return kTavrelRTASNoError;
}

int32_t GetInstanceChannels(const TavrelRTASInstance* instance, int32_t* inputs, int32_t* outputs)
{
    if (instance == nullptr || inputs == nullptr || outputs == nullptr)
        return kTavrelRTASErrorArgument;
    *inputs = instance->process->GetInputsCount();
    *outputs = instance->process->GetOutputsCount();
    return kTavrelRTASNoError;
}

int32_t GetControlsCount(const TavrelRTASInstance* instance)
{
    return instance != nullptr ? instance->process->GetControlsCount() : kTavrelRTASErrorArgument;
}

// Folds a null instance and an unknown control number into one null result, so the control
// functions below need a single test for both.
const CPluginControl* FindControl(const TavrelRTASInstance* instance, int32_t control)
{
    return instance != nullptr ? instance->process->GetControl(control) : nullptr;
}

int32_t GetControlInfo(const TavrelRTASInstance* instance, int32_t control, TavrelRTASControlInfo* info)
{
    const CPluginControl* found = FindControl(instance, control);
    if (found == nullptr || info == nullptr)
        return kTavrelRTASErrorArgument;
    info->id = found->GetID();
    info->steps = found->GetStepsCount();
    info->continuous = found->IsContinuous() ? 1 : 0;
    info->automatable = found->IsAutomatable() ? 1 : 0;
    info->defaultValue = found->GetDefaultValue();
    info->value = found->GetValue();
    return kTavrelRTASNoError;
}

int32_t GetControlName(const TavrelRTASInstance* instance, int32_t control, int32_t length, char* buffer)
{
    const CPluginControl* found = FindControl(instance, control);
    if (found == nullptr || buffer == nullptr || length < 1)
        return kTavrelRTASErrorArgument;
    found->WriteName(buffer, length);
    return kTavrelRTASNoError;
}

// Formats the value passed in, not the control's current one, so a host can ask for the text of a
// value without setting it.
int32_t GetControlValueText(const TavrelRTASInstance* instance, int32_t control, int32_t value, int32_t length,
                            char* buffer)
{
    const CPluginControl* found = FindControl(instance, control);
    if (found == nullptr || buffer == nullptr || length < 1)
        return kTavrelRTASErrorArgument;
    found->WriteValueText(buffer, length, value);
    return kTavrelRTASNoError;
}

int32_t GetControlValueFromText(const TavrelRTASInstance* instance, int32_t control, const char* text,
                                int32_t* value)
{
    const CPluginControl* found = FindControl(instance, control);
    if (found == nullptr || text == nullptr || value == nullptr)
        return kTavrelRTASErrorArgument;
    // A text the control cannot read is not an argument error: it gets its own code, so the host
    // can tell bad typing from a bad call.
    return found->TextToControlValue(text, value) ? kTavrelRTASNoError : kTavrelRTASErrorNotSupported;
}

int32_t SetControlValue(TavrelRTASInstance* instance, int32_t control, int32_t value)
{
    if (instance == nullptr)
        return kTavrelRTASErrorArgument;
    // A control number the instance does not have still reaches it, as a
    // host's stray change would; the host learns that it was out of range.
    instance->process->UpdateControlValue(control, value);
    return instance->process->GetControl(control) != nullptr ? kTavrelRTASNoError : kTavrelRTASErrorArgument;
}

int32_t SetSideChainInput(TavrelRTASInstance* instance, int32_t input)
{
    if (instance == nullptr || input < 0)
        return kTavrelRTASErrorArgument;
    instance->process->SetSideChainInput(input);
    return kTavrelRTASNoError;
}

// Only the range is checked here; the result is the process's own answer.
int32_t SetSampleRate(TavrelRTASInstance* instance, int32_t sampleRate)
{
    if (instance == nullptr || sampleRate <= 0)
        return kTavrelRTASErrorArgument;
    return instance->process->SetSampleRate(sampleRate);
}

int32_t GetLatency(const TavrelRTASInstance* instance, int32_t* samples)
{
    if (instance == nullptr || samples == nullptr)
        return kTavrelRTASErrorArgument;
    return instance->process->GetLatency(samples);
}

// Yields null when the process is not of the MIDI-capable class, or when that class has no
// context. The instance itself is not tested for null, so callers must do that first.
CMIDIContext* GetMIDIContext(const TavrelRTASInstance* instance)
{
    const CEffectProcessMIDI* midi = dynamic_cast<const CEffectProcessMIDI*>(instance->process);
    return midi != nullptr ? midi->GetMIDIContext() : nullptr;
}

// Answers how many records were queued, counted from the front. If the queue refuses the fourth of
// five, the result is 3 and the caller can offer the rest again from index 3. Without an input
// node the answer is an error even for a count of 0.
int32_t QueueMIDI(TavrelRTASInstance* instance, const TavrelRTASMIDIRecord* records, int32_t count)
{
    if (instance == nullptr || (records == nullptr && count != 0) || count < 0)
        return kTavrelRTASErrorArgument;
    CMIDIContext* context = GetMIDIContext(instance);
    CEffectMIDIOtherBufferedNode* node = context != nullptr ? context->GetInputNode() : nullptr;
    if (node == nullptr)
        return kTavrelRTASErrorNotSupported;
    int32_t taken = 0;
    for (; taken < count; ++taken)
    {
        SMIDIRecord record;
        // The records are copied as raw bytes, so the public struct and the internal one must keep
        // the same layout. This check catches a difference in size but not two fields that swapped
        // places, so change both together.
        static_assert(sizeof(record) == sizeof(records[taken]), "one record layout on both sides");
        std::memcpy(&record, &records[taken], sizeof(record));
        if (!node->QueueRecord(record))
            break;
    }
    return taken;
}

int32_t SetTransport(TavrelRTASInstance* instance, const TavrelRTASTransport* transport)
{
    if (instance == nullptr || transport == nullptr)
        return kTavrelRTASErrorArgument;
    STransportState state;
    // Bits outside the known queries are dropped, so the host connection sees only those in
    // kAllTransportQueries.
    state.queries = transport->queries & kAllTransportQueries;
    state.tempo = transport->tempo;
    state.numerator = transport->numerator;
    state.denominator = transport->denominator;
    state.playing = transport->playing != 0;
    state.looping = transport->looping != 0;
    state.recording = transport->recording != 0;
    state.playingSamplePosition = transport->playingSamplePosition;
    state.stoppedSamplePosition = transport->stoppedSamplePosition;
    state.tickPosition = transport->tickPosition;
    state.loopStartTicks = transport->loopStartTicks;
    state.loopEndTicks = transport->loopEndTicks;
    state.bar = transport->bar;
    state.beat = transport->beat;
    state.ticksIntoBeat = transport->ticksIntoBeat;
    instance->host.SetTransport(state);
    return kTavrelRTASNoError;
}

// Runs one block and moves the instance's frame position on by its length. A refused block returns
// before anything changes, so the position still matches the audio actually rendered.
int32_t Render(TavrelRTASInstance* instance, float** inputs, float** outputs, int32_t frames)
{
    if (instance == nullptr || frames < 0)
        return kTavrelRTASErrorArgument;
    const int32_t maximum = instance->process->GetMaxBlockSize();
    // A maximum of 0 means no limit was announced. With a maximum of 512, a block of 512 passes
    // and one of 513 is refused.
    if (maximum > 0 && frames > maximum)
        return kTavrelRTASErrorBlockTooLarge;
    instance->host.SetBlockStart(instance->frame);
    instance->process->Render(inputs, outputs, frames);
    instance->frame += frames;
    // Moves the block start on at once, so that between blocks the host connection already holds
    // the next block's first frame. After a first block of 512 frames it reads 512, and after a
    // second one 1024.
    instance->host.SetBlockStart(instance->frame);
    return kTavrelRTASNoError;
}

// Works in two passes: it first takes entries out of the log, then hands the recorded values back
// to the process. The process thus reacts only after the returned batch is fixed. A touch, a value
// and a release in the log give three entries but one echo.
int32_t ReadAutomation(TavrelRTASInstance* instance, TavrelRTASAutomationEntry* entries, int32_t max)
{
    if (instance == nullptr || (entries == nullptr && max != 0) || max < 0)
        return kTavrelRTASErrorArgument;
    int32_t taken = 0;
    SAutomationEntry entry;
    while (taken < max && instance->host.TakeAutomation(entry))
    {
        entries[taken].frame = entry.frame;
        entries[taken].kind = entry.kind;
        entries[taken].control = entry.control;
        entries[taken].value = entry.value;
        entries[taken].reserved = 0;
        ++taken;
    }
    // The host's controls follow what they recorded and echo it back.
    for (int32_t i = 0; i < taken; ++i)
        if (entries[i].kind == kTavrelRTASAutomationValue)
            instance->process->UpdateControlValue(entries[i].control, entries[i].value);
    // Entries beyond max stay in the log for the next call, and their values are echoed only then.
    return taken;
}

int64_t GetAutomationDropped(const TavrelRTASInstance* instance)
{
    // The error code is widened to 64 bits to match the count. A negative result is therefore an
    // error and not a number of entries.
    return instance != nullptr ? instance->host.GetAutomationDropped() : int64_t{kTavrelRTASErrorArgument};
}

int64_t GetStateChangesCount(const TavrelRTASInstance* instance)
{
    return instance != nullptr ? instance->host.GetStateChangesCount() : int64_t{kTavrelRTASErrorArgument};
}

int32_t ReadMIDI(TavrelRTASInstance* instance, TavrelRTASMIDIRecord* records, int32_t max)
{
    if (instance == nullptr || (records == nullptr && max != 0) || max < 0)
        return kTavrelRTASErrorArgument;
    CMIDIContext* context = GetMIDIContext(instance);
    CEffectMIDIRTASBufferedOutputNode* node = context != nullptr ? context->GetOutputNode() : nullptr;
    // Having no MIDI output simply means there is nothing to read, so this answers 0, where
    // QueueMIDI reports an error for a missing input.
    if (node == nullptr)
        return 0;
    int32_t taken = 0;
    SMIDIRecord record;
    // The limit is tested before a record is taken; the other way round, a record could leave the
    // queue with no place to go.
    while (taken < max && node->TakeRecord(record))
        std::memcpy(&records[taken++], &record, sizeof(record));
    return taken;
}

int32_t GetControlPageTable(const TavrelRTASInstance* instance, uint32_t type, int16_t* values, int32_t max)
{
    if (instance == nullptr || (values == nullptr && max != 0) || max < 0)
        return kTavrelRTASErrorArgument;
    int32_t count = 0;
    const int16_t* table = instance->process->GetControlPageTable(type, &count);
    if (table == nullptr || count <= 0)
        return 0;
    // The caller gets the smaller of the two counts: a table of 300 values with room for 128
    // writes 128 and answers 128. An answer equal to max can therefore mean that the table goes
    // on.
    const int32_t written = count < max ? count : max;
    std::memcpy(values, table, sizeof(int16_t) * static_cast<std::size_t>(written));
    return written;
}

// The label buffer must hold the full TAVREL_RTAS_NAME_BYTES however short the text is, because
// the whole array is copied.
int32_t GetChunkInfo(const TavrelRTASInstance* instance, int32_t index, uint32_t* id, char* label)
{
    if (instance == nullptr || id == nullptr || label == nullptr)
        return kTavrelRTASErrorArgument;
    std::string text;
    if (!instance->process->GetChunkInfo(index, *id, text))
        return kTavrelRTASErrorArgument;
    // CopyName needs a real array to know the size, and label is only a pointer, so the text goes
    // through this local one.
    char buffer[TAVREL_RTAS_NAME_BYTES];
    CopyName(text, buffer);
    std::memcpy(label, buffer, sizeof(buffer));
    return kTavrelRTASNoError;
}

int32_t GetChunkSize(TavrelRTASInstance* instance, uint32_t id, int32_t* size)
{
    if (instance == nullptr || size == nullptr)
        return kTavrelRTASErrorArgument;
    return instance->process->GetChunkSize(id, size);
}

// Prepares the header before the process is asked to fill the chunk. The header is written even if
// the process then answers with an error, so the buffer's earlier content is lost either way.
int32_t GetChunk(TavrelRTASInstance* instance, uint32_t id, void* buffer, int32_t room)
{
    if (instance == nullptr || buffer == nullptr || room < kChunkHeaderSize)
        return kTavrelRTASErrorArgument;
    // The host's header: the room, the id, the chunk's label.
    std::memset(buffer, 0, static_cast<std::size_t>(kChunkHeaderSize));
    // Until the process fills the chunk, the size field carries the room available, not the length
    // of a chunk.
    SetChunkSizeField(buffer, room);
    SetChunkIdField(buffer, id);
    // Looks up the label by walking the registered chunks until GetChunkInfo answers false. An id
    // that matches none leaves the label empty, and the process still gets the request. The copy
    // stops one byte short of the field, whose last byte stays zero from the clearing above.
    uint32_t known = 0;
    std::string label;
    for (int32_t i = 0; instance->process->GetChunkInfo(i, known, label); ++i)
        if (known == id)
            std::strncpy(static_cast<char*>(buffer) + kChunkNamesOffset, label.c_str(), kChunkNamesBytes - 1);
    return instance->process->GetChunk(id, static_cast<SFicPlugInChunk*>(buffer));
}

int32_t SetChunk(TavrelRTASInstance* instance, const void* chunk, int32_t bytes)
{
    if (instance == nullptr || !IsWholeChunk(chunk, bytes))
        return kTavrelRTASErrorArgument;
    // The id comes from the chunk's own header, so the caller does not pass it separately.
    return instance->process->SetChunk(GetChunkIdField(chunk), static_cast<const SFicPlugInChunk*>(chunk));
}

int32_t CompareChunk(TavrelRTASInstance* instance, const void* chunk, int32_t bytes, int32_t* equal)
{
    if (instance == nullptr || equal == nullptr || !IsWholeChunk(chunk, bytes))
        return kTavrelRTASErrorArgument;
    // Starts as false, so a comparison that fails before giving a verdict reports the chunk as
    // different.
    bool same = false;
    const int32_t result = instance->process->CompareChunk(static_cast<const SFicPlugInChunk*>(chunk), &same);
    *equal = same ? 1 : 0;
    return result;
}

// The view calls run the editor's code behind the host's plain function
// pointers: nothing it throws may cross them.
int32_t CreateView(TavrelRTASInstance* instance)
{
    if (instance == nullptr)
        return kTavrelRTASErrorArgument;
    // An instance has at most one view, so a second request is refused and the open one stays as
    // it is.
    if (instance->process->GetPlugInView() != nullptr)
        return kTavrelRTASErrorBusy;
    try
    {
        if (instance->process->OpenView() == nullptr)
            return kTavrelRTASErrorFailed;
    }
    catch (...)
    {
        return kTavrelRTASErrorFailed;
    }
    return kTavrelRTASNoError;
}

int32_t GetViewSize(TavrelRTASInstance* instance, TavrelRTASViewRect* size)
{
    if (instance == nullptr || size == nullptr)
        return kTavrelRTASErrorArgument;
    // Starts at zero, so a process that leaves the rectangle alone yields an empty size. The error
    // path clears the caller's record too, so no old size remains in it.
    Rect rect = {0, 0, 0, 0};
    try
    {
        instance->process->GetViewSize(&rect);
    }
    catch (...)
    {
        *size = TavrelRTASViewRect{};
        return kTavrelRTASErrorFailed;
    }
    size->top = rect.top;
    size->left = rect.left;
    size->bottom = rect.bottom;
    size->right = rect.right;
    return kTavrelRTASNoError;
}

int32_t AttachView(TavrelRTASInstance* instance, void* port)
{
    // A view must have been opened by CreateView before it can be attached. The port is passed on
    // unchecked because null is a valid request to detach.
    if (instance == nullptr || instance->process->GetPlugInView() == nullptr)
        return kTavrelRTASErrorArgument;
    try
    {
        instance->process->AttachView(static_cast<GrafPtr>(port));
    }
    catch (...)
    {
        return kTavrelRTASErrorFailed;
    }
    return kTavrelRTASNoError;
}

// Having no open view counts as success, so the call may be repeated.
int32_t DeleteView(TavrelRTASInstance* instance)
{
    if (instance == nullptr)
        return kTavrelRTASErrorArgument;
    try
    {
        if (instance->process->GetPlugInView() != nullptr)
            instance->process->CloseView();
    }
    catch (...)
    {
        return kTavrelRTASErrorFailed;
    }
    return kTavrelRTASNoError;
}

// Answers the full length of the last request even when less was copied. A 40-byte request with
// room for 16 copies 16 bytes and answers 40. Calling with a null buffer and a room of 0 asks for
// the length and count alone.
int32_t GetLastHostRequest(const TavrelRTASInstance* instance, void* buffer, int32_t room, int64_t* count)
{
    if (instance == nullptr || (buffer == nullptr && room != 0) || room < 0)
        return kTavrelRTASErrorArgument;
    const uint8_t* bytes = nullptr;
    const int32_t length = instance->host.GetLastHostRequest(bytes);
    if (count != nullptr)
        *count = instance->host.GetHostRequestsCount();
    if (length > 0 && room > 0)
        std::memcpy(buffer, bytes, static_cast<std::size_t>(length < room ? length : room));
    return length;
}

} // namespace

// A const object at namespace scope would otherwise be private to this source file. This
// declaration gives it external linkage, an unmangled name and default visibility, so that the
// host can look it up by name.
extern "C" __attribute__((visibility("default"))) const TavrelRTASEntryTable TavrelRTASPluginEntry;

// The entries are matched to the struct by position, so their order must follow
// TavrelRTASEntryTable exactly. Neighbours with the same signature, such as SetSideChainInput and
// SetSampleRate, could be swapped without a compile error. The functions themselves have no
// outside linkage and are reached by the host through these pointers.
const TavrelRTASEntryTable TavrelRTASPluginEntry = {
    TAVREL_RTAS_ENTRY_VERSION,
    static_cast<int32_t>(sizeof(TavrelRTASEntryTable)),
    GetModuleInfo,
    CreateGroup,
    DeleteGroup,
    GetGroupInfo,
    GetEffectTypeInfo,
    CreateInstance,
    DeleteInstance,
    GetInstanceChannels,
    GetControlsCount,
    GetControlInfo,
    GetControlName,
    GetControlValueText,
    GetControlValueFromText,
    SetControlValue,
    SetSideChainInput,
    SetSampleRate,
    GetLatency,
    QueueMIDI,
    SetTransport,
    Render,
    ReadAutomation,
    GetAutomationDropped,
    GetStateChangesCount,
    ReadMIDI,
    GetControlPageTable,
    GetChunkInfo,
    GetChunkSize,
    GetChunk,
    SetChunk,
    CompareChunk,
    CreateView,
    GetViewSize,
    AttachView,
    DeleteView,
    GetLastHostRequest,
};
