/*
 * Owns one effect from effOpen to effClose and presents its description, editor, programs and
 * state to the system. The constructor links the effect to the adapter through resvd1 and marks it
 * ready once the processor exists, which opens it to HostCallback; the destructor cuts that link
 * before closing. State travels as the plug-in's own chunk or as one value per parameter,
 * depending on the effect's flags. CVSTStateData keeps such a record under the same keys with no
 * effect to ask, so a change to the format must be made in both.
 */
#include "audio/host/vst/VSTPluginAdapter.h"

#include "audio/host/HostedStateRecord.h"
#include "audio/host/vst/VSTModule.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

using PluginHost::CBytes;
using PluginHost::CText;

namespace {

// The texts the plug-in describes itself with come in buffers of this size.
constexpr int kDescriptionBytes = 255;

// The buffer has one byte more than the longest text. It is zeroed first, so a plug-in that
// ignores the opcode yields an empty text, which the constructor relies on to choose the fallback
// name.
Core::CCharString AskDescription(AEffect* effect, VstInt32 opcode)
{
    char text[kDescriptionBytes + 1];
    std::memset(text, 0, sizeof(text));
    effect->dispatcher(effect, opcode, 0, 0, text, 0.0f);
    text[kDescriptionBytes] = '\0';
    return Core::CCharString(text);
}

// The name of parameter i in a record.
void ParamKey(int index, char (&key)[24]) { std::snprintf(key, sizeof(key), "p%d", index); }

} // namespace

// ---------------------------------------------------------------------------
// Programs

CVSTPreset::CVSTPreset(AEffect* effect, int index) : m_index(index), m_effect(effect) { m_name[0] = '\0'; }

// The name is not copied because the buffer is only scratch space that GetName fills anew.
CVSTPreset::CVSTPreset(const CVSTPreset& other) : IPreset(), m_index(other.m_index), m_effect(other.m_effect)
{
    m_name[0] = '\0';
}

CVSTPreset& CVSTPreset::operator=(const CVSTPreset& other)
{
    m_index = other.m_index;
    m_effect = other.m_effect;
    m_name[0] = '\0';
    return *this;
}

const char* CVSTPreset::GetName() const
{
    // The returned pointer is to this preset's own buffer, which the next call overwrites, so a
    // caller that keeps the name must copy it.
    std::memset(m_name, 0, sizeof(m_name));
    if (m_effect != nullptr)
        m_effect->dispatcher(m_effect, effGetProgramNameIndexed, m_index, 0, m_name, 0.0f);
    m_name[sizeof(m_name) - 1] = '\0';
    return m_name;
}

bool CVSTPreset::Load()
{
    if (m_effect == nullptr || m_index < 0 || m_index >= m_effect->numPrograms)
        return false;
    // effSetProgram takes the program in the value argument, unlike effGetProgramNameIndexed,
    // which takes it as the index.
    m_effect->dispatcher(m_effect, effSetProgram, 0, m_index, nullptr, 0.0f);
    return true;
}

// ---------------------------------------------------------------------------
// The adapter

int CVSTPluginAdapter::MapCategory(VstIntPtr category, bool isSynth)
{
    // The synth flag outranks whatever category the plug-in reports.
    if (isSynth)
        return 10;
    // Index: the plug-in category.
    static const int kCategories[] = {13, 2, 10, 0, 1, 14, 7, 14, 14, 14, 14, 11};
    // The range follows the table's length, so an added entry is reachable at once. Category 2
    // gives 10, while -1 and 12 lie outside the twelve entries and give 14.
    const VstIntPtr count = static_cast<VstIntPtr>(sizeof(kCategories) / sizeof(kCategories[0]));
    if (category < 0 || category >= count)
        return 14;
    return kCategories[category];
}

