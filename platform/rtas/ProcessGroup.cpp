/*
 * Holds what a host reads about a plug-in: a group keeps names, ids, a version and a list of
 * effect types, and a type keeps its codes, query answers, stem formats and creator callback.
 * Initialize runs DeclareEffectTypes once, the hook where a derived group can hand its types to
 * AddEffectType. From then on types are read by index and make instances through
 * CreateEffectProcess. The group deletes its types when it is destroyed, so pointers from
 * GetEffectType end with it.
 */
#include "platform/rtas/ProcessGroup.h"

#include "platform/rtas/EffectProcess.h"

#include <algorithm>

// The count does not follow from the number: formats 6 and 7 both have 6 channels, while 10 has 8.
// Format -1 is known and has 0 channels, so callers must test for a negative result, not for zero,
// to find an unknown format.
int32_t GetStemFormatChannels(int32_t stemFormat)
{
    switch (stemFormat)
    {
    case -1:
        return 0;
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
    case 4:
        return 4;
    case 5:
        return 5;
    case 6:
    case 7:
        return 6;
    case 8:
    case 9:
        return 7;
    case 10:
        return 8;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------
// CEffectType

CEffectType::CEffectType(uint32_t typeId, uint32_t productCode, int32_t category)
    : m_typeId(typeId),
      m_productCode(productCode),
      m_category(category),
      m_inputStem(-100),
      m_outputStem(-100),
      m_thirdStem(0),
      m_creator(nullptr)
{
}

CEffectType::~CEffectType() = default;

void CEffectType::SetTypeNames(const char* names) { m_names = names != nullptr ? names : ""; }

void CEffectType::AddOptionCode(int32_t code)
{
    if (!HasOptionCode(code))
        m_options.push_back(code);
}

bool CEffectType::HasOptionCode(int32_t code) const
{
    return std::find(m_options.begin(), m_options.end(), code) != m_options.end();
}

// Replaces in place, so a query has at most one entry: answering query 5 with 1 and later with 2
// leaves the single pair (5, 2). GetQueryAnswer relies on this when it stops at the first match.
void CEffectType::SetQueryAnswer(int32_t query, int32_t value)
{
    for (std::pair<int32_t, int32_t>& entry : m_queries)
    {
        if (entry.first == query)
        {
            entry.second = value;
            return;
        }
    }
    m_queries.emplace_back(query, value);
}

int32_t CEffectType::GetQueryAnswer(int32_t query) const
{
    for (const std::pair<int32_t, int32_t>& entry : m_queries)
        if (entry.first == query)
            return entry.second;
    // A stored 0 looks the same as no answer at all.
    return 0;
}

void CEffectType::SetProcessCreator(TEffectProcessCreator creator) { m_creator = creator; }

void CEffectType::SetStemFormats(int32_t input, int32_t output, int32_t third)
{
    m_inputStem = input;
    m_outputStem = output;
    m_thirdStem = third;
}

CEffectProcess* CEffectType::CreateEffectProcess() const { return m_creator != nullptr ? m_creator() : nullptr; }

CEffectTypeRTAS::CEffectTypeRTAS(uint32_t typeId, uint32_t productCode, int32_t category)
    : CEffectType(typeId, productCode, category)
{
}

CEffectTypeRTAS::~CEffectTypeRTAS() = default;

// ---------------------------------------------------------------------------
// Groups

CProcessGroupInterface::~CProcessGroupInterface() = default;

CProcessGroup::CProcessGroup() : m_initialized(false), m_manufacturerId(0), m_version(0) {}

CProcessGroup::~CProcessGroup()
{
    for (CEffectType* type : m_types)
        delete type;
}

void CProcessGroup::SetManufacturer(const char* names, uint32_t id)
{
    m_manufacturerNames = names != nullptr ? names : "";
    m_manufacturerId = id;
}

void CProcessGroup::SetPluginNamesAndVersion(const char* names, int32_t version)
{
    m_plugInNames = names != nullptr ? names : "";
    m_version = version;
}

// Ownership passes even when this throws, so the caller must not delete the type after an
// exception. The same pointer must not be added twice, as the destructor deletes each entry.
void CProcessGroup::AddEffectType(CEffectType* type)
{
    if (type == nullptr)
        return;
    // The vector may throw while growing: the type is deleted rather than
    // lost.
    try
    {
        m_types.push_back(type);
    }
    catch (...)
    {
        delete type;
        throw;
    }
}

int32_t CProcessGroup::GetEffectTypesCount() const { return static_cast<int32_t>(m_types.size()); }

const CEffectType* CProcessGroup::GetEffectType(int32_t index) const
{
    if (index < 0 || index >= GetEffectTypesCount())
        return nullptr;
    return m_types[static_cast<std::size_t>(index)];
}

CDSPProcessGroup::CDSPProcessGroup() = default;

CDSPProcessGroup::~CDSPProcessGroup() = default;

int32_t CDSPProcessGroup::Initialize()
{
    if (m_initialized)
        return 0;
    // Set before the types are declared, so an Initialize call made from within DeclareEffectTypes
    // returns at once instead of declaring them again.
    m_initialized = true;
    DeclareEffectTypes();
    return 0;
}

CEffectGroup::CEffectGroup() = default;

CEffectGroup::~CEffectGroup() = default;

CEffectGroupMIDI::CEffectGroupMIDI() = default;

CEffectGroupMIDI::~CEffectGroupMIDI() = default;
