#pragma once

// The host plug-in library's description of a plug-in: the process group
// (manufacturer, names, version and the effect types it offers) and the
// effect types (one channel layout each, with the codes the host reads and
// the callback that makes an instance).
//
// The library owns the group, the group owns its effect types, and an effect
// type's callback hands each new instance to the library. Everything here
// runs on the host's main thread.

#include <cstdint>
#include <string>
#include <vector>

class CEffectProcess;

// Makes one new instance; null (or a thrown allocation failure) when it
// cannot.
typedef CEffectProcess* (*TEffectProcessCreator)();

// The channel count of a stem format; -1 for a format the library does not
// know (-100 included).
int32_t GetStemFormatChannels(int32_t stemFormat);

class CEffectType
{
public:
    CEffectType(uint32_t typeId, uint32_t productCode, int32_t category);
    CEffectType(const CEffectType&) = delete;
    CEffectType& operator=(const CEffectType&) = delete;
    virtual ~CEffectType();

    // Names, longest first, joined by "\n".
    void SetTypeNames(const char* names);
    // Adds a code to the type's option set (once: a second add changes
    // nothing), keeping the order of first addition.
    void AddOptionCode(int32_t code);
    // The value the type answers to host query `query`.
    void SetQueryAnswer(int32_t query, int32_t value);
    void SetProcessCreator(TEffectProcessCreator creator);
    // Input and output stem formats and the host's third layout value.
    void SetStemFormats(int32_t input, int32_t output, int32_t third);

    uint32_t GetTypeId() const { return m_typeId; }
    uint32_t GetProductCode() const { return m_productCode; }
    int32_t GetCategory() const { return m_category; }
    const std::string& GetNames() const { return m_names; }
    const std::vector<int32_t>& GetOptionCodes() const { return m_options; }
    bool HasOptionCode(int32_t code) const;
    // 0 for a query without answer.
    int32_t GetQueryAnswer(int32_t query) const;
    int32_t GetInputStemFormat() const { return m_inputStem; }
    int32_t GetOutputStemFormat() const { return m_outputStem; }
    int32_t GetThirdStemValue() const { return m_thirdStem; }
    TEffectProcessCreator GetCreator() const { return m_creator; }

    // A new instance through the creator; null without one.
    CEffectProcess* CreateEffectProcess() const;

private:
    uint32_t m_typeId;
    uint32_t m_productCode;
    int32_t m_category;
    std::string m_names;
    std::vector<int32_t> m_options;
    std::vector<std::pair<int32_t, int32_t>> m_queries;
    int32_t m_inputStem;
    int32_t m_outputStem;
    int32_t m_thirdStem;
    TEffectProcessCreator m_creator;
};

// The effect type of the host's native audio engine.
class CEffectTypeRTAS : public CEffectType
{
public:
    CEffectTypeRTAS(uint32_t typeId, uint32_t productCode, int32_t category);
    ~CEffectTypeRTAS() override;
};

class CProcessGroupInterface
{
public:
    virtual ~CProcessGroupInterface();
    // Runs once when the host loads the plug-in: 0 on success.
    virtual int32_t Initialize() = 0;
    virtual int32_t GetEffectTypesCount() const = 0;
    virtual const CEffectType* GetEffectType(int32_t index) const = 0;
};

class CProcessGroup : public CProcessGroupInterface
{
public:
    CProcessGroup();
    CProcessGroup(const CProcessGroup&) = delete;
    CProcessGroup& operator=(const CProcessGroup&) = delete;
    ~CProcessGroup() override;

    void SetManufacturer(const char* names, uint32_t id);
    void SetPluginNamesAndVersion(const char* names, int32_t version);
    // The group owns the type from now on; null is ignored.
    void AddEffectType(CEffectType* type);

    int32_t GetEffectTypesCount() const override;
    const CEffectType* GetEffectType(int32_t index) const override;

    const std::string& GetManufacturerNames() const { return m_manufacturerNames; }
    uint32_t GetManufacturerId() const { return m_manufacturerId; }
    const std::string& GetPlugInNames() const { return m_plugInNames; }
    int32_t GetVersion() const { return m_version; }
    bool IsInitialized() const { return m_initialized; }

protected:
    bool m_initialized;

private:
    std::string m_manufacturerNames;
    uint32_t m_manufacturerId;
    std::string m_plugInNames;
    int32_t m_version;
    std::vector<CEffectType*> m_types;
};

class CDSPProcessGroup : public CProcessGroup
{
public:
    CDSPProcessGroup();
    ~CDSPProcessGroup() override;

    // Declares the effect types, once; later calls do nothing. 0.
    int32_t Initialize() override;

protected:
    // Called once by Initialize.
    virtual void DeclareEffectTypes() {}
};

class CEffectGroup : public CDSPProcessGroup
{
public:
    CEffectGroup();
    ~CEffectGroup() override;
};

// A group whose instances may take and send MIDI.
class CEffectGroupMIDI : public virtual CEffectGroup
{
public:
    CEffectGroupMIDI();
    ~CEffectGroupMIDI() override;
};