CVSTPluginAdapter::CVSTPluginAdapter(AEffect* effect, System::BundleHandle bundle, const char* fallbackName)
    : m_constructed(false), m_bundle(bundle), m_effect(effect), m_stateVersion(kStateVersion)
{
    // Set before effOpen, so calls the plug-in makes while opening carry this address;
    // m_constructed is still false then, and they get the default answers.
    m_effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    m_effect->resvd2 = 0;
    m_effect->dispatcher(m_effect, effOpen, 0, 0, nullptr, 0.0f);

    m_processor.reset(new CVSTAudioProcessor(m_effect, &HostCallback));
    // Raised only now because HostCallback uses the processor of a ready adapter without testing
    // it. The editor may still be null from here on, which the callback does test.
    m_constructed.store(true);

    const Core::CCharString name = AskDescription(m_effect, effGetEffectName);
    m_productInfo.SetName(name.GetLength() > 0 ? name.GetString() : fallbackName);
    const Core::CCharString vendor = AskDescription(m_effect, effGetVendorString);
    m_productInfo.SetCopyright(vendor.GetString());
    m_productInfo.SetVendor(vendor.GetString());
    m_productInfo.SetDescription(AskDescription(m_effect, effGetProductString).GetString());
    const VstIntPtr category = m_effect->dispatcher(m_effect, effGetPlugCategory, 0, 0, nullptr, 0.0f);
    m_productInfo.SetCategory(MapCategory(category, (m_effect->flags & effFlagsIsSynth) != 0));

    if ((m_effect->flags & effFlagsHasEditor) != 0)
    {
        if (CVSTEditorMaker maker = GetVSTEditorMaker())
            m_editor.reset(maker(m_effect));
    }

    // A negative program count is treated as none.
    const int programs = m_effect->numPrograms > 0 ? m_effect->numPrograms : 0;
    m_programs.GetPresets().reserve(programs);
    for (int i = 0; i < programs; ++i)
        m_programs.GetPresets().push_back(CVSTPreset(m_effect, i));
}

CVSTPluginAdapter::~CVSTPluginAdapter()
{
    // The editor goes while the effect is still open and its adapter still reachable from the
    // callback.
    m_editor.reset();
    // A plug-in is switched off before it is closed.
    m_processor->Deactivate();
    // From here the callback finds no adapter, so calls the plug-in makes while closing get
    // default answers instead of reaching an object under destruction.
    m_effect->resvd1 = 0;
    m_effect->dispatcher(m_effect, effClose, 0, 0, nullptr, 0.0f);
    System::ReleaseBundle(m_bundle);
    // The program list, the processor and the description go last; none
    // of them calls into the plug-in any more.
}

bool CVSTPluginAdapter::IsReady(const CVSTPluginAdapter* adapter)
{
    return adapter != nullptr && adapter->m_constructed.load();
}

bool CVSTPluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
    // In the lines below the write stands left of "&& result", so each one is still carried out
    // after an earlier one has failed.
    bool result = stream.WriteInt32("version", kStateVersion);
    result = stream.WriteBool("bypassed", m_processor->IsBypassed()) && result;
    result = stream.WriteInt32("uniqueID", m_effect->uniqueID) && result;
    if ((m_effect->flags & effFlagsProgramChunks) != 0)
    {
        void* chunk = nullptr;
        // Index 0 asks for the whole bank and not just the current program. The memory stays the
        // plug-in's, so the bytes are written out before the dispatcher is called again.
        const VstIntPtr size = m_effect->dispatcher(m_effect, effGetChunk, 0, 0, &chunk, 0.0f);
        // A plug-in that gives no bytes has given no state: saving it as an
        // empty chunk would lose its state on the next load.
        if (chunk == nullptr || size <= 0 || size > static_cast<VstIntPtr>(0xFFFFFFFFu))
            result = false;
        else
            result = stream.WriteData("chunk", chunk, static_cast<unsigned int>(size)) && result;
    }
    else
    {
        const CVSTHostParamsAdapter& params = m_processor->GetParamsAdapter();
        for (int i = 0; i < params.GetCount(); ++i)
        {
            char key[24];
            ParamKey(i, key);
            result = stream.WriteDouble(key, params.GetAdapter(i).GetValue()) && result;
        }
    }
    const VstIntPtr program = m_effect->dispatcher(m_effect, effGetProgram, 0, 0, nullptr, 0.0f);
    result = stream.WriteInt32("programNumber", static_cast<std::int32_t>(program)) && result;
    char programName[CVSTPreset::kNameBytes];
    std::memset(programName, 0, sizeof(programName));
    m_effect->dispatcher(m_effect, effGetProgramName, 0, 0, programName, 0.0f);
    programName[sizeof(programName) - 1] = '\0';
    result = stream.WriteString("programName", programName) && result;
    return result;
}

