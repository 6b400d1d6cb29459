#pragma once

// Fixed program lists that a filter may offer: each preset has a type, a
// name, a comment and one value per input parameter of the filter, in
// parameter order. The plug-in framework presents them to the host as
// programs. A filter without presets answers the shared empty list.

#include "audio/dsp/ParamValueVectors.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

// How the plug-in framework applies a preset.
enum ELegacyPresetType
{
    // Every parameter takes the preset's value.
    kLegacyPresetStandard = 0,
    // Every parameter whose value in the preset is not 0 takes a random value
    // within its range; the others keep theirs. Any other type applies
    // nothing.
    kLegacyPresetRandom = 1
};

class ILegacyPreset
{
public:
    virtual int GetType() const = 0;
    // Null when the preset has none.
    virtual const char* GetName() const = 0;
    virtual const char* GetComment() const = 0;
    virtual const Containers::IConstValueVector<double>& GetValues() const = 0;
    virtual ~ILegacyPreset() = default;
};

class ILegacyPresets
{
public:
    virtual int GetCount() const = 0;
    // Presets of type 0.
    virtual int GetStandardCount() const = 0;
    // For 0 <= index < GetCount.
    virtual const ILegacyPreset& GetPreset(int index) const = 0;
    virtual ~ILegacyPresets() = default;
};

class CLegacyPreset : public ILegacyPreset
{
public:
    // Values and texts are copied; a null text leaves the preset without one.
    CLegacyPreset(int type, const Containers::IConstValueVector<double>& values, const char* name = nullptr,
                  const char* comment = nullptr);
    CLegacyPreset(const CLegacyPreset& other);
    explicit CLegacyPreset(const ILegacyPreset& other);
    // The values have a fixed count, so presets are not assigned.
    CLegacyPreset& operator=(const CLegacyPreset&) = delete;
    ~CLegacyPreset() override;

    int GetType() const override { return m_type; }
    const char* GetName() const override { return m_name; }
    const char* GetComment() const override { return m_comment; }
    const Containers::IConstValueVector<double>& GetValues() const override { return m_values; }

    void SetType(int type) { m_type = type; }
    // The old text is released and the new one copied (null: none).
    void SetName(const char* name);
    void SetComment(const char* comment);

private:
    void CopyTexts(const char* name, const char* comment);

    int m_type;
    char* m_name;
    char* m_comment;
    CParamsValues m_values;
};

class CLegacyPresets : public ILegacyPresets
{
public:
    // Copies of the `count` presets of a contiguous array; without an array,
    // or with a count that is not above 0, the list is empty. When a copy
    // cannot be allocated, the constructors throw and leave nothing behind.
    explicit CLegacyPresets(int count = 0, const CLegacyPreset* presets = nullptr);
    // Copies of every preset of another list. A list that reports a negative
    // count, or more presets than can be allocated, gives an empty list.
    explicit CLegacyPresets(const ILegacyPresets& other);
    CLegacyPresets(const CLegacyPresets& other);
    CLegacyPresets& operator=(const CLegacyPresets&) = delete;
    ~CLegacyPresets() override;

    int GetCount() const override { return m_count; }
    int GetStandardCount() const override { return m_standardCount; }
    // An index outside the list answers an empty preset that applies nothing
    // (a type other than 0 and 1, no texts, no values).
    const ILegacyPreset& GetPreset(int index) const override;

private:
    // Makes room for `count` presets; false (and an empty list) when the
    // count is negative or the array cannot be allocated.
    bool Allocate(int count);
    void Append(CLegacyPreset* preset);
    // Deletes every preset and the array; the list is empty afterwards.
    void DeletePresets();
    // Makes room for `count` presets and appends a copy of getPreset(i) for
    // each; when a copy throws, everything made so far is deleted first.
    template <class TGetPreset>
    void CopyPresets(int count, TGetPreset getPreset);

    CLegacyPreset** m_presets;
    int m_count;
    int m_standardCount;
};

// The list of a filter that declares no presets: one per process, built on
// the first call, never written.
const ILegacyPresets& GetEmptyLegacyPresets();

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
