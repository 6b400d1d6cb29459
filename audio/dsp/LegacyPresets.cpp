#include "audio/dsp/LegacyPresets.h"

#include "foundation/core/CharString.h"

#include <cstring>
#include <memory>
#include <new>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// The values of a preset come from outside (another plug-in's program list):
// a negative count gives no values rather than a bad allocation.
int ValuesCount(const Containers::IConstValueVector<double>& values)
{
    const int count = values.GetCount();
    return count > 0 ? count : 0;
}

// Stands in for an index outside a list.
const CLegacyPreset& GetEmptyPreset()
{
    static const CParamsValues noValues(0, nullptr);
    static const CLegacyPreset preset(-1, noValues);
    return preset;
}

} // namespace

// ---------------------------------------------------------------------------
// CLegacyPreset

CLegacyPreset::CLegacyPreset(int type, const Containers::IConstValueVector<double>& values, const char* name,
                             const char* comment)
    : m_type(type), m_name(nullptr), m_comment(nullptr), m_values(ValuesCount(values), nullptr)
{
    const int count = m_values.GetCount();
    for (int i = 0; i < count; ++i)
        m_values.SetValue(i, values.GetValue(i));
    CopyTexts(name, comment);
}

CLegacyPreset::CLegacyPreset(const CLegacyPreset& other)
    : ILegacyPreset(), m_type(other.m_type), m_name(nullptr), m_comment(nullptr), m_values(other.m_values)
{
    CopyTexts(other.m_name, other.m_comment);
}

CLegacyPreset::CLegacyPreset(const ILegacyPreset& other)
    : CLegacyPreset(other.GetType(), other.GetValues(), other.GetName(), other.GetComment())
{
}

void CLegacyPreset::CopyTexts(const char* name, const char* comment)
{
    // Both copies are made before either is kept: when the second one
    // cannot be allocated, the first is given back.
    std::unique_ptr<char[]> nameCopy(Core::CCharString::DuplicateText(name));
    std::unique_ptr<char[]> commentCopy(Core::CCharString::DuplicateText(comment));
    m_name = nameCopy.release();
    m_comment = commentCopy.release();
}

CLegacyPreset::~CLegacyPreset()
{
    delete[] m_name;
    delete[] m_comment;
}

void CLegacyPreset::SetName(const char* name)
{
    // Copied first: `name` may be the preset's own text.
    char* copy = Core::CCharString::DuplicateText(name);
    delete[] m_name;
    m_name = copy;
}

void CLegacyPreset::SetComment(const char* comment)
{
    char* copy = Core::CCharString::DuplicateText(comment);
    delete[] m_comment;
    m_comment = copy;
}

// ---------------------------------------------------------------------------
// CLegacyPresets

template <class TGetPreset>
void CLegacyPresets::CopyPresets(int count, TGetPreset getPreset)
{
    if (!Allocate(count))
        return;
    try
    {
        for (int i = 0; i < count; ++i)
            Append(new CLegacyPreset(getPreset(i)));
    }
    catch (...)
    {
        // No destructor runs for a constructor that throws.
        DeletePresets();
        throw;
    }
}

CLegacyPresets::CLegacyPresets(int count, const CLegacyPreset* presets)
    : m_presets(nullptr), m_count(0), m_standardCount(0)
{
    if (presets == nullptr)
        return;
    CopyPresets(count, [presets](int i) -> const ILegacyPreset& { return presets[i]; });
}

CLegacyPresets::CLegacyPresets(const ILegacyPresets& other) : m_presets(nullptr), m_count(0), m_standardCount(0)
{
    CopyPresets(other.GetCount(), [&other](int i) -> const ILegacyPreset& { return other.GetPreset(i); });
}

CLegacyPresets::CLegacyPresets(const CLegacyPresets& other)
    : CLegacyPresets(static_cast<const ILegacyPresets&>(other))
{
}

CLegacyPresets::~CLegacyPresets() { DeletePresets(); }

void CLegacyPresets::DeletePresets()
{
    for (int i = 0; i < m_count; ++i)
        delete m_presets[i];
    delete[] m_presets;
    m_presets = nullptr;
    m_count = 0;
    m_standardCount = 0;
}

const ILegacyPreset& CLegacyPresets::GetPreset(int index) const
{
    if (index < 0 || index >= m_count)
        return GetEmptyPreset();
    return *m_presets[index];
}

bool CLegacyPresets::Allocate(int count)
{
    if (count <= 0)
        return false;
    // A count reported by another list is not trusted to be allocatable.
    m_presets = new (std::nothrow) CLegacyPreset*[static_cast<size_t>(count)];
    return m_presets != nullptr;
}

void CLegacyPresets::Append(CLegacyPreset* preset)
{
    m_presets[m_count++] = preset;
    if (preset->GetType() == kLegacyPresetStandard)
        ++m_standardCount;
}

const ILegacyPresets& GetEmptyLegacyPresets()
{
    static const CLegacyPresets presets;
    return presets;
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