bool CVSTPluginAdapter::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // A full record without a version counts as version 1; an incremental one keeps the version
    // already known.
    std::int32_t version = m_stateVersion;
    if (stream.ReadInt32("version", version))
        m_stateVersion = version;
    else if (!stream.IsIncremental())
        m_stateVersion = 1;

    bool bypassed = false;
    bool result = stream.ReadBool("bypassed", bypassed);
    if (result)
        m_processor->SetBypass(bypassed);

    std::int32_t uniqueID = 0;
    if (stream.ReadInt32("uniqueID", uniqueID))
    {
        // A record of another plug-in is refused even when incremental, before any chunk, program
        // or parameter value reaches this effect.
        if (uniqueID != m_effect->uniqueID)
            return false;
    }
    else
        result = false;

    if ((m_effect->flags & effFlagsProgramChunks) != 0)
    {
        void* bytes = nullptr;
        unsigned int count = 0;
        const bool present = stream.ReadNewData("chunk", bytes, count);
        // Owns the bytes until the end of the block, so they outlive the dispatcher call that
        // reads them.
        CBytes chunk(bytes);
        // Version 1 records hold the chunk of a single program (index 1), later ones that of the
        // bank (index 0), as Serialize asks for it. An empty chunk is not passed on.
        if (present && chunk && count > 0)
            m_effect->dispatcher(m_effect, effSetChunk, m_stateVersion >= 2 ? 0 : 1, static_cast<VstIntPtr>(count),
                                 chunk.get(), 0.0f);
        result = present && result;
    }

    if (m_stateVersion >= 2)
    {
        // The program is selected before the parameter values are set below, because selecting one
        // brings in that program's values. The name comes after the selection, since
        // effSetProgramName renames the current program.
        std::int32_t program = 0;
        if (stream.ReadInt32("programNumber", program))
            m_effect->dispatcher(m_effect, effSetProgram, 0, program, nullptr, 0.0f);
        char* text = nullptr;
        if (stream.ReadString("programName", text))
        {
            CText name(text);
            m_effect->dispatcher(m_effect, effSetProgramName, 0, 0, name.get(), 0.0f);
        }
    }

    if ((m_effect->flags & effFlagsProgramChunks) == 0)
    {
        CVSTHostParamsAdapter& params = m_processor->GetParamsAdapter();
        for (int i = 0; i < params.GetCount(); ++i)
        {
            char key[24];
            ParamKey(i, key);
            double value = 0.0;
            const bool present = stream.ReadDouble(key, value);
            // A missing parameter keeps its present value and fails a full record, but the
            // remaining ones are still read. SetValue announces those that change.
            if (present)
                params.GetAdapter(i).SetValue(value);
            result = present && result;
        }
    }
    // An incremental record may leave out keys, so gaps do not fail it.
    return result || stream.IsIncremental();
}

// ---------------------------------------------------------------------------
// A record kept while its plug-in is away

bool CVSTStateData::DeSerialize(const Serialization::IReadDataStream& stream)
{
    using PluginHost::CopyBytes;
    using PluginHost::CopyKey;
    using PluginHost::CopyString;
    using PluginHost::CopyValue;
    using Serialization::CMemDataObject;
    using Serialization::IReadDataStream;
    std::int32_t version = CVSTPluginAdapter::kStateVersion;
    // The version kept from an earlier record is the starting value for a record that brings none;
    // with neither, the current version holds.
    m_data.ReadInt32("version", version);
    // Besides copying the key, the function leaves the version in the local variable, which
    // decides below whether the program keys are expected.
    bool result = CopyKey(stream, m_data, "version", [&] {
        if (!stream.ReadInt32("version", version))
            return false;
        m_data.WriteInt32("version", version);
        return true;
    });
    result = CopyValue<bool>(stream, m_data, "bypassed", &IReadDataStream::ReadBool, &CMemDataObject::WriteBool) &&
             result;
    result = CopyValue<std::int32_t>(stream, m_data, "uniqueID", &IReadDataStream::ReadInt32,
                                     &CMemDataObject::WriteInt32) &&
             result;
    // There is no effect whose flags could tell the form of the state, so the presence of a chunk
    // does, and its absence is no failure.
    const bool hasChunk = CopyBytes(stream, m_data, "chunk");
    if (version >= 2)
    {
        result = CopyValue<std::int32_t>(stream, m_data, "programNumber", &IReadDataStream::ReadInt32,
                                         &CMemDataObject::WriteInt32) &&
                 result;
        result = CopyString(stream, m_data, "programName") && result;
    }
    if (!hasChunk)
    {
        // The number of parameters is unknown here, so copying goes on until a key is missing:
        // with p0 to p2 present it stops with i at 3.
        int i = 0;
        for (;; ++i)
        {
            char key[24];
            ParamKey(i, key);
            if (!CopyValue<double>(stream, m_data, key, &IReadDataStream::ReadDouble, &CMemDataObject::WriteDouble))
                break;
        }
        // A full record ends the parameters where it ends them: values kept
        // from a longer earlier record would read as this plug-in's.
        if (!stream.IsIncremental())
        {
            // Key i has already been through CopyValue, so the scan starts one further. If the new
            // record ends at p2 and p4 and p5 remain from an earlier one, i is 3 and those two are
            // removed; the first gap ends the scan.
            for (++i;; ++i)
            {
                char key[24];
                ParamKey(i, key);
                if (!m_data.HasValue(key))
                    break;
                m_data.RemoveValue(key);
            }
        }
    }
    return result || stream.IsIncremental();
}

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel
